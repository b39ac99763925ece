// The picture window as a user meets it: loading and sizing, the layouts, full screen, saving.
#include <Alert.h>
#include <TextView.h>
#include <Application.h>
#include <Autolock.h>
#include <BetterScrollView.h>
#include <Bitmap.h>
#include <BitmapStream.h>
#include <Entry.h>
#include <File.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <ScrollBar.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include "BBitmapView.h"
#include "GradientJpeg.h"
#include "TestApp.h"
#include "TestHome.h"
#include "ptvApplication.h"
#include "ptvBigPicture.h"
#include "ptvImageLoader.h"
#include "ptvPictureWindow.h"
#include "ptvWindow.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>

#include <memory>
#include <string>

namespace {

// Writes a w x h image of one colour through the translators, as a real file of the given format.
std::string WriteImage(const TestHome& home, const std::string& name, int32 w, int32 h,
	uint32 format = B_PNG_FORMAT, bool noise = false)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, w - 1, h - 1), B_RGBA32);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	uint32 seed = 12345;
	for (int32 i = 0; i < bitmap->BitsLength(); i += 4) {
		seed = seed * 1103515245 + 12345;
		bits[i] = noise ? static_cast<uint8>(seed >> 16) : 200;
		bits[i + 1] = noise ? static_cast<uint8>(seed >> 8) : 40;
		bits[i + 2] = 10;
		bits[i + 3] = 255;
	}
	std::string path = home / name;
	BBitmapStream stream(bitmap);
	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	EXPECT_EQ(BTranslatorRoster::Default()->Translate(&stream, NULL, NULL, &file, format), B_OK);
	return path;
}

std::string WriteGradientJpeg(const TestHome& home, const std::string& name, int32 w, int32 h)
{
	std::string path = home / name;
	::WriteGradientJpeg(path, w, h);
	return path;
}

// Chooses a "Save As..." format as its menu item does; the save panel that opens is closed by its close box.
void ChooseSaveFormat(ptvPictureWindow* window, int32 index)
{
	BMessage choose(ptvPictureWindow::kSaveAs);
	choose.AddInt32("index", index);
	window->PostMessage(&choose);
	BWindow* panel = nullptr;
	TestApp::WaitFor([&] {
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			BWindow* candidate = be_app->WindowAt(i);
			if (candidate != window && dynamic_cast<ptvPictureWindow*>(candidate) == nullptr
				&& dynamic_cast<ptvWindow*>(candidate) == nullptr && TestApp::NativeVisible(candidate))
				panel = candidate;
		}
		return panel != nullptr;
	});
	ASSERT_NE(panel, nullptr);
	TestApp::CloseBox(panel);
	EXPECT_TRUE(TestApp::WaitFor([&] { return !TestApp::NativeVisible(panel); }));
	TestApp::WaitForIdle();
}

class Viewer : public testing::Test {
protected:
	void SetUp() override
	{
		app = std::make_unique<TestApp>([] { return new ptvApplication(); }, "application/x-wnd.Pictavo");
		ASSERT_TRUE(app->IsRunning());
		window = new ptvPictureWindow(NULL, true);
		window->Lock();
		window->MoveTo(100, 100);
		window->Unlock();
	}
	void TearDown() override
	{
		if (window->Lock())
			window->Quit();
		app.reset();
	}

	bool Load(const std::string& path)
	{
		BEntry entry(path.c_str());
		window->Lock();
		bool loaded = window->PictureView()->LoadFrom(&entry);
		window->Unlock();
		TestApp::WaitForIdle();
		return loaded;
	}

	BRect Bounds()
	{
		window->Lock();
		BRect bounds = window->Bounds();
		window->Unlock();
		return bounds;
	}

	BScrollBar* HorizontalBar()
	{
		BScrollView* scrollView
			= dynamic_cast<BScrollView*>(window->FindView(ptvPictureWindow::kScrollViewName));
		return scrollView != NULL ? scrollView->ScrollBar(B_HORIZONTAL) : NULL;
	}

	TestHome home;
	std::unique_ptr<TestApp> app;
	ptvPictureWindow* window = nullptr;
};

}

