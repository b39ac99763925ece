// The pixels a manipulator works on: a rectangle of 32-bit pixels (blue, green, red, alpha) somewhere in a
// bitmap, rows bytesPerRow apart. Borrowed: the bitmap belongs to the caller.
#ifndef IMAGE_MANIP_SURFACE_H
#define IMAGE_MANIP_SURFACE_H

#include <SupportDefs.h>

struct Surface {
	uint8* bits;
	int32 width;
	int32 height;
	int32 bytesPerRow;

	uint8* Row(int32 y) const { return bits + static_cast<intptr_t>(y) * bytesPerRow; }
};

// Keeps a pixel's fourth byte (alpha, or nothing in B_RGB32) while its colour bytes change.
inline uint32 KeepAlpha(uint32 colour, uint32 original)
{
	return (colour & 0x00ffffffu) | (original & 0xff000000u);
}

#endif
