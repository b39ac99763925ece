// Truevision TGA, read and written by the kit itself: Qt's reader takes only uncompressed TGA 2.0 files,
// and Qt cannot write TGA at all.
//
// Reading: colour-mapped, true-colour and grey images (types 1, 2, 3), run-length encoded or not (9, 10, 11),
// 8, 15, 16, 24 and 32 bits, any origin. Writing: uncompressed 32 bits with alpha (24 when opaque), top-left
// origin, with the TGA 2.0 footer.
#include "translation/private/ImageCodec.h"

#include <string.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace BPrivate {

namespace {

constexpr size_t kHeaderSize = 18;

uint16 le16(const uint8* p)
{
	return uint16(p[0] | p[1] << 8);
}

// Buffered reading from the stream, byte by byte for the run-length decoder.
class Reader {
public:
	explicit Reader(BPositionIO* io) : fIO(io) {}

	bool Get(uint8* out, size_t count)
	{
		while (count > 0) {
			if (fNext == fEnd && !_Fill())
				return false;
			size_t n = std::min(count, size_t(fEnd - fNext));
			memcpy(out, fBuffer + fNext, n);
			fNext += n;
			out += n;
			count -= n;
		}
		return true;
	}

	bool Skip(size_t count)
	{
		uint8 scratch[256];
		while (count > 0) {
			size_t n = std::min(count, sizeof(scratch));
			if (!Get(scratch, n))
				return false;
			count -= n;
		}
		return true;
	}

private:
	bool _Fill()
	{
		ssize_t read = fIO->Read(fBuffer, sizeof(fBuffer));
		if (read <= 0)
			return false;
		fNext = 0;
		fEnd = size_t(read);
		return true;
	}

	BPositionIO* fIO;
	uint8 fBuffer[64 * 1024];
	size_t fNext = 0;
	size_t fEnd = 0;
};

// One stored pixel (or colour-map entry) of 1 to 4 bytes as blue, green, red, alpha.
uint32 to_bgra(const uint8* p, int bytes, int bits, bool grey, bool alphaUsed)
{
	uint8 b, g, r, a = 255;
	if (grey) {
		b = g = r = p[0];
		if (bytes == 2 && alphaUsed)
			a = p[1];
	} else if (bytes == 2) {
		uint16 v = le16(p);
		r = uint8(((v >> 10) & 31) * 255 / 31);
		g = uint8(((v >> 5) & 31) * 255 / 31);
		b = uint8((v & 31) * 255 / 31);
		if (bits == 16 && alphaUsed)
			a = (v & 0x8000) ? 255 : 0;
	} else {
		b = p[0];
		g = p[1];
		r = p[2];
		if (bytes == 4 && alphaUsed)
			a = p[3];
	}
	return uint32(b) | uint32(g) << 8 | uint32(r) << 16 | uint32(a) << 24;
}

} // namespace