TEST_F(Viewer, AHiddenWindowTakesTheSizeOfTheImage)
{
	// Wider than the menus (a narrower image gets the menus' width, see below).
	ASSERT_TRUE(Load(WriteImage(home, "small.png", 300, 50)));
	window->Lock();
	EXPECT_FALSE(window->IsHidden());
	EXPECT_STREQ(window->Title(), "Pictavo - small.png - 300x50");
	window->Unlock();
	EXPECT_FLOAT_EQ(Bounds().Width(), 314);
	EXPECT_FLOAT_EQ(Bounds().Height(), 81);
}

TEST_F(Viewer, AnImageLargerThanTheScreenIsCutToIt)
{
	ASSERT_TRUE(Load(WriteImage(home, "large.png", 3000, 2000)));
	window->Lock();
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	BRect frame = window->Frame();
	window->Unlock();
	// The offscreen platform, like a window manager, keeps the 2-pixel window border on the screen.
	EXPECT_NEAR(frame.left, 0, 2);
	EXPECT_FLOAT_EQ(frame.top, 14);
	EXPECT_FLOAT_EQ(frame.Width(), screen.Width() - 14 + 15);
	EXPECT_FLOAT_EQ(frame.Height(), screen.Height() - 42 + 32);
}

TEST_F(Viewer, FailedLoadsHideTheWindowAndTheNextSuccessShowsIt)
{
	std::string image = WriteImage(home, "a.png", 20, 10);
	ASSERT_TRUE(Load(image));
	struct Case {
		std::string path;
	} failures[] = {{home.MakeFolder("folder")}, {home.WriteFile("notes.txt", "plain text\n")},
		{home.WriteFile("broken.png", "\x89PNG\r\n\x1a\n but nothing more")}};
	for (const Case& c : failures) {
		EXPECT_FALSE(Load(c.path)) << c.path;
		window->Lock();
		EXPECT_TRUE(window->IsHidden()) << c.path;
		EXPECT_EQ(window->PictureView()->bitmap, nullptr);
		window->Unlock();
	}
	EXPECT_TRUE(Load(image));
	window->Lock();
	EXPECT_FALSE(window->IsHidden());
	window->Unlock();
}

TEST_F(Viewer, StretchFitsTheImageAndTurnsScrollingOff)
{
	ASSERT_TRUE(Load(WriteImage(home, "wide.png", 201, 101)));
	window->Lock();
	window->ResizeTo(414, 431);
	window->Unlock();
	TestApp::WaitForIdle();

	BMessage toggle(ptvPictureWindow::kStretch);
	toggle.AddInt32("index", 2);  // as the "Image" menu's third item sends it
	window->PostMessage(&toggle);
	TestApp::WaitForIdle();
	window->Lock();
	ptvBigPicture* view = window->PictureView();
	EXPECT_TRUE(view->stretch);
	BRect fitted = view->child->Frame();
	float vw = view->Bounds().Width(), vh = view->Bounds().Height();
	EXPECT_NEAR(fitted.Width(), std::min(vw, vh * 2), 0.01);  // ratio 200 / 100
	EXPECT_NEAR(fitted.Width() / fitted.Height(), 2, 0.01);
	float min = -1, max = -1;
	HorizontalBar()->GetRange(&min, &max);
	EXPECT_EQ(max, 0);
	BMenuItem* item = window->KeyMenuBar()->SubmenuAt(1)->ItemAt(2);
	EXPECT_TRUE(item->IsMarked());
	window->Unlock();

	window->PostMessage(&toggle);
	TestApp::WaitForIdle();
	window->Lock();
	EXPECT_FALSE(view->stretch);
	EXPECT_FLOAT_EQ(view->child->Frame().Width(), 200);  // back at its own size
	EXPECT_FALSE(item->IsMarked());
	window->Unlock();
}

