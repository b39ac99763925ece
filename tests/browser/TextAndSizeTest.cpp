// Size texts of the file list and grid, and the fitting of labels to a width.
#include "ptvStatusBar.h"
#include "ptvTumbnailItem.h"
#include "TestHome.h"

#include <Entry.h>
#include <Font.h>

#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>

// Drives Entry_StringSize with files of exact sizes and EnshortStringToFit with measured widths,
// then checks the status bar's layout and its label storage. The size cases sit on both sides of
// every unit change, while the fitting cases go from a width that holds the whole text down to one
// too narrow for the ellipsis. Widths come from the same font that is passed to the function, so
// the limits follow whatever font the system has.
TEST(EntryStringSize, FormatsEachRangeAtItsLimits)
{
	TestHome home;
	struct Case {
		off_t size;
		const char* text;
	} cases[] = {
		{0, "0 B"},
		{1023, "1023 B"},
		{1024, "1.00 KB"},
		{1048575, "1024.00 KB"},
		{1048576, "1.00 MB"},
		{1073741823, "1024.00 MB"},
		{1073741824, "1.00 GB"},
		{5368709120LL, "5.00 GB"},
	};
	// The unit is chosen from the byte count before rounding: 1048575 bytes is still below
	// 1048576, so it stays in KB, and 1023.999 rounds to "1024.00 KB".
	for (const Case& c : cases) {
		// Sparse files: the size is real, the disk use is not.
		std::string path = home.WriteFile("sized", "");
		ASSERT_EQ(truncate(path.c_str(), c.size), 0);
		BEntry entry(path.c_str());
		off_t size = -1;
		char text[128];
		int written = Entry_StringSize(&entry, &size, text);
		EXPECT_STREQ(text, c.text) << c.size;
		EXPECT_EQ(size, c.size);
		// The return value is the text's length without the terminating null.
		EXPECT_EQ(written, static_cast<int>(strlen(c.text)));
		// Without a size pointer the text is the same.
		char again[128];
		Entry_StringSize(&entry, NULL, again);
		EXPECT_STREQ(again, c.text);
	}
}

TEST(EnshortStringToFit, KeepsFittingTextsAndCutsOthersWithAnEllipsis)
{
	BFont font(be_plain_font);
	const char* text = "a_rather_long_file_name_of_a_photo.jpg";
	char out[128];

	float exact = font.StringWidth(text);
	EnshortStringToFit(text, out, exact, &font);
	EXPECT_STREQ(out, text) << "a text exactly as wide as the limit stays whole";

	EnshortStringToFit(text, out, 60, &font);
	EXPECT_GT(strlen(out), 3u);
	EXPECT_EQ(std::string(out).substr(strlen(out) - 3), "...");
	EXPECT_LE(font.StringWidth(out), 60);
	EXPECT_EQ(strncmp(out, text, strlen(out) - 3), 0) << "the kept part is the text's beginning";

	// One pixel less than the ellipsis needs: the three dots are still written whole, so here the
	// result is wider than the limit.
	EnshortStringToFit(text, out, font.StringWidth("...") - 1, &font);
	EXPECT_STREQ(out, "...");

	EnshortStringToFit("", out, 0, &font);
	EXPECT_STREQ(out, "");
}

TEST(EnshortStringToFit, NeverCutsAMultiByteCharacter)
{
	BFont font(be_plain_font);
	const char* text = "ééééééééééééééééééééé.png";
	char out[128];
	for (float width = 10; width < font.StringWidth(text); width += 3) {
		EnshortStringToFit(text, out, width, &font);
		size_t length = strlen(out) - 3;
		ASSERT_EQ(length % 2, 0u) << "cut inside a two-byte character at width " << width;
	}
}

TEST(StatusBarView, LaysOutContentAboveABarOfThirteenPixels)
{
	BView* content = new BView(BRect(0, 0, 10, 10), "content", B_FOLLOW_NONE, 0);
	ptvStatusBar* bar = new ptvStatusBar();
	ptvStatusBarView view(content, bar);
	view.FrameResized(200, 100);
	EXPECT_EQ(content->Frame(), BRect(0, 0, 201, 87));
	EXPECT_EQ(bar->Frame(), BRect(0, 87, 200, 100));
}

TEST(StatusBar, KeepsCopiesOfItsLabels)
{
	ptvStatusBar bar;
	char text[] = "12 images";
	bar.SetLabel(text);
	// Changing the caller's buffer afterwards shows whether the bar holds its own copy or only the
	// pointer.
	text[0] = 'X';
	EXPECT_STREQ(bar.Label(), "12 images");
	bar.SetNextLabel("next");
	EXPECT_STREQ(bar.NextLabel(), "next");
	bar.SetNextLabel(NULL);
	EXPECT_EQ(bar.NextLabel(), nullptr);
}
