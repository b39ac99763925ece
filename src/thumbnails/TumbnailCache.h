// The thumbnail cache: turns an image path into the bitmap the thumbnail grid shows, and keeps every
// thumbnail it makes in the image file's own attributes, so that a folder opens quickly the second time.
//
// Attributes, written together in this order by one generation:
//   "meta:tumbnail:off_t"    B_RAW_TYPE    the file's size when the thumbnail was made (int64, host order)
//   "meta:tumbnail:real_dim" B_STRING_TYPE the image's size, "%ix%i" with its NUL
//   "meta:tumbnail:dim"      B_STRING_TYPE the thumbnail's bounds extents, "%ix%i" with its NUL
//   "meta:tumbnail:data"     B_RAW_TYPE    the thumbnail's B_RGBA32 pixels, rows top to bottom
//   "meta:tumbnail:mtime"    B_INT64_TYPE  the file's modification time in nanoseconds since the epoch
// The last one catches edits that keep the file's size; a thumbnail stored without it is made again once.
// Values are trusted only whole and consistent: exact types and lengths, texts of digits, the thumbnail's
// extents those generation gives for the image's size on both sides, pixels of exactly that length.
// Attributes are read and written only on volumes that keep them (persistent, with stable nodes).
//
// One instance, reached through the global TumbnailCache. GetTumbnail runs on the thumbnail worker thread or
// the application thread; Enable on window threads. The enabled flag is the only state.
#ifndef PTV_TUMBNAIL_CACHE_H
#define PTV_TUMBNAIL_CACHE_H

#include <SupportDefs.h>

#include <atomic>

class BBitmap;
class BNode;

class ptvTumbnailCache {
public:
	// Stores itself in TumbnailCache; caching starts enabled.
	ptvTumbnailCache();
	~ptvTumbnailCache();

	void Enable(bool enable);

	// A new bitmap the caller owns, or NULL when the file cannot be decoded. Whenever it returns a bitmap,
	// width and height hold the full image's size in pixels.
	BBitmap* GetTumbnail(const char* path, int* width, int* height, int size);

	// The reading half on its own: the thumbnail stored in a node's attributes for a file of that size and
	// modification time (nanoseconds), or NULL unless every value is whole and agrees with the others.
	static BBitmap* ReadAttributes(BNode& node, int64 fileSize, int64 modified, int size, int* width,
		int* height);

private:
	BBitmap* _ReadCached(const char* path, int* width, int* height, int size);
	BBitmap* _Generate(const char* path, int* width, int* height, int size);

	std::atomic<bool> enabled;
};

extern ptvTumbnailCache* TumbnailCache;

#endif