status_t tga_decode(BPositionIO* source, RasterSink& sink, DecodeResult* result)
{
	off_t start = source->Position();
	std::unique_ptr<Reader> reader(new (std::nothrow) Reader(source));
	if (!reader)
		return B_NO_MEMORY;
	uint8 h[kHeaderSize];
	if (!reader->Get(h, sizeof(h)))
		return B_NO_TRANSLATOR;
	uint8 idLength = h[0], mapType = h[1], type = h[2];
	uint16 mapFirst = le16(h + 3), mapLength = le16(h + 5);
	uint8 mapBits = h[7];
	int32 width = le16(h + 12), height = le16(h + 14);
	uint8 depth = h[16], descriptor = h[17];
	bool rle = type >= 9;
	uint8 baseType = rle ? type - 8 : type;
	bool mapped = baseType == 1, grey = baseType == 3;
	if ((baseType < 1 || baseType > 3) || mapType > 1 || (mapped && mapType != 1))
		return B_NO_TRANSLATOR;
	if (mapped ? depth != 8 && depth != 16 : grey ? depth != 8 && depth != 16
		: depth != 15 && depth != 16 && depth != 24 && depth != 32)
		return B_NO_TRANSLATOR;
	if (!image_size_allowed(width, height))
		return width == 0 || height == 0 ? status_t(B_NO_TRANSLATOR) : status_t(B_NO_MEMORY);
	// Alpha counts when the descriptor says the pixels carry alpha bits.
	bool alphaUsed = (descriptor & 0x0F) != 0;

	if (!reader->Skip(idLength))
		return B_NO_TRANSLATOR;
	std::vector<uint32> colorMap;
	if (mapType == 1) {
		int entryBytes = (mapBits + 7) / 8;
		if (entryBytes < 2 || entryBytes > 4)
			return B_NO_TRANSLATOR;
		colorMap.resize(size_t(mapFirst) + mapLength, 0xFF000000);
		for (uint32 i = 0; i < mapLength; i++) {
			uint8 entry[4];
			if (!reader->Get(entry, size_t(entryBytes)))
				return B_NO_TRANSLATOR;
			colorMap[mapFirst + i] = to_bgra(entry, entryBytes, mapBits, false, alphaUsed);
		}
	}

	// A file far too short for the image it claims is not decoded into a mostly empty bitmap: it must hold at
	// least the smallest encoding of every pixel (one run packet per 128 pixels when run-length encoded).
	int pixelBytes = (depth + 7) / 8;
	off_t size;
	if (source->GetSize(&size) == B_OK) {
		uint64 pixels = uint64(width) * uint64(height);
		uint64 smallest = rle ? (pixels + 127) / 128 * uint64(1 + pixelBytes) : pixels * uint64(pixelBytes);
		if (size < start || uint64(size - start) < kHeaderSize + smallest / 2)
			return B_NO_TRANSLATOR;
	}

	size_t bpr;
	uint8* bits = sink.Begin(width, height, &bpr);
	if (bits == nullptr)
		return B_NO_MEMORY;
	result->fullWidth = width;
	result->fullHeight = height;

	bool bottomUp = (descriptor & 0x20) == 0, rightToLeft = (descriptor & 0x10) != 0;
	uint8 packet[4] = {};
	int runLeft = 0;
	bool runRepeats = false;
	for (int32 y = 0; y < height; y++) {
		int32 row = bottomUp ? height - 1 - y : y;
		uint32* out = reinterpret_cast<uint32*>(bits + size_t(row) * bpr);
		for (int32 x = 0; x < width; x++) {
			if (rle) {
				if (runLeft == 0) {
					uint8 head;
					if (!reader->Get(&head, 1))
						goto truncated;
					runRepeats = (head & 0x80) != 0;
					runLeft = (head & 0x7F) + 1;
					if (runRepeats && !reader->Get(packet, size_t(pixelBytes)))
						goto truncated;
				}
				if (!runRepeats && !reader->Get(packet, size_t(pixelBytes)))
					goto truncated;
				runLeft--;
			} else if (!reader->Get(packet, size_t(pixelBytes))) {
				goto truncated;
			}
			uint32 pixel;
			if (mapped) {
				uint32 index = pixelBytes == 2 ? le16(packet) : packet[0];
				pixel = index < colorMap.size() ? colorMap[index] : 0xFF000000;
			} else {
				pixel = to_bgra(packet, pixelBytes, depth, grey, alphaUsed);
			}
			out[rightToLeft ? width - 1 - x : x] = pixel;
		}
	}
	return B_OK;

truncated:
	// What was read stays; the rest of the image is transparent.
	result->partial = true;
	return B_OK;
}

status_t tga_encode(const PixelView& pixels, BPositionIO* destination)
{
	if (pixels.bits == nullptr || pixels.width <= 0 || pixels.height <= 0 || pixels.width > 65535
		|| pixels.height > 65535)
		return B_BAD_VALUE;
	uint8 header[kHeaderSize] = {};
	header[2] = 2; // uncompressed true colour
	header[12] = uint8(pixels.width);
	header[13] = uint8(pixels.width >> 8);
	header[14] = uint8(pixels.height);
	header[15] = uint8(pixels.height >> 8);
	header[16] = pixels.alpha ? 32 : 24;
	header[17] = 0x20 | (pixels.alpha ? 8 : 0); // top-left origin, alpha bits
	status_t status = destination->WriteExactly(header, sizeof(header));
	if (status != B_OK)
		return status;

	// TGA keeps pixels as blue, green, red (and alpha): the kit's own order.
	size_t pixelSize = pixels.alpha ? 4 : 3;
	std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[size_t(pixels.width) * pixelSize]);
	if (!row)
		return B_NO_MEMORY;
	for (int32 y = 0; y < pixels.height; y++) {
		const uint8* in = pixels.bits + size_t(y) * pixels.bytesPerRow;
		if (pixels.alpha) {
			memcpy(row.get(), in, size_t(pixels.width) * 4);
		} else {
			uint8* out = row.get();
			for (int32 x = 0; x < pixels.width; x++, in += 4, out += 3)
				memcpy(out, in, 3);
		}
		status = destination->WriteExactly(row.get(), size_t(pixels.width) * pixelSize);
		if (status != B_OK)
			return status;
	}
	// No extension or developer area: two zero offsets, then the signature.
	static const char kFooter[26] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
	return destination->WriteExactly(kFooter, sizeof(kFooter));
}

} // namespace BPrivate
