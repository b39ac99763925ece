// The thumbnail grid in the main window: its layout and hit test, what it draws, selection by clicks and by the
// rubber band, the three pop-up menus and the double click.
#include "BrowserHarness.h"

#include <Alert.h>
#include <Bitmap.h>
#include <TranslatorRoster.h>
#include <TranslatorFormats.h>
#include <File.h>
#include <BitmapStream.h>
#include <Button.h>
#include <TextView.h>
#include <InterfaceDefs.h>
#include <PopUpMenu.h>

using namespace browser_test;

namespace {

std::vector<entry_ref> sSelected;

void
RecordSelect(ptvWindow*, BEntry* entry)
{
	entry_ref ref;
	entry->GetRef(&ref);
	sSelected.push_back(ref);
}

class Grid : public Browser {
protected:
	// Six photos (and a file of another kind) in a window wide enough for exactly four columns of 100.
	void SetUp() override
	{
		folder = PhotoFolder("photos", 6);
		Copy("notes.txt", folder + "/notes.txt");
		Start();
		Open(folder);
		ASSERT_TRUE(GridShows(6));
		// The grid is made 500 pixels wide (width 499): four columns of 120 pixels.
		Locked([&] { window->ResizeBy(499 - window->tumbnailView->Bounds().Width(), 100); });
		ASSERT_TRUE(TestApp::WaitForIdle());
		ASSERT_EQ(Read<float>([&] { return window->tumbnailView->Bounds().Width(); }), 499);
		ASSERT_EQ(Read<int>([&] { return window->tumbnailView->Columns(); }), 4);
	}

	void Click(int index, uint32 buttons = B_PRIMARY_MOUSE_BUTTON, uint32 modifiers = 0)
	{
		TestApp::Click(window, CellCentre(index), buttons, 1, modifiers);
		ASSERT_TRUE(TestApp::WaitForIdle());
	}

	std::string folder;
};

}	// namespace

TEST_F(Grid, LayoutFollowsTheWidthAndTheCount)
{
	Locked([&] {
		ptvTumbnailView* grid = window->tumbnailView;
		struct Case {
			float width;
			int columns;
		} cases[] = {{499, 4}, {479, 3}, {119, 0}, {120, 1}, {1000, 8}};
		BRect bounds = grid->Bounds();
		for (const Case& c : cases) {
			grid->FrameResized(c.width, bounds.Height());
			EXPECT_EQ(grid->Columns(), c.columns) << c.width;
		}
		grid->FrameResized(bounds.Width(), bounds.Height());
		EXPECT_EQ(grid->CellRect(5), BRect(120, 152, 240, 314)) << "index 5 is row 1, column 1";
	});
}

TEST_F(Grid, HitTestKnowsBoxesFromGapsAndEmptySpace)
{
	struct Case {
		BPoint where;
		int index;
	} cases[] = {
		{BPoint(5, 5), 0},
		{BPoint(4, 50), -1},			// the gap left of the first box
		{BPoint(115, 149), 0},			// the box's far corner
		{BPoint(117, 50), -1},			// the gap between two boxes
		{BPoint(125, 5), 1},
		{BPoint(50, 150), -1},			// the gap between two rows
		{BPoint(130, 160), 5},
		{BPoint(250, 160), -1},			// after the last entry
		{BPoint(485, 10), -1},			// right of the last column
	};
	Locked([&] {
		for (const Case& c : cases)
			EXPECT_EQ(window->tumbnailView->HitTest(c.where), c.index) << c.where.x << "," << c.where.y;
	});
}

TEST_F(Grid, DrawsBevelledBoxesWithTheirThumbnails)
{
	std::unique_ptr<BBitmap> shot = TestApp::Capture(window);
	ASSERT_NE(shot, nullptr);
	auto at = [&](BPoint gridPoint) {
		BPoint p = GridPoint(gridPoint);
		return TestApp::PixelAt(shot.get(), static_cast<int32>(p.x), static_cast<int32>(p.y));
	};
	EXPECT_EQ(at(BPoint(5, 5)).red, 108) << "the box's dark edge";
	EXPECT_EQ(at(BPoint(6, 6)).red, 255) << "the white highlight";
	EXPECT_EQ(at(BPoint(114, 100)).red, 152) << "the shadow";
	EXPECT_EQ(at(BPoint(2, 2)).red, 178) << "the view colour between boxes";
	// photo_a (288 x 180) is 100 x 63 at this size, centred in the square at (10, 10).
	int colourful = 0;
	for (int y = 40; y < 80; y++) {
		for (int x = 12; x < 108; x++) {
			rgb_color c = at(BPoint(x, y));
			if (std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}) > 20)
				colourful++;
		}
	}
	EXPECT_GT(colourful, 500) << "the photo's pixels are drawn";
}

