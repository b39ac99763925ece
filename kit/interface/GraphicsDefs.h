// Colours, colour spaces, drawing modes and patterns of the interface kit.
#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include <SupportDefs.h>

typedef struct pattern {
	uint8 data[8];
} pattern;

extern const pattern B_SOLID_HIGH;
extern const pattern B_MIXED_COLORS;
extern const pattern B_SOLID_LOW;

typedef struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	// Leaving out a makes the colour opaque instead of keeping its old alpha. The returned
	// reference lets a call be used directly in a larger expression.
	rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		red = r;
		green = g;
		blue = b;
		alpha = a;
		return *this;
	}
	// Alpha counts too, so two colours with equal red, green and blue but different alpha are
	// unequal.
	bool operator==(const rgb_color& other) const
	{
		return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
	}
	bool operator!=(const rgb_color& other) const { return !(*this == other); }
} rgb_color;

inline rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	rgb_color color = {red, green, blue, alpha};
	return color;
}

extern const rgb_color B_TRANSPARENT_COLOR;
extern const uint8 B_TRANSPARENT_MAGIC_CMAP8;
extern const uint16 B_TRANSPARENT_MAGIC_RGBA15;
extern const uint32 B_TRANSPARENT_MAGIC_RGBA32;
extern const uint8 B_TRANSPARENT_8_BIT;
extern const rgb_color B_TRANSPARENT_32_BIT;

// The palette has 256 entries and inversion_map holds one byte for each of them. index_map has
// 32768 = 2^15 entries, one for every 15-bit colour (5 bits per channel), and yields a palette
// index.
typedef struct color_map {
	int32 id;
	rgb_color color_list[256];
	uint8 inversion_map[256];
	uint8 index_map[32768];
} color_map;

// In these values 0x1000 marks the big-endian variant and 0x2000 a format with alpha, so
// B_RGBA32_BIG is 0x2000 + 0x1000 + 0x0008 = 0x3008.
typedef enum {
	B_NO_COLOR_SPACE = 0x0000,
	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008,
	B_RGB24 = 0x0003,
	B_RGB16 = 0x0005,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_CMAP8 = 0x0004,
	B_GRAY8 = 0x0002,
	B_GRAY1 = 0x0001,
	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008,
	B_RGB24_BIG = 0x1003,
	B_RGB16_BIG = 0x1005,
	B_RGB15_BIG = 0x1010,
	B_RGBA15_BIG = 0x3010,
	// The _LITTLE names equal the plain ones, so a switch can't have case labels for both.
	B_RGB32_LITTLE = B_RGB32,
	B_RGBA32_LITTLE = B_RGBA32,
	B_RGB24_LITTLE = B_RGB24,
	B_RGB16_LITTLE = B_RGB16,
	B_RGB15_LITTLE = B_RGB15,
	B_RGBA15_LITTLE = B_RGBA15
} color_space;

typedef enum {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA
} drawing_mode;

typedef enum {
	B_PIXEL_ALPHA = 0,
	B_CONSTANT_ALPHA
} source_alpha;

typedef enum {
	B_ALPHA_OVERLAY = 0,
	B_ALPHA_COMPOSITE
} alpha_function;

// Bytes per pixel of a colour space and the like (bitmaps, translators).
status_t get_pixel_size_for(color_space space, size_t* pixelChunk, size_t* rowAlignment, size_t* pixelsPerChunk);
bool bitmaps_support_space(color_space space, uint32* supportFlags);

#endif
