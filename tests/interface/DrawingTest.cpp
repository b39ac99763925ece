// What views paint: exact pixels of the drawing calls, drawing modes, clipping to the update region, text and
// bitmaps, and drawing into a bitmap that accepts views.
#include "InterfaceTestSupport.h"

#include <Bitmap.h>
#include <Font.h>
#include <Region.h>
#include <Screen.h>

#include <string.h>

#include <functional>
#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Both ends are inclusive, as in BRect. With right < left or bottom < top the loops don't run and
// the set is empty, which Outline relies on for thin rectangles.
Pixels Rect(int left, int top, int right, int bottom)
{
	Pixels pixels;
	for (int y = top; y <= bottom; y++)
		for (int x = left; x <= right; x++)
			pixels.insert({x, y});
	return pixels;
}

// Takes the full rectangle and removes the one that lies a pixel further in. For (2, 2, 11, 8)
// that is 70 pixels less an inner 8 x 5 = 40, so 30 remain. When a side is under three pixels long
// the inner set is empty and nothing is removed.
Pixels Outline(int left, int top, int right, int bottom)
{
	Pixels pixels = Rect(left, top, right, bottom);
	Pixels inner = Rect(left + 1, top + 1, right - 1, bottom - 1);
	for (const auto& p : inner)
		pixels.erase(p);
	return pixels;
}

bool IsBlack(rgb_color c)
{
	return c.red == 0 && c.green == 0 && c.blue == 0;
}

bool IsWhite(rgb_color c)
{
	return c.red == 255 && c.green == 255 && c.blue == 255;
}

// Gives the tests one path from a drawing function to pixels: open a 40 x 40 window, run the
// function inside the view's Draw, wait, then capture. The window stays open afterwards, so a test
// that opens several asks for the pointer and quits it.
class DrawingTest : public WindowTest {
protected:
	// Draws once with draw (high colour black on white) and returns the window's pixels.
	std::unique_ptr<BBitmap> DrawAndCapture(const std::function<void(BView*)>& draw, BWindow** windowOut = nullptr)
	{
		ProbeView* probe;
		BWindow* window = OpenWindow(40, 40, &probe);
		window->Lock();
		// The function is copied into the callback, because the window outlives this call and may
		// paint again when the parameter is gone.
		probe->draw = [draw](BView* view, BRect) {
			view->SetHighColor(0, 0, 0);
			draw(view);
		};
		probe->Invalidate();
		window->Unlock();
		// The lock has been released by now: the window's thread needs it to draw, and waiting
		// with it held would block the painting. EXPECT is used because gtest's ASSERT macros
		// can't stand in a function that returns a value.
		EXPECT_TRUE(TestApp::WaitForIdle());
		if (windowOut)
			*windowOut = window;
		return TestApp::Capture(window);
	}
};

