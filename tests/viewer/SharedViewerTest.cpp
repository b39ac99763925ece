// The shared viewer inside the running program: a selection in the browser shows it, keys and the wheel step
// through the folder's images, "Close" hides it, and an effect chosen from its menu replaces the image.
#include "../browser/BrowserHarness.h"

#include "BBitmapView.h"
#include "ptvBigPicture.h"
#include "ptvPictureWindow.h"

#include <Autolock.h>
#include <Bitmap.h>
#include <MenuBar.h>

using namespace browser_test;

namespace {

class SharedViewer : public Browser {
protected:
	void StartOn(int photos)
	{
		folder = PhotoFolder("photos", photos);
		WriteSettings([&](BMessage* settings) {
			settings->ReplaceString("ptvWindow::DefaultPlace", (folder + "/").c_str());
		});
		Start();
		ASSERT_TRUE(TestApp::WaitFor([&] {
			return Read<int32>([&] {
				BAutolock list(window->FolderImagesLock());
				return window->folderImages->CountItems();
			}) == photos;
		}));
		viewer = Read<ptvPictureWindow*>([&] { return window->pictureWindow; });
		ASSERT_NE(viewer, nullptr);
	}

	void Select(const char* name)
	{
		Locked([&] {
			BEntry entry((folder + "/" + name).c_str());
			ptvWindow::DefaultOnSelect(window, &entry);
		});
		TestApp::WaitForIdle();
	}

	template<typename T>
	T InViewer(const std::function<T()>& read)
	{
		viewer->Lock();
		T value = read();
		viewer->Unlock();
		return value;
	}

	std::string Shown()
	{
		return InViewer<std::string>([&] {
			const char* name = viewer->PictureView()->ref.name;
			return std::string(viewer->IsHidden() ? "hidden " : "") + (name != NULL ? name : "");
		});
	}

	void Key(uint32 key)
	{
		BMessage down(B_KEY_DOWN);
		down.AddInt32("raw_char", static_cast<int32>(key));
		viewer->PostMessage(&down);
		TestApp::WaitForIdle();
	}

	std::string folder;
	ptvPictureWindow* viewer = nullptr;
};

}

TEST_F(SharedViewer, SelectionShowsTheImageAndKeysStepThroughTheFolder)
{
	StartOn(3);
	EXPECT_EQ(Shown(), "hidden ");
	// The folder's images in the order the folder listed them, as the viewer steps through them.
	std::vector<std::string> order = Read<std::vector<std::string>>([&] {
		BAutolock list(window->FolderImagesLock());
		std::vector<std::string> names;
		for (int32 i = 0; i < window->folderImages->CountItems(); i++)
			names.push_back(static_cast<entry_ref*>(window->folderImages->ItemAt(i))->name);
		return names;
	});
	ASSERT_EQ(order.size(), 3u);
	Select(order[1].c_str());
	EXPECT_EQ(Shown(), order[1]);
	EXPECT_EQ(InViewer<int32>([&] { return viewer->CurrentImagePosition(); }), 1);

	struct Step {
		uint32 key;
		int expected;
	} steps[] = {{B_PAGE_DOWN, 2}, {B_PAGE_DOWN, 2}, {B_HOME, 0}, {B_PAGE_UP, 0}, {B_END, 2}, {B_PAGE_UP, 1},
		{'x', 1}};
	for (const Step& step : steps)
	{
		Key(step.key);
		EXPECT_EQ(Shown(), order[step.expected]) << "after key " << step.key;
	}

	BMessage wheel(B_MOUSE_WHEEL_CHANGED);
	wheel.AddFloat("be:wheel_delta_y", 1);
	viewer->PostMessage(&wheel);
	TestApp::WaitForIdle();
	EXPECT_EQ(Shown(), order[2]);
	std::string title = InViewer<std::string>([&] { return std::string(viewer->Title()); });
	EXPECT_EQ(title.rfind("Pictavo - " + order[2] + " - ", 0), 0u) << title;
}

TEST_F(SharedViewer, CloseHidesAndTheNextSelectionShowsAgain)
{
	StartOn(2);
	Select("p01.jpg");
	EXPECT_EQ(Shown(), "p01.jpg");
	viewer->PostMessage(ptvPictureWindow::kClose);
	TestApp::WaitForIdle();
	EXPECT_EQ(Shown(), "hidden p01.jpg");
	Select("p02.jpg");
	EXPECT_EQ(Shown(), "p02.jpg");
	// The close box only hides the shared viewer, too.
	TestApp::CloseBox(viewer);
	TestApp::WaitForIdle();
	EXPECT_EQ(Shown(), "hidden p02.jpg");
}

TEST_F(SharedViewer, AnEffectFromTheMenuReplacesTheImageAndTwiceGivesItBack)
{
	StartOn(1);
	Select("p01.jpg");
	int32 negative = InViewer<int32>([&] {
		BMenu* effects = viewer->KeyMenuBar()->SubmenuAt(2);
		for (int32 i = 0; effects != NULL && i < effects->CountItems(); i++) {
			if (strcmp(effects->ItemAt(i)->Label(), "Negative Plugin") == 0)
				return i;
		}
		return int32(-1);
	});
	ASSERT_GE(negative, 0);

	auto pixel = [&] {
		return InViewer<uint32>([&] {
			BBitmap* bitmap = viewer->PictureView()->bitmap;
			return bitmap != NULL ? static_cast<const uint32*>(bitmap->Bits())[1234] & 0x00ffffff : 0u;
		});
	};
	auto generation = [&] { return InViewer<uint32>([&] { return viewer->PictureView()->generation; }); };
	uint32 original = pixel();
	std::string title = InViewer<std::string>([&] { return std::string(viewer->Title()); });

	for (int run = 1; run <= 2; run++) {
		uint32 before = generation();
		BMessage choose(ptvPictureWindow::kRunEffect);
		choose.AddInt32("index", negative);
		viewer->PostMessage(&choose);
		ASSERT_TRUE(TestApp::WaitFor([&] { return generation() != before; }));
		TestApp::WaitForIdle();
		EXPECT_EQ(pixel(), run == 1 ? (~original & 0x00ffffff) : original);
		EXPECT_EQ(InViewer<std::string>([&] { return std::string(viewer->Title()); }), title);
	}
}
