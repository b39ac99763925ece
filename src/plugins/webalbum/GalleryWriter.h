// Writes one gallery: the page at a path and a JPEG thumbnail "tbN.jpg" beside it for every image that can
// be decoded, scaled and written, numbered by the cells written before it, so an unreadable image leaves no
// gap. Thumbnails are made on several threads at once; the page and the files are written in list order on
// the calling thread, which reports its progress between images. The page and each thumbnail replace what
// was there whole, only once complete.
#ifndef GALLERY_WRITER_H
#define GALLERY_WRITER_H

#include <SupportDefs.h>

#include <atomic>
#include <functional>
#include <string>

class BMessage;
class BTranslatorRoster;

struct GalleryResult {
	// B_OK, or why the page could not be written (it was not replaced then).
	status_t status = B_OK;
	// False when the page could not even be created.
	bool opened = false;
	// False when no translator writes "image/jpeg": the page then has no cells.
	bool jpegWriter = false;
	int32 cells = 0;
};

class GalleryWriter {
public:
	// Called on the writing thread after each image (and while it waits for one): images done of all.
	typedef std::function<void(int32 done, int32 total)> Progress;

	// roster finds the JPEG writer (the default roster in the program; tests hand in others).
	explicit GalleryWriter(BTranslatorRoster* roster);

	// list holds the images as entry_refs "refs", in order. A set stop flag ends the run early, the page
	// left as it was.
	GalleryResult Write(BMessage* list, const char* path, const Progress& progress = nullptr,
		const std::atomic<bool>* stop = nullptr);

	// The thumbnail threads a run uses.
	static int32 ThreadCount(int32 images);

private:
	BTranslatorRoster* fRoster;
};

#endif
