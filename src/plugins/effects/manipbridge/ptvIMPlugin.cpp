/*
 * Connects the host to the image library: the constructor checks the version and starts the
 * library, ProcessImage copies the bitmap and lets a dialog work on the copy, and the destructor
 * closes the windows before shutting the library down.
 */
#include "ptvIMPlugin.h"

#include <Alert.h>
#include <Bitmap.h>

#include <ImageManip.h>
#include <ptvEffectSupport.h>

#include "ptvIMOpenWindows.h"
#include "ptvIMWindow.h"

ptvIMPlugin::ptvIMPlugin(uint32 value)
	: ptvPlugin(value), usable(false)
{
	int32 first = 0;
	int32 second = 0;
	Image_Version(&first, &second);
	// Both conditions must hold: 60 and 110 pass, while 59 and 110 fail on the first.
	usable = first >= 60 && second <= 110;
	Image_Init(NULL);
}

ptvIMPlugin::~ptvIMPlugin()
{
	// Dialogs and configuration windows run code of this add-on and of the library: they go before both.
	IMWindows_CloseAll();
	Image_Shutdown();
}

status_t ptvIMPlugin::ProcessRefs(BMessage*)
{
	return B_ERROR;
}

status_t ptvIMPlugin::ProcessImage(BBitmap* in, BBitmap** out)
{
	if (out == NULL)
		return B_ERROR;
	*out = NULL;
	// Checked before the copy is made, so an unusable library costs only the alert.
	if (!usable) {
		BAlert* alert = new BAlert("Error",
			"Couldn't load libimagemanip.so! This means that or you don't have LibImageManip correctly instaled "
			"or you don't have LibImageManip at all or you have a old version of libimagemanip.so",
			"Hm..", NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
		alert->Go();
		return B_ERROR;
	}
	if (in == NULL)
		return B_ERROR;
	*out = new BBitmap(in, false, false);
	if (!(*out)->IsValid() || (*out)->Bits() == NULL) {
		delete *out;
		*out = NULL;
		return B_ERROR;
	}
	ptvRunDialog(new ptvIMWindow(in, out));
	// Also returned after a cancelled dialog; *out is NULL then.
	return B_OK;
}

void ptvIMPlugin::Configure() {}

const char* ptvIMPlugin::PluginName()
{
	return "LibImageManip Plugin";
}

int32 ptvIMPlugin::PluginVersion()
{
	return 0x10000;
}

int32 ptvIMPlugin::PluginType()
{
	return PTV_PLUGIN_TYPE_EFFECT;
}

extern "C" ptvPlugin* ReturnPlugin(uint32 value)
{
	return new ptvIMPlugin(value);
}
