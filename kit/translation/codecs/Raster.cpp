// Pixel memory, the pixel limit, and EXIF orientation.
#include "translation/private/ImageCodec.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

namespace BPrivate {

namespace {

// Shared by all decoding threads. Relaxed order is enough because the number stands alone and
// publishes no other memory.
std::atomic<uint64> sPixelLimit{kDefaultPixelLimit};

uint16 read16(const uint8* p, bool little)
{
	return little ? uint16(p[0] | p[1] << 8) : uint16(p[0] << 8 | p[1]);
}

uint32 read32(const uint8* p, bool little)
{
	return little ? uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24
				  : uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | uint32(p[3]);
}

} // namespace

uint64 decode_pixel_limit()
{
	return sPixelLimit.load(std::memory_order_relaxed);
}

void set_decode_pixel_limit(uint64 pixels)
{
	// Zero restores the default instead of forbidding every image. prepare_qt() compares this
	// value on each call, so Qt's own limit follows a change at the next decode or encode.
	sPixelLimit.store(pixels == 0 ? kDefaultPixelLimit : pixels, std::memory_order_relaxed);
}

bool image_size_allowed(int64 width, int64 height)
{
	if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
		return false;
	// Both sides are positive by now, so the unsigned casts keep their values. An image of exactly
	// the limit passes.
	return uint64(width) * uint64(height) <= decode_pixel_limit();
}

void HeapRaster::Free::operator()(uint8* p) const
{
	free(p);
}

uint8* HeapRaster::Begin(int32 width, int32 height, size_t* bytesPerRow)
{
	if (!image_size_allowed(width, height))
		return nullptr;
	size_t bpr = size_t(width) * 4;
	// Zeroed memory matters: when a decoder stops early, as tga_decode() does on a truncated file,
	// the pixels it never wrote stay transparent.
	uint8* bits = static_cast<uint8*>(calloc(size_t(height), bpr));
	if (bits == nullptr)
		return nullptr;
	// Reached only once the allocation succeeded, so a failed Begin() leaves the previous raster
	// and its size in place.
	fBits.reset(bits);
	fWidth = width;
	fHeight = height;
	fBytesPerRow = bpr;
	*bytesPerRow = bpr;
	return bits;
}

void oriented_size(int orientation, int32 width, int32 height, int32* outWidth, int32* outHeight)
{
	bool swap = orientation >= 5 && orientation <= 8;
	*outWidth = swap ? height : width;
	*outHeight = swap ? width : height;
}

// The destination must have the size oriented_size() gives, and must not overlap the source, which
// is still being read while pixels land elsewhere.
void apply_orientation(int orientation, const uint8* source, int32 width, int32 height, size_t sourceBpr,
	uint8* destination, size_t destinationBpr)
{
	// For each source pixel (x, y), where it lands upright; W and H are the source's size.
	for (int32 y = 0; y < height; y++) {
		const uint32* row = reinterpret_cast<const uint32*>(source + size_t(y) * sourceBpr);
		for (int32 x = 0; x < width; x++) {
			int32 dx = x, dy = y;
			switch (orientation) {
				case 2: dx = width - 1 - x; break;
				case 3: dx = width - 1 - x; dy = height - 1 - y; break;
				case 4: dy = height - 1 - y; break;
				case 5: dx = y; dy = x; break;
				// A quarter turn clockwise: in a 4 by 3 source, (0, 0) lands at (2, 0) and (3, 0)
				// at (2, 3), inside the 3 by 4 result.
				case 6: dx = height - 1 - y; dy = x; break;
				case 7: dx = height - 1 - y; dy = width - 1 - x; break;
				case 8: dx = y; dy = width - 1 - x; break;
				default: break;
			}
			reinterpret_cast<uint32*>(destination + size_t(dy) * destinationBpr)[dx] = row[x];
		}
	}
}

int exif_orientation(const uint8* data, size_t length)
{
	// "Exif\0\0", then a TIFF header: byte order, 42, the offset of the first directory.
	if (length < 6 + 8 || memcmp(data, "Exif\0\0", 6) != 0)
		return 1;
	// Offsets in the directory count from the TIFF header, so both pointer and size leave out the
	// six-byte prefix.
	const uint8* tiff = data + 6;
	size_t size = length - 6;
	bool little;
	if (tiff[0] == 'I' && tiff[1] == 'I')
		little = true;
	else if (tiff[0] == 'M' && tiff[1] == 'M')
		little = false;
	else
		return 1;
	if (read16(tiff + 2, little) != 42)
		return 1;
	uint32 ifd = read32(tiff + 4, little);
	// Testing the offset first keeps the unsigned subtraction from wrapping.
	if (ifd > size || size - ifd < 2)
		return 1;
	uint16 count = read16(tiff + ifd, little);
	for (uint32 i = 0; i < count; i++) {
		// Entries are 12 bytes each after the two-byte count: with the directory at 8, entry 1
		// starts at 22 and needs a size of at least 34.
		size_t entry = size_t(ifd) + 2 + size_t(i) * 12;
		if (entry + 12 > size)
			break;
		if (read16(tiff + entry, little) != 0x0112)
			continue;
		// SHORT, one value, stored in the first two bytes of the value field.
		if (read16(tiff + entry + 2, little) != 3 || read32(tiff + entry + 4, little) != 1)
			return 1;
		uint16 value = read16(tiff + entry + 8, little);
		return value >= 1 && value <= 8 ? value : 1;
	}
	return 1;
}

} // namespace BPrivate
