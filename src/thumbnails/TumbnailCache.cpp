#include "TumbnailCache.h"

#include "BitmapUtil.h"
#include "ptvBitmapWorker.h"

#include <Bitmap.h>
#include <Entry.h>
#include <Node.h>
#include <TypeConstants.h>
#include <Volume.h>

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

ptvTumbnailCache* TumbnailCache = NULL;

namespace {

const char* const kSizeAttr = "meta:tumbnail:off_t";
const char* const kRealDimAttr = "meta:tumbnail:real_dim";
const char* const kDimAttr = "meta:tumbnail:dim";
const char* const kDataAttr = "meta:tumbnail:data";
const char* const kModifiedAttr = "meta:tumbnail:mtime";

// The longest dimension text read: 31 characters and the NUL.
const size_t kDimTextLimit = 32;
// No thumbnail is larger than this on a side; a stored one that claims to be is damaged.
const int32 kMaxTumbnailSide = 4096;

bool ReadInt64(BNode& node, const char* name, int64* value)
{
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK || info.size != sizeof(int64))
		return false;
	return node.ReadAttr(name, info.type, 0, value, sizeof(int64)) == ssize_t(sizeof(int64));
}

// A dimension text "%ix%i". Longer texts than the limit, or texts that do not parse, are misses.
bool ReadDimensions(BNode& node, const char* name, int* first, int* second)
{
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK || info.size < 1 || info.size > off_t(kDimTextLimit))
		return false;
	char text[kDimTextLimit + 1];
	ssize_t read = node.ReadAttr(name, info.type, 0, text, size_t(info.size));
	if (read <= 0)
		return false;
	text[read] = '\0';
	return sscanf(text, "%ix%i", first, second) == 2;
}

bool ModificationTime(const char* path, int64* nanoseconds)
{
	struct stat st;
	if (stat(path, &st) != 0)
		return false;
	*nanoseconds = int64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
	return true;
}

bool WriteText(BNode& node, const char* name, int first, int second)
{
	char text[kDimTextLimit];
	int length = snprintf(text, sizeof(text), "%ix%i", first, second);
	if (length < 0 || size_t(length) >= sizeof(text))
		return false;
	return node.WriteAttr(name, B_STRING_TYPE, 0, text, size_t(length) + 1) == ssize_t(length + 1);
}

} // namespace

ptvTumbnailCache::ptvTumbnailCache() : enabled(true)
{
	TumbnailCache = this;
}

ptvTumbnailCache::~ptvTumbnailCache() {}

void ptvTumbnailCache::Enable(bool enable)
{
	enabled = enable;
}

BBitmap* ptvTumbnailCache::GetTumbnail(const char* path, int* width, int* height, int size)
{
	if (path == NULL || width == NULL || height == NULL || size <= 0)
		return NULL;
	if (enabled) {
		BBitmap* cached = _ReadCached(path, width, height, size);
		if (cached != NULL)
			return cached;
	}
	return _Generate(path, width, height, size);
}