TEST_F(DrawingTest, ShapesCoverExactlyTheirPixels)
{
	struct Case {
		const char* name;
		std::function<void(BView*)> draw;
		Pixels expected;
	};
	// Ten steps of one pixel right and one down, from (2, 3) to (11, 12) with both end points
	// included.
	Pixels diagonal;
	for (int i = 0; i <= 9; i++)
		diagonal.insert({2 + i, 3 + i});
	// Two separate lines of ten pixels: row 0, and column 0 from 5 to 14.
	Pixels bothLines = Rect(0, 0, 9, 0);
	for (const auto& p : Rect(0, 5, 0, 14))
		bothLines.insert(p);
	// The expected sets are in window pixels. Fractional edges round down, so 1.5, 1.5, 3.5, 2.2
	// covers columns 1 to 3 and rows 1 to 2. A line drawn from bottom to top must cover the same
	// pixels as one drawn from top to bottom.
	const Case cases[] = {
		{"FillRect 10x10", [](BView* v) { v->FillRect(BRect(0, 0, 9, 9)); }, Rect(0, 0, 9, 9)},
		{"FillRect single pixel", [](BView* v) { v->FillRect(BRect(5, 7, 5, 7)); }, Rect(5, 7, 5, 7)},
		{"FillRect offset", [](BView* v) { v->FillRect(BRect(3, 4, 20, 6)); }, Rect(3, 4, 20, 6)},
		{"StrokeRect outline", [](BView* v) { v->StrokeRect(BRect(2, 2, 11, 8)); }, Outline(2, 2, 11, 8)},
		{"StrokeRect one pixel high", [](BView* v) { v->StrokeRect(BRect(2, 2, 11, 2)); }, Rect(2, 2, 11, 2)},
		{"StrokeLine horizontal", [](BView* v) { v->StrokeLine(BPoint(0, 0), BPoint(9, 0)); }, Rect(0, 0, 9, 0)},
		{"StrokeLine reversed vertical", [](BView* v) { v->StrokeLine(BPoint(4, 12), BPoint(4, 3)); },
			Rect(4, 3, 4, 12)},
		{"StrokeLine diagonal", [](BView* v) { v->StrokeLine(BPoint(2, 3), BPoint(11, 12)); }, diagonal},
		{"StrokeLine from the pen",
			[](BView* v) {
				v->MovePenTo(0, 0);
				// With a single point the line starts at the pen, so MovePenTo has to come first.
				// The second move is needed since the pen would otherwise start from the end of
				// the first line, (9, 0).
				v->StrokeLine(BPoint(9, 0));
				v->MovePenTo(0, 5);
				v->StrokeLine(BPoint(0, 14));
			},
			bothLines},
		{"FillRect with fractions floors edges", [](BView* v) { v->FillRect(BRect(1.5f, 1.5f, 3.5f, 2.2f)); },
			Rect(1, 1, 3, 2)},
		{"invalid rect draws nothing", [](BView* v) { v->FillRect(BRect(5, 5, 4, 4)); }, Pixels()},
		{"transparent high colour in B_OP_OVER draws nothing",
			[](BView* v) {
				v->SetDrawingMode(B_OP_OVER);
				v->SetHighColor(B_TRANSPARENT_COLOR);
				v->FillRect(BRect(0, 0, 9, 9));
			},
			Pixels()},
		{"origin and scrolling move the drawing",
			[](BView* v) {
				// After scrolling, view point (10, 10) is at the window's corner, so the rectangle
				// 10 to 12 lands on pixels 0 to 2.
				v->ScrollTo(BPoint(10, 10));
				v->FillRect(BRect(10, 10, 12, 12));
			},
			Rect(0, 0, 2, 2)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		BWindow* window;
		std::unique_ptr<BBitmap> pixels = DrawAndCapture(c.draw, &window);
		ASSERT_NE(nullptr, pixels);
		// The whole window is checked, not just the shape. A pixel must be pure black where
		// expected and pure white elsewhere, so a softened grey edge fails on either side.
		for (int y = 0; y < 40; y++) {
			for (int x = 0; x < 40; x++) {
				rgb_color color = TestApp::PixelAt(pixels.get(), x, y);
				bool expected = c.expected.count({x, y}) > 0;
				ASSERT_EQ(expected, IsBlack(color)) << "pixel " << x << "," << y;
				if (!expected) {
					ASSERT_TRUE(IsWhite(color)) << "pixel " << x << "," << y;
				}
			}
		}
		// Quit() needs the window locked. Closing here keeps the windows of earlier cases from
		// piling up on the screen.
		window->Lock();
		window->Quit();
	}
}

TEST_F(DrawingTest, InvertTwiceRestoresThePixels)
{
	BWindow* window;
	std::unique_ptr<BBitmap> once = DrawAndCapture(
		[](BView* v) {
			v->SetHighColor(200, 40, 10);
			v->FillRect(BRect(0, 0, 19, 19));
			v->SetDrawingMode(B_OP_INVERT);
			v->StrokeRect(BRect(5, 5, 30, 30));
			// The mode belongs to the view and outlasts this call. Without the reset, a second
			// paint would invert with the fill instead of laying down plain colour.
			v->SetDrawingMode(B_OP_COPY);
		},
		&window);
	ASSERT_NE(nullptr, once);
	// Inverting subtracts each channel from 255: 200, 40, 10 becomes 55, 215, 245, and white
	// becomes black. Both points are corners of the stroked rectangle, where two sides meet;
	// painting a corner twice would invert it back.
	EXPECT_EQ(make_color(55, 215, 245), TestApp::PixelAt(once.get(), 5, 5));
	EXPECT_EQ(make_color(0, 0, 0), TestApp::PixelAt(once.get(), 30, 5));
	// One pixel inside the outline, so the fill must be untouched.
	EXPECT_EQ(make_color(200, 40, 10), TestApp::PixelAt(once.get(), 6, 6));
	window->Lock();
	window->Quit();

	// Both strokes happen in one paint. The second gives 255 - 55 = 200 and so on, which leaves
	// just the filled square on white.
	std::unique_ptr<BBitmap> twice = DrawAndCapture([](BView* v) {
		v->SetHighColor(200, 40, 10);
		v->FillRect(BRect(0, 0, 19, 19));
		v->SetDrawingMode(B_OP_INVERT);
		v->StrokeRect(BRect(5, 5, 30, 30));
		v->StrokeRect(BRect(5, 5, 30, 30));
		v->SetDrawingMode(B_OP_COPY);
	});
	ASSERT_NE(nullptr, twice);
	for (int y = 0; y < 40; y++) {
		for (int x = 0; x < 40; x++) {
			rgb_color expected = x < 20 && y < 20 ? make_color(200, 40, 10) : make_color(255, 255, 255);
			ASSERT_EQ(expected, TestApp::PixelAt(twice.get(), x, y)) << x << "," << y;
		}
	}
}

TEST_F(DrawingTest, BlendAveragesAndOverKeepsTransparentBitmapPixels)
{
	BBitmap icon(BRect(0, 0, 1, 0), B_RGBA32);
	uint8* bits = static_cast<uint8*>(icon.Bits());
	// Bytes run blue, green, red, alpha.
	const uint8 pixels[] = {0, 0, 255, 255, 0, 255, 0, 0};  // red, then fully transparent green
	memcpy(bits, pixels, sizeof(pixels));
	// The same icon is drawn twice, at row 20 with B_OP_OVER and at row 25 with B_OP_COPY, so that
	// its second pixel shows how each mode treats alpha 0.
	std::unique_ptr<BBitmap> result = DrawAndCapture([&icon](BView* v) {
		v->SetDrawingMode(B_OP_BLEND);
		v->FillRect(BRect(0, 0, 9, 9));
		v->SetDrawingMode(B_OP_OVER);
		v->DrawBitmap(&icon, BPoint(20, 20));
		v->SetDrawingMode(B_OP_COPY);
		v->DrawBitmap(&icon, BPoint(20, 25));
	});
	ASSERT_NE(nullptr, result);
	rgb_color blended = TestApp::PixelAt(result.get(), 3, 3);
	// Black blended with the white background gives (0 + 255) / 2 = 127; the margin of 2 allows
	// for rounding.
	EXPECT_NEAR(127, blended.red, 2);
	EXPECT_EQ(make_color(255, 0, 0), TestApp::PixelAt(result.get(), 20, 20));
	EXPECT_EQ(make_color(255, 255, 255), TestApp::PixelAt(result.get(), 21, 20));
	// B_OP_COPY ignores alpha on screen.
	EXPECT_EQ(make_color(0, 255, 0), TestApp::PixelAt(result.get(), 21, 25));
}

TEST_F(DrawingTest, SubtractTakesTheSourceAwayDownToBlack)
{
	std::unique_ptr<BBitmap> result = DrawAndCapture([](BView* v) {
		v->SetHighColor(100, 50, 200);
		v->FillRect(BRect(20, 0, 29, 9));  // a coloured patch, then the same colour taken from both
		v->SetDrawingMode(B_OP_SUBTRACT);
		v->SetHighColor(100, 50, 10);
		// This rectangle spans white and the patch. White gives 255 - 100, 255 - 50, 255 - 10 =
		// 155, 205, 245; the patch gives 0, 0, 190.
		v->FillRect(BRect(0, 0, 29, 9));
		v->SetDrawingMode(B_OP_COPY);
	});
	ASSERT_NE(nullptr, result);
	EXPECT_EQ(make_color(155, 205, 245), TestApp::PixelAt(result.get(), 5, 5));
	EXPECT_EQ(make_color(0, 0, 190), TestApp::PixelAt(result.get(), 25, 5));
	EXPECT_EQ(make_color(255, 255, 255), TestApp::PixelAt(result.get(), 5, 15));
}

TEST_F(DrawingTest, DrawBitmapScalesIntoTheDestination)
{
	BBitmap checker(BRect(0, 0, 1, 1), B_RGB32);
	uint32* bits = static_cast<uint32*>(checker.Bits());
	bits[0] = 0xff000000;  // black
	bits[1] = 0xffffffff;
	// The second row starts BytesPerRow() / 4 pixels in. Taking the stride from the bitmap rather
	// than its width holds even if rows are padded.
	bits[checker.BytesPerRow() / 4] = 0xffffffff;
	bits[checker.BytesPerRow() / 4 + 1] = 0xff000000;
	std::unique_ptr<BBitmap> result = DrawAndCapture([&checker](BView* v) {
		v->DrawBitmap(&checker, checker.Bounds(), BRect(0, 0, 19, 19));
	});
	ASSERT_NE(nullptr, result);
	// Each source pixel became a 10 x 10 block (smooth scaling only softens the seams).
	EXPECT_TRUE(IsBlack(TestApp::PixelAt(result.get(), 2, 2)));
	// The samples keep well away from column and row 10, where scaling may mix neighbouring
	// blocks.
	EXPECT_TRUE(IsWhite(TestApp::PixelAt(result.get(), 17, 2)));
	EXPECT_TRUE(IsWhite(TestApp::PixelAt(result.get(), 2, 17)));
	EXPECT_TRUE(IsBlack(TestApp::PixelAt(result.get(), 17, 17)));
	EXPECT_TRUE(IsWhite(TestApp::PixelAt(result.get(), 25, 25)));
}

TEST_F(DrawingTest, LargeReductionsAverageAndFollowChangedPixels)
{
	// One-pixel stripes, reduced tenfold: an average grey, not a pattern of black and white.
	BBitmap stripes(BRect(0, 0, 399, 399), B_RGB32);
	// Odd columns are white and even ones black. Picking one source pixel in ten would hit the
	// same parity again and again and give a solid black or white picture.
	for (int y = 0; y < 400; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(stripes.Bits()) + y * stripes.BytesPerRow());
		for (int x = 0; x < 400; x++)
			row[x] = (x % 2) ? 0xffffffff : 0xff000000;
	}
	ProbeView* probe;
	BWindow* window = OpenWindow(40, 40, &probe);
	window->Lock();
	// The 400 pixels shrink to the view's 40, so ten columns, five of each colour, make one pixel
	// of about 127. The callback refers to the bitmap itself, so the later paint sees the
	// rewritten pixels.
	probe->draw = [&stripes](BView* view, BRect) { view->DrawBitmap(&stripes, view->Bounds()); };
	probe->Invalidate();
	window->Unlock();
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::unique_ptr<BBitmap> pixels = TestApp::Capture(window);
	ASSERT_NE(nullptr, pixels);
	for (int x = 0; x < 40; x += 7) {
		rgb_color c = TestApp::PixelAt(pixels.get(), x, 20);
		EXPECT_NEAR(128, c.red, 24) << x;
	}

	// The same bitmap with other pixels is reduced afresh.
	window->Lock();
	// The lock is held while the pixels change, so the window's thread can't draw a half-rewritten
	// bitmap. Address, size and colour space stay the same, so a reduction kept from the first
	// paint would still show grey.
	for (int y = 0; y < 400; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(stripes.Bits()) + y * stripes.BytesPerRow());
		for (int x = 0; x < 400; x++)
			row[x] = 0xffff0000;
	}
	// Changing the bitmap's memory doesn't make the view repaint; this does.
	probe->Invalidate();
	window->Unlock();
	ASSERT_TRUE(TestApp::WaitForIdle());
	pixels = TestApp::Capture(window);
	EXPECT_EQ(make_color(255, 0, 0), TestApp::PixelAt(pixels.get(), 20, 20));
	window->Lock();
	window->Quit();
}

