// The bitmap worker: decodes image files through the translators and reduces bitmaps to thumbnails. One
// process-wide instance, reached through the global _BitmapWorker; it has no state, so any thread may call it
// at once (the thumbnail worker, the application thread, the background window).
#ifndef PTV_BITMAP_WORKER_H
#define PTV_BITMAP_WORKER_H

#include <SupportDefs.h>

class BBitmap;
struct entry_ref;

// Every operation returning a BBitmap* returns a new bitmap the caller owns, or NULL; none takes ownership of
// a bitmap passed in.
class ptvBitmapWorkerInterface {
public:
	virtual BBitmap* CreateTumbnail(entry_ref* ref, int width, int height, bool keepAspect, bool smooth,
		bool reserved) = 0;
	virtual BBitmap* CreateTumbnail(const char* path, int width, int height, bool keepAspect, bool smooth,
		bool reserved) = 0;
	virtual BBitmap* CreateTumbnail(BBitmap* source, int width, int height, bool keepAspect, bool smooth,
		bool reserved) = 0;
	virtual BBitmap* LoadBitmap(entry_ref* ref) = 0;
	virtual BBitmap* LoadBitmap(const char* path) = 0;

	// Loads an image that is only needed at a reduced size: the decoder may deliver a smaller bitmap whose
	// longer side is still at least minimumSide (JPEG's DCT scaling does), which is several times cheaper for
	// a large photo. fullWidth and fullHeight receive the image's true size in pixels.
	virtual BBitmap* LoadBitmap(const char* path, int minimumSide, int* fullWidth, int* fullHeight) = 0;
};

extern ptvBitmapWorkerInterface* _BitmapWorker;

class ptvBitmapWorker : public ptvBitmapWorkerInterface {
public:
	// Stores itself in _BitmapWorker.
	ptvBitmapWorker();

	BBitmap* CreateTumbnail(entry_ref* ref, int width, int height, bool keepAspect, bool smooth,
		bool reserved) override;
	BBitmap* CreateTumbnail(const char* path, int width, int height, bool keepAspect, bool smooth,
		bool reserved) override;
	BBitmap* CreateTumbnail(BBitmap* source, int width, int height, bool keepAspect, bool smooth,
		bool reserved) override;
	BBitmap* LoadBitmap(entry_ref* ref) override;
	BBitmap* LoadBitmap(const char* path) override;
	BBitmap* LoadBitmap(const char* path, int minimumSide, int* fullWidth, int* fullHeight) override;
};

#endif
