// BBitmap without views: layout of the colour spaces, conversion between them, copies.
#include <Bitmap.h>
#include <Cursor.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Polygon.h>
#include <Region.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string.h>

namespace {

// Bounds are inclusive, so 0 to 99 is 100 pixels. Rows are padded to a multiple of four bytes:
// five B_RGB24 pixels need 15 bytes and get 16, three B_RGB16 pixels need 6 and get 8, 41 B_GRAY1
// pixels need 6 and get 8. Bounds that start at (10, 10) change neither the row length nor what
// Bounds() returns.
TEST(BitmapTest, LayoutOfColourSpaces)
{
	struct Case {
		color_space space;
		BRect bounds;
		int32 bytesPerRow;
		int32 rows;
	};
	const Case cases[] = {
		{B_RGB32, BRect(0, 0, 99, 49), 400, 50},
		{B_RGBA32, BRect(10, 10, 19, 12), 40, 3},
		{B_CMAP8, BRect(0, 0, 15, 15), 16, 16},
		{B_CMAP8, BRect(0, 0, 4, 0), 8, 1},
		{B_GRAY8, BRect(0, 0, 2, 1), 4, 2},
		{B_RGB24, BRect(0, 0, 4, 0), 16, 1},
		{B_RGB16, BRect(0, 0, 2, 0), 8, 1},
		{B_GRAY1, BRect(0, 0, 40, 1), 8, 2},
	};
	for (const Case& c : cases) {
		BBitmap bitmap(c.bounds, c.space);
		ASSERT_EQ(B_OK, bitmap.InitCheck()) << c.space;
		EXPECT_EQ(c.bytesPerRow, bitmap.BytesPerRow()) << c.space;
		EXPECT_EQ(c.bytesPerRow * c.rows, bitmap.BitsLength()) << c.space;
		EXPECT_EQ(c.bounds, bitmap.Bounds());
		EXPECT_EQ(c.space, bitmap.ColorSpace());
		ASSERT_NE(nullptr, bitmap.Bits());
	}
}

TEST(BitmapTest, RefusesBadBoundsAndSpaces)
{
	// A default BRect() is invalid, its right edge lying left of its left one. The 1e9 square
	// would need about 4e18 bytes, more than a 32-bit length can hold.
	EXPECT_NE(B_OK, BBitmap(BRect(), B_RGB32).InitCheck());
	EXPECT_NE(B_OK, BBitmap(BRect(0, 0, 9, 9), B_NO_COLOR_SPACE).InitCheck());
	EXPECT_NE(B_OK, BBitmap(BRect(0, 0, 1e9, 1e9), B_RGBA32).InitCheck());
	// After a failed InitCheck() the object can still be called: Bits() is null and an import
	// reports an error.
	BBitmap bad(BRect(), B_RGB32);
	EXPECT_EQ(nullptr, bad.Bits());
	EXPECT_NE(B_OK, bad.ImportBits(&bad));
}

TEST(BitmapTest, RGBA32IsBlueGreenRedAlphaInMemory)
{
	// One red, half-transparent pixel as CMAP8 index data would never carry alpha; go through RGB24.
	BBitmap bitmap(BRect(0, 0, 1, 0), B_RGBA32);
	// Two pixels take six bytes; the last two pad the row to eight. The source has no alpha, so
	// the conversion has to fill in 0xff.
	const uint8 rgb24[] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0, 0};  // B, G, R per pixel
	bitmap.SetBits(rgb24, sizeof(rgb24), 0, B_RGB24);
	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	const uint8 expected[] = {0x10, 0x20, 0x30, 0xff, 0x40, 0x50, 0x60, 0xff};
	EXPECT_EQ(0, memcmp(expected, bits, 8));
}

TEST(BitmapTest, CMAP8UsesTheSystemColours)
{
	const color_map* map = system_colors();
	ASSERT_NE(nullptr, map);
	BScreen screen(B_MAIN_SCREEN_ID);
	// Every colour of the map finds its own index (but the transparent one, which is never matched).
	for (int i = 0; i < 255; i++) {
		rgb_color c = map->color_list[i];
		uint8 index = screen.IndexForColor(c);
		rgb_color found = map->color_list[index];
		// Colours are compared, not indices: an entry may resolve to another one as long as the
		// channel differences add up to at most 24.
		EXPECT_LE(abs(found.red - c.red) + abs(found.green - c.green) + abs(found.blue - c.blue), 24) << i;
	}
	EXPECT_EQ(B_TRANSPARENT_MAGIC_CMAP8, screen.IndexForColor(B_TRANSPARENT_COLOR));

	BBitmap icon(BRect(0, 0, 2, 0), B_CMAP8);
	// Three pixels and one byte of row padding.
	const uint8 indices[] = {screen.IndexForColor(255, 255, 255), B_TRANSPARENT_MAGIC_CMAP8,
		screen.IndexForColor(0, 0, 0), 0};
	icon.SetBits(indices, sizeof(indices), 0, B_CMAP8);
	BBitmap rgba(BRect(0, 0, 2, 0), B_RGBA32);
	ASSERT_EQ(B_OK, rgba.ImportBits(&icon));
	// Four bytes a pixel: the alphas sit at p[3], p[7] and p[11].
	const uint8* p = static_cast<const uint8*>(rgba.Bits());
	EXPECT_EQ(255, p[0]);
	EXPECT_EQ(255, p[3]);
	EXPECT_EQ(0, p[7]);  // transparent index
	EXPECT_EQ(0, p[8]);
	EXPECT_EQ(255, p[11]);

	// And back: RGBA32 with alpha 0 becomes the transparent index.
	BBitmap back(BRect(0, 0, 2, 0), B_CMAP8);
	ASSERT_EQ(B_OK, back.ImportBits(&rgba));
	EXPECT_EQ(0, memcmp(indices, back.Bits(), 3));
}