TEST_F(Viewer, FullScreenAndBackRestoresTheFrame)
{
	ASSERT_TRUE(Load(WriteImage(home, "b.png", 120, 80)));
	window->Lock();
	BRect before = window->Frame();
	window->Unlock();
	window->PostMessage(ptvPictureWindow::kFullScreen);
	TestApp::WaitForIdle();
	window->Lock();
	EXPECT_TRUE(window->IsFullScreen());
	EXPECT_EQ(window->Look(), B_NO_BORDER_WINDOW_LOOK);
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	EXPECT_FLOAT_EQ(window->Frame().left, 0);
	EXPECT_FLOAT_EQ(window->Frame().Width(), screen.Width());
	EXPECT_TRUE(window->KeyMenuBar()->SubmenuAt(3)->ItemAt(0)->IsMarked());
	window->Unlock();

	// Loading another image while full screen never moves or resizes the window.
	ASSERT_TRUE(Load(WriteImage(home, "c.png", 30, 30)));
	window->Lock();
	EXPECT_FLOAT_EQ(window->Frame().Width(), screen.Width());
	window->Unlock();

	window->PostMessage(ptvPictureWindow::kFullScreen);
	TestApp::WaitForIdle();
	window->Lock();
	EXPECT_FALSE(window->IsFullScreen());
	EXPECT_EQ(window->Look(), B_DOCUMENT_WINDOW_LOOK);
	EXPECT_EQ(window->Frame(), before);
	EXPECT_FALSE(window->KeyMenuBar()->SubmenuAt(3)->ItemAt(0)->IsMarked());
	window->Unlock();
}

TEST_F(Viewer, SaveAsWritesAFileTheTranslatorsReadBack)
{
	ASSERT_TRUE(Load(WriteImage(home, "source.png", 64, 48)));
	// Every format the "Save As..." menu offers writes a file of the shown image's size.
	window->Lock();
	BMenu* saveAs = window->KeyMenuBar()->SubmenuAt(0)->SubmenuAt(0);
	ASSERT_NE(saveAs, nullptr);
	int32 formats = saveAs->CountItems();
	window->Unlock();
	EXPECT_GE(formats, 5);
	std::string large = home.WriteFile("target.img", std::string(1 << 20, 'x'));
	for (int32 index = 0; index < formats; index++) {
		ChooseSaveFormat(window, index);
		BMessage save(B_SAVE_REQUESTED);
		entry_ref folder;
		get_ref_for_path(home.Path().c_str(), &folder);
		save.AddRef("directory", &folder);
		save.AddString("name", "target.img");
		window->Lock();
		window->SaveImage(&save);
		std::string title = window->Title();
		window->Unlock();
		EXPECT_EQ(title, "Pictavo - target.img - 64x48");
		std::unique_ptr<BBitmap> back(BTranslationUtils::GetBitmap(large.c_str()));
		ASSERT_NE(back, nullptr) << "format " << index;
		EXPECT_EQ(back->Bounds(), BRect(0, 0, 63, 47)) << "format " << index;
	}
	TestApp::WaitForIdle();
}

TEST_F(Viewer, AFailedSaveLeavesTheOldFileAndSaysSo)
{
	ASSERT_TRUE(Load(WriteImage(home, "shown.png", 256, 256, B_PNG_FORMAT, true)));
	std::string old = home.WriteFile("old.png", "precious bytes");
	ChooseSaveFormat(window, 0);

	// A disk that fills up mid-write: no file of this process may grow past 4 KB while the save runs.
	signal(SIGXFSZ, SIG_IGN);
	rlimit previous;
	getrlimit(RLIMIT_FSIZE, &previous);
	rlimit small = previous;
	small.rlim_cur = 4096;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

	BMessage save(B_SAVE_REQUESTED);
	entry_ref ref;
	get_ref_for_path(home.Path().c_str(), &ref);
	save.AddRef("directory", &ref);
	save.AddString("name", "old.png");
	window->PostMessage(&save);

	BWindow* alert = nullptr;
	bool shown = TestApp::WaitFor([&] {
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			if (dynamic_cast<BAlert*>(be_app->WindowAt(i)) != nullptr)
				alert = be_app->WindowAt(i);
		}
		return alert != nullptr && TestApp::NativeVisible(alert);
	});
	setrlimit(RLIMIT_FSIZE, &previous);
	ASSERT_TRUE(shown);
	TestApp::Key(alert, B_ENTER);
	TestApp::WaitForIdle();
	EXPECT_EQ(TestHome::ReadFile(old), "precious bytes");
	// Nothing is left behind beside it.
	int files = 0;
	for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
		files += entry.path().filename().string().find("pictavo-save") != std::string::npos;
	EXPECT_EQ(files, 0);
	// The window names the file it was asked to save, as after any save.
	window->Lock();
	EXPECT_STREQ(window->Title(), "Pictavo - old.png - 256x256");
	window->Unlock();
}

