// The gphoto2 camera add-on that ships with the program, through the host's wrapper: the models it lists are
// libgphoto2's, and a folder served by libgphoto2's directory driver is a camera whose pictures it counts,
// downloads byte for byte and shows as thumbnails.
#include <Bitmap.h>
#include <List.h>
#include <Path.h>

#include "ptvBDCP.h"

#include "TestHome.h"

#include <gphoto2/gphoto2.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The build has to define BIN_DIR and TEST_DATA_DIR. kPhotos ends in a slash, so file names are
// appended to it directly.
const std::string kAddOn = std::string(BIN_DIR) + "/camera-add-ons/gphoto2.bdcp";
const std::string kPhotos = std::string(TEST_DATA_DIR) + "/browser/";

// Asks libgphoto2 directly for its models, in the library's order, as the reference for what the
// add-on lists. The names are copied into strings, so the list and the context can be released
// before returning.
std::vector<std::string> LibraryModels()
{
	std::vector<std::string> models;
	GPContext* context = gp_context_new();
	CameraAbilitiesList* list = NULL;
	gp_abilities_list_new(&list);
	gp_abilities_list_load(list, context);
	for (int i = 0; i < gp_abilities_list_count(list); i++) {
		CameraAbilities abilities;
		gp_abilities_list_get_abilities(list, i, &abilities);
		models.push_back(abilities.model);
	}
	gp_abilities_list_free(list);
	gp_context_unref(context);
	return models;
}

// A memory card as a folder: pictures in two folders, as a camera writes them.
std::string MakeCard(const TestHome& home)
{
	std::string card = home.MakeFolder("card");
	fs::create_directories(card + "/DCIM/100CANON");
	fs::create_directories(card + "/DCIM/101CANON");
	// The files are created out of order on purpose. The tests expect index 0 to be IMG_0001, so
	// the numbering has to follow folder and file name and not the order of creation.
	fs::copy_file(kPhotos + "photo_b.jpg", card + "/DCIM/100CANON/IMG_0002.JPG");
	fs::copy_file(kPhotos + "photo_a.jpg", card + "/DCIM/100CANON/IMG_0001.JPG");
	fs::copy_file(kPhotos + "small.png", card + "/DCIM/101CANON/IMG_0003.PNG");
	return card;
}

// Writes the settings file that names the port. It has to be in place before OpenCamera is called,
// and its first line checks that a comment does no harm.
void PointAddOnAt(const TestHome& home, const std::string& port)
{
	home.WriteFile(".config/Pictavo_gphoto2", "# the card reader\nport = " + port + "\n");
}

}	// namespace

TEST(GPhoto2AddOn, ListsEveryModelOfLibgphoto2InItsOrder)
{
	ptvBDCP addOn(kAddOn.c_str());
	ASSERT_TRUE(addOn.IsLoaded());
	EXPECT_EQ(addOn.Caps(), 0x80u);
	// rfind with position 0 can match at the start alone, so this tests for a prefix and leaves
	// the rest of the version text open.
	EXPECT_EQ(std::string(static_cast<const char*>(addOn.VersionInfo())).rfind("gphoto2 camera add-on", 0), 0u);

	std::vector<std::string> models;
	BList* list = addOn.SupportedCameras();
	for (int32 i = 0; i < list->CountItems(); i++)
		models.push_back(static_cast<const char*>(list->ItemAt(i)));
	// Two empty lists would compare equal below, so the size is checked as well.
	EXPECT_GT(models.size(), 1000u);
	EXPECT_EQ(models, LibraryModels());
	for (const char* known : {"Canon EOS R5", "Nikon DSC D850", "Directory Browse"})
		EXPECT_NE(std::find(models.begin(), models.end(), known), models.end()) << known;
}