TEST_F(Grid, ACellNeverDrawsOutsideItself)
{
	// A smaller size before the reload: the cells shrink to 45 x 77 pixels while the bitmaps keep their 100
	// pixels, wider than the cells.
	Locked([&] {
		window->tumbnailView->SetTumbnailSize(25);
		window->tumbnailView->Invalidate();
	});
	ASSERT_TRUE(TestApp::WaitForIdle());
	ASSERT_EQ(Read<int>([&] { return window->tumbnailView->Columns(); }), 11);
	std::unique_ptr<BBitmap> shot = TestApp::Capture(window);
	ASSERT_NE(shot, nullptr);
	auto at = [&](float x, float y) {
		BPoint p = GridPoint(BPoint(x, y));
		return TestApp::PixelAt(shot.get(), static_cast<int32>(p.x), static_cast<int32>(p.y));
	};
	// The last cell ends at x = 269; its bitmap would reach x = 297. Right of it: only the view's colour.
	int painted = 0;
	for (float x = 271; x < 300; x += 2) {
		for (float y = 0; y < 100; y += 3)
			painted += at(x, y).red != 178;
	}
	EXPECT_EQ(painted, 0);
}

TEST_F(Grid, ClicksSelectAloneAddWithShiftAndRemoveWithCommand)
{
	Click(1);
	EXPECT_EQ(SelectedIndexes(), std::vector<int>({1}));
	Click(3);
	EXPECT_EQ(SelectedIndexes(), std::vector<int>({3})) << "a plain click selects the thumbnail alone";
	Click(0, B_PRIMARY_MOUSE_BUTTON, B_SHIFT_KEY);
	EXPECT_EQ(SelectedIndexes(), std::vector<int>({0, 3}));
	Click(5, B_PRIMARY_MOUSE_BUTTON, B_COMMAND_KEY);
	EXPECT_EQ(SelectedIndexes(), std::vector<int>({0, 3})) << "command-click never adds";
	Click(3, B_PRIMARY_MOUSE_BUTTON, B_COMMAND_KEY);
	EXPECT_EQ(SelectedIndexes(), std::vector<int>({0}));
	TestApp::Click(window, GridPoint(BPoint(117, 50)));
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_TRUE(SelectedIndexes().empty()) << "a click in a gap is empty space and empties the selection";

	// With another window active, a click activates the main window and, since it accepts the first click,
	// selects as well.
	Click(2);
	BWindow* other = new BWindow(BRect(500, 300, 599, 399), "other", B_TITLED_WINDOW, 0);
	other->Show();
	ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeActive(other); }));
	TestApp::ClickAsIs(window, CellCentre(4));
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(SelectedIndexes(), std::vector<int>({4}));
	EXPECT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeActive(window); }));
	other->Lock();
	other->Quit();
}

TEST_F(Grid, TheRubberBandReplacesAddsOrRemovesWhatItTouches)
{
	// From the empty space below the last row up over the second row's first two boxes and the first row's.
	BPoint below = GridPoint(BPoint(60, 330));
	BPoint over = GridPoint(BPoint(200, 100));
	Click(3);
	TestApp::Drag(window, below, over);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(SelectedIndexes(), std::vector<int>({0, 1, 4, 5})) << "the band replaces the selection";
	EXPECT_EQ(Read<BRect>([&] { return window->tumbnailView->RubberBand(); }), BRect(-1, -1, -1, -1));

	TestApp::Drag(window, GridPoint(BPoint(470, 320)), GridPoint(BPoint(300, 100)), B_PRIMARY_MOUSE_BUTTON, 5,
		B_SHIFT_KEY);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(SelectedIndexes(), std::vector<int>({0, 1, 2, 3, 4, 5})) << "with shift it adds";

	TestApp::Drag(window, below, over, B_PRIMARY_MOUSE_BUTTON, 5, B_COMMAND_KEY);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(SelectedIndexes(), std::vector<int>({2, 3})) << "with command it removes";

	// Pressing and releasing at one point selects nothing (the plain press emptied the selection).
	TestApp::MouseDown(window, below);
	TestApp::MouseMove(window, below, B_PRIMARY_MOUSE_BUTTON);
	TestApp::MouseUp(window, below);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_TRUE(SelectedIndexes().empty());
}