TEST_F(Viewer, RightClickHidesAndMiddleClickGoesFullScreen)
{
	ASSERT_TRUE(Load(WriteImage(home, "d.png", 200, 150)));
	TestApp::ClickView(window->PictureView()->child, BPoint(50, 50), B_TERTIARY_MOUSE_BUTTON);
	TestApp::WaitForIdle();
	window->Lock();
	EXPECT_TRUE(window->IsFullScreen());
	window->Unlock();
	TestApp::ClickView(window->PictureView()->child, BPoint(50, 50), B_SECONDARY_MOUSE_BUTTON);
	TestApp::WaitForIdle();
	window->Lock();
	EXPECT_TRUE(window->IsHidden());
	window->Unlock();
}

// A small image still gets a window as wide as the menu bar's titles; the titles are all inside it.
TEST_F(Viewer, AWindowIsNeverNarrowerThanItsMenus)
{
	ASSERT_TRUE(Load(WriteImage(home, "icon.png", 48, 48)));
	window->Lock();
	BMenuBar* bar = window->KeyMenuBar();
	ASSERT_NE(bar, nullptr);
	float width = 0, height = 0;
	bar->GetPreferredSize(&width, &height);
	EXPECT_GT(width, 48 + 15) << "the menus are wider than the image's window would be";
	EXPECT_GE(window->Bounds().Width(), width);
	for (int32 i = 0; i < bar->CountItems(); i++)
		EXPECT_LE(bar->ItemAt(i)->Frame().right, window->Bounds().right) << bar->ItemAt(i)->Label();
	window->Unlock();
	// The image is centred in the wider window.
	window->Lock();
	BRect child = window->PictureView()->child->Frame();
	window->Unlock();
	EXPECT_NEAR(child.left, (Bounds().Width() - 47 - 14) * 0.5, 1);
}

// A viewer that is hidden (its "Close", a right click, its close box) holds no image.
TEST_F(Viewer, AHiddenViewerFreesItsImage)
{
	ASSERT_TRUE(Load(WriteImage(home, "big.png", 600, 400)));
	window->Lock();
	ASSERT_NE(window->PictureView()->bitmap, nullptr);
	window->Hide();
	EXPECT_EQ(window->PictureView()->bitmap, nullptr);
	EXPECT_EQ(window->PictureView()->child->Bitmap(), nullptr);
	window->Unlock();

	ASSERT_TRUE(Load(WriteImage(home, "again.png", 60, 40)));
	TestApp::ClickView(window->PictureView()->child, BPoint(5, 5), B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(TestApp::WaitForIdle());
	window->Lock();
	EXPECT_TRUE(window->IsHidden());
	EXPECT_EQ(window->PictureView()->bitmap, nullptr);
	window->Unlock();
}

// An image that no decoder takes (here wider than the pixel limit) says so when it is opened.
TEST_F(Viewer, OpeningAnImageOverThePixelLimitSaysSo)
{
	// A PNG whose header claims 70,000 x 1 pixels: every decoder refuses it before it allocates anything.
	auto crc = [](const std::string& bytes) {
		uint32 c = 0xffffffffu;
		for (unsigned char b : bytes) {
			c ^= b;
			for (int k = 0; k < 8; k++)
				c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
		}
		return c ^ 0xffffffffu;
	};
	auto be32 = [](uint32 v) {
		return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
	};
	auto chunk = [&](const std::string& type, const std::string& data) {
		return be32(data.size()) + type + data + be32(crc(type + data));
	};
	std::string png = std::string("\x89PNG\r\n\x1a\n", 8)
		+ chunk("IHDR", be32(70000) + be32(1) + std::string("\x08\x02\x00\x00\x00", 5)) + chunk("IEND", "");
	std::string path = home.WriteFile("panorama.png", png);
	BEntry entry(path.c_str());
	window->Lock();
	EXPECT_FALSE(window->ShowEntry(&entry));
	window->Unlock();
	BAlert* alert = nullptr;
	ASSERT_TRUE(TestApp::WaitFor([&] {
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			if (BAlert* candidate = dynamic_cast<BAlert*>(be_app->WindowAt(i)))
				alert = candidate;
		}
		return alert != nullptr && TestApp::NativeVisible(alert);
	}));
	alert->Lock();
	EXPECT_NE(std::string(alert->TextView()->Text()).find("panorama.png"), std::string::npos);
	alert->Unlock();
	TestApp::Key(alert, B_ENTER);
	EXPECT_TRUE(TestApp::WaitFor([&] {
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			if (dynamic_cast<BAlert*>(be_app->WindowAt(i)) != nullptr)
				return false;
		}
		return true;
	}));
}