TEST_F(DrawingTest, ScrollingMovesTheShownContentAndRedrawsOnlyWhatCameIntoSight)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(40, 40, &probe);
	window->Lock();
	// Content: one black row at every tenth line of the view's coordinates.
	probe->draw = [](BView* view, BRect update) {
		// The callback draws the same content on any update and leaves it to clipping to limit
		// what is painted.
		for (int y = 0; y < 200; y += 10)
			view->FillRect(BRect(0, y, 39, y));
	};
	probe->Invalidate();
	window->Unlock();
	ASSERT_TRUE(TestApp::WaitForIdle());
	window->Lock();
	// Drops the update of the first paint, so that what is counted below comes from the scroll
	// alone.
	probe->updates.clear();
	probe->ScrollBy(0, 3);
	EXPECT_EQ(BRect(0, 3, 39, 42), probe->Bounds());
	window->Unlock();
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::unique_ptr<BBitmap> pixels = TestApp::Capture(window);
	ASSERT_NE(nullptr, pixels);
	for (int y = 0; y < 40; y++) {
		// Window row y shows view row y + 3, so the lines appear at rows 7, 17, 27 and 37. Row 37
		// is in the strip that has just come into sight, so it also proves that the strip was
		// drawn.
		bool line = (y + 3) % 10 == 0;
		ASSERT_EQ(line ? make_color(0, 0, 0) : make_color(255, 255, 255), TestApp::PixelAt(pixels.get(), 20, y))
			<< "row " << y;
	}
	window->Lock();
	ASSERT_EQ(1u, probe->updates.size());
	// Update rectangles are in the view's coordinates: view rows 40 to 42 are the bottom three
	// rows of the window.
	EXPECT_EQ(BRect(0, 40, 39, 42), probe->updates[0]);
	window->Quit();
}

