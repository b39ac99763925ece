/*
 * Wraps one loaded camera add-on behind plain bool calls. The constructor loads the image,
 * resolves the entry points by name and fills the version block and the model list; an absent
 * symbol leaves a null pointer, which the later calls turn into false. The destructor gives back
 * the image and the model names, so no pointer from SupportedCameras or VersionInfo may outlive
 * the object.
 */
#include "ptvBDCP.h"

#include <Path.h>
#include <image.h>

#include <stdlib.h>
#include <string.h>

namespace {

// Returns null for a failed load as well as for a missing symbol, so the constructor needs no
// early exit when load_add_on gives a negative id.
template<typename Function>
Function
FindEntryPoint(image_id image, const char* name)
{
	void* symbol = NULL;
	if (image < 0 || get_image_symbol(image, name, B_SYMBOL_TYPE_TEXT, &symbol) != B_OK)
		return NULL;
	return reinterpret_cast<Function>(symbol);
}

}	// namespace

ptvBDCP::ptvBDCP(const char* path)
	:
	image(-1),
	caps(0)
{
	memset(versionBlock, 0, sizeof(versionBlock));
	image = load_add_on(path);

	getPluginVersionFunc = FindEntryPoint<BDCP_getPluginVersion>(image, "getPluginVersion");
	openCameraFunc = FindEntryPoint<BDCP_openCamera>(image, "openCamera");
	closeCameraFunc = FindEntryPoint<BDCP_closeCamera>(image, "closeCamera");
	getNumberofPicsFunc = FindEntryPoint<BDCP_getNumberofPics>(image, "getNumberofPics");
	setCurrentPictureFunc = FindEntryPoint<BDCP_setCurrentPicture>(image, "setCurrentPicture");
	downloadPictureFunc = FindEntryPoint<BDCP_downloadPicture>(image, "downloadPicture");
	getSupportedCamerasFunc = FindEntryPoint<BDCP_getSupportedCameras>(image, "getSupportedCameras");
	getThumbnailFunc = FindEntryPoint<BDCP_getThumbnail>(image, "getThumbnail");
	if (getThumbnailFunc != NULL)
		caps |= PTV_BDCP_CAP_THUMBNAIL;

	// An add-on that lacks one of its entry points is still listed; what it lacks simply fails.
	if (getPluginVersionFunc != NULL)
		getPluginVersionFunc(versionBlock);
	if (getSupportedCamerasFunc != NULL)
		getSupportedCamerasFunc(&models);
	// A null name would be a menu item without a label.
	for (int32 i = models.CountItems() - 1; i >= 0; i--) {
		// Walking from the end keeps the indexes still to be visited valid: removing item 2 shifts
		// only the items after it.
		if (models.ItemAt(i) == NULL)
			models.RemoveItem(i);
	}
}

ptvBDCP::~ptvBDCP()
{
	if (image >= 0)
		unload_add_on(image);
	for (int32 i = 0; i < models.CountItems(); i++)
		free(models.ItemAt(i));
	models.MakeEmpty();
}

uint32
ptvBDCP::Caps()
{
	return caps;
}

bool
ptvBDCP::GetThumbnail(BBitmap*& bitmap)
{
	// The bit is set only when getThumbnailFunc was found, so it doubles as the null check for the
	// call below.
	if ((caps & PTV_BDCP_CAP_THUMBNAIL) == 0)
		return false;
	return getThumbnailFunc(&bitmap) == 0;
}

bool
ptvBDCP::SetCurrentPic(int index)
{
	return setCurrentPictureFunc != NULL && setCurrentPictureFunc(index) == 0;
}

bool
ptvBDCP::DownloadPic(int index, BPath& destination)
{
	if (!SetCurrentPic(index))
		return false;
	return downloadPictureFunc != NULL && downloadPictureFunc(destination) == 0;
}

bool
ptvBDCP::GetNumberOfPics(int& count)
{
	return getNumberofPicsFunc != NULL && getNumberofPicsFunc(&count) == 0;
}

bool
ptvBDCP::OpenCamera()
{
	return openCameraFunc != NULL && openCameraFunc() == 0;
}

bool
ptvBDCP::CloseCamera()
{
	return closeCameraFunc != NULL && closeCameraFunc() == 0;
}

BList*
ptvBDCP::SupportedCameras()
{
	return &models;
}

void*
ptvBDCP::VersionInfo()
{
	return versionBlock;
}
