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
// The decoders' own limit on a side; a stored image size beyond it is damaged.
const int32 kMaxImageSide = 65535;
const int64 kMaxImagePixels = 200000000;

// A fixed-size value of exactly its type and length.
bool ReadInt64(BNode& node, const char* name, type_code type, int64* value)
{
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK || info.type != type || info.size != off_t(sizeof(int64)))
		return false;
	return node.ReadAttr(name, type, 0, value, sizeof(int64)) == ssize_t(sizeof(int64));
}

// A dimension text: decimal digits, "x", decimal digits and the NUL that ends the value, nothing else. Each side
// is at most kMaxImageSide.
bool ParseDimensions(const char* text, size_t length, int* first, int* second)
{
	if (length < 4 || text[length - 1] != '\0')
		return false;
	int values[2] = {0, 0};
	size_t i = 0;
	for (int side = 0; side < 2; side++) {
		size_t start = i;
		while (i < length && text[i] >= '0' && text[i] <= '9') {
			values[side] = values[side] * 10 + (text[i] - '0');
			if (values[side] > kMaxImageSide)
				return false;
			i++;
		}
		if (i == start || i - start > 5)
			return false;
		if (side == 0 && (i >= length || text[i++] != 'x'))
			return false;
	}
	if (i != length - 1)
		return false;
	*first = values[0];
	*second = values[1];
	return true;
}

bool ReadDimensions(BNode& node, const char* name, int* first, int* second)
{
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK || info.type != B_STRING_TYPE || info.size < 1
		|| info.size > off_t(kDimTextLimit))
		return false;
	char text[kDimTextLimit];
	ssize_t read = node.ReadAttr(name, B_STRING_TYPE, 0, text, size_t(info.size));
	return read == ssize_t(info.size) && ParseDimensions(text, size_t(read), first, second);
}

// The bounds' extents generation gives a thumbnail of an image of W x H pixels at a size.
void TumbnailExtents(int W, int H, int size, int* w, int* h)
{
	BRect bounds = Bitmap_KeepAspect(BRect(0, 0, W - 1, H - 1), BRect(0, 0, size - 1, size - 1));
	*w = int(ceilf(bounds.right - bounds.left));
	*h = int(ceilf(bounds.bottom - bounds.top));
}

// Whether a volume's cache can be read back: the same rule decides reading and writing, so that no attribute
// (or overflow-store row) is written where it would never be read.
bool CacheUsable(const char* path)
{
	entry_ref ref;
	if (get_ref_for_path(path, &ref) != B_OK)
		return false;
	BVolume volume(ref.device);
	return volume.InitCheck() == B_OK && volume.IsPersistent() && volume.KnowsAttr();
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
	if (!CacheUsable(path))
		return NULL;
	BNode node(path);
	if (node.InitCheck() != B_OK)
		return NULL;
	off_t currentSize;
	int64 currentTime;
	if (BEntry(path, false).GetSize(&currentSize) != B_OK || !ModificationTime(path, &currentTime))
		return NULL;
	return ReadAttributes(node, currentSize, currentTime, size, width, height);
}

BBitmap* ptvTumbnailCache::ReadAttributes(BNode& node, int64 fileSize, int64 modified, int size, int* width,
	int* height)
{
	if (size <= 0 || size > kMaxImageSide)
		return NULL;
	// The file must be the one the thumbnail was made of: same size and, since an edit may keep the length,
	// same modification time.
	int64 storedSize, storedTime;
	if (!ReadInt64(node, kSizeAttr, B_RAW_TYPE, &storedSize) || storedSize != fileSize
		|| !ReadInt64(node, kModifiedAttr, B_INT64_TYPE, &storedTime) || storedTime != modified)
		return NULL;

	// Every value must agree with the others, whoever wrote them: an image larger than the size (smaller
	// ones are never cached), a thumbnail of exactly the extents generation gives it on both sides, and pixels
	// of exactly that many bytes. Anything else is no cache.
	int W, H, w, h;
	if (!ReadDimensions(node, kRealDimAttr, &W, &H) || W <= 0 || H <= 0 || (W <= size && H <= size)
		|| int64(W) * H > kMaxImagePixels)
		return NULL;
	if (!ReadDimensions(node, kDimAttr, &w, &h))
		return NULL;
	int expectedW, expectedH;
	TumbnailExtents(W, H, size, &expectedW, &expectedH);
	if (w != expectedW || h != expectedH)
		return NULL;

	attr_info info;
	const off_t needed = off_t(w + 1) * (h + 1) * 4;
	if (node.GetAttrInfo(kDataAttr, &info) != B_OK || info.type != B_RAW_TYPE || info.size != needed)
		return NULL;
	BBitmap* bitmap = new BBitmap(BRect(0, 0, w, h), B_RGBA32);
	if (bitmap->InitCheck() != B_OK || bitmap->BitsLength() != needed
		|| node.ReadAttr(kDataAttr, B_RAW_TYPE, 0, bitmap->Bits(), size_t(needed)) != ssize_t(needed)) {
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

	if (enabled && CacheUsable(path)) {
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
