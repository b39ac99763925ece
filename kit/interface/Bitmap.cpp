// BBitmap: pixel storage, conversion between colour spaces and copying. The views of a bitmap that accepts
// views live in BitmapViews.cpp.
#include <Bitmap.h>
#include <Window.h>

#include "display/PixelFormat.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

// The members start out empty because _Allocate() can return early. The destructor then finds no
// pixels and no window to release, and InitCheck() tells the caller what went wrong.
BBitmap::BBitmap(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow, screen_id screenID)
	: fBits(NULL), fBitsLength(0), fBytesPerRow(0), fSpace(B_NO_COLOR_SPACE), fFlags(0), fInitStatus(B_NO_INIT),
	  fWindow(NULL)
{
	_Allocate(bounds, flags, colorSpace, bytesPerRow);
}

BBitmap::BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews, bool needsContiguous)
	: fBits(NULL), fBitsLength(0), fBytesPerRow(0), fSpace(B_NO_COLOR_SPACE), fFlags(0), fInitStatus(B_NO_INIT),
	  fWindow(NULL)
{
	uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) | (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
	_Allocate(bounds, flags, colorSpace, B_ANY_BYTES_PER_ROW);
}

// Copies the pixels under new flags. With B_BITMAP_ACCEPTS_VIEWS the copy gets its own off-screen
// window, but the views of the source stay with the source.
BBitmap::BBitmap(const BBitmap& source, uint32 flags)
	: fBits(NULL), fBitsLength(0), fBytesPerRow(0), fSpace(B_NO_COLOR_SPACE), fFlags(0), fInitStatus(B_NO_INIT),
	  fWindow(NULL)
{
	_CopyFrom(source, flags);
}

BBitmap::BBitmap(const BBitmap& source)
	: fBits(NULL), fBitsLength(0), fBytesPerRow(0), fSpace(B_NO_COLOR_SPACE), fFlags(0), fInitStatus(B_NO_INIT),
	  fWindow(NULL)
{
	// A plain copy is pixels only: without the flag no off-screen window is made for it.
	_CopyFrom(source, source.fFlags & ~B_BITMAP_ACCEPTS_VIEWS);
}

BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous)
	: fBits(NULL), fBitsLength(0), fBytesPerRow(0), fSpace(B_NO_COLOR_SPACE), fFlags(0), fInitStatus(B_NO_INIT),
	  fWindow(NULL)
{
	// A NULL source leaves the bitmap empty, with B_NO_INIT as its status.
	if (source == NULL)
		return;
	uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) | (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
	_CopyFrom(*source, flags);
}

BBitmap::~BBitmap()
{
	_Release();
}

BBitmap& BBitmap::operator=(const BBitmap& source)
{
	// Assigning a bitmap to itself must do nothing, as _Release() would free the very pixels to be
	// copied. Otherwise the old pixels and window go first, so pointers obtained from Bits() or
	// ChildAt() no longer hold.
	if (this != &source) {
		_Release();
		_CopyFrom(source, source.fFlags & ~B_BITMAP_ACCEPTS_VIEWS);
	}
	return *this;
}

// Sets up the pixels and the status. Bounds, space and flags are stored even on failure, so only
// fInitStatus tells whether there are pixels.
void BBitmap::_Allocate(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow)
{
	fBounds = bounds;
	fSpace = space;
	fFlags = flags;
	int32 bits = pixel_format::BitsPerPixel(space);
	// Bounds are inclusive and fractions round up: (0, 0, 99, 74.2) holds 100 x 76 pixels.
	int64 width = static_cast<int64>(ceilf(bounds.right - bounds.left)) + 1;
	int64 height = static_cast<int64>(ceilf(bounds.bottom - bounds.top)) + 1;
	if (bits == 0) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	// The differences are tested as "not less than", which also turns away NaN, since every
	// comparison with NaN is false.
	if (!bounds.IsValid() || !(bounds.right - bounds.left < 65536) || !(bounds.bottom - bounds.top < 65536)) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	int32 minimumRow = pixel_format::RowLength(space, static_cast<int32>(width));
	// A row length too short for the width is raised to the minimum, while a longer one is kept.
	// At 100 pixels of B_RGB32, asking for 300 gives 400 and asking for 512 gives 512.
	if (bytesPerRow == B_ANY_BYTES_PER_ROW || bytesPerRow < minimumRow)
		bytesPerRow = minimumRow;
	// The product is taken in 64 bits because it can pass the range of fBitsLength. 40000 x 40000
	// pixels of four bytes need 6.4 billion bytes and end in B_NO_MEMORY.
	int64 length = static_cast<int64>(bytesPerRow) * height;
	if (length > INT32_MAX) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fBits = static_cast<uint8*>(calloc(1, static_cast<size_t>(length)));
	if (fBits == NULL) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fBytesPerRow = bytesPerRow;
	fBitsLength = static_cast<int32>(length);
	fInitStatus = B_OK;

	if (flags & B_BITMAP_CLEAR_TO_WHITE) {
		// Where one byte value means white for all pixels in it, the buffer is filled at once: the
		// palette index of white for B_CMAP8, zero bits for B_GRAY1. Other spaces are written
		// pixel by pixel, which leaves row padding at zero.
		if (space == B_CMAP8) {
			memset(fBits, pixel_format::IndexForColor(255, 255, 255, 255), fBitsLength);
		} else if (space == B_GRAY1) {
			memset(fBits, 0, fBitsLength);
		} else {
			pixel_format::BGRA white = {255, 255, 255, 255};
			for (int32 y = 0; y < height; y++) {
				for (int32 x = 0; x < width; x++)
					pixel_format::Write(space, fBits + y * fBytesPerRow, x, white);
			}
		}
	}
	// The window comes last because it draws into the pixels allocated above. For spaces other
	// than B_RGB32 and B_RGBA32 none is made, and the bitmap stays valid without views.
	if (flags & B_BITMAP_ACCEPTS_VIEWS)
		_AttachWindow();
}

