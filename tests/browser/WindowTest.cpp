// The main window as the user meets it: the first start, the view mode, the menus' toggles and columns, the
// thumbnail-size commands, keyboard navigation of the file list and the wheel.
#include "BrowserHarness.h"

#include <MenuBar.h>
#include <ScrollBar.h>
#include <SplitPane.h>

#include <unistd.h>

#include <limits>

using namespace browser_test;

namespace {

// Looks the item up by its command. A missing item gives false, so a true result also proves that
// the item is in the menu bar.
bool
Marked(ptvWindow* window, uint32 command)
{
	BMenuItem* item = window->MenuBar()->FindItem(command);
	return item != NULL && item->IsMarked();
}

}	// namespace

TEST_F(Browser, FirstStartWithoutSettingsShowsTheHomeFolderAsThumbnails)
{
	Copy("photo_a.jpg", home / "one.jpg");
	Copy("photo_b.jpg", home / "two.jpg");
	Copy("notes.txt", home / "notes.txt");
	// The files are copied before the start, so the first load of the home folder already finds
	// them. Of the three files the grid takes only the two photos.
	Start();
	ASSERT_TRUE(GridShows(2));
	Locked([&] {
		// The stored width and height are the frame's Width() and Height(), as ResizeTo takes them.
		EXPECT_EQ(window->Frame(), BRect(100, 100, 700, 500));
		EXPECT_STREQ(window->Title(), ("Pictavo - " + home.Path()).c_str());
		EXPECT_TRUE(window->showTumbnailView);
		EXPECT_FALSE(window->showFolderView);
		EXPECT_EQ(window->tumbnailView->Window(), window) << "the grid is the right pane";
		// The file list exists in both modes. Only its attachment to a window changes, so a null
		// Window() means that it is not the pane on show.
		EXPECT_EQ(window->fileListView->Window(), nullptr);
		EXPECT_EQ(window->splitPane->GetBarPosition().x, 250);
		EXPECT_EQ(window->tumbnailView->TumbnailSize(), 100);
		EXPECT_TRUE(Marked(window, PTV_CMD_SHOW_TUMBNAILS));
		EXPECT_FALSE(Marked(window, PTV_CMD_SHOW_FOLDER_VIEW));
	});
	EXPECT_EQ(GridNames(), (std::vector<std::string>{"one.jpg", "two.jpg"})) << "in the folder's listing order";
}

TEST_F(Browser, StoredValuesOutsideTheirRangeGiveTheDefaults)
{
	// NaN compares false with every number, so a range check that only looks for values too small
	// or too large would let it through.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float inf = std::numeric_limits<float>::infinity();
	const std::string photos = PhotoFolder("photos", 1);
	const std::string file = photos + "/p01.jpg";
	const std::string linkToFile = home / "to-file";
	const std::string linkToFolder = home / "to-folder";
	ASSERT_EQ(symlink(file.c_str(), linkToFile.c_str()), 0);
	ASSERT_EQ(symlink(photos.c_str(), linkToFolder.c_str()), 0);
	// The first fields are what is stored, the expected ones what the window shows after the
	// start. The frame's right and bottom are position plus size: 10 + 500 = 510 and 20 + 300 =
	// 320. In the last case the size 0 falls back to 100 while the frame is kept, 50 + 4000 =
	// 4050, so one refused value does not discard the others.
	struct Case {
		int32 size;
		float x, y, w, h;
		BPoint split;
		std::string place;
		int expectedSize;
		BRect expectedFrame;
		float expectedSplit;
		std::string expectedFolder;
	} cases[] = {
		// Kept: sizes of the menu, a frame on the screen (even partly), a folder or a link to one.
		{150, 10, 20, 500, 300, BPoint(260, 260), photos, 150, BRect(10, 20, 510, 320), 260, photos},
		{25, 700, 700, 600, 400, BPoint(250, 250), linkToFolder, 25, BRect(700, 700, 1300, 1100), 250, photos},
		// Refused, each value on its own.
		{INT32_MAX, nan, 100, inf, 400, BPoint(nan, 0), file, 100, BRect(100, 100, 700, 500), 250, home.Path()},
		{100000, 5000, -5000, 1e30f, -1, BPoint(-inf, inf), linkToFile, 100, BRect(100, 100, 700, 500), 250,
			home.Path()},
		{99, -inf, 0, 399, 4001, BPoint(1e9f, 1e9f), "/dev/null", 100, BRect(100, 100, 700, 500), 250,
			home.Path()},
		{0, 50, 50, 4000, 200, BPoint(250, 250), "", 100, BRect(50, 50, 4050, 250), 250, home.Path()},
	};
	for (const Case& c : cases) {
		// The stored size differs in each case, so it is enough to name the failing one.
		SCOPED_TRACE(c.size);
		WriteSettings([&](BMessage* settings) {
			// BMessage's Replace calls change only a field that already exists, so the settings
			// message handed in has to hold these names for the values to take effect.
			settings->ReplaceInt32("ptvTumbnailView::TumbnailSize", c.size);
			settings->ReplaceFloat("ptvWindow::WindowFrame::x", c.x);
			settings->ReplaceFloat("ptvWindow::WindowFrame::y", c.y);
			settings->ReplaceFloat("ptvWindow::WindowFrame::w", c.w);
			settings->ReplaceFloat("ptvWindow::WindowFrame::h", c.h);
			settings->ReplacePoint("split:pos", c.split);
			settings->ReplaceString("ptvWindow::DefaultPlace", c.place.c_str());
		});
		Start();
		Locked([&] {
			EXPECT_EQ(window->tumbnailView->TumbnailSize(), c.expectedSize);
			EXPECT_EQ(window->Frame(), c.expectedFrame);
			EXPECT_EQ(window->splitPane->GetBarPosition().x, c.expectedSplit);
			EXPECT_STREQ(window->Title(), ("Pictavo - " + c.expectedFolder).c_str());
		});
		// Settings are read at the start, so the browser is stopped before the next case writes
		// its own.
		Stop();
	}
}

