// Kit-private: reading and writing single pixels of every colour space the kit knows, through one common
// form (blue, green, red, alpha bytes, as B_RGBA32 keeps them). Used by BBitmap's conversions and by the
// drawing code to turn bitmaps of other spaces into something QPainter can draw.
#ifndef _KIT_PIXEL_FORMAT_H
#define _KIT_PIXEL_FORMAT_H

#include <GraphicsDefs.h>

namespace pixel_format {

struct BGRA {
	uint8 b, g, r, a;
};

// Bits per pixel, or 0 for a space the kit does not handle.
int32 BitsPerPixel(color_space space);
// Bytes per row of a width in a space: whole pixels, rounded up to four bytes.
int32 RowLength(color_space space, int32 width);
bool HasAlpha(color_space space);

BGRA Read(color_space space, const uint8* row, int32 x);
void Write(color_space space, uint8* row, int32 x, BGRA pixel);

// Converts width pixels of one row.
void ConvertRow(color_space from, const uint8* source, int32 sourceX, color_space to, uint8* target,
	int32 targetX, int32 width);

uint8 IndexForColor(uint8 r, uint8 g, uint8 b, uint8 a);

}

#endif