TEST(GPhoto2AddOn, AFolderOnADiskPortIsACameraWhosePicturesDownloadWhole)
{
	TestHome home;
	std::string card = MakeCard(home);
	PointAddOnAt(home, "disk:" + card);
	ptvBDCP addOn(kAddOn.c_str());
	ASSERT_TRUE(addOn.OpenCamera());

	int count = 0;
	ASSERT_TRUE(addOn.GetNumberOfPics(count));
	ASSERT_EQ(count, 3);
	const char* expected[] = {"photo_a.jpg", "photo_b.jpg", "small.png"};
	for (int i = 0; i < count; i++) {
		SCOPED_TRACE(i);
		BPath destination((home / ("download-" + std::to_string(i))).c_str());
		ASSERT_TRUE(addOn.DownloadPic(i, destination));
		EXPECT_EQ(TestHome::ReadFile(destination.Path()), TestHome::ReadFile(kPhotos + expected[i]));
	}

	// A download replaces what the destination held.
	BPath again((home / "download-0").c_str());
	// download-0 holds photo_a.jpg from the first round of the loop, so a match with small.png
	// shows that nothing of it remains.
	ASSERT_TRUE(addOn.DownloadPic(2, again));
	EXPECT_EQ(TestHome::ReadFile(again.Path()), TestHome::ReadFile(kPhotos + "small.png"));

	BPath beyond((home / "beyond").c_str());
	// With three pictures the valid indexes are 0 to 2. Index 3 has to be refused without leaving
	// an empty file behind.
	EXPECT_FALSE(addOn.DownloadPic(3, beyond));
	EXPECT_FALSE(fs::exists(beyond.Path()));
	EXPECT_TRUE(addOn.CloseCamera());
	EXPECT_FALSE(addOn.GetNumberOfPics(count));
}

TEST(GPhoto2AddOn, ThumbnailsComeFromThePreviewElseFromThePictureReduced)
{
	TestHome home;
	std::string card = MakeCard(home);
	// A picture with a preview of its own, as cameras write them into the EXIF block.
	std::string preview = home / "preview.jpg";
	std::string withPreview = card + "/DCIM/101CANON/IMG_0004.JPG";
	fs::copy_file(kPhotos + "photo_a.jpg", withPreview);
	// Needs ImageMagick's convert and exiftool on the path; the && makes a failure of either one
	// fail the assertion. The single quotes keep the shell from taking the < as a redirection.
	ASSERT_EQ(system(("convert -size 40x24 xc:red " + preview + " && exiftool -q -overwrite_original "
		"'-ThumbnailImage<=" + preview + "' " + withPreview).c_str()), 0);
	PointAddOnAt(home, "disk:" + card);
	ptvBDCP addOn(kAddOn.c_str());
	ASSERT_TRUE(addOn.OpenCamera());
	int count = 0;
	ASSERT_TRUE(addOn.GetNumberOfPics(count));
	ASSERT_EQ(count, 4);

	// The reduced sizes fit a box of 160 by 120 with the proportions kept. 288 x 180 is scaled by
	// 160/288 to 160 x 100; 180 x 320 is scaled by 120/320 to 67.5 x 120, rounded to 68.
	const struct {
		int index;
		int32 width, height;
	} cases[] = {
		{0, 160, 100},  // 288 x 180, reduced
		{1, 68, 120},   // 180 x 320, reduced
		{2, 80, 60},    // small enough already
		{3, 40, 24},    // its preview
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.index);
		// GetThumbnail takes no index, so the picture has to be selected first.
		ASSERT_TRUE(addOn.SetCurrentPic(c.index));
		BBitmap* thumbnail = NULL;
		ASSERT_TRUE(addOn.GetThumbnail(thumbnail));
		ASSERT_NE(thumbnail, nullptr);
		// Bounds include both edges: a bitmap 160 pixels wide has a width of 159.
		EXPECT_EQ(thumbnail->Bounds().IntegerWidth() + 1, c.width);
		EXPECT_EQ(thumbnail->Bounds().IntegerHeight() + 1, c.height);
		if (c.index == 3) {
			// Row 12 and column 20 are the middle of the 40 x 24 preview, at four bytes a pixel.
			// Limits are used instead of exact values because JPEG changes colours slightly. Red
			// shows that the preview was used and not the photo reduced.
			const uint8* pixel = static_cast<const uint8*>(thumbnail->Bits()) + 12 * thumbnail->BytesPerRow() + 20 * 4;
			EXPECT_GT(pixel[2], 200);  // red, in blue-green-red-alpha order
			EXPECT_LT(pixel[1], 60);
		}
		// The caller owns the bitmap it was given.
		delete thumbnail;
	}
	addOn.CloseCamera();
}

TEST(GPhoto2AddOn, AFolderThatIsGoneIsNoCamera)
{
	TestHome home;
	// This folder is not created anywhere in the test. After the failed opening the other calls
	// have to fail too.
	PointAddOnAt(home, "disk:" + (home / "unplugged"));
	ptvBDCP addOn(kAddOn.c_str());
	EXPECT_FALSE(addOn.OpenCamera());
	int count = -1;
	EXPECT_FALSE(addOn.GetNumberOfPics(count));
	EXPECT_FALSE(addOn.SetCurrentPic(0));
}
