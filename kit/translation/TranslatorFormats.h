// The translation kit's data formats: the groups, the bitmap stream format every image translator reads and
// writes, the type codes of common image formats, and the names of extension message fields.
#ifndef _TRANSLATOR_FORMATS_H
#define _TRANSLATOR_FORMATS_H

#include <GraphicsDefs.h>
#include <Rect.h>
#include <TranslationDefs.h>

// Groups, which are also the type codes of the kit's own interchange formats.
enum {
	B_TRANSLATOR_BITMAP = 'bits',
	B_TRANSLATOR_PICTURE = 'pict',
	B_TRANSLATOR_TEXT = 'TEXT',
	B_TRANSLATOR_SOUND = 'nois',
	B_TRANSLATOR_MIDI = 'midi',
	B_TRANSLATOR_MEDIA = 'mhi!',
	B_TRANSLATOR_NONE = 'none',
	B_TRANSLATOR_ANY_TYPE = 0
};

// Type codes of image formats.
enum {
	B_GIF_FORMAT = 'GIF ',
	B_JPEG_FORMAT = 'JPEG',
	B_PNG_FORMAT = 'PNG ',
	B_PPM_FORMAT = 'PPM ',
	B_TGA_FORMAT = 'TGA ',
	B_BMP_FORMAT = 'BMP ',
	B_TIFF_FORMAT = 'TIFF',
	B_WEBP_FORMAT = 'WebP',
	B_ICO_FORMAT = 'ICO ',
	B_PGM_FORMAT = 'PGM ',
	B_PBM_FORMAT = 'PBM '
};

// The bitmap stream ("image/x-be-bitmap"): this header, then dataSize bytes of pixels, rowBytes per row.
// Every field is big-endian in the stream, the floats of bounds included; swap_data() or
// B_BENDIAN_TO_HOST_INT32 turns it into host order.
struct TranslatorBitmap {
	uint32 magic; // B_TRANSLATOR_BITMAP
	BRect bounds;
	uint32 rowBytes;
	color_space colors;
	uint32 dataSize;
};

// Extension message fields a translator may read from or write to ioExtension.
#define B_TRANSLATOR_EXT_HEADER_ONLY "/headerOnly"
#define B_TRANSLATOR_EXT_DATA_ONLY "/dataOnly"
#define B_TRANSLATOR_EXT_COMMENT "/comment"
#define B_TRANSLATOR_EXT_TIME "/time"
#define B_TRANSLATOR_EXT_FRAME "/frame"
#define B_TRANSLATOR_EXT_BITMAP_RECT "bits/Rect"
#define B_TRANSLATOR_EXT_BITMAP_COLOR_SPACE "bits/space"
#define B_TRANSLATOR_EXT_BITMAP_PALETTE "bits/palette"

// Kit extensions. In: the smallest longer side, in pixels, that the caller needs (int32); a decoder that can
// reduce while decoding (JPEG) may then deliver a smaller bitmap than the image. Out: the image's full upright
// size (int32 each), whatever size was delivered. In: quality 0-100 for lossy writers (int32).
#define B_TRANSLATOR_EXT_MINIMUM_SIDE "pictavo:minimum_side"
#define B_TRANSLATOR_EXT_FULL_WIDTH "pictavo:full_width"
#define B_TRANSLATOR_EXT_FULL_HEIGHT "pictavo:full_height"
#define B_TRANSLATOR_EXT_QUALITY "pictavo:quality"
// Kit extensions, in: a box (int32 width and height) that the delivered bitmap must cover once fitted into it;
// a decoder that can reduce while decoding (JPEG) delivers the smallest such reduction. The largest number of
// pixels (int64) the caller accepts: a larger image fails with B_NO_MEMORY before its pixels are allocated.
#define B_TRANSLATOR_EXT_COVER_WIDTH "pictavo:cover_width"
#define B_TRANSLATOR_EXT_COVER_HEIGHT "pictavo:cover_height"
#define B_TRANSLATOR_EXT_PIXEL_LIMIT "pictavo:pixel_limit"

#endif
