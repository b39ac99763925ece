/*
 * Presents a BBitmap as a byte stream: a 32-byte big-endian header followed by the pixel rows. It
 * works both ways: a stream made with a bitmap derives the header from it, while an empty stream
 * collects header bytes in WriteAt and creates the bitmap in _BuildFromHeader once they are
 * complete. Pixel bytes are accepted only after that. The stream owns the bitmap until
 * DetachBitmap hands it over, after which reads and writes are refused.
 */
#include <BitmapStream.h>

#include <Bitmap.h>

#include "translation/private/BitmapStreamAccess.h"
#include "translation/private/ImageCodec.h"

#include <math.h>
#include <string.h>

#include <algorithm>

namespace {

// Most significant byte first, whatever the machine's own order: 0x01020304 is stored as 01 02 03
// 04.
void put32(uint8* p, uint32 value)
{
	p[0] = uint8(value >> 24);
	p[1] = uint8(value >> 16);
	p[2] = uint8(value >> 8);
	p[3] = uint8(value);
}

uint32 get32(const uint8* p)
{
	return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | uint32(p[3]);
}

// Copies the bit pattern through memcpy, since a pointer cast would break the aliasing rules; the
// value then travels as a 32-bit integer.
void putFloat(uint8* p, float value)
{
	uint32 bits;
	memcpy(&bits, &value, 4);
	put32(p, bits);
}

float getFloat(const uint8* p)
{
	uint32 bits = get32(p);
	float value;
	memcpy(&value, &bits, 4);
	return value;
}

// Eight fields of four bytes: the magic, four bounds, the row length, the colour space and the
// data size.
constexpr off_t kHeaderSize = 32;

} // namespace

namespace BPrivate {

// Returns 0 for a colour space the stream does not handle, which _BuildFromHeader turns into
// B_BAD_TYPE.
size_t bitmap_stream_pixel_size(uint32 space)
{
	switch (space) {
		case B_RGB32:
		case B_RGBA32:
		case B_RGB32_BIG:
		case B_RGBA32_BIG:
			return 4;
		case B_RGB24:
		case B_RGB24_BIG:
			return 3;
		case B_RGB16:
		case B_RGB15:
		case B_RGBA15:
		case B_RGB16_BIG:
		case B_RGB15_BIG:
		case B_RGBA15_BIG:
			return 2;
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		default:
			return 0;
	}
}

// Leaves the stream as if the whole image had just been written, with the position at its end, so
// a reader has to seek back first. The bitmap must not be null, and the stream takes it over.
void BitmapStreamAccess::Adopt(BBitmapStream* stream, BBitmap* bitmap)
{
	stream->fBitmap = bitmap;
	stream->_MakeHeader();
	stream->fPosition = stream->fSize;
}

} // namespace BPrivate

BBitmapStream::BBitmapStream(BBitmap* bitmap)
	: fBitmap(bitmap), fHeader(), fHeaderBytes(), fHeaderWritten(0), fPosition(0), fSize(0), fDetached(false)
{
	if (fBitmap != nullptr)
		_MakeHeader();
}

BBitmapStream::~BBitmapStream()
{
	if (!fDetached)
		delete fBitmap;
}

void BBitmapStream::_MakeHeader()
{
	fHeader.magic = B_TRANSLATOR_BITMAP;
	fHeader.bounds = fBitmap->Bounds();
	fHeader.rowBytes = uint32(fBitmap->BytesPerRow());
	fHeader.colors = fBitmap->ColorSpace();
	fHeader.dataSize = uint32(fBitmap->BitsLength());
	put32(fHeaderBytes, fHeader.magic);
	putFloat(fHeaderBytes + 4, fHeader.bounds.left);
	putFloat(fHeaderBytes + 8, fHeader.bounds.top);
	putFloat(fHeaderBytes + 12, fHeader.bounds.right);
	putFloat(fHeaderBytes + 16, fHeader.bounds.bottom);
	put32(fHeaderBytes + 20, fHeader.rowBytes);
	put32(fHeaderBytes + 24, uint32(fHeader.colors));
	put32(fHeaderBytes + 28, fHeader.dataSize);
	// Marks the header as complete, since none of it is expected from a writer.
	fHeaderWritten = sizeof(fHeaderBytes);
	fSize = kHeaderSize + off_t(fHeader.dataSize);
}

