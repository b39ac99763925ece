// Windows shown at the desktop's scale: every window pixel becomes scale x scale device pixels, edges of
// neighbours meet without seams at 1.5 as at 2, and text and bitmaps get the detail of the device pixels
// instead of being enlarged. Run with --scale=1, 1.5 and 2, and with --two-screens (scales 1 and 2 side by side)
// for a window that moves between them.
#include <Application.h>
#include <Bitmap.h>
#include <Font.h>
#include <View.h>
#include <Window.h>

#include <TestApp.h>
#include <TestHome.h>

#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

double sScale = 1.0;
// Two screens side by side, the left at scale 1 and the right at 2 (Qt's offscreen platform as configured).
bool sTwoScreens = false;

// Where window pixel edge `edge` falls in device pixels: each edge rounds to the nearest device pixel edge.
int DeviceEdge(int edge, double scale)
{
	return static_cast<int>(floor(edge * scale + 0.5));
}

// The window pixel a device pixel belongs to.
int WindowPixel(int device, double scale)
{
	int pixel = static_cast<int>(floor(device / scale));
	while (DeviceEdge(pixel + 1, scale) <= device)
		pixel++;
	while (DeviceEdge(pixel, scale) > device)
		pixel--;
	return pixel;
}

class DrawView : public BView {
public:
	DrawView(BRect frame, const char* name, std::function<void(BView*)> draw, rgb_color viewColor)
		: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fDraw(std::move(draw))
	{
		SetViewColor(viewColor);
	}
	void Draw(BRect) override
	{
		if (fDraw)
			fDraw(this);
	}

private:
	std::function<void(BView*)> fDraw;
};

const rgb_color kWhite = {255, 255, 255, 255};

class ScaledDrawingTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		app = std::make_unique<TestApp>();
		ASSERT_TRUE(app->IsRunning());
		scale = sScale;
	}
	void TearDown() override { app.reset(); }

	// A shown window of width x height window pixels whose views the caller adds; returns it locked.
	BWindow* MakeWindow(int width, int height)
	{
		BWindow* window = new BWindow(BRect(100, 100, 100 + width - 1, 100 + height - 1), "Scaled",
			B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
		window->Lock();
		return window;
	}

	std::unique_ptr<BBitmap> ShowAndCapture(BWindow* window)
	{
		if (window->IsHidden())
			window->Show();
		window->Unlock();
		EXPECT_TRUE(TestApp::WaitForIdle());
		EXPECT_DOUBLE_EQ(scale, TestApp::CaptureScale(window));
		return TestApp::Capture(window);
	}

	// The same drawing into a bitmap, at one pixel a pixel: what the scaled window must show enlarged.
	static std::unique_ptr<BBitmap> DrawIntoBitmap(int width, int height, const std::function<void(BView*)>& draw)
	{
		auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32, true);
		BView* view = new BView(bitmap->Bounds(), "drawing", B_FOLLOW_NONE, 0);
		bitmap->AddChild(view);
		bitmap->Lock();
		view->SetHighColor(255, 255, 255);
		view->FillRect(view->Bounds());
		view->SetHighColor(0, 0, 0);
		view->SetLowColor(255, 255, 255);
		draw(view);
		view->Sync();
		bitmap->Unlock();
		return bitmap;
	}

	static rgb_color BitmapPixel(const BBitmap* bitmap, int x, int y)
	{
		const uint8* p = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
		return make_color(p[2], p[1], p[0], 255);
	}

	TestHome home;
	std::unique_ptr<TestApp> app;
	double scale = 1.0;
};

