// The constants of GraphicsDefs.h, the system colour map and pixel conversion between colour spaces.
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>

#include "display/PixelFormat.h"

#include <string.h>

#include <mutex>

const pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
// 0xaa is 10101010 and 0x55 is 01010101 in binary; alternating them row by row gives a
// checkerboard.
const pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};
const pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};

const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
const uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
// The transparent colour cut to five bits a channel: 0x77 >> 3 and 0x74 >> 3 are both 14, and 14
// << 10 | 14 << 5 | 14 = 0x39ce, with the alpha bit clear.
const uint16 B_TRANSPARENT_MAGIC_RGBA15 = 0x39ce;
const uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;
const uint8 B_TRANSPARENT_8_BIT = 0xff;
const rgb_color B_TRANSPARENT_32_BIT = {0x77, 0x74, 0x77, 0x00};

namespace {

// The kit's system palette: a ramp of 32 greys, a 6 x 6 x 6 colour cube, a few extra shades of the
// interface's own greys and blues, and the transparent entry at B_TRANSPARENT_MAGIC_CMAP8.
color_map sColorMap;
std::once_flag sColorMapOnce;

// A weighted squared distance in which green counts most and blue least: a difference of 10 costs
// 400 in green but 200 in blue. The largest possible value, 9 * 255 * 255 = 585225, fits easily in
// an int.
int Distance(const rgb_color& a, int r, int g, int b)
{
	int dr = a.red - r, dg = a.green - g, db = a.blue - b;
	return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// Fills the palette first, then the two tables that are searched out of it. The greys take indexes
// 0 to 31, the cube 32 to 247 and the extra shades 248 to 254. It must not call system_colors() or
// IndexForColor(), because it runs inside the call_once they depend on.
void BuildColorMap()
{
	color_map& map = sColorMap;
	map.id = 0;
	int index = 0;
	for (int i = 0; i < 32; i++) {
		uint8 level = static_cast<uint8>(i * 255 / 31);
		map.color_list[index++] = make_color(level, level, level);
	}
	static const uint8 kLevels[6] = {0, 51, 102, 153, 204, 255};
	for (int r = 0; r < 6; r++) {
		for (int g = 0; g < 6; g++) {
			for (int b = 0; b < 6; b++)
				map.color_list[index++] = make_color(kLevels[r], kLevels[g], kLevels[b]);
		}
	}
	// These seven fill the palette exactly up to the transparent entry; an eighth would land on
	// index 255 and be overwritten.
	static const rgb_color kExtra[] = {
		{216, 216, 216, 255}, {232, 232, 232, 255}, {240, 240, 240, 255}, {152, 152, 152, 255},
		{178, 178, 178, 255}, {80, 120, 200, 255}, {255, 203, 0, 255}};
	for (const rgb_color& color : kExtra)
		map.color_list[index++] = color;
	map.color_list[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_COLOR;

	// Finds the nearest palette entry for each 15-bit colour, with red in the top five bits.
	for (int i = 0; i < 32768; i++) {
		int r = ((i >> 10) & 31) * 255 / 31;
		int g = ((i >> 5) & 31) * 255 / 31;
		int b = (i & 31) * 255 / 31;
		int best = 0, bestDistance = 1 << 30;
		// Stops before 255 so that an opaque colour never maps to the transparent entry. On a tie
		// the lower index stays, so white becomes grey number 31 and not the cube's white at 247.
		for (int c = 0; c < 255; c++) {
			int d = Distance(map.color_list[c], r, g, b);
			if (d < bestDistance) {
				bestDistance = d;
				best = c;
			}
		}
		map.index_map[i] = static_cast<uint8>(best);
	}
	for (int c = 0; c < 256; c++) {
		const rgb_color& color = map.color_list[c];
		if (c == B_TRANSPARENT_MAGIC_CMAP8) {
			map.inversion_map[c] = B_TRANSPARENT_MAGIC_CMAP8;
			continue;
		}
		// Looks up the opposite colour in index_map, which must therefore be complete. Black,
		// entry 0, gives 31 in each channel, index 32767, and so white at 31. The transparent
		// entry stands for itself.
		int inverse = ((255 - color.red) >> 3) << 10 | ((255 - color.green) >> 3) << 5 | ((255 - color.blue) >> 3);
		map.inversion_map[c] = map.index_map[inverse];
	}
}

}

const color_map* system_colors()
{
	// Whichever thread asks first builds the map; others arriving meanwhile wait until it is
	// complete.
	std::call_once(sColorMapOnce, BuildColorMap);
	return &sColorMap;
}

status_t get_pixel_size_for(color_space space, size_t* pixelChunk, size_t* rowAlignment, size_t* pixelsPerChunk)
{
	int32 bits = pixel_format::BitsPerPixel(space);
	if (bits == 0)
		return B_BAD_VALUE;
	// A chunk is the smallest group of whole bytes: three bytes for one 24-bit pixel, or one byte
	// for eight 1-bit pixels.
	if (pixelChunk)
		*pixelChunk = bits >= 8 ? bits / 8 : 1;
	if (rowAlignment)
		*rowAlignment = 4;
	if (pixelsPerChunk)
		*pixelsPerChunk = bits >= 8 ? 1 : 8 / bits;
	return B_OK;
}

bool bitmaps_support_space(color_space space, uint32* supportFlags)
{
	bool known = pixel_format::BitsPerPixel(space) != 0;
	if (supportFlags) {
		// Only the four-byte spaces can take views (the drawing engine paints them directly).
		*supportFlags = 0;
		if (space == B_RGB32 || space == B_RGBA32)
			*supportFlags = 0x2;
	}
	return known;
}

namespace pixel_format {

int32 BitsPerPixel(color_space space)
{
	switch (space) {
		case B_RGB32:
		case B_RGBA32:
		case B_RGB32_BIG:
		case B_RGBA32_BIG:
			return 32;
		case B_RGB24:
		case B_RGB24_BIG:
			return 24;
		case B_RGB16:
		case B_RGB15:
		case B_RGBA15:
		case B_RGB16_BIG:
		case B_RGB15_BIG:
		case B_RGBA15_BIG:
			return 16;
		case B_CMAP8:
		case B_GRAY8:
			return 8;
		case B_GRAY1:
			return 1;
		// Zero marks a space that isn't handled here; get_pixel_size_for() and
		// bitmaps_support_space() rely on it to refuse such a space.
		default:
			return 0;
	}
}

int32 RowLength(color_space space, int32 width)
{
	int32 bits = BitsPerPixel(space);
	// Rounds up to whole 32-bit words. Five pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
	// words, so 16 bytes.
	return ((width * bits + 31) / 32) * 4;
}

bool HasAlpha(color_space space)
{
	// B_CMAP8 counts because one of its indexes is transparent, though it can't hold partial
	// alpha.
	return space == B_RGBA32 || space == B_RGBA32_BIG || space == B_RGBA15 || space == B_RGBA15_BIG
		|| space == B_CMAP8;
}

// Repeats the top bits in the freed low ones so that the full range is reached: 31 becomes 248 | 7
// = 255, where a plain shift would stop at 248. Write() shifts back to the same five bits.
static inline uint8 Expand5(uint32 v) { return static_cast<uint8>((v << 3) | (v >> 2)); }
static inline uint8 Expand6(uint32 v) { return static_cast<uint8>((v << 2) | (v >> 4)); }

BGRA Read(color_space space, const uint8* row, int32 x)
{
	// Opaque black is also the answer for a space that no case handles.
	BGRA p = {0, 0, 0, 255};
	switch (space) {
		case B_RGB32:
			p = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], 255};
			break;
		case B_RGBA32:
			p = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
			break;
		case B_RGB32_BIG:
			p = {row[x * 4 + 3], row[x * 4 + 2], row[x * 4 + 1], 255};
			break;
		case B_RGBA32_BIG:
			p = {row[x * 4 + 3], row[x * 4 + 2], row[x * 4 + 1], row[x * 4]};
			break;
		case B_RGB24:
			p = {row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255};
			break;
		case B_RGB24_BIG:
			p = {row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 255};
			break;
		case B_RGB16:
		case B_RGB16_BIG: {
			uint32 v = space == B_RGB16 ? (row[x * 2] | row[x * 2 + 1] << 8) : (row[x * 2] << 8 | row[x * 2 + 1]);
			p = {Expand5(v & 31), Expand6((v >> 5) & 63), Expand5((v >> 11) & 31), 255};
			break;
		}
		case B_RGB15:
		case B_RGBA15:
		case B_RGB15_BIG:
		case B_RGBA15_BIG: {
			bool little = space == B_RGB15 || space == B_RGBA15;
			uint32 v = little ? (row[x * 2] | row[x * 2 + 1] << 8) : (row[x * 2] << 8 | row[x * 2 + 1]);
			bool alpha = space == B_RGBA15 || space == B_RGBA15_BIG;
			p = {Expand5(v & 31), Expand5((v >> 5) & 31), Expand5((v >> 10) & 31),
				static_cast<uint8>(alpha ? ((v & 0x8000) ? 255 : 0) : 255)};
			break;
		}
		case B_CMAP8: {
			uint8 index = row[x];
			rgb_color c = system_colors()->color_list[index];
			p = {c.blue, c.green, c.red, static_cast<uint8>(index == B_TRANSPARENT_MAGIC_CMAP8 ? 0 : 255)};
			break;
		}
		case B_GRAY8:
			p = {row[x], row[x], row[x], 255};
			break;
		case B_GRAY1: {
			// A set bit is black, as on the platform.
			bool set = row[x / 8] & (0x80 >> (x % 8));
			uint8 v = set ? 0 : 255;
			p = {v, v, v, 255};
			break;
		}
		default:
			break;
	}
	return p;
}

uint8 IndexForColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	// Alpha is all or nothing in a palette: 127 turns transparent and 128 opaque, the same limit
	// that Write() uses for the 15-bit alpha bit.
	if (a < 128)
		return B_TRANSPARENT_MAGIC_CMAP8;
	return system_colors()->index_map[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)];
}