// The copy takes over the source's bounds, space and row length, so both buffers have the same
// layout and one memcpy() moves everything. Clearing to white is dropped because each byte is
// overwritten anyway.
void BBitmap::_CopyFrom(const BBitmap& source, uint32 flags)
{
	if (source.InitCheck() != B_OK) {
		fInitStatus = B_NO_INIT;
		return;
	}
	_Allocate(source.fBounds, flags & ~B_BITMAP_CLEAR_TO_WHITE, source.fSpace, source.fBytesPerRow);
	if (fInitStatus == B_OK)
		memcpy(fBits, source.fBits, std::min(fBitsLength, source.fBitsLength));
}

void BBitmap::_Release()
{
	// The window goes before the pixels, since its views draw straight into them.
	_DetachWindow();
	free(fBits);
	fBits = NULL;
	fBitsLength = 0;
	fInitStatus = B_NO_INIT;
}

status_t BBitmap::InitCheck() const
{
	return fInitStatus;
}

int32 BBitmap::_Width() const
{
	return fBounds.IntegerWidth() + 1;
}

bool BBitmap::IsValid() const
{
	return fInitStatus == B_OK;
}

// The pixels are ordinary heap memory that stays in place until the bitmap is released, so there
// is nothing to pin. The call only reports whether there are pixels, and state is not written.
status_t BBitmap::LockBits(uint32* state)
{
	return fInitStatus == B_OK ? B_OK : B_ERROR;
}

void BBitmap::UnlockBits()
{
}

// The pixels come from calloc(), not from an area, so there is no id to return.
area_id BBitmap::Area() const
{
	return B_ERROR;
}

void* BBitmap::Bits() const
{
	return fBits;
}

int32 BBitmap::BitsLength() const
{
	return fBitsLength;
}

int32 BBitmap::BytesPerRow() const
{
	return fBytesPerRow;
}

color_space BBitmap::ColorSpace() const
{
	return fSpace;
}

BRect BBitmap::Bounds() const
{
	return fBounds;
}

uint32 BBitmap::Flags() const
{
	return fFlags;
}

// Returns nothing, so a caller who needs to know about bad arguments should use ImportBits().
void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space colorSpace)
{
	// The platform's SetBits takes the data as rows of the bitmap's own width in colorSpace, padded to four
	// bytes (B_RGB32 data for a B_CMAP8 bitmap, for instance).
	ImportBits(data, length, B_ANY_BYTES_PER_ROW, offset, colorSpace);
}