// Whole-pixel drawing (lines, rectangles, patterns, inversion, copies) covers exactly the device pixels of the
// window pixels it covers at scale 1, edge for edge.
TEST_F(ScaledDrawingTest, WholePixelDrawingCoversTheDevicePixelsOfItsWindowPixels)
{
	struct Case {
		const char* name;
		std::function<void(BView*)> draw;
	} cases[] = {
		{"horizontal and vertical lines", [](BView* v) {
			 v->StrokeLine(BPoint(3, 3), BPoint(30, 3));
			 v->StrokeLine(BPoint(13, 5), BPoint(13, 30));
			 v->StrokeLine(BPoint(14, 5), BPoint(14, 30));
		 }},
		{"slanted line", [](BView* v) { v->StrokeLine(BPoint(2, 2), BPoint(31, 17)); }},
		{"outline and fill", [](BView* v) {
			 v->StrokeRect(BRect(5, 5, 25, 20));
			 v->FillRect(BRect(11, 9, 18, 15));
			 v->SetPenSize(3);
			 v->StrokeRect(BRect(3, 23, 30, 30));
		 }},
		{"pattern", [](BView* v) { v->FillRect(BRect(1, 1, 30, 30), B_MIXED_COLORS); }},
		{"inverted twice where they overlap", [](BView* v) {
			 v->InvertRect(BRect(2, 2, 20, 20));
			 v->InvertRect(BRect(11, 11, 29, 29));
		 }},
		{"copied pixels", [](BView* v) {
			 v->StrokeRect(BRect(1, 1, 9, 9));
			 v->FillRect(BRect(3, 3, 5, 4));
			 v->CopyBits(BRect(1, 1, 9, 9), BRect(17, 11, 25, 19));
		 }},
	};
	const int kSize = 33;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::unique_ptr<BBitmap> expected = DrawIntoBitmap(kSize, kSize, c.draw);
		BWindow* window = MakeWindow(kSize, kSize);
		window->AddChild(new DrawView(window->Bounds(), "drawing", [&c](BView* v) {
			v->SetHighColor(0, 0, 0);
			v->SetLowColor(255, 255, 255);
			c.draw(v);
		}, kWhite));
		std::unique_ptr<BBitmap> shown = ShowAndCapture(window);
		ASSERT_NE(nullptr, shown);
		ASSERT_EQ(DeviceEdge(kSize, scale), shown->Bounds().IntegerWidth() + 1);
		int wrong = 0;
		for (int y = 0; y < DeviceEdge(kSize, scale); y++) {
			for (int x = 0; x < DeviceEdge(kSize, scale); x++) {
				rgb_color want = BitmapPixel(expected.get(), WindowPixel(x, scale), WindowPixel(y, scale));
				rgb_color got = TestApp::PixelAt(shown.get(), x, y);
				if (want != got && wrong++ < 5)
					ADD_FAILURE() << "device pixel " << x << "," << y << ": " << int(got.red) << " for "
								  << int(want.red);
			}
		}
		EXPECT_EQ(0, wrong);
		window->Lock();
		window->Quit();
	}
}

// Neighbouring views each fill exactly their own device pixels: no seam of the window's colour between them,
// and a view drawing far past its bounds stays inside them.
TEST_F(ScaledDrawingTest, NeighbouringViewsMeetWithoutSeams)
{
	const rgb_color colours[] = {{200, 0, 0, 255}, {0, 150, 0, 255}, {0, 0, 220, 255}};
	const int edges[] = {0, 11, 21, 37};
	BWindow* window = MakeWindow(37, 9);
	for (int i = 0; i < 3; i++) {
		rgb_color colour = colours[i];
		window->AddChild(new DrawView(BRect(edges[i], 0, edges[i + 1] - 1, 8), "part", [colour](BView* v) {
			v->SetHighColor(colour);
			v->FillRect(BRect(-100, -100, 100, 100));
		}, i == 1 ? colour : kWhite));
	}
	std::unique_ptr<BBitmap> shown = ShowAndCapture(window);
	ASSERT_NE(nullptr, shown);
	for (int x = 0; x < DeviceEdge(37, scale); x++) {
		int part = x < DeviceEdge(11, scale) ? 0 : x < DeviceEdge(21, scale) ? 1 : 2;
		for (int y = 0; y < DeviceEdge(9, scale); y++)
			ASSERT_EQ(colours[part], TestApp::PixelAt(shown.get(), x, y)) << "device pixel " << x << "," << y;
	}
	window->Lock();
	window->Quit();
}

// Scrolling moves what is shown when the shift is whole device pixels and draws again when it is not; either
// way the window then shows what a fresh drawing at that position shows.
TEST_F(ScaledDrawingTest, ScrolledContentMatchesAFreshDrawing)
{
	auto content = [](BView* v) {
		for (int y = 0; y < 300; y += 7)
			v->StrokeLine(BPoint(0, y), BPoint(39, y + 3));
		v->FillEllipse(BRect(5, 20, 30, 60));
		v->StrokeRect(BRect(2, 70, 35, 90));
	};
	BWindow* scrolled = MakeWindow(40, 40);
	BView* view = new DrawView(BRect(0, 0, 39, 39), "scrolled", content, kWhite);
	scrolled->AddChild(view);
	ASSERT_NE(nullptr, ShowAndCapture(scrolled));
	const int steps[] = {1, 2, 3, 4, 7, -5, 20};
	int total = 0;
	for (int step : steps) {
		scrolled->Lock();
		view->ScrollBy(0, step);
		total += step;
		std::unique_ptr<BBitmap> shown = ShowAndCapture(scrolled);

		BWindow* fresh = MakeWindow(40, 40);
		BView* freshView = new DrawView(BRect(0, 0, 39, 39), "fresh", content, kWhite);
		fresh->AddChild(freshView);
		freshView->ScrollTo(0, total);
		std::unique_ptr<BBitmap> expected = ShowAndCapture(fresh);
		ASSERT_NE(nullptr, shown);
		ASSERT_NE(nullptr, expected);
		ASSERT_EQ(expected->BitsLength(), shown->BitsLength());
		EXPECT_EQ(0, memcmp(expected->Bits(), shown->Bits(), shown->BitsLength())) << "after scrolling to " << total;
		fresh->Lock();
		fresh->Quit();
	}
	scrolled->Lock();
	scrolled->Quit();
}