TEST_F(Browser, StoredViewFlagsAlwaysGiveExactlyOneMode)
{
	struct Case {
		bool folderView;
		bool tumbnails;
		bool expectTumbnails;
	} cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
	// Both flags off or both on give thumbnails; the file list comes up only when its flag alone
	// is set.
	for (const Case& c : cases) {
		WriteSettings([&](BMessage* settings) {
			settings->ReplaceBool("ptvWindow::ShowFolderView", c.folderView);
			settings->ReplaceBool("ptvWindow::ShowTumbnailView", c.tumbnails);
		});
		Start();
		Locked([&] {
			EXPECT_EQ(window->showTumbnailView, c.expectTumbnails) << c.folderView << c.tumbnails;
			EXPECT_NE(window->showTumbnailView, window->showFolderView);
			// The flags alone are not enough: the matching pane has to be attached to the window
			// and the other one detached.
			EXPECT_EQ(window->tumbnailView->Window() != NULL, c.expectTumbnails);
			EXPECT_EQ(window->fileListView->Window() != NULL, !c.expectTumbnails);
		});
		Stop();
	}
}

TEST_F(Browser, BothViewItemsToggleTheModeAndReloadThePane)
{
	PhotoFolder("photos", 3);
	Start();
	Open(home / "photos");
	ASSERT_TRUE(GridShows(3));
	// Either command flips the mode, whichever one it names. From thumbnails the four posts lead
	// to the list, the thumbnails, the list and the thumbnails again.
	for (uint32 command : {PTV_CMD_SHOW_FOLDER_VIEW, PTV_CMD_SHOW_FOLDER_VIEW, PTV_CMD_SHOW_TUMBNAILS,
			 PTV_CMD_SHOW_TUMBNAILS}) {
		bool wasTumbnails = Read<bool>([&] { return window->showTumbnailView; });
		window->PostMessage(command);
		// PostMessage returns before the window has handled the command. The mode change is
		// awaited first, because IsLoading() could still be false from before the reload began.
		ASSERT_TRUE(TestApp::WaitFor([&] { return Read<bool>([&] { return window->showTumbnailView; }) != wasTumbnails; }));
		ASSERT_TRUE(TestApp::WaitFor([&] { return !Read<bool>([&] { return window->IsLoading(); }); }));
		ASSERT_TRUE(TestApp::WaitForIdle());
		Locked([&] {
			EXPECT_EQ(Marked(window, PTV_CMD_SHOW_TUMBNAILS), window->showTumbnailView);
			EXPECT_EQ(Marked(window, PTV_CMD_SHOW_FOLDER_VIEW), window->showFolderView);
		});
		// The flag was read before the toggle, so true means that the file list is now on show:
		// three photos and ".." make 4 rows.
		if (wasTumbnails)
			EXPECT_EQ(ListCount(), 4) << "the file list was loaded when it was shown (with \"..\")";
		else
			EXPECT_TRUE(GridShows(3));
	}
}

