/*
 * Turns a bitmap and an optional rectangle into whole-pixel offsets and a size, worked out once in
 * the constructor. A size left at zero marks an unusable section, which IsValid reports and the
 * size, section and address getters answer with zero, an empty rectangle or NULL.
 */
#include <BitmapAccessor.h>

#include <Bitmap.h>

#include <math.h>

BBitmapAccessor::BBitmapAccessor(BBitmap* bitmap, const BRect* section)
	: fBitmap(bitmap), fLeft(0), fTop(0), fWidth(0), fHeight(0), fDispose(true)
{
	// An invalid bitmap is still kept, and so still deleted by the destructor unless
	// SetDispose(false) was called.
	if (bitmap == NULL || !bitmap->IsValid())
		return;
	BRect bounds = bitmap->Bounds();
	BRect area = section != NULL ? (*section & bounds) : bounds;
	if (!area.IsValid())
		return;
	// Pixel columns and rows relative to the bitmap's own origin, inclusive rectangles as everywhere.
	fLeft = static_cast<int32>(floorf(area.left - bounds.left));
	fTop = static_cast<int32>(floorf(area.top - bounds.top));
	// Both edges are included: columns 10 to 19 give 19 - 10 + 1 = 10.
	fWidth = static_cast<int32>(floorf(area.right - bounds.left)) - fLeft + 1;
	fHeight = static_cast<int32>(floorf(area.bottom - bounds.top)) - fTop + 1;
}

BBitmapAccessor::~BBitmapAccessor()
{
	if (fDispose)
		delete fBitmap;
}

void BBitmapAccessor::SetDispose(bool dispose)
{
	fDispose = dispose;
}

bool BBitmapAccessor::Dispose() const
{
	return fDispose;
}

bool BBitmapAccessor::IsValid() const
{
	return fBitmap != NULL && fBitmap->Bits() != NULL && fWidth > 0 && fHeight > 0;
}

BBitmap* BBitmapAccessor::Bitmap() const
{
	return fBitmap;
}

BRect BBitmapAccessor::Section() const
{
	if (!IsValid())
		return BRect();
	BRect bounds = fBitmap->Bounds();
	return BRect(bounds.left + fLeft, bounds.top + fTop, bounds.left + fLeft + fWidth - 1,
		bounds.top + fTop + fHeight - 1);
}

color_space BBitmapAccessor::ColorSpace() const
{
	return fBitmap != NULL ? fBitmap->ColorSpace() : B_NO_COLOR_SPACE;
}

uint8* BBitmapAccessor::SectionBits() const
{
	if (!IsValid())
		return NULL;
	size_t chunk = 4, alignment = 4, pixelsPerChunk = 1;
	// When several pixels share a chunk, a column may have no byte address of its own, so even a
	// valid accessor returns NULL.
	if (get_pixel_size_for(fBitmap->ColorSpace(), &chunk, &alignment, &pixelsPerChunk) != B_OK || pixelsPerChunk != 1)
		return NULL;
	return static_cast<uint8*>(fBitmap->Bits()) + fTop * fBitmap->BytesPerRow() + fLeft * chunk;
}

int32 BBitmapAccessor::BytesPerRow() const
{
	return fBitmap != NULL ? fBitmap->BytesPerRow() : 0;
}

int32 BBitmapAccessor::Width() const
{
	return IsValid() ? fWidth : 0;
}

int32 BBitmapAccessor::Height() const
{
	return IsValid() ? fHeight : 0;
}