TEST_F(DrawingTest, DrawIsClippedToTheUpdateRegion)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(40, 40, &probe);
	// Shared with the draw callback by pointer, so the colour can change between two paints
	// without replacing the callback.
	rgb_color* color = new rgb_color(make_color(0, 0, 0));
	window->Lock();
	probe->draw = [color](BView* v, BRect) {
		v->SetHighColor(*color);
		// Fills the whole view whatever the update is, so a missing clip would turn everything
		// red.
		v->FillRect(v->Bounds());
	};
	probe->Invalidate();
	window->Unlock();
	ASSERT_TRUE(TestApp::WaitForIdle());

	// The colour is changed under the lock because the window's thread reads it while drawing.
	window->Lock();
	*color = make_color(255, 0, 0);
	probe->updates.clear();
	probe->Invalidate(BRect(5, 6, 9, 12));
	window->Unlock();
	ASSERT_TRUE(TestApp::WaitForIdle());

	std::unique_ptr<BBitmap> pixels = TestApp::Capture(window);
	ASSERT_NE(nullptr, pixels);
	for (int y = 0; y < 40; y++) {
		for (int x = 0; x < 40; x++) {
			bool inside = x >= 5 && x <= 9 && y >= 6 && y <= 12;
			ASSERT_EQ(inside ? make_color(255, 0, 0) : make_color(0, 0, 0), TestApp::PixelAt(pixels.get(), x, y))
				<< x << "," << y;
		}
	}
	window->Lock();
	ASSERT_EQ(1u, probe->updates.size());
	EXPECT_EQ(BRect(5, 6, 9, 12), probe->updates[0]);
	// The callback still holds the pointer, so the window goes first and the colour after it.
	window->Quit();
	delete color;
}

