#include "BitmapUtil.h"

#include <Bitmap.h>
#include <View.h>

#include <math.h>
#include <string.h>

#include <algorithm>

BRect Bitmap_KeepAspect(BRect source, BRect target)
{
	float sw = source.right - source.left;
	float sh = source.bottom - source.top;
	// A single pixel has no proportions; it keeps the requested target.
	if (sw == 0 && sh == 0)
		return target;
	if (sh < sw)
		target.bottom = sh / sw * (target.bottom - target.top);
	else
		target.right = sw / sh * (target.right - target.left);
	return target;
}

int32 Bitmap_PixelWidth(BRect bounds)
{
	return int32(ceilf(bounds.right - bounds.left)) + 1;
}

int32 Bitmap_PixelHeight(BRect bounds)
{
	return int32(ceilf(bounds.bottom - bounds.top)) + 1;
}

BBitmap* ConvertBitmap(BBitmap* source, BRect target, color_space space, bool keepAspect)
{
	if (source == NULL)
		return NULL;
	if (keepAspect)
		target = Bitmap_KeepAspect(source->Bounds(), target);

	BBitmap* drawing = new BBitmap(target, space, true);
	BBitmap* result = new BBitmap(target, space);
	if (drawing->InitCheck() != B_OK || result->InitCheck() != B_OK) {
		delete drawing;
		delete result;
		return NULL;
	}
	// Drawing reaches only pixels whose centres lie inside the target, so the last row or column past a
	// fractional edge would stay blank: the canvas starts out grey as well.
	if (space == B_RGB32 || space == B_RGBA32) {
		uint32* pixels = static_cast<uint32*>(drawing->Bits());
		std::fill(pixels, pixels + drawing->BitsLength() / 4, 0xFFDEDEDEu);
	}
	BView* view = new BView(target, "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	drawing->AddChild(view);
	drawing->Lock();
	view->SetHighColor(222, 222, 222, 255);
	view->FillRect(target, B_SOLID_HIGH);
	view->DrawBitmap(source, source->Bounds(), target);
	view->Sync();
	drawing->Unlock();

	memcpy(result->Bits(), drawing->Bits(), size_t(std::min(result->BitsLength(), drawing->BitsLength())));
	// The view goes with the bitmap it is attached to.
	delete drawing;
	return result;
}

namespace {

inline uint32 average9(const uint32* above, const uint32* row, const uint32* below, int32 left, int32 x,
	int32 right)
{
	const uint32 pixels[9] = {above[left], above[x], above[right], row[left], row[x], row[right], below[left],
		below[x], below[right]};
	uint32 result = 0;
	for (int shift = 0; shift < 32; shift += 8) {
		uint32 sum = 0;
		for (uint32 p : pixels)
			sum += (p >> shift) & 0xFF;
		result |= (sum / 9) << shift;
	}
	return result;
}

} // namespace

BBitmap* ConvertBitmap2(BBitmap* source, BRect target, color_space space, bool keepAspect)
{
	if (source == NULL)
		return NULL;
	BRect bounds = source->Bounds();
	float sw = bounds.right - bounds.left;
	float sh = bounds.bottom - bounds.top;
	if (keepAspect)
		target = Bitmap_KeepAspect(bounds, target);

	BBitmap* result = new BBitmap(target, space);
	if (result->InitCheck() != B_OK) {
		delete result;
		return NULL;
	}
	float tw = target.right - target.left;
	float th = target.bottom - target.top;
	if (tw == sw && th == sh) {
		memcpy(result->Bits(), source->Bits(), size_t(std::min(result->BitsLength(), source->BitsLength())));
		return result;
	}

	// Positions advance in double precision, and a position within rounding error of a whole pixel counts as
	// that pixel: so the last column and row really sample the source's last column and row, and a point
	// exactly one step from the edge is a border point, as the exact arithmetic says.
	const double kSnap = 1e-6;
	double xStep = double(sw) / tw;
	double yStep = double(sh) / th;
	int32 ox = int32(target.left);
	int32 oy = int32(target.top);
	const uint32* sourceBits = static_cast<const uint32*>(source->Bits());
	uint32* resultBits = static_cast<uint32*>(result->Bits());
	int32 sourcePitch = source->BytesPerRow() / 4;
	int32 resultPitch = result->BytesPerRow() / 4;
	// Never past the memory the bitmaps really have, whatever their bounds claim.
	int32 lastColumn = std::min(int32(sw), sourcePitch - 1);
	int32 lastRow = std::min(int32(sh), source->BitsLength() / std::max<int32>(source->BytesPerRow(), 1) - 1);
	int32 columns = std::min(Bitmap_PixelWidth(target), resultPitch);
	int32 rows = std::min(Bitmap_PixelHeight(target), result->BitsLength() / std::max<int32>(result->BytesPerRow(), 1));
	if (lastColumn < 0 || lastRow < 0)
		return result;

	double y = 0;
	for (int32 j = 0; j < rows; j++, y += yStep) {
		int32 sy = int32(std::min(y + kSnap, double(lastRow)));
		// An enlargement's block may reach past the edge; it is held inside the source.
		const uint32* row = sourceBits + size_t(sy) * sourcePitch;
		const uint32* above = sourceBits + size_t(std::max(sy - 1, 0)) * sourcePitch;
		const uint32* below = sourceBits + size_t(std::min(sy + 1, lastRow)) * sourcePitch;
		bool interiorRow = y > kSnap && y < sh - yStep - kSnap;
		int32 outRow = oy + j;
		if (outRow >= rows)
			break;
		uint32* out = resultBits + size_t(outRow) * resultPitch;
		double x = 0;
		for (int32 i = 0; i < columns; i++, x += xStep) {
			int32 sx = int32(std::min(x + kSnap, double(lastColumn)));
			int32 outColumn = ox + i;
			if (outColumn >= columns)
				break;
			if (interiorRow && x > kSnap && x < sw - xStep - kSnap) {
				out[outColumn] = average9(above, row, below, std::max(sx - 1, 0), sx,
					std::min(sx + 1, lastColumn));
			} else {
				out[outColumn] = row[sx];
			}
		}
	}
	return result;
}