TEST_F(Grid, RightClicksOpenTheMenuThatFitsAndPostTheChosenCommand)
{
	// One selected: the item menu, whose "Thumbnail Size" submenu posts 0x10013 with the size's index.
	// While a menu is open the window's thread waits in it: no waiting for idle windows until it closes.
	TestApp::Click(window, CellCentre(2), B_SECONDARY_MOUSE_BUTTON);
	BWindow* menuWindow = MenuWindow();
	ASSERT_NE(menuWindow, nullptr);
	EXPECT_EQ(MenuName(menuWindow), "ptvTumbnailView::PopUp");
	TestApp::Key(menuWindow, B_ESCAPE);
	ASSERT_TRUE(TestApp::WaitForIdle());
	// Read once the menu is closed: the main window stays locked while its menu runs.
	EXPECT_EQ(Read<int32>([&] { return window->tumbnailView->PopUpIndex(); }), 2);

	// Three selected: the selection menu, even on a thumbnail outside the selection.
	Click(0);
	Click(1, B_PRIMARY_MOUSE_BUTTON, B_SHIFT_KEY);
	Click(3, B_PRIMARY_MOUSE_BUTTON, B_SHIFT_KEY);
	TestApp::Click(window, CellCentre(5), B_SECONDARY_MOUSE_BUTTON);
	menuWindow = MenuWindow();
	ASSERT_NE(menuWindow, nullptr);
	EXPECT_EQ(MenuName(menuWindow), "ptvTumbnailView::msPopUp");
	TestApp::Key(menuWindow, B_ESCAPE);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(Read<int32>([&] { return window->tumbnailView->PopUpIndex(); }), 5);

	// Empty space: the third menu; choosing "50 px" in its submenu sets the size to 50.
	TestApp::Click(window, GridPoint(BPoint(300, 250)), B_SECONDARY_MOUSE_BUTTON);
	menuWindow = MenuWindow();
	ASSERT_NE(menuWindow, nullptr);
	EXPECT_EQ(MenuName(menuWindow), "ptvTumbnailView::nosPopUp");
	BPoint sizes = ItemPoint(menuWindow, 2);
	TestApp::MouseMove(menuWindow, sizes);
	TestApp::Click(menuWindow, sizes);
	BWindow* submenu = MenuWindow(menuWindow);
	ASSERT_NE(submenu, nullptr);
	BPoint fifty = ItemPoint(submenu, 1);
	TestApp::MouseMove(submenu, fifty);
	TestApp::Click(submenu, fifty);
	ASSERT_TRUE(TestApp::WaitFor([&] { return Read<int>([&] { return window->tumbnailView->TumbnailSize(); }) == 50; }));
	ASSERT_TRUE(GridShows(6));
}

TEST_F(Grid, ADoubleClickOpensTheImageAndASingleClickDoesNot)
{
	sSelected.clear();
	Locked([&] { window->onSelect = RecordSelect; });
	Click(1);
	Click(0);
	EXPECT_TRUE(sSelected.empty()) << "with the default behaviours a left click only selects";
	TestApp::Click(window, CellCentre(1), B_PRIMARY_MOUSE_BUTTON, 2);
	ASSERT_TRUE(TestApp::WaitForIdle());
	ASSERT_EQ(sSelected.size(), 1u);
	EXPECT_EQ(sSelected[0], Read<entry_ref>([&] { return window->tumbnailView->EntryAt(1)->ref; }));
}