// A transparent image (left half clear, right half opaque red) is seen over the viewer's background colour,
// not over black.
TEST_F(Viewer, TransparentPixelsShowTheBackgroundColour)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, 199, 99), B_RGBA32);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 y = 0; y < 100; y++) {
		for (int32 x = 0; x < 200; x++) {
			uint8* p = bits + y * bitmap->BytesPerRow() + x * 4;
			bool clear = x < 100;
			p[0] = 0;
			p[1] = 0;
			p[2] = clear ? 0 : 220;
			p[3] = clear ? 0 : 255;
		}
	}
	std::string path = home / "clear.png";
	{
		BBitmapStream stream(bitmap);
		BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(BTranslatorRoster::Default()->Translate(&stream, NULL, NULL, &file, B_PNG_FORMAT), B_OK);
	}
	ASSERT_TRUE(Load(path));
	window->Lock();
	rgb_color background = window->PictureView()->ViewColor();
	BPoint clear = window->ConvertFromScreen(window->PictureView()->child->ConvertToScreen(BPoint(40, 50)));
	BPoint red = window->ConvertFromScreen(window->PictureView()->child->ConvertToScreen(BPoint(160, 50)));
	window->Unlock();
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::unique_ptr<BBitmap> shown = TestApp::Capture(window);
	ASSERT_NE(shown, nullptr);
	rgb_color seen = TestApp::PixelAt(shown.get(), clear.x, clear.y);
	EXPECT_EQ(seen.red, background.red);
	EXPECT_EQ(seen.green, background.green);
	EXPECT_EQ(seen.blue, background.blue);
	rgb_color opaque = TestApp::PixelAt(shown.get(), red.x, red.y);
	EXPECT_EQ(opaque.red, 220);
	EXPECT_EQ(opaque.green, 0);
}