status_t BBitmapStream::_BuildFromHeader()
{
	TranslatorBitmap header;
	header.magic = get32(fHeaderBytes);
	header.bounds.Set(getFloat(fHeaderBytes + 4), getFloat(fHeaderBytes + 8), getFloat(fHeaderBytes + 12),
		getFloat(fHeaderBytes + 16));
	header.rowBytes = get32(fHeaderBytes + 20);
	uint32 space = get32(fHeaderBytes + 24);
	header.dataSize = get32(fHeaderBytes + 28);
	if (header.magic != B_TRANSLATOR_BITMAP)
		return B_BAD_TYPE;

	// Everything in a header may be hostile: sizes are checked against each other and the pixel limit.
	BRect b = header.bounds;
	// Has to come before the sizes are worked out: converting an infinity or a NaN to an integer
	// below would be undefined.
	if (!std::isfinite(b.left) || !std::isfinite(b.top) || !std::isfinite(b.right) || !std::isfinite(b.bottom))
		return B_BAD_VALUE;
	// Bounds include both edges, hence the extra one: left 0 and right 639 make a width of 640.
	double w = ceil(double(b.right) - b.left) + 1, h = ceil(double(b.bottom) - b.top) + 1;
	if (!(w >= 1 && h >= 1) || !BPrivate::image_size_allowed(int64(w), int64(h)))
		return B_BAD_VALUE;
	size_t pixelSize = BPrivate::bitmap_stream_pixel_size(space);
	if (pixelSize == 0)
		return B_BAD_TYPE;
	header.colors = color_space(space);
	// Rows may be padded, but by no more than 4096 bytes. Ten pixels of B_RGB24 need 30 bytes, so
	// a row length of 32 passes, and with four rows the data size must be exactly 128. The product
	// is taken in 64 bits so that it cannot wrap round to a matching value.
	uint64 minimumRow = uint64(w) * pixelSize;
	if (header.rowBytes < minimumRow || header.rowBytes > minimumRow + 4096
		|| uint64(header.dataSize) != uint64(header.rowBytes) * uint64(h))
		return B_BAD_VALUE;

	BBitmap* bitmap = new (std::nothrow) BBitmap(header.bounds, header.colors);
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK) {
		delete bitmap;
		return B_NO_MEMORY;
	}
	fBitmap = bitmap;
	// Keeps the row length of the incoming stream, which WriteAt needs for locating rows, even
	// where the bitmap itself uses another one.
	fHeader = header;
	// Only the header counts so far; WriteAt raises the size as pixels arrive.
	fSize = kHeaderSize;
	return B_OK;
}

ssize_t BBitmapStream::ReadAt(off_t position, void* buffer, size_t size)
{
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	if (fBitmap == nullptr || fDetached)
		return B_NO_INIT;
	off_t end = kHeaderSize + off_t(fBitmap->BitsLength());
	if (position >= end)
		return 0;
	size = size_t(std::min<off_t>(off_t(size), end - position));
	uint8* out = static_cast<uint8*>(buffer);
	size_t done = 0;
	// A read may straddle the header and the pixels: 100 bytes from position 20 take 12 from the
	// header and 88 from the start of the bitmap, if it has that many.
	if (position < kHeaderSize) {
		size_t count = std::min(size, size_t(kHeaderSize - position));
		memcpy(out, fHeaderBytes + position, count);
		done = count;
	}
	if (done < size) {
		off_t offset = position + off_t(done) - kHeaderSize;
		memcpy(out + done, static_cast<const uint8*>(fBitmap->Bits()) + offset, size - done);
		done = size;
	}
	return ssize_t(done);
}

