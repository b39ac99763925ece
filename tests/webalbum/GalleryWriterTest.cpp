// The gallery on disk: the page byte for byte, the numbering of the thumbnails, and what is left when images,
// the JPEG writer or the page's folder fail.
#include "GalleryFixture.h"
#include "GalleryWriter.h"

#include <Bitmap.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include <memory>

using namespace gallery_test;

TEST(GalleryPage, PathsBecomeEscapedFileURLs)
{
	// Each byte outside the unescaped set becomes % and two uppercase hex digits, so é, two bytes
	// in UTF-8, gives %C3%A9. The slashes stay, and a percent sign already in the name is escaped
	// too: "%20" on disk becomes "%2520", or the link would lead to a name with a space.
	const struct {
		const char* path;
		const char* url;
	} cases[] = {
		{"/home/user/p01.jpg", "file:///home/user/p01.jpg"},
		{"/a b/c d.jpg", "file:///a%20b/c%20d.jpg"},
		{"/q\"uote<tag>&amp.jpg", "file:///q%22uote%3Ctag%3E%26amp.jpg"},
		{"/#1?x=%20.jpg", "file:///%231%3Fx%3D%2520.jpg"},
		{"/caf\xc3\xa9/\xe6\x97\xa5.jpg", "file:///caf%C3%A9/%E6%97%A5.jpg"},
		{"/it's-fine_~.jpg", "file:///it%27s-fine_~.jpg"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(GalleryPage::FileURL(c.path), c.url) << c.path;
}

namespace {

// Runs the real writer on lists from the fixture and checks its progress reports on the way.
class Writer : public Gallery {
protected:
	// A null roster means the default one; a test passes its own to take the translators away.
	GalleryResult Write(BMessage* list, const std::string& page, BTranslatorRoster* roster = nullptr)
	{
		// ListOf and the tests allocate the list with new, and it is freed here once the writer
		// has returned.
		std::unique_ptr<BMessage> owned(list);
		return GalleryWriter(roster != nullptr ? roster : BTranslatorRoster::Default()).Write(list, page.c_str(),
			[&](int32 done, int32 total) {
				// The count may repeat but must not fall back or pass the total.
				EXPECT_GE(done, lastDone);
				EXPECT_LE(done, total);
				lastDone = done;
			});
	}

	static std::pair<int32, int32> SizeOf(const std::string& jpeg)
	{
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(jpeg.c_str()));
		if (!bitmap)
			return {0, 0};
		// Bounds include both edges, so a right edge of 100 means 101 pixels. An unreadable file
		// gives {0, 0}, which fails the comparison instead of crashing.
		return {bitmap->Bounds().IntegerWidth() + 1, bitmap->Bounds().IntegerHeight() + 1};
	}

	// Starts at 0 for each test, but is not reset between several Write calls in one test.
	int32 lastDone = 0;
};

}	// namespace

TEST_F(Writer, TwelveImagesGiveRowsOfFiveFiveAndTwo)
{
	std::vector<std::string> images;
	for (int i = 0; i < 12; i++)
		images.push_back(Copy(i % 2 == 0 ? "photo_a.jpg" : "photo_b.jpg", "p" + std::to_string(i) + ".jpg"));
	std::string out = home.MakeFolder("gallery");
	GalleryResult result = Write(ListOf(images), out + "/index.html");
	EXPECT_EQ(result.status, B_OK);
	EXPECT_EQ(result.cells, 12);
	EXPECT_EQ(lastDone, 12) << "progress reaches every image";
	EXPECT_EQ(TestHome::ReadFile(out + "/index.html"), ExpectedPage(images, out));
	for (int i = 0; i < 12; i++) {
		// 288 x 180 and 180 x 320 photos fit (0, 0, 100, 100) with their proportions kept.
		std::pair<int32, int32> expected = i % 2 == 0 ? std::make_pair(101, 64) : std::make_pair(58, 101);
		EXPECT_EQ(SizeOf(out + "/tb" + std::to_string(i) + ".jpg"), expected) << "tb" << i;
	}
	EXPECT_FALSE(fs::exists(out + "/tb12.jpg"));
}

TEST_F(Writer, ImagesThatCannotBeReadLeaveNoGap)
{
	// Only entries 0 and 4 are readable images. Thumbnails are numbered by cells written, not by
	// place in the list, so two.png becomes tb1.jpg.
	std::vector<std::string> listed = {Copy("photo_a.jpg", "one.jpg"), Copy("broken.jpg", "broken.jpg"),
		Copy("notes.txt", "notes.jpg"), home / "photos/missing.jpg", Copy("small.png", "two.png"),
		home.MakeFolder("photos/a folder")};
	std::string out = home.MakeFolder("gallery");
	// Older, longer thumbnails of the same numbers are replaced whole; later numbers stay as they were.
	for (int i = 0; i < 3; i++)
		home.WriteFile("gallery/tb" + std::to_string(i) + ".jpg", std::string(200000, 'x'));
	home.WriteFile("gallery/index.html", std::string(100000, 'y'));

	GalleryResult result = Write(ListOf(listed), out + "/index.html");
	EXPECT_EQ(result.cells, 2);
	EXPECT_EQ(TestHome::ReadFile(out + "/index.html"), ExpectedPage({listed[0], listed[4]}, out));
	EXPECT_EQ(SizeOf(out + "/tb0.jpg"), std::make_pair(101, 64));
	EXPECT_EQ(SizeOf(out + "/tb1.jpg"), std::make_pair(101, 76));
	EXPECT_LT(fs::file_size(out + "/tb1.jpg"), 20000u) << "no tail of the older file";
	EXPECT_EQ(fs::file_size(out + "/tb2.jpg"), 200000u);
}

TEST_F(Writer, NoCellsGiveTheHeadTheTableAndTheEnds)
{
	std::string out = home.MakeFolder("gallery");
	const std::string bare = ExpectedPage({}, out);
	// ExpectedPage uses the page's own constants, so a change to the table's opening would pass
	// unseen in the other comparisons; here it is spelled out.
	EXPECT_EQ(bare, std::string(GalleryPage::kHead) + "<P align=center>\n<TABLE border=1>\n</TABLE></P>\n"
		"</BODY>\n</HTML>\n");

	Write(new BMessage(static_cast<uint32>(0)), out + "/empty.html");
	EXPECT_EQ(TestHome::ReadFile(out + "/empty.html"), bare) << "an empty list";
	Write(ListOf({Copy("broken.jpg", "broken.jpg")}), out + "/unreadable.html");
	EXPECT_EQ(TestHome::ReadFile(out + "/unreadable.html"), bare) << "no readable image";

	// No translator writes JPEG: the page is finished all the same, and the caller learns why it is bare.
	BTranslatorRoster none;
	// The translator is missing, not the page, so status stays B_OK and jpegWriter alone tells the
	// caller.
	GalleryResult result = Write(ListOf({Copy("photo_a.jpg", "a.jpg")}), out + "/nojpeg.html", &none);
	EXPECT_EQ(result.status, B_OK);
	EXPECT_FALSE(result.jpegWriter);
	EXPECT_EQ(TestHome::ReadFile(out + "/nojpeg.html"), bare);
	EXPECT_FALSE(fs::exists(out + "/tb0.jpg"));
}

TEST_F(Writer, APageThatCannotBeCreatedWritesNothing)
{
	std::string photo = Copy("photo_a.jpg", "a.jpg");
	// Two ways to fail: the parent folder does not exist, or the page's path is itself a folder.
	for (const std::string& page : {home / "no/such/folder/index.html", home.MakeFolder("a folder")}) {
		GalleryResult result = Write(ListOf({photo}), page);
		EXPECT_FALSE(result.opened) << page;
		EXPECT_NE(result.status, B_OK);
	}
	EXPECT_FALSE(fs::exists(home / "a folder/tb0.jpg"));
	// The writer must not create missing parent folders for the page.
	EXPECT_FALSE(fs::exists(home / "no"));
}
