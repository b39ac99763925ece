// The shared viewer inside the running program: a selection in the browser shows it, keys and the wheel step
// through the folder's images, "Close" hides it, and an effect chosen from its menu replaces the image.
#include "../browser/BrowserHarness.h"

#include "BBitmapView.h"
#include "GradientJpeg.h"
#include "ptvBigPicture.h"
#include "ptvImageLoader.h"
#include "ptvPictureWindow.h"

#include <Autolock.h>
#include <Bitmap.h>
#include <MenuBar.h>
#include <TranslationUtils.h>

#include <algorithm>

using namespace browser_test;

namespace {

class SharedViewer : public Browser {
protected:
	// photos small ones, and with large a 5000 x 3400 JPEG "large.jpg" too.
	void StartOn(int photos, bool large = false)
	{
		folder = PhotoFolder("photos", photos);
		if (large) {
			WriteGradientJpeg(folder + "/large.jpg", 5000, 3400);
			photos++;
		}
		StartShowing(folder, photos);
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

	std::vector<std::string> Order()
	{
		return Read<std::vector<std::string>>([&] {
			BAutolock list(window->FolderImagesLock());
			std::vector<std::string> names;
			for (int32 i = 0; i < window->folderImages->CountItems(); i++)
				names.push_back(static_cast<entry_ref*>(window->folderImages->ItemAt(i))->name);
			return names;
		});
	}

	int32 EffectIndex(const char* name)
	{
		return InViewer<int32>([&] {
			BMenu* effects = viewer->KeyMenuBar()->SubmenuAt(2);
			for (int32 i = 0; effects != NULL && i < effects->CountItems(); i++) {
				if (strcmp(effects->ItemAt(i)->Label(), name) == 0)
					return i;
			}
			return int32(-1);
		});
	}

	// The loader's methods lock the loader itself.
	ptvImageLoader* Loader() { return InViewer<ptvImageLoader*>([&] { return viewer->PictureView()->Loader(); }); }

	std::vector<std::string> ReadyNeighbours()
	{
		std::vector<std::string> names;
		for (const entry_ref& ref : Loader()->ReadyNeighbours())
			names.push_back(ref.name);
		std::sort(names.begin(), names.end());
		return names;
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

// The next and the previous image are decoded ahead; a step to one of them shows it without decoding it, keeps
// the image it left (now a neighbour), drops the one that is no longer a neighbour and decodes the new one.
// Hiding the viewer or listing another folder lets go of them all.
TEST_F(SharedViewer, NeighboursAreDecodedAheadAndLetGoOf)
{
	StartOn(4);
	std::vector<std::string> order = Order();
	ASSERT_EQ(order.size(), 4u);
	auto both = [](std::string a, std::string b) {
		std::vector<std::string> pair{a, b};
		std::sort(pair.begin(), pair.end());
		return pair;
	};
	Select(order[1].c_str());
	ASSERT_TRUE(TestApp::WaitFor([&] { return ReadyNeighbours() == both(order[0], order[2]); }));
	int32 begun = Loader()->DecodesBegun();

	Key(B_PAGE_DOWN);
	EXPECT_EQ(Shown(), order[2]);
	ASSERT_TRUE(TestApp::WaitFor([&] { return ReadyNeighbours() == both(order[1], order[3]); }));
	EXPECT_EQ(Loader()->DecodesBegun(), begun + 1);
	size_t expected = 0;
	for (int i : {1, 3}) {
		std::unique_ptr<BBitmap> decoded(BTranslationUtils::GetBitmap((folder + "/" + order[i]).c_str()));
		ASSERT_NE(decoded, nullptr);
		expected += decoded->BitsLength();
	}
	EXPECT_EQ(Loader()->HeldBytes(), expected);

	viewer->PostMessage(ptvPictureWindow::kClose);
	TestApp::WaitForIdle();
	EXPECT_EQ(Shown(), "hidden " + order[2]);
	EXPECT_TRUE(ReadyNeighbours().empty());
	EXPECT_EQ(Loader()->HeldBytes(), 0u);

	Select(order[1].c_str());
	ASSERT_TRUE(TestApp::WaitFor([&] { return ReadyNeighbours() == both(order[0], order[2]); }));
	Open(home.MakeFolder("elsewhere"));
	EXPECT_TRUE(TestApp::WaitFor([&] { return ReadyNeighbours().empty() && Loader()->HeldBytes() == 0; }));
	EXPECT_EQ(Shown(), order[1]);
}

// An effect chosen while the reduced first frame is shown waits for the full image and works on it.
TEST_F(SharedViewer, AnEffectOnAReducedFirstFrameWorksOnTheFullImage)
{
	StartOn(1, true);
	std::unique_ptr<BBitmap> full(BTranslationUtils::GetBitmap((folder + "/large.jpg").c_str()));
	ASSERT_NE(full, nullptr);
	int32 negative = EffectIndex("Negative Plugin");
	ASSERT_GE(negative, 0);
	ptvImageLoader* loader = Loader();
	loader->SetPaused(true);
	Select("large.jpg");
	ASSERT_TRUE(InViewer<bool>([&] { return viewer->PictureView()->IsReduced(); }));
	uint32 before = InViewer<uint32>([&] { return viewer->PictureView()->generation; });

	BMessage choose(ptvPictureWindow::kRunEffect);
	choose.AddInt32("index", negative);
	viewer->PostMessage(&choose);
	// The effect's thread waits for the full image holding the window, so that nothing else is shown meanwhile.
	ASSERT_TRUE(TestApp::WaitFor([&] {
		thread_id holder = viewer->LockingThread();
		return holder >= 0 && holder != viewer->Thread();
	}));
	loader->SetPaused(false);
	ASSERT_TRUE(TestApp::WaitFor(
		[&] { return InViewer<uint32>([&] { return viewer->PictureView()->generation; }) != before; }));
	InViewer<bool>([&] {
		BBitmap* shown = viewer->PictureView()->bitmap;
		EXPECT_FALSE(viewer->PictureView()->IsReduced());
		EXPECT_EQ(shown->Bounds(), full->Bounds());
		const uint32* in = static_cast<const uint32*>(full->Bits());
		const uint32* out = static_cast<const uint32*>(shown->Bits());
		for (size_t at : {size_t(0), size_t(1234567), size_t(full->BitsLength() / 4 - 1)})
			EXPECT_EQ(out[at] & 0x00ffffff, ~in[at] & 0x00ffffff) << "pixel " << at;
		return true;
	});
}

// A neighbour whose file changes after it was decoded ahead is decoded again when it is shown.
TEST_F(SharedViewer, AChangedNeighbourIsDecodedAgain)
{
	StartOn(2);
	std::vector<std::string> order = Order();
	ASSERT_EQ(order.size(), 2u);
	Select(order[0].c_str());
	ASSERT_TRUE(TestApp::WaitFor([&] { return ReadyNeighbours() == std::vector<std::string>{order[1]}; }));
	// Another picture of another size written over it, as an editor saving in place would.
	std::string changed = folder + "/" + order[1];
	WriteGradientJpeg(changed, 123, 77);
	std::unique_ptr<BBitmap> now(BTranslationUtils::GetBitmap(changed.c_str()));
	ASSERT_NE(now, nullptr);

	Key(B_PAGE_DOWN);
	ASSERT_TRUE(TestApp::WaitFor([&] { return Shown() == order[1]; }));
	InViewer<bool>([&] {
		BBitmap* shown = viewer->PictureView()->bitmap;
		EXPECT_NE(shown, nullptr);
		if (shown != nullptr) {
			EXPECT_EQ(shown->Bounds(), now->Bounds());
			if (shown->Bounds() == now->Bounds()) {
				EXPECT_EQ(memcmp(shown->Bits(), now->Bits(), now->BitsLength()), 0);
			}
		}
		return true;
	});
}
