// The HTML gallery plug-in (an image-list plug-in): handed the image list, it opens a small window that asks
// for the page to write, then writes the page with a table of thumbnails, five to a row, each linking to its
// image, and the thumbnails as JPEG files beside it.
//
// ProcessRefs runs on the image list window's thread; the configuration window runs GenerateHTML on its own
// thread. The window pointer is guarded by windowLock: the window clears it when it quits, the host's thread
// reads it when it deletes the plug-in.
#ifndef PTV_HTML_GENT_PLUGIN_H
#define PTV_HTML_GENT_PLUGIN_H

#include <ptvPlugin.h>

#include <atomic>
#include <mutex>

class ptvHTMLConfig;

class ptvHTMLGentPlugin : public ptvPlugin {
public:
	ptvHTMLGentPlugin(uint32 value);
	virtual ~ptvHTMLGentPlugin();

	// Opens the configuration window for the list unless one is open (the list is then not used).
	virtual status_t ProcessRefs(BMessage* refs);
	virtual status_t ProcessImage(BBitmap* in, BBitmap** out);
	virtual void Configure();
	virtual const char* PluginName();
	virtual int32 PluginVersion();
	virtual int32 PluginType();

	// Writes the gallery of list's "refs" to the page at path, showing progress in the open window. False when
	// the page could not be written (the user has been told; the old page, if any, is as it was).
	bool GenerateHTML(BMessage* list, const char* path);

	// Called by the window when it quits.
	void WindowClosed(ptvHTMLConfig* window);
	// The open window, or NULL.
	ptvHTMLConfig* Window();

private:
	std::mutex windowLock;
	ptvHTMLConfig* configWindow;
	// Set when the plug-in goes while a gallery is being written: the run ends at the next image.
	std::atomic<bool> stopping;
};

#endif