void Write(color_space space, uint8* row, int32 x, BGRA p)
{
	switch (space) {
		case B_RGB32:
		case B_RGBA32:
			row[x * 4] = p.b;
			row[x * 4 + 1] = p.g;
			row[x * 4 + 2] = p.r;
			row[x * 4 + 3] = space == B_RGBA32 ? p.a : 255;
			break;
		case B_RGB32_BIG:
		case B_RGBA32_BIG:
			row[x * 4 + 3] = p.b;
			row[x * 4 + 2] = p.g;
			row[x * 4 + 1] = p.r;
			row[x * 4] = space == B_RGBA32_BIG ? p.a : 255;
			break;
		case B_RGB24:
			row[x * 3] = p.b;
			row[x * 3 + 1] = p.g;
			row[x * 3 + 2] = p.r;
			break;
		case B_RGB24_BIG:
			row[x * 3 + 2] = p.b;
			row[x * 3 + 1] = p.g;
			row[x * 3] = p.r;
			break;
		case B_RGB16:
		case B_RGB16_BIG: {
			// Green keeps six bits, red and blue five. Red 255, green 128, blue 0 gives 31 << 11 |
			// 32 << 5 = 0xfc00, stored low byte first unless the space is the BIG one.
			uint32 v = (p.r >> 3) << 11 | (p.g >> 2) << 5 | (p.b >> 3);
			if (space == B_RGB16) {
				row[x * 2] = v & 0xff;
				row[x * 2 + 1] = v >> 8;
			} else {
				row[x * 2] = v >> 8;
				row[x * 2 + 1] = v & 0xff;
			}
			break;
		}
		case B_RGB15:
		case B_RGBA15:
		case B_RGB15_BIG:
		case B_RGBA15_BIG: {
			uint32 v = (p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3);
			if (space == B_RGB15 || space == B_RGB15_BIG || p.a >= 128)
				v |= 0x8000;
			if (space == B_RGB15 || space == B_RGBA15) {
				row[x * 2] = v & 0xff;
				row[x * 2 + 1] = v >> 8;
			} else {
				row[x * 2] = v >> 8;
				row[x * 2 + 1] = v & 0xff;
			}
			break;
		}
		case B_CMAP8:
			row[x] = IndexForColor(p.r, p.g, p.b, p.a);
			break;
		case B_GRAY8:
			// The weights add up to 256, so the shift by 8 brings white back to exactly 255.
			row[x] = static_cast<uint8>((p.r * 77 + p.g * 150 + p.b * 29) >> 8);
			break;
		case B_GRAY1: {
			bool dark = (p.r * 77 + p.g * 150 + p.b * 29) >> 8 < 128;
			// Changes one bit and keeps the other seven pixels of the byte. Pixel 10 is in byte 1
			// under the mask 0x80 >> 2 = 0x20.
			if (dark)
				row[x / 8] |= 0x80 >> (x % 8);
			else
				row[x / 8] &= ~(0x80 >> (x % 8));
			break;
		}
		default:
			break;
	}
}

void ConvertRow(color_space from, const uint8* source, int32 sourceX, color_space to, uint8* target,
	int32 targetX, int32 width)
{
	// Equal spaces are copied as bytes, and memmove allows the ranges to overlap. B_GRAY1 is left
	// to the loop, since its pixels may start in the middle of a byte.
	if (from == to && BitsPerPixel(from) >= 8) {
		int32 bytes = BitsPerPixel(from) / 8;
		memmove(target + targetX * bytes, source + sourceX * bytes, width * bytes);
		return;
	}
	// Goes left to right, one pixel at a time, so a wider target format must not share its buffer
	// with the source: it would overwrite pixels not yet read.
	for (int32 i = 0; i < width; i++)
		Write(to, target, targetX + i, Read(from, source, sourceX + i));
}

}
