/*
 * Tracks one configuration window at a time and writes the gallery for it. ProcessRefs opens the
 * window, whose thread calls back into GenerateHTML and, on closing, WindowClosed. Deleting the
 * plug-in first sets stopping, then waits for the window's lock and quits it.
 */
#include "ptvHTMLGentPlugin.h"

#include "GalleryWriter.h"
#include "ptvHTMLConfig.h"

#include <Alert.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <TranslatorRoster.h>

namespace {

void
Tell(const char* title, const char* text, const char* button)
{
	BAlert* alert = new BAlert(title, text, button, NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	alert->Go();
}

}	// namespace

ptvHTMLGentPlugin::ptvHTMLGentPlugin(uint32 value)
	:
	ptvPlugin(value),
	configWindow(NULL),
	stopping(false)
{
}

ptvHTMLGentPlugin::~ptvHTMLGentPlugin()
{
	stopping = true;
	ptvHTMLConfig* window = NULL;
	BMessenger messenger;
	{
		// Held only to copy the pointer: the window's destructor calls WindowClosed, which takes
		// windowLock too, so holding it across Quit() would deadlock.
		std::lock_guard<std::mutex> guard(windowLock);
		window = configWindow;
		if (window != NULL)
			messenger = BMessenger(window);
	}
	// Locked, the window cannot go away under us; a run in progress ends at its next image first.
	if (window != NULL && messenger.LockTarget())
		window->Quit();
}

status_t
ptvHTMLGentPlugin::ProcessRefs(BMessage* refs)
{
	std::lock_guard<std::mutex> guard(windowLock);
	if (configWindow != NULL) {
		// The open window keeps the list it was opened with.
		delete refs;
		return B_OK;
	}
	// Still locked while the constructor starts the window's thread, so a WindowClosed from there
	// waits until configWindow is set.
	configWindow = new ptvHTMLConfig(this, refs);
	return B_OK;
}

status_t
ptvHTMLGentPlugin::ProcessImage(BBitmap* in, BBitmap** out)
{
	return B_ERROR;
}

void
ptvHTMLGentPlugin::Configure()
{
}

const char*
ptvHTMLGentPlugin::PluginName()
{
	return "Tumbnail list webalbum Plugin";
}

int32
ptvHTMLGentPlugin::PluginVersion()
{
	return 0x10000;
}

int32
ptvHTMLGentPlugin::PluginType()
{
	return PTV_PLUGIN_TYPE_IMAGELIST;
}

// A closing window calls this twice; by the second call a newer window may be stored, which the
// comparison leaves alone.
void
ptvHTMLGentPlugin::WindowClosed(ptvHTMLConfig* window)
{
	std::lock_guard<std::mutex> guard(windowLock);
	if (configWindow == window)
		configWindow = NULL;
}

ptvHTMLConfig*
ptvHTMLGentPlugin::Window()
{
	std::lock_guard<std::mutex> guard(windowLock);
	return configWindow;
}

bool
ptvHTMLGentPlugin::GenerateHTML(BMessage* list, const char* path)
{
	// Progress goes to the window whose thread runs the gallery, which is kept drawn meanwhile.
	ptvHTMLConfig* window = dynamic_cast<ptvHTMLConfig*>(BLooper::LooperForThread(find_thread(NULL)));
	// Stays empty on a thread that is not such a window's, and the gallery is then written without
	// reports.
	GalleryWriter::Progress progress;
	if (window != NULL)
		progress = [window](int32 done, int32 total) { window->ShowProgress(done, total); };

	GalleryResult result = GalleryWriter(BTranslatorRoster::Default()).Write(list, path, progress, &stopping);
	if (!result.opened) {
		Tell("Error", "Failed to open and create the file you specified.", "Darn..");
		return false;
	}
	// No alert here: it would wait for a click while the destructor may be waiting for this
	// window.
	if (result.status == B_CANCELED)
		return false;
	if (result.status != B_OK) {
		Tell("Error", "Failed to write the file you specified. It is as it was.", "Darn..");
		return false;
	}
	if (!result.jpegWriter)
		Tell("Warning", "No JPEG translator is installed: the page holds no thumbnails.", "Ok..");
	return true;
}