// The main window accepts the first click: a double click into it while another window is active opens the
// image at once.
TEST_F(Grid, ADoubleClickIntoTheInactiveWindowOpensTheImage)
{
	sSelected.clear();
	Locked([&] { window->onSelect = RecordSelect; });
	BWindow* other = new BWindow(BRect(650, 100, 749, 199), "other", B_TITLED_WINDOW, 0);
	other->Show();
	TestApp::Click(other, BPoint(5, 5));
	ASSERT_TRUE(TestApp::WaitForIdle());
	ASSERT_TRUE(TestApp::NativeActive(other));
	ASSERT_FALSE(Read<bool>([&] { return window->IsActive(); }));

	TestApp::ClickAsIs(window, CellCentre(2), B_PRIMARY_MOUSE_BUTTON, 2);
	ASSERT_TRUE(TestApp::WaitForIdle());
	ASSERT_EQ(sSelected.size(), 1u);
	EXPECT_EQ(sSelected[0], Read<entry_ref>([&] { return window->tumbnailView->EntryAt(2)->ref; }));
	other->Lock();
	other->Quit();
}

// The keyboard in the grid (six cells in four columns): arrows, Home and End, Page Up and Down move the
// selection; Shift extends it from where it began; Enter opens the image; Delete asks to trash it.
TEST_F(Grid, KeysMoveExtendOpenAndTrashTheSelection)
{
	sSelected.clear();
	Locked([&] { window->onSelect = RecordSelect; });
	Click(1);
	struct Step {
		uint32 key;
		uint32 modifiers;
		std::vector<int> selected;
	} steps[] = {
		{B_RIGHT_ARROW, 0, {2}},
		{B_DOWN_ARROW, 0, {5}} /* the last row's cell below */,
		{B_LEFT_ARROW, B_SHIFT_KEY, {4, 5}},
		{B_UP_ARROW, B_SHIFT_KEY, {0, 1, 2, 3, 4, 5}},
		{B_UP_ARROW, 0, {0}} /* the first row: stays */,
		{B_END, 0, {5}},
		{B_HOME, B_SHIFT_KEY, {0, 1, 2, 3, 4, 5}},
		{B_PAGE_DOWN, 0, {5}},
		{B_PAGE_UP, 0, {1}},
		{B_LEFT_ARROW, 0, {0}},
		{B_LEFT_ARROW, 0, {0}} /* before the first: stays */,
		{B_DOWN_ARROW, 0, {4}},
		{B_DOWN_ARROW, 0, {4}} /* nothing below */,
	};
	for (const Step& step : steps) {
		TestApp::Key(window, step.key, step.modifiers);
		ASSERT_TRUE(TestApp::WaitForIdle());
		EXPECT_EQ(SelectedIndexes(), step.selected) << "key " << step.key << " modifiers " << step.modifiers;
	}
	EXPECT_TRUE(sSelected.empty());
	TestApp::Key(window, B_ENTER);
	ASSERT_TRUE(TestApp::WaitForIdle());
	ASSERT_EQ(sSelected.size(), 1u);
	EXPECT_EQ(sSelected[0], Read<entry_ref>([&] { return window->tumbnailView->EntryAt(4)->ref; }));

	// Delete asks the menu item's question about the selected image; "No" keeps it.
	std::string name = Read<std::string>([&] { return std::string(window->tumbnailView->EntryAt(4)->name); });
	TestApp::Key(window, B_DELETE);
	BAlert* alert = NULL;
	ASSERT_TRUE(TestApp::WaitFor([&] {
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			if ((alert = dynamic_cast<BAlert*>(be_app->WindowAt(i))) != NULL && TestApp::NativeVisible(alert))
				return true;
		}
		return false;
	}));
	alert->Lock();
	EXPECT_EQ(std::string(alert->TextView()->Text()), "Do you really wish to move " + name + " to Trash?");
	BButton* no = alert->ButtonAt(1);
	BPoint centre = alert->ConvertFromScreen(no->ConvertToScreen(BPoint(no->Bounds().Width() / 2, no->Bounds().Height() / 2)));
	alert->Unlock();
	TestApp::Click(alert, centre);
	ASSERT_TRUE(TestApp::WaitFor([&] {
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			if (dynamic_cast<BAlert*>(be_app->WindowAt(i)) != NULL)
				return false;
		}
		return true;
	}));
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(Read<int32>([&] { return window->tumbnailView->CountEntries(); }), 6);
}