TEST_F(Browser, ColumnItemsShowAndStoreTheirOwnColumn)
{
	Start();
	const char* keys[4] = {"ptvWindow::ShowNameColumn", "ptvWindow::ShowSizeColumn",
		"ptvWindow::ShowModifiedTimeColumn", "ptvWindow::ShowCreatedTimeColumn"};
	const bool defaults[4] = {true, true, false, false};
	for (int32 index = 0; index < 4; index++) {
		BMessage toggle(PTV_CMD_TOGGLE_COLUMN);
		toggle.AddInt32("index", index);
		window->PostMessage(&toggle);
		ASSERT_TRUE(TestApp::WaitForIdle());
		Locked([&] {
			for (int32 column = 0; column < 4; column++) {
				// Only the column toggled in this round differs from its default, so an index that
				// reached the wrong column would show up in two places.
				bool expected = column == index ? !defaults[column] : defaults[column];
				// The four toggled columns start at column 1 of the view, hence the offset.
				EXPECT_EQ(window->fileListView->ColumnNumber(column + 1)->IsShown(), expected) << index;
				// Starts as the opposite of what is expected, so a setting that was not stored
				// fails the check.
				bool stored = !expected;
				ptv_app()->GetSettingBool(keys[column], &stored);
				EXPECT_EQ(stored, expected) << keys[column];
			}
		});
		// The second toggle puts the column back, so the next round starts from the defaults
		// again.
		window->PostMessage(&toggle);
		ASSERT_TRUE(TestApp::WaitForIdle());
	}
}

TEST_F(Browser, ThumbnailSizeCommandsMarkAllThreeMenusAndIndexSixChangesNothing)
{
	PhotoFolder("photos", 2);
	Start();
	Open(home / "photos");
	ASSERT_TRUE(GridShows(2));

	// The index is refused as a whole: the size stays 100, no reload starts and the mark stays on
	// item 3 in the three menus.
	BMessage outOfRange(PTV_CMD_TUMBNAIL_SIZE);
	outOfRange.AddInt32("index", 6);
	window->PostMessage(&outOfRange);
	ASSERT_TRUE(TestApp::WaitForIdle());
	Locked([&] {
		EXPECT_EQ(window->tumbnailView->TumbnailSize(), 100);
		EXPECT_FALSE(window->IsLoading());
		for (int which = 0; which < 3; which++)
			EXPECT_TRUE(window->tumbnailView->TumbnailSizeMenu(which)->ItemAt(3)->IsMarked());
	});

	BMessage larger(PTV_CMD_TUMBNAIL_SIZE);
	larger.AddInt32("index", 4);
	window->PostMessage(&larger);
	ASSERT_TRUE(TestApp::WaitFor([&] { return Read<int>([&] { return window->tumbnailView->TumbnailSize(); }) == 150; }));
	// The reload runs on the folder's own thread, which idleness does not see: wait for a cell at the new
	// size, or the old cells may still stand.
	ASSERT_TRUE(TestApp::WaitFor([&] {
		// The cell and its bitmap are looked at within one Read, since the reload may replace them
		// between two. Bounds are inclusive, so a bitmap of 150 pixels has a width of 149 and
		// needs the + 1.
		return Read<bool>([&] {
			auto* first = window->tumbnailView->EntryAt(0);
			return first != nullptr && first->bitmap != nullptr && first->bitmap->Bounds().IntegerWidth() + 1 == 150;
		});
	}));
	ASSERT_TRUE(GridShows(2)) << "the grid is reloaded at the new size";
	Locked([&] {
		for (int which = 0; which < 3; which++) {
			BMenu* sizes = window->tumbnailView->TumbnailSizeMenu(which);
			for (int32 i = 0; i < sizes->CountItems(); i++)
				EXPECT_EQ(sizes->ItemAt(i)->IsMarked(), i == 4) << which << " " << i;
		}
		// Starts at 0, so a size that was not stored cannot pass for 150.
		int stored = 0;
		ptv_app()->GetSettingInt("ptvTumbnailView::TumbnailSize", &stored);
		EXPECT_EQ(stored, 150);
		// photo_a is 288 x 180: its new thumbnail is 150 pixels wide.
		BBitmap* bitmap = window->tumbnailView->EntryAt(0)->bitmap;
		ASSERT_NE(bitmap, nullptr);
		EXPECT_EQ(bitmap->Bounds().IntegerWidth() + 1, 150);
	});
}