BBitmap* ptvTumbnailCache::_ReadCached(const char* path, int* width, int* height, int size)
{
	entry_ref ref;
	if (get_ref_for_path(path, &ref) != B_OK)
		return NULL;
	BVolume volume(ref.device);
	if (volume.InitCheck() != B_OK || !volume.IsPersistent() || !volume.KnowsAttr())
		return NULL;
	BNode node(path);
	if (node.InitCheck() != B_OK)
		return NULL;

	int64 storedSize;
	if (!ReadInt64(node, kSizeAttr, &storedSize))
		return NULL;
	off_t currentSize;
	if (BEntry(path, false).GetSize(&currentSize) != B_OK || currentSize != storedSize)
		return NULL;
	// Same size is not the same picture: an edit may keep the length.
	int64 storedTime, currentTime;
	if (!ReadInt64(node, kModifiedAttr, &storedTime) || !ModificationTime(path, &currentTime)
		|| storedTime != currentTime)
		return NULL;

	int W, H, w, h;
	if (!ReadDimensions(node, kRealDimAttr, &W, &H) || W <= 0 || H <= 0)
		return NULL;
	if (!ReadDimensions(node, kDimAttr, &w, &h))
		return NULL;
	int expectedW, expectedH;
	if (W > H) {
		expectedW = size - 1;
		expectedH = int(float(H) / float(W) * float(size));
	} else {
		expectedW = int(float(W) / float(H) * float(size));
		expectedH = size - 1;
	}
	if (w != expectedW && h != expectedH)
		return NULL;
	if (w < 0 || h < 0 || w >= kMaxTumbnailSide || h >= kMaxTumbnailSide)
		return NULL;

	// A data attribute shorter than its bitmap is damaged: showing it would show unread pixels.
	attr_info info;
	off_t needed = off_t(w + 1) * (h + 1) * 4;
	if (node.GetAttrInfo(kDataAttr, &info) != B_OK || info.size < needed)
		return NULL;
	BBitmap* bitmap = new BBitmap(BRect(0, 0, w, h), B_RGBA32);
	if (bitmap->InitCheck() != B_OK
		|| node.ReadAttr(kDataAttr, info.type, 0, bitmap->Bits(), size_t(bitmap->BitsLength()))
			!= ssize_t(bitmap->BitsLength())) {
		delete bitmap;
		return NULL;
	}
	*width = W;
	*height = H;
	return bitmap;
}

BBitmap* ptvTumbnailCache::_Generate(const char* path, int* width, int* height, int size)
{
	// Taken before decoding, so that an edit made meanwhile does not get the old picture's time.
	int64 modified = 0;
	bool haveModified = ModificationTime(path, &modified);

	// A thumbnail needs no more than twice its size of the image: JPEG decodes that much directly.
	int W, H;
	BBitmap* image = _BitmapWorker->LoadBitmap(path, 2 * size, &W, &H);
	if (image == NULL)
		return NULL;
	*width = W;
	*height = H;
	if (W <= size && H <= size)
		return image;

	BBitmap* tumbnail;
	BRect loaded = image->Bounds();
	if (Bitmap_PixelWidth(loaded) == W && Bitmap_PixelHeight(loaded) == H) {
		tumbnail = _BitmapWorker->CreateTumbnail(image, size, size, true, true, true);
	} else {
		// Decoded reduced: the thumbnail keeps the bounds the full image gives.
		BRect target = Bitmap_KeepAspect(BRect(0, 0, W - 1, H - 1), BRect(0, 0, size - 1, size - 1));
		tumbnail = ConvertBitmap2(image, target, B_RGBA32, false);
	}
	delete image;
	if (tumbnail == NULL)
		return NULL;

	if (enabled) {
		// Each write only after the previous one wrote everything; a partial set is a miss when read.
		BNode node(path);
		off_t fileSize;
		if (node.InitCheck() == B_OK && BEntry(path, false).GetSize(&fileSize) == B_OK) {
			int64 storedSize = fileSize;
			BRect bounds = tumbnail->Bounds();
			bool written = node.WriteAttr(kSizeAttr, B_RAW_TYPE, 0, &storedSize, sizeof(storedSize))
					== ssize_t(sizeof(storedSize))
				&& WriteText(node, kRealDimAttr, W, H)
				&& WriteText(node, kDimAttr, int(ceilf(bounds.right - bounds.left)),
					int(ceilf(bounds.bottom - bounds.top)))
				&& node.WriteAttr(kDataAttr, B_RAW_TYPE, 0, tumbnail->Bits(), size_t(tumbnail->BitsLength()))
					== ssize_t(tumbnail->BitsLength());
			if (written && haveModified)
				node.WriteAttr(kModifiedAttr, B_INT64_TYPE, 0, &modified, sizeof(modified));
		}
	}
	return tumbnail;
}