TEST_F(DrawingTest, ConstrainClippingRegionLimitsDrawing)
{
	std::unique_ptr<BBitmap> pixels = DrawAndCapture([](BView* v) {
		// Two 5 x 5 squares with a gap between them. Pixel (5, 5) is inside their common frame but
		// in neither square, so clipping to the frame alone would be caught there.
		BRegion region(BRect(0, 0, 4, 4));
		region.Include(BRect(10, 10, 14, 14));
		v->ConstrainClippingRegion(&region);
		v->FillRect(v->Bounds());
		v->ConstrainClippingRegion(NULL);
	});
	ASSERT_NE(nullptr, pixels);
	EXPECT_TRUE(IsBlack(TestApp::PixelAt(pixels.get(), 4, 4)));
	EXPECT_TRUE(IsWhite(TestApp::PixelAt(pixels.get(), 5, 5)));
	EXPECT_TRUE(IsBlack(TestApp::PixelAt(pixels.get(), 12, 12)));
	EXPECT_TRUE(IsWhite(TestApp::PixelAt(pixels.get(), 20, 20)));
}

TEST_F(DrawingTest, TextAtTheBaselineInThePlainFont)
{
	font_height height;
	be_plain_font->GetHeight(&height);
	// Ranges instead of exact sizes leave room for differences in the font's metrics.
	EXPECT_GT(height.ascent, 8);
	EXPECT_LT(height.ascent, 14);
	EXPECT_GT(height.descent, 1);
	float width = be_plain_font->StringWidth("Tumbnail");
	EXPECT_GT(width, 30);
	EXPECT_LT(width, 80);
	EXPECT_GT(be_bold_font->StringWidth("Tumbnail"), width);
	EXPECT_EQ(0, be_plain_font->StringWidth(""));

	std::unique_ptr<BBitmap> pixels = DrawAndCapture([](BView* v) {
		v->SetFont(be_plain_font);
		v->DrawString("HH", BPoint(2, 20));
		// The pen ends after the text.
		EXPECT_NEAR(2 + v->StringWidth("HH"), v->PenLocation().x, 0.01);
	});
	ASSERT_NE(nullptr, pixels);
	// Ink stands on the baseline (its lowest row is the one above it) and reaches up towards the ascent,
	// never onto the baseline row for "H".
	int darkOnBaseline = 0, darkBelow = 0, darkAbove = 0;
	for (int x = 0; x < 40; x++) {
		// A comparison adds 1 or 0, so these count dark pixels in a row. Below 128 means more than
		// half ink, which leaves out faint smoothing. Row 19 is just above the baseline at 20, row
		// 14 well up the letters.
		darkOnBaseline += TestApp::PixelAt(pixels.get(), x, 19).red < 128;
		darkBelow += TestApp::PixelAt(pixels.get(), x, 20).red < 128;
		darkAbove += TestApp::PixelAt(pixels.get(), x, 14).red < 128;
	}
	EXPECT_GT(darkOnBaseline, 0);
	EXPECT_GT(darkAbove, 0);
	EXPECT_EQ(0, darkBelow);
}