TEST_F(Browser, KeysMoveTheFileListSelectionWithinItsRows)
{
	WriteSettings([](BMessage* settings) {
		settings->ReplaceBool("ptvWindow::ShowFolderView", true);
		settings->ReplaceBool("ptvWindow::ShowTumbnailView", false);
	});
	PhotoFolder("photos", 40);
	Start();
	Open(home / "photos");
	// Forty photos and "..".
	ASSERT_TRUE(TestApp::WaitFor([&] { return ListCount() == 41; }));
	int32 page = Read<int32>([&] { return window->fileListView->NumberOfVisibleRows(); });
	// The limits keep the steps below distinct: a page is more than a single row, and two pages
	// reach at most row 38, short of the last row 40.
	ASSERT_GT(page, 2);
	ASSERT_LT(page, 20);
	auto selected = [&] { return Read<int32>([&] { return window->fileListView->CurrentSelection(0); }); };

	// Each step continues from the row the previous one left. The first arrow selects row 0, and
	// up from row 0 stays there. With a page of 10 the page keys give 10, 20, 10, 0 and 10.
	struct Step {
		uint32 key;
		int32 expected;
	} steps[] = {
		{B_DOWN_ARROW, 0},
		{B_DOWN_ARROW, 1},
		{B_UP_ARROW, 0},
		{B_UP_ARROW, 0},
		{B_PAGE_DOWN, page},
		{B_PAGE_DOWN, 2 * page},
		{B_PAGE_UP, page},
		{B_PAGE_UP, 0},
		{B_PAGE_DOWN, page},
	};
	for (const Step& step : steps) {
		TestApp::Key(window, step.key);
		ASSERT_TRUE(TestApp::WaitForIdle());
		EXPECT_EQ(selected(), step.expected) << "key " << step.key;
	}
	// Enough presses to pass the end from any row: with a page of 10 there are 41 / 10 + 1 = 5 of
	// them, 50 rows in a list of 41.
	for (int i = 0; i < 41 / page + 1; i++)
		TestApp::Key(window, B_PAGE_DOWN);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(selected(), 40) << "page down stops at the last row";
	TestApp::Key(window, B_DOWN_ARROW);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(selected(), 40);
}

TEST_F(Browser, TheWheelScrollsThePaneUnderThePointer)
{
	WriteSettings([](BMessage* settings) {
		settings->ReplaceBool("ptvWindow::ShowFolderView", true);
		settings->ReplaceBool("ptvWindow::ShowTumbnailView", false);
	});
	PhotoFolder("photos", 60);
	Start();
	Open(home / "photos");
	ASSERT_TRUE(TestApp::WaitFor([&] { return ListCount() == 61; }));
	ASSERT_TRUE(TestApp::WaitForIdle());

	auto value = [&](BView* view) {
		return Read<float>([&] {
			BScrollBar* bar = view->ScrollBar(B_VERTICAL);
			// A pane without a vertical scroll bar reads as -1 instead of following a null
			// pointer.
			return bar != NULL ? bar->Value() : -1.0f;
		});
	};
	// The wheel event takes window coordinates, so the point goes from the list to the screen and
	// back into the window. It lies 30 pixels inside the list's right edge and 40 below its top.
	BPoint overList = Read<BPoint>([&] {
		BView* list = window->fileListView;
		BRect bounds = list->Bounds();
		return window->ConvertFromScreen(list->ConvertToScreen(BPoint(bounds.right - 30, bounds.top + 40)));
	});
	float treeBefore = value(window->treeView);
	float listBefore = value(window->fileListView);
	TestApp::Wheel(window, overList, 2);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(value(window->fileListView), listBefore + 40) << "two notches of 20 pixels";
	EXPECT_EQ(value(window->treeView), treeBefore) << "the tree stays where it was";
}

TEST_F(Browser, AGridPageScrollWithANegativeDeltaScrollsUp)
{
	WriteSettings([](BMessage* settings) {
		settings->ReplaceInt32("ptvTumbnailView::TumbnailViewWheelMouseBehaviour", 2);
	});
	PhotoFolder("photos", 30);
	Start();
	Open(home / "photos");
	ASSERT_TRUE(GridShows(30));
	auto value = [&] {
		return Read<float>([&] {
			BScrollBar* bar = window->tumbnailView->ScrollBar(B_VERTICAL);
			return bar != NULL ? bar->Value() : -1.0f;
		});
	};
	// A page is the visible height of the grid, read before anything scrolls.
	float page = Read<float>([&] { return window->tumbnailView->Bounds().Height(); });
	BPoint over = GridPoint(BPoint(20, 20));
	TestApp::Wheel(window, over, 1);
	ASSERT_TRUE(TestApp::WaitForIdle());
	float down = value();
	// This has to hold before the way back means anything: a grid that had not moved would also
	// read 0 at the end.
	EXPECT_EQ(down, page);
	TestApp::Wheel(window, over, -1);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(value(), 0);
}