// Text is drawn at the device resolution: its letters are as wide as the font says times the scale, and (when
// scaled) they have detail within window pixels that an enlarged picture cannot have.
TEST_F(ScaledDrawingTest, TextHasTheDetailOfTheDevicePixels)
{
	const char* kText = "Hamburgefonstiv 0123";
	float width = be_plain_font->StringWidth(kText);
	BWindow* window = MakeWindow(static_cast<int>(width) + 10, 20);
	window->AddChild(new DrawView(window->Bounds(), "text", [kText](BView* v) {
		v->SetHighColor(0, 0, 0);
		v->SetLowColor(255, 255, 255);
		v->DrawString(kText, BPoint(4, 14));
	}, kWhite));
	std::unique_ptr<BBitmap> shown = ShowAndCapture(window);
	ASSERT_NE(nullptr, shown);
	int deviceWidth = shown->Bounds().IntegerWidth() + 1, deviceHeight = shown->Bounds().IntegerHeight() + 1;
	int left = deviceWidth, right = -1, top = deviceHeight, bottom = -1;
	for (int y = 0; y < deviceHeight; y++) {
		for (int x = 0; x < deviceWidth; x++) {
			if (TestApp::PixelAt(shown.get(), x, y).red < 128) {
				left = std::min(left, x);
				right = std::max(right, x);
				top = std::min(top, y);
				bottom = std::max(bottom, y);
			}
		}
	}
	ASSERT_GE(right, left) << "no text drawn";
	EXPECT_NEAR(width * scale, right - left + 1, 0.08 * width * scale + 2);
	font_height height;
	be_plain_font->GetHeight(&height);
	EXPECT_GE(bottom - top + 1, 0.8 * height.ascent * scale);
	// Ink stands on the baseline: nothing of it below the descent.
	EXPECT_LT(bottom, DeviceEdge(14 + static_cast<int>(ceilf(height.descent)), scale));
	if (scale == 1.0)
		return;
	// An enlarged picture is one colour over each window pixel's block of device pixels.
	int mixedBlocks = 0;
	for (int py = 0; py < 20; py++) {
		for (int px = 0; px < deviceWidth / scale - 1; px++) {
			int x0 = DeviceEdge(px, scale), x1 = DeviceEdge(px + 1, scale);
			int y0 = DeviceEdge(py, scale), y1 = DeviceEdge(py + 1, scale);
			rgb_color first = TestApp::PixelAt(shown.get(), x0, y0);
			bool mixed = false;
			for (int y = y0; y < y1 && !mixed; y++)
				for (int x = x0; x < x1 && !mixed; x++)
					mixed = TestApp::PixelAt(shown.get(), x, y) != first;
			mixedBlocks += mixed;
		}
	}
	EXPECT_GE(mixedBlocks, 40) << "text looks enlarged from window pixels";
	window->Lock();
	window->Quit();
}