ssize_t BBitmapStream::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	if (fDetached)
		return B_NOT_ALLOWED;
	if (size == 0)
		return 0;
	const uint8* in = static_cast<const uint8*>(buffer);
	size_t done = 0;
	if (position < kHeaderSize) {
		// The header may arrive in pieces, but in order; a bitmap already there keeps its own header.
		size_t count = std::min(size, size_t(kHeaderSize - position));
		if (fBitmap == nullptr) {
			// A piece may repeat or overlap earlier ones but must not leave a gap, because only
			// the highest byte reached is recorded.
			if (size_t(position) > fHeaderWritten)
				return B_BAD_VALUE;
			memcpy(fHeaderBytes + position, in, count);
			fHeaderWritten = std::max(fHeaderWritten, size_t(position) + count);
			if (fHeaderWritten == sizeof(fHeaderBytes)) {
				status_t status = _BuildFromHeader();
				if (status != B_OK) {
					// Lets a writer start again with a new header from position 0 after a refused
					// one.
					fHeaderWritten = 0;
					return status;
				}
			}
		}
		// Counted as written even when an existing bitmap made the stream ignore the bytes, so a
		// caller copying a whole image sees no short write.
		done = count;
	}
	if (done < size) {
		if (fBitmap == nullptr)
			return B_NO_INIT;
		// Rows in the stream are rowBytes apart; the bitmap's own rows may be laid out differently.
		uint8* bits = static_cast<uint8*>(fBitmap->Bits());
		size_t bitmapRow = size_t(fBitmap->BytesPerRow());
		size_t streamRow = fHeader.rowBytes;
		uint64 dataEnd = fHeader.dataSize;
		while (done < size) {
			// Splits the data at the stream's row ends. With stream rows of 30 bytes and bitmap
			// rows of 32, position 97 is offset 65, thus row 2 and column 5; up to 25 bytes go to
			// bitmap offset 69.
			uint64 offset = uint64(position) + done - kHeaderSize;
			// Bytes after the announced data are not taken, and the caller sees this as a short
			// count.
			if (offset >= dataEnd)
				break;
			uint64 row = offset / streamRow, column = offset % streamRow;
			size_t count = size_t(std::min<uint64>(size - done, streamRow - column));
			// Stream padding that the bitmap's row has no room for is skipped, yet still counted
			// below so that the next row starts in the right place.
			if (row * bitmapRow + column < uint64(fBitmap->BitsLength()) && column < bitmapRow) {
				size_t fits = std::min(count, size_t(bitmapRow - column));
				memcpy(bits + row * bitmapRow + column, in + done, fits);
			}
			done += count;
		}
		fSize = std::max(fSize, position + off_t(done));
	}
	return ssize_t(done);
}

// A mode other than SEEK_CUR and SEEK_END counts from the start. Positions beyond the end are
// accepted, and ReadAt with a bitmap returns 0 there.
off_t BBitmapStream::Seek(off_t position, uint32 seekMode)
{
	off_t base = seekMode == SEEK_CUR ? fPosition : seekMode == SEEK_END ? fSize : 0;
	if (base + position < 0)
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}

off_t BBitmapStream::Position() const
{
	return fPosition;
}

off_t BBitmapStream::Size() const
{
	return fSize;
}

// Changes only the recorded size, never the bitmap's memory, which is why a size larger than the
// header and pixels together is refused.
status_t BBitmapStream::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	if (fBitmap != nullptr && size > kHeaderSize + off_t(fBitmap->BitsLength()))
		return B_NOT_ALLOWED;
	fSize = size;
	return B_OK;
}

status_t BBitmapStream::DetachBitmap(BBitmap** outBitmap)
{
	if (outBitmap == nullptr)
		return B_BAD_VALUE;
	if (fBitmap == nullptr || fDetached)
		return B_ERROR;
	*outBitmap = fBitmap;
	// From here on the caller owns the bitmap. Clearing the pointer and setting the flag keep the
	// destructor away from it and make a second detach fail.
	fBitmap = nullptr;
	fDetached = true;
	return B_OK;
}
