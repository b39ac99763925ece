// A font: family, style, size and face, with its metrics (string widths, ascent, descent, leading).
//
// A BFont is a small value; any thread may use its own copies. Metrics need the application object (the
// display server loads the fonts) but not the display thread. Sizes are in pixels of a 72-dpi screen, as on
// the platform: a point is a pixel at the desktop's scale 1 (a 10-point font has a 10-pixel em).
// The standard fonts have the platform's faces' metrics and sizes, for which every window was laid out:
// be_plain_font is a 10-point Helvetica-metric sans (Liberation Sans, else Nimbus Sans or TeX Gyre Heros),
// be_bold_font the same sans in bold at 12 points, be_fixed_font a 12-point Courier-metric mono (Liberation
// Mono, else Nimbus Mono PS). A BFont made without arguments is a copy of be_plain_font.
#ifndef _FONT_H
#define _FONT_H

#include <InterfaceDefs.h>
#include <SupportDefs.h>

class BString;

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Spacing modes.
enum {
	B_CHAR_SPACING = 0,
	B_STRING_SPACING = 1,
	B_BITMAP_SPACING = 2,
	B_FIXED_SPACING = 3
};

typedef enum {
	B_UNICODE_UTF8 = 0,
	B_ISO_8859_1 = 1
} font_encoding;

// Faces (OR-able).
enum {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
	B_CONDENSED_FACE = 0x0080,
	B_LIGHT_FACE = 0x0100,
	B_HEAVY_FACE = 0x0200
};

// Flags.
enum {
	B_DISABLE_ANTIALIASING = 0x00000001,
	B_FORCE_ANTIALIASING = 0x00000002
};

// Which properties BView::SetFont copies.
enum {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_FALSE_BOLD_WIDTH = 0x00000100,
	B_FONT_ALL = 0x000001FF
};

// Truncation modes of TruncateString.
enum {
	B_TRUNCATE_END = 0,
	B_TRUNCATE_BEGINNING = 1,
	B_TRUNCATE_MIDDLE = 2,
	B_TRUNCATE_SMART = 3
};

struct font_height {
	float ascent;
	float descent;
	float leading;
};

struct escapement_delta {
	float nonspace;
	float space;
};

struct edge_info {
	float left;
	float right;
};

typedef enum {
	B_SCREEN_FONT_CACHE = 0x0001,
	B_PRINTING_FONT_CACHE = 0x0002
} font_cache_flags;

class BFont {
public:
	BFont();
	BFont(const BFont& font);
	BFont(const BFont* font);
	~BFont();

	BFont& operator=(const BFont& font);
	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const;

	status_t SetFamilyAndStyle(const font_family family, const font_style style);
	status_t SetFamilyAndFace(const font_family family, uint16 face);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	void SetSize(float size);
	void SetShear(float shear);
	void SetRotation(float rotation);
	void SetFalseBoldWidth(float width);
	void SetSpacing(uint8 spacing);
	void SetEncoding(uint8 encoding);
	void SetFace(uint16 face);
	void SetFlags(uint32 flags);

	float Size() const;
	float Shear() const;
	float Rotation() const;
	float FalseBoldWidth() const;
	uint8 Spacing() const;
	uint8 Encoding() const;
	uint16 Face() const;
	uint32 Flags() const;

	bool IsFixed() const;

	// Widths in pixels of UTF-8 text (length in bytes).
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
		float widthArray[]) const;
	void GetHeight(font_height* height) const;
	// Per-character advances in units of the font size (width in pixels / Size()).
	void GetEscapements(const char charArray[], int32 numChars, float escapementArray[]) const;
	void GetEdges(const char charArray[], int32 numBytes, edge_info edgeArray[]) const;
	// Shortens in place to fit width, putting "…" where text was removed.
	void TruncateString(BString* inOut, uint32 mode, float width) const;
	void GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode, float width,
		char* resultArray[]) const;

	void PrintToStream() const;

private:
	friend class BFontPrivate;
	font_family fFamily;
	font_style fStyle;
	float fSize;
	float fShear;
	float fRotation;
	float fFalseBoldWidth;
	uint8 fSpacing;
	uint8 fEncoding;
	uint16 fFace;
	uint32 fFlags;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

int32 count_font_families();
status_t get_font_family(int32 index, font_family* name, uint32* flags = NULL);
int32 count_font_styles(font_family name);
status_t get_font_style(font_family family, int32 index, font_style* name, uint32* flags = NULL);

#endif