// Bitmaps are drawn smoothly into device pixels: a photo reduced into a view keeps the detail the device pixels
// can show, and a bitmap drawn at its own size is interpolated rather than shown in blocks.
TEST_F(ScaledDrawingTest, BitmapsAreDrawnSmoothlyAtTheDeviceResolution)
{
	// Columns alternately black and white, 160 x 160, fitted into 80 x 80 window pixels.
	BBitmap stripes(BRect(0, 0, 159, 159), B_RGB32);
	for (int y = 0; y < 160; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(stripes.Bits()) + y * stripes.BytesPerRow());
		for (int x = 0; x < 160; x++)
			row[x] = (x & 1) ? 0xffffffff : 0xff000000;
	}
	// A sharp edge, drawn at its own size.
	BBitmap edge(BRect(0, 0, 7, 7), B_RGB32);
	for (int y = 0; y < 8; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(edge.Bits()) + y * edge.BytesPerRow());
		for (int x = 0; x < 8; x++)
			row[x] = x < 4 ? 0xff000000 : 0xffffffff;
	}
	BWindow* window = MakeWindow(100, 80);
	window->AddChild(new DrawView(window->Bounds(), "bitmaps", [&](BView* v) {
		v->DrawBitmap(&stripes, stripes.Bounds(), BRect(0, 0, 79, 79));
		v->DrawBitmap(&edge, BPoint(85, 10));
	}, kWhite));
	std::unique_ptr<BBitmap> shown = ShowAndCapture(window);
	ASSERT_NE(nullptr, shown);
	int y = DeviceEdge(40, scale);
	if (scale == 2.0) {
		// 160 device pixels for 160 columns: each column shows as it is.
		for (int x = 40; x < 120; x++)
			ASSERT_EQ((x & 1) ? 255 : 0, TestApp::PixelAt(shown.get(), x, y).red) << "device column " << x;
	}
	if (scale == 1.0)
		return;
	bool grey = false;
	for (int x = DeviceEdge(85, scale); x < DeviceEdge(93, scale); x++) {
		uint8 red = TestApp::PixelAt(shown.get(), x, DeviceEdge(14, scale)).red;
		grey |= red > 20 && red < 235;
	}
	EXPECT_TRUE(grey) << "a bitmap's edge is shown in blocks, not smoothly";
	window->Lock();
	window->Quit();
}

// A window moved onto a screen of another scale makes its back buffer at that scale and draws everything
// again; moved back, it returns to the first.
TEST_F(ScaledDrawingTest, AWindowMovedToAScreenOfAnotherScaleDrawsAtThatScale)
{
	if (!sTwoScreens)
		GTEST_SKIP() << "needs --two-screens";
	BWindow* window = MakeWindow(30, 20);
	window->AddChild(new DrawView(window->Bounds(), "drawing", [](BView* v) {
		v->SetHighColor(0, 0, 0);
		v->StrokeLine(BPoint(0, 5), BPoint(29, 5));
	}, kWhite));
	struct Place {
		float left;
		double scale;
	} places[] = {{100, 1.0}, {900, 2.0}, {150, 1.0}};
	window->Show();
	for (const Place& place : places) {
		SCOPED_TRACE(place.left);
		window->MoveTo(place.left, 100);
		window->Unlock();
		ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::CaptureScale(window) == place.scale; }));
		ASSERT_TRUE(TestApp::WaitForIdle());
		std::unique_ptr<BBitmap> shown = TestApp::Capture(window);
		ASSERT_NE(nullptr, shown);
		EXPECT_EQ(DeviceEdge(30, place.scale), shown->Bounds().IntegerWidth() + 1);
		// The line is drawn again at the new scale: as many device rows as the scale.
		for (int y = DeviceEdge(4, place.scale); y < DeviceEdge(7, place.scale); y++) {
			bool line = y >= DeviceEdge(5, place.scale) && y < DeviceEdge(6, place.scale);
			EXPECT_EQ(line ? 0 : 255, TestApp::PixelAt(shown.get(), DeviceEdge(15, place.scale), y).red)
				<< "device row " << y;
		}
		window->Lock();
	}
	window->Quit();
}
}

int main(int argc, char** argv)
{
	::testing::InitGoogleTest(&argc, argv);
	for (int i = 1; i < argc; i++) {
		if (strncmp(argv[i], "--scale=", 8) == 0)
			sScale = atof(argv[i] + 8);
		sTwoScreens |= strcmp(argv[i], "--two-screens") == 0;
	}
	std::string config;
	if (sTwoScreens) {
		// Scales per screen, as a desktop gives a high-density monitor beside an ordinary one.
		config = "/tmp/pictavo-two-screens-" + std::to_string(getpid()) + ".json";
		FILE* file = fopen(config.c_str(), "w");
		if (file == NULL)
			return 1;
		fputs("{\"screens\": [{\"name\": \"left\", \"x\": 0, \"y\": 0, \"width\": 800, \"height\": 800},"
			"{\"name\": \"right\", \"x\": 800, \"y\": 0, \"width\": 800, \"height\": 800}]}", file);
		fclose(file);
		setenv("QT_SCREEN_SCALE_FACTORS", "left=1;right=2", 1);
		setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
	}
	char factor[32];
	snprintf(factor, sizeof(factor), "%g", sScale);
	setenv("QT_SCALE_FACTOR", factor, 1);
	int result = RUN_ALL_TESTS();
	if (!config.empty())
		unlink(config.c_str());
	return result;
}