// A large JPEG shows first from a reduced decode drawn at the full image's size; the full image then takes its
// place with the scroll position, the layout and the spot under any screen point unchanged. Saving while the
// reduced frame is shown writes the full image.
TEST_F(Viewer, TheReducedFirstFrameGivesWayToTheFullImageInPlace)
{
	const int32 kWidth = 5000, kHeight = 3400;
	std::string path = WriteGradientJpeg(home, "large.jpg", kWidth, kHeight);
	std::unique_ptr<BBitmap> full(BTranslationUtils::GetBitmap(path.c_str()));
	ASSERT_NE(full, nullptr);
	ptvBigPicture* view = window->PictureView();
	// Held back, the full decode cannot overtake what the test looks at first.
	view->Loader()->SetPaused(true);
	ASSERT_TRUE(Load(path));

	window->Lock();
	ASSERT_TRUE(view->IsReduced());
	EXPECT_LT(view->bitmap->Bounds().Width(), kWidth / 2);
	EXPECT_EQ(view->ImageBounds(), BRect(0, 0, kWidth - 1, kHeight - 1));
	EXPECT_EQ(view->child->Frame().Width(), kWidth - 1);
	EXPECT_EQ(view->child->Frame().Height(), kHeight - 1);
	EXPECT_STREQ(window->Title(), "Pictavo - large.jpg - 5000x3400");
	BScrollBar* horizontal = HorizontalBar();
	BScrollBar* vertical = dynamic_cast<BScrollView*>(window->FindView(ptvPictureWindow::kScrollViewName))
							   ->ScrollBar(B_VERTICAL);
	float maxX = 0, maxY = 0, ignored;
	horizontal->GetRange(&ignored, &maxX);
	vertical->GetRange(&ignored, &maxY);
	EXPECT_NEAR(maxX, kWidth - 1 - view->Bounds().Width(), 2);
	EXPECT_NEAR(maxY, kHeight - 1 - view->Bounds().Height(), 2);
	horizontal->SetValue(2345);
	vertical->SetValue(1234);
	BPoint scrolled = view->Bounds().LeftTop();
	BRect frame = view->child->Frame();
	// A spot in the middle of the window, in window coordinates and in the image's.
	BPoint spot = window->ConvertFromScreen(view->ConvertToScreen(view->Bounds().LeftTop() + BPoint(300, 200)));
	BPoint inImage = view->child->ConvertFromScreen(view->ConvertToScreen(view->Bounds().LeftTop() + BPoint(300, 200)));
	window->Unlock();
	EXPECT_FLOAT_EQ(scrolled.x, 2345);
	EXPECT_FLOAT_EQ(scrolled.y, 1234);
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::unique_ptr<BBitmap> before = TestApp::Capture(window);
	ASSERT_NE(before, nullptr);

	view->Loader()->SetPaused(false);
	ASSERT_TRUE(TestApp::WaitFor([&] {
		BAutolock lock(window);
		return !view->IsReduced();
	}));
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::unique_ptr<BBitmap> after = TestApp::Capture(window);
	ASSERT_NE(after, nullptr);
	window->Lock();
	EXPECT_EQ(view->Bounds().LeftTop(), scrolled);
	EXPECT_EQ(view->child->Frame(), frame);
	EXPECT_EQ(horizontal->Value(), 2345);
	EXPECT_EQ(vertical->Value(), 1234);
	ASSERT_EQ(view->bitmap->Bounds(), full->Bounds());
	EXPECT_EQ(memcmp(view->bitmap->Bits(), full->Bits(), full->BitsLength()), 0);
	EXPECT_EQ(view->Loader()->HeldBytes(), 0u);
	window->Unlock();
	// The same part of the picture under the same screen point, blurred first and sharp then.
	rgb_color blurred = TestApp::PixelAt(before.get(), spot.x, spot.y);
	rgb_color sharp = TestApp::PixelAt(after.get(), spot.x, spot.y);
	EXPECT_NEAR(sharp.red, inImage.x * 255 / kWidth, 4);
	EXPECT_NEAR(sharp.green, inImage.y * 255 / kHeight, 4);
	EXPECT_NEAR(blurred.red, sharp.red, 4);
	EXPECT_NEAR(blurred.green, sharp.green, 4);
}

TEST_F(Viewer, SavingAReducedFirstFrameWritesTheFullImage)
{
	const int32 kWidth = 5000, kHeight = 3400;
	std::string path = WriteGradientJpeg(home, "large.jpg", kWidth, kHeight);
	std::unique_ptr<BBitmap> full(BTranslationUtils::GetBitmap(path.c_str()));
	ASSERT_NE(full, nullptr);
	window->Lock();
	BMenu* saveAs = window->KeyMenuBar()->SubmenuAt(0)->SubmenuAt(0);
	int32 png = -1;
	for (int32 i = 0; saveAs != NULL && i < saveAs->CountItems(); i++)
		if (strstr(saveAs->ItemAt(i)->Label(), "PNG") != NULL)
			png = i;
	window->Unlock();
	ASSERT_GE(png, 0);

	ptvBigPicture* view = window->PictureView();
	view->Loader()->SetPaused(true);
	ASSERT_TRUE(Load(path));
	ChooseSaveFormat(window, png);
	BMessage save(B_SAVE_REQUESTED);
	entry_ref folder;
	get_ref_for_path(home.Path().c_str(), &folder);
	save.AddRef("directory", &folder);
	save.AddString("name", "copy.png");
	window->Lock();
	ASSERT_TRUE(view->IsReduced());
	// The window stays locked: the finished decode cannot be put in place but by the save itself.
	view->Loader()->SetPaused(false);
	window->SaveImage(&save);
	EXPECT_FALSE(view->IsReduced());
	EXPECT_STREQ(window->Title(), "Pictavo - copy.png - 5000x3400");
	window->Unlock();
	std::unique_ptr<BBitmap> saved(BTranslationUtils::GetBitmap((home / "copy.png").c_str()));
	ASSERT_NE(saved, nullptr);
	ASSERT_EQ(saved->Bounds(), full->Bounds());
	EXPECT_EQ(memcmp(saved->Bits(), full->Bits(), full->BitsLength()), 0);
}