TEST(BitmapViewTest, AViewDrawsIntoTheBitmapAndReadsBack)
{
	// No application: drawing shapes into bitmaps needs no display.
	BBitmap bitmap(BRect(0, 0, 19, 9), B_RGBA32, true);
	ASSERT_EQ(B_OK, bitmap.InitCheck());
	// A child of a bitmap is drawn into straight away, without Draw, but the bitmap has to be
	// locked around the calls.
	BView* view = new BView(bitmap.Bounds(), "drawing", B_FOLLOW_NONE, 0);
	bitmap.AddChild(view);
	ASSERT_EQ(1, bitmap.CountChildren());
	ASSERT_TRUE(bitmap.Lock());
	view->SetHighColor(10, 20, 30, 255);
	view->FillRect(view->Bounds());
	view->SetHighColor(200, 100, 50, 255);
	view->FillRect(BRect(5, 2, 9, 4));
	// Makes sure the drawing has reached the bitmap before its bytes are read directly.
	view->Sync();
	bitmap.Unlock();

	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	// Steps by the real row length and returns the pixel's first byte, so [0] is blue and [2] is
	// red: the colour 10, 20, 30 reads as 30, 20, 10.
	auto at = [&](int x, int y) { return bits + y * bitmap.BytesPerRow() + x * 4; };
	EXPECT_EQ(30, at(0, 0)[0]);
	EXPECT_EQ(20, at(0, 0)[1]);
	EXPECT_EQ(10, at(0, 0)[2]);
	EXPECT_EQ(255, at(0, 0)[3]);
	EXPECT_EQ(50, at(5, 2)[0]);
	EXPECT_EQ(100, at(9, 4)[1]);
	EXPECT_EQ(200, at(9, 4)[2]);
	// One pixel right of and one below the small rectangle, whose edges 9 and 4 are inclusive, so
	// the background must still be there.
	EXPECT_EQ(30, at(10, 4)[0]);
	EXPECT_EQ(30, at(9, 5)[0]);

	// Another bitmap drawn into it scaled, as thumbnails are made.
	BBitmap source(BRect(0, 0, 1, 0), B_RGBA32);
	uint32* sourceBits = static_cast<uint32*>(source.Bits());
	// As a 32-bit value the order is alpha, red, green, blue, so this is opaque red. Both pixels
	// are alike, which makes the scaled result the same however they are mixed.
	sourceBits[0] = 0xffff0000;
	sourceBits[1] = 0xffff0000;
	ASSERT_TRUE(bitmap.Lock());
	view->DrawBitmap(&source, source.Bounds(), bitmap.Bounds());
	view->Sync();
	bitmap.Unlock();
	EXPECT_EQ(255, at(15, 7)[2]);
	EXPECT_EQ(0, at(15, 7)[1]);

	// A bitmap deletes the children it still has. Taking the view out hands it back, so it is
	// deleted here.
	EXPECT_TRUE(bitmap.RemoveChild(view));
	delete view;
	EXPECT_EQ(0, bitmap.CountChildren());
}

TEST(BitmapViewTest, OnlyBitmapsThatAcceptViewsTakeThem)
{
	BBitmap plain(BRect(0, 0, 9, 9), B_RGBA32);
	BView* view = new BView(plain.Bounds(), "v", B_FOLLOW_NONE, 0);
	// The view isn't taken, so it stays with the test, which has to delete it.
	plain.AddChild(view);
	EXPECT_EQ(0, plain.CountChildren());
	EXPECT_FALSE(plain.Lock());
	delete view;
}

}