// A selected box is filled with the selection colour, not only outlined.
TEST_F(Grid, ASelectedBoxIsFilled)
{
	Click(2);
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::unique_ptr<BBitmap> shown = TestApp::Capture(window);
	ASSERT_NE(shown, nullptr);
	// Inside the box, left of the thumbnail.
	auto boxPixel = [&](int index) {
		BPoint point = Read<BPoint>([&] {
			BRect box = window->tumbnailView->CellBox(index);
			return window->ConvertFromScreen(window->tumbnailView->ConvertToScreen(BPoint(box.left + 3, box.top + 7)));
		});
		return TestApp::PixelAt(shown.get(), point.x, point.y);
	};
	rgb_color selected = boxPixel(2);
	rgb_color plain = boxPixel(1);
	EXPECT_EQ(plain.red, 222);
	EXPECT_EQ(plain.blue, 222);
	EXPECT_GT(selected.blue, selected.red + 40) << "a clearly blue fill";
	EXPECT_LT(selected.red, 200);
}

// A transparent image's thumbnail shows the box through its clear pixels, not black.
TEST_F(Grid, TransparentThumbnailsShowTheBox)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, 79, 79), B_RGBA32);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 i = 0; i < bitmap->BitsLength(); i += 4) {
		int32 x = (i % bitmap->BytesPerRow()) / 4;
		bits[i] = 200;
		bits[i + 1] = 0;
		bits[i + 2] = 0;
		bits[i + 3] = x < 40 ? 0 : 255;
	}
	{
		BBitmapStream stream(bitmap);
		BFile file((folder + "/zz_clear.png").c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(BTranslatorRoster::Default()->Translate(&stream, NULL, NULL, &file, B_PNG_FORMAT), B_OK);
	}
	Locked([&] { window->ReloadTumbnailView(); });
	ASSERT_TRUE(GridShows(7));
	int index = -1;
	Locked([&] {
		for (int32 i = 0; i < window->tumbnailView->CountEntries(); i++) {
			if (strcmp(window->tumbnailView->EntryAt(i)->name, "zz_clear.png") == 0)
				index = i;
		}
	});
	ASSERT_GE(index, 0);
	// The 80-pixel image is shown whole, centred in the 100-pixel square: its left half is clear.
	BPoint clear = Read<BPoint>([&] {
		BPoint o = window->tumbnailView->CellOrigin(index);
		return window->ConvertFromScreen(window->tumbnailView->ConvertToScreen(BPoint(o.x + 10 + 10 + 15, o.y + 60)));
	});
	BPoint blue = Read<BPoint>([&] {
		BPoint o = window->tumbnailView->CellOrigin(index);
		return window->ConvertFromScreen(window->tumbnailView->ConvertToScreen(BPoint(o.x + 10 + 10 + 65, o.y + 60)));
	});
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::unique_ptr<BBitmap> shown = TestApp::Capture(window);
	ASSERT_NE(shown, nullptr);
	rgb_color seen = TestApp::PixelAt(shown.get(), clear.x, clear.y);
	EXPECT_EQ(seen.red, 222);
	EXPECT_EQ(seen.green, 222);
	EXPECT_EQ(seen.blue, 222);
	rgb_color opaque = TestApp::PixelAt(shown.get(), blue.x, blue.y);
	EXPECT_EQ(opaque.blue, 200);
	EXPECT_EQ(opaque.red, 0);
}

TEST_F(Grid, ANameWiderThanTheThumbnailEndsInAnEllipsis)
{
	Copy("photo_a.jpg", folder + "/a_very_long_name_for_a_photo_of_autumn_leaves.jpg");
	Copy("broken.jpg", folder + "/zz_broken.jpg");
	ASSERT_TRUE(GridShows(8));
	Locked([&] {
		int index = -1;
		for (int32 i = 0; i < window->tumbnailView->CountEntries(); i++) {
			if (strncmp(window->tumbnailView->EntryAt(i)->name, "a_very", 6) == 0)
				index = i;
		}
		ASSERT_GE(index, 0);
		ptvTumbnailItem* item = window->tumbnailView->EntryAt(index);
		std::string label = item->label;
		EXPECT_EQ(label.substr(label.size() - 3), "...");
		EXPECT_LE(window->tumbnailView->StringWidth(item->label), 100);
		EXPECT_STREQ(item->dimensionText, "288x180");
		for (int32 i = 0; i < window->tumbnailView->CountEntries(); i++) {
			ptvTumbnailItem* other = window->tumbnailView->EntryAt(i);
			if (strcmp(other->name, "zz_broken.jpg") == 0) {
				EXPECT_EQ(other->bitmap, nullptr);
				EXPECT_STREQ(other->dimensionText, "?x?");
			}
		}
	});
}