status_t BBitmap::ImportBits(const void* data, int32 length, int32 bpr, int32 offset, color_space colorSpace)
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	if (data == NULL || length < 0 || offset < 0 || pixel_format::BitsPerPixel(colorSpace) == 0)
		return B_BAD_VALUE;
	int32 width = _Width();
	int32 height = fBitsLength / fBytesPerRow;
	if (bpr == B_ANY_BYTES_PER_ROW || bpr <= 0)
		bpr = pixel_format::RowLength(colorSpace, width);
	// With the same space and row length the bytes can be copied as they are, padding included.
	// Data running past the end of the bitmap is cut off.
	if (colorSpace == fSpace && bpr == fBytesPerRow) {
		if (offset >= fBitsLength)
			return B_BAD_VALUE;
		memcpy(fBits + offset, data, std::min(length, fBitsLength - offset));
		return B_OK;
	}
	// Offset counts bytes of the bitmap; start at the pixel it names.
	int32 targetBits = pixel_format::BitsPerPixel(fSpace);
	// In a B_RGB32 bitmap 100 pixels wide with rows of 400 bytes, offset 408 is row 1 plus 8
	// bytes, which gives pixel 100 + 2 = 102.
	int64 firstPixel = static_cast<int64>(offset / fBytesPerRow) * width
		+ (offset % fBytesPerRow) * 8 / targetBits;
	int32 sourceBits = pixel_format::BitsPerPixel(colorSpace);
	const uint8* source = static_cast<const uint8*>(data);
	int64 sourcePixels = 0;
	// Source and target are counted separately: the data starts at its own pixel 0 while the
	// target may start in the middle of a row. Both wrap at the bitmap's width, each with its own
	// row length.
	for (int64 pixel = firstPixel; pixel < static_cast<int64>(width) * height; pixel++, sourcePixels++) {
		int64 sourceRow = sourcePixels / width;
		int32 sourceX = static_cast<int32>(sourcePixels % width);
		// The end of the bytes this pixel needs, rounded up for pixels smaller than a byte: the
		// ninth one-bit pixel of a row needs 2 bytes. Data that ends early stops the copy and
		// still returns B_OK.
		int64 lastByte = sourceRow * bpr + (static_cast<int64>(sourceX + 1) * sourceBits + 7) / 8;
		if (lastByte > length)
			break;
		int32 y = static_cast<int32>(pixel / width), x = static_cast<int32>(pixel % width);
		pixel_format::Write(fSpace, fBits + static_cast<int64>(y) * fBytesPerRow, x,
			pixel_format::Read(colorSpace, source + sourceRow * bpr, sourceX));
	}
	return B_OK;
}

status_t BBitmap::ImportBits(const void* data, int32 length, int32 bpr, color_space colorSpace, BPoint from,
	BPoint to, int32 width, int32 height)
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	if (data == NULL || width < 0 || height < 0 || pixel_format::BitsPerPixel(colorSpace) == 0 || bpr <= 0)
		return B_BAD_VALUE;
	int32 ownWidth = _Width();
	int32 ownHeight = fBitsLength / fBytesPerRow;
	// Fractions of the points are cut off, not rounded.
	int32 fx = static_cast<int32>(from.x), fy = static_cast<int32>(from.y);
	int32 tx = static_cast<int32>(to.x), ty = static_cast<int32>(to.y);
	if (fx < 0 || fy < 0 || tx < 0 || ty < 0)
		return B_BAD_VALUE;
	// The rectangle is clipped to the bitmap: 20 columns placed at x = 90 of a bitmap 100 wide
	// become 10.
	width = std::min(width, ownWidth - tx);
	height = std::min(height, ownHeight - ty);
	int32 sourceBits = pixel_format::BitsPerPixel(colorSpace);
	const uint8* source = static_cast<const uint8*>(data);
	for (int32 row = 0; row < height; row++) {
		int64 sourceRow = static_cast<int64>(fy + row) * bpr;
		// A row is converted only when the data holds all of it. The first row that is cut short
		// ends the copy, with B_OK for what was done.
		int64 end = sourceRow + (static_cast<int64>(fx + width) * sourceBits + 7) / 8;
		if (end > length)
			break;
		pixel_format::ConvertRow(colorSpace, source + sourceRow, fx, fSpace,
			fBits + static_cast<int64>(ty + row) * fBytesPerRow, tx, width);
	}
	return B_OK;
}

status_t BBitmap::ImportBits(const BBitmap* bitmap)
{
	if (bitmap == NULL || bitmap->InitCheck() != B_OK)
		return B_BAD_VALUE;
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	// Both bitmaps must have the same size in pixels. Colour space and row length may differ, as
	// the call below converts row by row.
	if (bitmap->_Width() != _Width() || bitmap->BitsLength() / bitmap->BytesPerRow() != fBitsLength / fBytesPerRow)
		return B_BAD_VALUE;
	return ImportBits(bitmap->Bits(), bitmap->BitsLength(), bitmap->BytesPerRow(), bitmap->ColorSpace(),
		B_ORIGIN, B_ORIGIN, _Width(), fBitsLength / fBytesPerRow);
}

status_t BBitmap::ImportBits(const BBitmap* bitmap, BPoint from, BPoint to, int32 width, int32 height)
{
	if (bitmap == NULL || bitmap->InitCheck() != B_OK)
		return B_BAD_VALUE;
	// Clips to the source here, and the call below clips to the target. A start beyond the source,
	// say x = 120 in a bitmap 100 wide, makes the width negative, which that call answers with
	// B_BAD_VALUE.
	width = std::min<int32>(width, bitmap->_Width() - static_cast<int32>(from.x));
	height = std::min<int32>(height, bitmap->BitsLength() / bitmap->BytesPerRow() - static_cast<int32>(from.y));
	return ImportBits(bitmap->Bits(), bitmap->BitsLength(), bitmap->BytesPerRow(), bitmap->ColorSpace(), from,
		to, width, height);
}