TEST(BitmapTest, CopiesAreDeepAndImportCopiesAParts)
{
	BBitmap source(BRect(0, 0, 3, 3), B_RGBA32);
	uint32* pixels = static_cast<uint32*>(source.Bits());
	// In this 4 x 4 bitmap the pixel at (x, y) holds y * 4 + x, so its value tells where it came
	// from.
	for (int i = 0; i < 16; i++)
		pixels[i] = 0xff000000u | i;
	BBitmap copy(source);
	ASSERT_EQ(B_OK, copy.InitCheck());
	EXPECT_NE(source.Bits(), copy.Bits());
	EXPECT_EQ(0, memcmp(source.Bits(), copy.Bits(), source.BitsLength()));
	// Writing to the source after the copy shows that the two share no memory.
	pixels[0] = 0;
	EXPECT_EQ(0xff000000u, static_cast<uint32*>(copy.Bits())[0]);

	BBitmap part(BRect(0, 0, 1, 1), B_RGBA32);
	// The last two arguments are counts of pixels. From (2, 1) the first row is 1 * 4 + 2 = 6 and
	// 7, the second 10 and 11.
	ASSERT_EQ(B_OK, part.ImportBits(&source, BPoint(2, 1), BPoint(0, 0), 2, 2));
	const uint32* got = static_cast<const uint32*>(part.Bits());
	EXPECT_EQ(0xff000000u | 6, got[0]);
	EXPECT_EQ(0xff000000u | 7, got[1]);
	EXPECT_EQ(0xff000000u | 10, got[2]);
	EXPECT_EQ(0xff000000u | 11, got[3]);

	// Importing a bitmap of another size is refused.
	EXPECT_EQ(B_BAD_VALUE, part.ImportBits(&source));
}

TEST(BitmapTest, ImportBitsNeverReadsPastTheData)
{
	BBitmap bitmap(BRect(0, 0, 9, 9), B_RGBA32, false, false);
	// Twelve bytes are four pixels, while a row of ten takes 30, so the data ends inside the first
	// row. The import still succeeds with what is there.
	uint8 small[12];
	memset(small, 0x7f, sizeof(small));
	EXPECT_EQ(B_OK, bitmap.ImportBits(small, sizeof(small), 30, 0, B_RGB24));
	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	EXPECT_EQ(0x7f, bits[0]);
	EXPECT_EQ(0x7f, bits[4 * 3]);
	EXPECT_EQ(0, bits[4 * 4]);  // the fifth pixel had no data
}

TEST(BitmapTest, ClearToWhite)
{
	BBitmap bitmap(BRect(0, 0, 2, 2), B_BITMAP_CLEAR_TO_WHITE, B_RGB32);
	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	for (int i = 0; i < bitmap.BitsLength(); i++)
		ASSERT_EQ(255, bits[i]);
}

TEST(RegionTest, IncludeExcludeIntersect)
{
	BRegion region(BRect(0, 0, 9, 9));
	EXPECT_TRUE(region.Contains(BPoint(9, 9)));
	EXPECT_FALSE(region.Contains(BPoint(10, 9)));
	region.Exclude(BRect(0, 0, 4, 9));
	EXPECT_EQ(BRect(5, 0, 9, 9), region.Frame());
	region.Include(BRect(20, 20, 20, 20));
	EXPECT_EQ(2, region.CountRects());
	BRegion other(BRect(8, 0, 30, 30));
	// What is left is columns 8 to 9 of the first piece and the pixel at (20, 20); Frame() spans
	// both.
	region.IntersectWith(&other);
	EXPECT_EQ(BRect(8, 0, 20, 20), region.Frame());
	region.OffsetBy(1, 2);
	EXPECT_TRUE(region.Contains(BPoint(21, 22)));
}

TEST(InterfaceDefsTest, TintColour)
{
	rgb_color grey = make_color(100, 100, 100);
	EXPECT_EQ(grey, tint_color(grey, B_NO_TINT));
	EXPECT_EQ(make_color(0, 0, 0), tint_color(grey, B_DARKEN_MAX_TINT));
	EXPECT_EQ(make_color(255, 255, 255), tint_color(grey, B_LIGHTEN_MAX_TINT));
	EXPECT_LT(tint_color(grey, B_DARKEN_1_TINT).red, 100);
	EXPECT_GT(tint_color(grey, B_LIGHTEN_1_TINT).red, 100);
}

}
