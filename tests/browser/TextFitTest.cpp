// The fitting of labels to a width, and the status bar that shows the grid's count.
#include "ptvStatusBar.h"
#include "TestApp.h"

#include <Font.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

// Text is measured by the display's font engine, which runs with an application.
TEST(EnshortStringToFit, KeepsFittingTextsAndCutsOthersWithAnEllipsis)
{
	// Declared first, so it is destroyed last: the font is created and measured while the
	// application exists.
	TestApp app;
	BFont font(be_plain_font);
	const char* text = "a_rather_long_file_name_of_a_photo.jpg";
	char out[128];

	float exact = font.StringWidth(text);
	// Guards the cut below: a text no wider than 60 would fit whole and get no ellipsis, whatever
	// font the system has.
	ASSERT_GT(exact, 60);
	EnshortStringToFit(text, out, exact, &font);
	EXPECT_STREQ(out, text) << "a text exactly as wide as the limit stays whole";

	EnshortStringToFit(text, out, 60, &font);
	EXPECT_GT(strlen(out), 3u);
	EXPECT_EQ(std::string(out).substr(strlen(out) - 3), "...");
	EXPECT_LE(font.StringWidth(out), 60);
	EXPECT_EQ(strncmp(out, text, strlen(out) - 3), 0) << "the kept part is the text's beginning";

	EnshortStringToFit(text, out, font.StringWidth("...") - 1, &font);
	EXPECT_STREQ(out, "...");

	EnshortStringToFit("", out, 0, &font);
	EXPECT_STREQ(out, "");
}

TEST(EnshortStringToFit, NeverCutsAMultiByteCharacter)
{
	TestApp app;
	BFont font(be_plain_font);
	const char* text = "ééééééééééééééééééééé.png";
	char out[128];
	// With a text wider than 40 the loop covers at least the eleven widths 10, 13 and so on up to
	// 40.
	ASSERT_GT(font.StringWidth(text), 40);
	for (float width = 10; width < font.StringWidth(text); width += 3) {
		EnshortStringToFit(text, out, width, &font);
		size_t length = strlen(out);
		// A text returned whole has no ellipsis to take off, so the checks on the cut do not apply
		// to it.
		if (strcmp(out, text) == 0)
			continue;
		ASSERT_GE(length, 3u);
		length -= 3;
		ASSERT_EQ(strncmp(out, text, length), 0);
		// text[length] is the first byte that was dropped. In UTF-8 a byte inside a character has
		// the top bits 10, so masking with 0xC0 gives 0x80. The letter é is C3 A9: a cut after C3
		// leaves A9 as the dropped byte and fails, while a cut before C3 gives 0xC0 and passes.
		ASSERT_NE(static_cast<unsigned char>(text[length]) & 0xC0, 0x80)
			<< "cut inside a two-byte character at width " << width;
	}
}

TEST(StatusBarView, LaysOutContentAboveABarOfThirteenPixels)
{
	BView* content = new BView(BRect(0, 0, 10, 10), "content", B_FOLLOW_NONE, 0);
	ptvStatusBar* bar = new ptvStatusBar();
	ptvStatusBarView view(content, bar);
	view.FrameResized(200, 100);
	// BRect edges are inclusive coordinates: the bar starts at 100 - 13 = 87, and the content ends
	// on that same row. The content's right edge lies one beyond the view's 200.
	EXPECT_EQ(content->Frame(), BRect(0, 0, 201, 87));
	EXPECT_EQ(bar->Frame(), BRect(0, 87, 200, 100));
}

TEST(StatusBar, KeepsCopiesOfItsLabels)
{
	ptvStatusBar bar;
	char text[] = "12 images";
	bar.SetLabel(text);
	text[0] = 'X';
	EXPECT_STREQ(bar.Label(), "12 images");
	bar.SetNextLabel("next");
	EXPECT_STREQ(bar.NextLabel(), "next");
	bar.SetNextLabel(NULL);
	EXPECT_EQ(bar.NextLabel(), nullptr);
}

namespace {

// The rows of a status bar of 200 x 14 pixels as shown in a window: how many pixels of each row are dark.
std::vector<int>
DarkPixelsPerRow(const char* label, const char* nextLabel)
{
	TestApp app;
	// Both edges of a BRect count, so 50 to 249 is 200 pixels and 50 to 63 is 14. The bar's
	// ResizeTo(199, 13) below gives the same area.
	BWindow* window = new BWindow(BRect(50, 50, 249, 63), "status", B_TITLED_WINDOW, 0);
	ptvStatusBar* bar = new ptvStatusBar();
	bar->ResizeTo(199, 13);
	if (label != NULL)
		bar->SetLabel(label);
	bar->SetNextLabel(nextLabel);
	window->AddChild(bar);
	window->Show();
	// EXPECT is used here because ASSERT returns without a value, which a function returning a
	// vector does not allow.
	EXPECT_TRUE(TestApp::WaitForIdle());
	std::unique_ptr<BBitmap> shot = TestApp::Capture(window);
	std::vector<int> dark(14, 0);
	// Rows of zeros would satisfy a caller that expects no dark pixels, so the failure is recorded
	// here before returning.
	if (shot == nullptr) {
		ADD_FAILURE() << "nothing shown";
		return dark;
	}
	for (int y = 0; y < 14; y++) {
		for (int x = 0; x < 200; x++) {
			rgb_color c = TestApp::PixelAt(shot.get(), x, y);
			// The limit lies below the 152 and 255 of the bar's own lines, so those lines are not
			// counted and an empty bar sums to 0.
			if (c.red < 120)
				dark[y]++;
		}
	}
	// One column stands for the whole width: row 0 and row 13 are the grey lines, row 1 the white
	// one. They are checked on every call, with or without a label.
	rgb_color top = TestApp::PixelAt(shot.get(), 100, 0);
	rgb_color second = TestApp::PixelAt(shot.get(), 100, 1);
	rgb_color bottom = TestApp::PixelAt(shot.get(), 100, 13);
	EXPECT_EQ(top.red, 152);
	EXPECT_EQ(second.red, 255);
	EXPECT_EQ(bottom.red, 152);
	return dark;
}

int
Sum(const std::vector<int>& v)
{
	int total = 0;
	for (int n : v)
		total += n;
	return total;
}

}	// namespace

TEST(StatusBar, DrawsItsLinesAndOnlyALabelThatIsSet)
{
	EXPECT_EQ(Sum(DarkPixelsPerRow("", NULL)), 0) << "an empty label draws only the three lines";
	EXPECT_EQ(Sum(DarkPixelsPerRow(NULL, "next")), 0) << "a next label without a label is not drawn";
	// The count for the label alone is the baseline: the same label with a next label has to
	// darken more pixels than this.
	int label = Sum(DarkPixelsPerRow("12 images", NULL));
	EXPECT_GT(label, 10);
	EXPECT_GT(Sum(DarkPixelsPerRow("12 images", "more")), label) << "the next label follows the label";
}
