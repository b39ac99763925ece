#include "BitmapUtil.h"

#include <Bitmap.h>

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
	BBitmap* result = new BBitmap(target, space);
	if (result->InitCheck() != B_OK) {
		delete result;
		return NULL;
	}
	// FIXME: draw through a view attached to a bitmap once bitmaps accept views; until then the same
	// picture is made here: the grey background, then a nearest-pixel scale of the source over it.
	BBitmap* converted = NULL;
	if (source->ColorSpace() != B_RGB32 && source->ColorSpace() != B_RGBA32) {
		converted = new BBitmap(source->Bounds(), B_RGBA32);
		if (converted->InitCheck() != B_OK || converted->ImportBits(source) != B_OK) {
			delete converted;
			delete result;
			return NULL;
		}
		source = converted;
	}
	BRect bounds = source->Bounds();
	int32 sourceColumns = std::min(Bitmap_PixelWidth(bounds), source->BytesPerRow() / 4);
	int32 sourceRows = std::min(Bitmap_PixelHeight(bounds), source->BitsLength() / source->BytesPerRow());
	int32 columns = std::min(Bitmap_PixelWidth(target), result->BytesPerRow() / 4);
	int32 rows = std::min(Bitmap_PixelHeight(target), result->BitsLength() / result->BytesPerRow());
	// The drawn picture covers target width + 1 by height + 1 pixels; a fractional edge leaves grey.
	float coverWidth = target.right - target.left + 1, coverHeight = target.bottom - target.top + 1;
	const uint32 grey = 0xFFDEDEDE;
	for (int32 j = 0; j < rows; j++) {
		uint32* out = reinterpret_cast<uint32*>(static_cast<uint8*>(result->Bits()) + j * result->BytesPerRow());
		float cy = j + 0.5f;
		int32 sy = std::min(int32(cy * sourceRows / coverHeight), sourceRows - 1);
		const uint32* in = reinterpret_cast<const uint32*>(
			static_cast<const uint8*>(source->Bits()) + sy * source->BytesPerRow());
		for (int32 i = 0; i < columns; i++) {
			float cx = i + 0.5f;
			if (cx >= coverWidth || cy >= coverHeight) {
				out[i] = grey;
				continue;
			}
			out[i] = in[std::min(int32(cx * sourceColumns / coverWidth), sourceColumns - 1)];
		}
	}
	delete converted;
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
