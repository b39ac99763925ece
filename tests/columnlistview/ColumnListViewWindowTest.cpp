// The list in a real window on the offscreen display, driven like a user: clicking headers sorts, clicking a
// latch opens and closes a row, dragging a header edge resizes within the minimum, clicks select and invoke with
// the list as "source"; and what the window shows.
#include "UiDriver.h"

#include <Autolock.h>
#include <BetterScrollView.h>
#include <ScrollBar.h>
#include <Bitmap.h>
#include <CLVColumn.h>
#include <CLVColumnLabelView.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <CLVListItem.h>
#include <ColumnListView.h>
#include <Message.h>
#include <Window.h>

#include <TestHome.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// A row that paints each cell in a colour of its own, so the pixels tell which row sits where.
class ColourRow : public CLVListItem {
public:
	// The fixed click points in the tests rely on rows 20 pixels high: y 10 lies in row 0, y 30 in
	// row 1 and y 70 in row 3.
	ColourRow(const char* name, int size, rgb_color colour, bool superitem = false)
		: CLVListItem(0, superitem, false, 20), name(name), size(size), colour(colour) {}

	// Paints the background first, dark when the row is selected, then a swatch from 2 to 12
	// pixels right of the cell's edge and the text from 16. The tests read pixels at 7 to hit the
	// swatch, so these offsets belong together. Columns below 1 get the background alone.
	void DrawItemColumn(BView* owner, BRect frame, int32 column, bool complete) override
	{
		owner->SetHighColor(IsSelected() ? make_color(40, 40, 40) : make_color(255, 255, 255));
		owner->FillRect(frame);
		if (column >= 1 && !(iconOnly && column == 2)) {
			owner->SetHighColor(colour);
			owner->FillRect(BRect(frame.left + 2, frame.top + 2, frame.left + 12, frame.bottom - 2));
		}
		if (column >= 1 && !iconOnly) {
			owner->SetHighColor(IsSelected() ? make_color(255, 255, 255) : make_color(0, 0, 0));
			owner->DrawString(column == 1 ? name.c_str() : std::to_string(size).c_str(),
				BPoint(frame.left + 16, frame.top + 15));
		} else if (column == 2) {
			owner->SetHighColor(IsSelected() ? make_color(255, 255, 255) : make_color(0, 0, 0));
			owner->DrawString(name.c_str(), BPoint(frame.left + 4, frame.top + 15));
		}
	}
	void ColumnWidthChanged(int32 column, float width, ColumnListView* view) override { lastWidth = width; }

	std::string name;
	int size;
	rgb_color colour;
	// Stays at -1 until the list reports a width, so a test can tell that the row was informed.
	float lastWidth = -1;
	// As a folder tree draws: an icon in column 1, the name alone in column 2.
	bool iconOnly = false;
};

// The casts need a list that holds nothing but ColourRows. Names compare without regard to case.
// Sizes compare in reverse, so an ascending sort by size puts the largest first: 30, 20, 10. Other
// columns count as equal.
int
CompareColourRows(const CLVListItem* a, const CLVListItem* b, int32 column)
{
	const ColourRow* first = static_cast<const ColourRow*>(a);
	const ColourRow* second = static_cast<const ColourRow*>(b);
	if (column == 1)
		return strcasecmp(first->name.c_str(), second->name.c_str());
	if (column == 2)
		return first->size > second->size ? -1 : first->size < second->size ? 1 : 0;
	return 0;
}

// Records the list's selection and invocation messages.
class ListWindow : public BWindow {
public:
	ListWindow() : BWindow(BRect(100, 100, 499, 399), "list", B_TITLED_WINDOW, 0) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'sel ' || message->what == 'inv ') {
			// This runs in the window's thread while the test reads the records from another, so
			// both sides take the mutex.
			std::lock_guard<std::mutex> lock(mutex);
			Seen seen;
			seen.what = message->what;
			message->FindPointer("source", &seen.source);
			message->FindInt32("index", &seen.index);
			// GetInfo may find no "index" in the message, and the count then has to be 0.
			// Otherwise it is the number of selected rows the message names, while index above
			// keeps the first of them.
			seen.count = 0;
			type_code type;
			message->GetInfo("index", &type, &seen.count);
			messages.push_back(seen);
			return;
		}
		BWindow::MessageReceived(message);
	}
	struct Seen {
		uint32 what;
		void* source = NULL;
		int32 index = -1;
		int32 count;
	};
	// Returns a copy, so the test can look through it while the window goes on recording.
	std::vector<Seen> Messages()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return messages;
	}

	std::mutex mutex;
	std::vector<Seen> messages;
};

const rgb_color kRed = {220, 40, 40, 255};
const rgb_color kGreen = {40, 180, 60, 255};
const rgb_color kBlue = {40, 80, 220, 255};
const rgb_color kGold = {230, 180, 20, 255};

// Builds a window with a three-column list but does not show it. A test adds its rows first, then
// calls Show, and waits for idle after each action before it reads order or pixels. The fixture
// owns the rows; the list refers to them.
class ListWindowTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		app = std::make_unique<TestApp>();
		ASSERT_TRUE(app->IsRunning());
		window = new ListWindow();
		BRect frame = window->Bounds();
		// The list creates the container around itself and hands it back through the second
		// argument. It is the container, not the list, that goes into the window.
		list = new ColumnListView(frame, &container, "list", B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, hierarchical, true, true, true,
			B_NO_BORDER);
		// With widths of 20, 150 and 80 the columns start at x 0, 20 and 170 and end at 250. The
		// positions the tests expect are worked out from these numbers.
		list->AddColumn(new CLVColumn(NULL, 20, hierarchical ? 0x10A : 0xE, 20));
		list->AddColumn(new CLVColumn("Name", 150, 0xC01, 100));
		list->AddColumn(new CLVColumn("Size", 80, 0xC01, 50));
		list->SetSortFunction(CompareColourRows);
		list->SetSelectionMessage(new BMessage('sel '));
		list->SetInvocationMessage(new BMessage('inv '));
		// The container grows around the list's frame; fit it to the window as a parent view would.
		container->MoveTo(0, 0);
		container->ResizeTo(frame.Width(), frame.Height());
		window->AddChild(container);
	}
	void TearDown() override
	{
		// The list forgets its rows when the window goes; the rows are the test's.
		app.reset();
		for (ColourRow* row : rows)
			delete row;
	}
	// Each row is also kept in rows, from which TearDown deletes it.
	ColourRow* Add(const char* name, int size, rgb_color colour, bool superitem = false)
	{
		rows.push_back(new ColourRow(name, size, colour, superitem));
		list->AddItem(rows.back());
		return rows.back();
	}
	// The parent has to be in the list already. Rows added under the same parent keep the order of
	// the calls.
	ColourRow* Under(ColourRow* parent, const char* name, int size, rgb_color colour)
	{
		rows.push_back(new ColourRow(name, size, colour));
		list->AddUnder(rows.back(), parent);
		return rows.back();
	}
	void Show()
	{
		window->Show();
		ui::WaitIdle();
	}
	// Joins the names of the rows now shown, from top to bottom. Rows under a closed parent are
	// not counted by CountItems and so do not appear.
	std::string Order()
	{
		BAutolock lock(window);
		std::string names;
		for (int32 i = 0; i < list->CountItems(); i++)
			names += (i > 0 ? " " : "") + static_cast<ColourRow*>(list->ItemAt(i))->name;
		return names;
	}
	// The colour the row at shown position index paints in its name cell.
	rgb_color NameSwatch(int32 index)
	{
		BRect frame;
		{
			BAutolock lock(window);
			frame = list->ItemAt(index)->ItemColumnFrame(1, list);
		}
		// 7 pixels in and 10 down is the inside of the swatch, which covers 2 to 12 across in a
		// row 20 high.
		return ui::PixelAt(list, BPoint(frame.left + 7, frame.top + 10));
	}
	// Adds up the widths of the columns before this one. HeaderPoint(2, -1) is 20 + 150 - 1 = 169,
	// the last pixel of the name column. This holds while the columns stand in index order, none
	// is hidden and the header is not scrolled.
	BPoint HeaderPoint(int32 column, float dx)
	{
		BAutolock lock(window);
		BRect frame = list->ItemFrame(0);
		(void)frame;
		float left = 0;
		for (int32 i = 0; i < column; i++)
			left += list->ColumnAt(i)->Width();
		return BPoint(left + dx, 5);
	}
	BView* Header()
	{
		BAutolock lock(window);
		return container->Header();
	}

	TestHome home;
	std::unique_ptr<TestApp> app;
	// Read in SetUp when the list and its first column are made, so changing it later has no
	// effect.
	bool hierarchical = false;
	ListWindow* window = NULL;
	CLVContainerView* container = NULL;
	ColumnListView* list = NULL;
	std::vector<ColourRow*> rows;
};

class TreeWindowTest : public ListWindowTest {
protected:
	void SetUp() override
	{
		// Has to be set before the base SetUp, which builds the list from it.
		hierarchical = true;
		ListWindowTest::SetUp();
	}
};

} // namespace

TEST_F(ListWindowTest, ClickingAHeaderSortsByItsColumnAndAgainReverses)
{
	Add("b.png", 10, kRed);
	Add("C.jpg", 30, kGreen);
	Add("a.gif", 20, kBlue);
	Show();
	EXPECT_EQ(Order(), "b.png C.jpg a.gif");

	ui::Click(Header(), HeaderPoint(1, 30));
	ui::WaitIdle();
	// A comparison by character code would put C.jpg first, so this order also shows that case is
	// ignored.
	EXPECT_EQ(Order(), "a.gif b.png C.jpg");
	EXPECT_EQ(NameSwatch(0), kBlue) << "the window shows the sorted order";
	EXPECT_EQ(NameSwatch(2), kGreen);

	ui::Click(Header(), HeaderPoint(1, 30));
	ui::WaitIdle();
	EXPECT_EQ(Order(), "C.jpg b.png a.gif");
	EXPECT_EQ(NameSwatch(0), kGreen);

	ui::Click(Header(), HeaderPoint(2, 30));
	ui::WaitIdle();
	EXPECT_EQ(Order(), "C.jpg a.gif b.png") << "the size column sorts the largest first";
	{
		BAutolock lock(window);
		// The mode is ascending although the largest size comes first, because CompareColourRows
		// reverses the sizes.
		EXPECT_EQ(list->ColumnAt(2)->SortMode(), Ascending);
		EXPECT_EQ(list->ColumnAt(1)->SortMode(), NoSort);
	}

	ui::Click(Header(), HeaderPoint(0, 10));
	ui::WaitIdle();
	EXPECT_EQ(Order(), "C.jpg a.gif b.png") << "a column without CLV_SORT_KEYABLE does not sort";
}

TEST_F(ListWindowTest, DraggingAHeaderEdgeResizesWithinTheMinimumAndTellsRows)
{
	ColourRow* row = Add("a", 1, kRed);
	Show();
	// The last pixel of the name column, x 169. Dragging it 60 to the right makes the width 150 +
	// 60 = 210 and moves the size column to 20 + 210 = 230.
	BPoint edge = HeaderPoint(2, -1);
	ui::Drag(Header(), edge, edge + BPoint(60, 0));
	ui::WaitIdle();
	{
		BAutolock lock(window);
		EXPECT_EQ(list->ColumnAt(1)->Width(), 210);
		EXPECT_EQ(row->lastWidth, 210);
		EXPECT_EQ(row->ItemColumnFrame(2, list).left, 230) << "the next column moved along";
	}
	// The edge has moved with the column, so its position is worked out again: 20 + 210 - 1 = 229.
	edge = HeaderPoint(2, -1);
	ui::Drag(Header(), edge, edge - BPoint(400, 0));
	ui::WaitIdle();
	{
		BAutolock lock(window);
		EXPECT_EQ(list->ColumnAt(1)->Width(), 100) << "never below the minimum";
	}
	// The icon column (CLV_NOT_RESIZABLE) has no edge to drag.
	edge = HeaderPoint(1, -1);
	ui::Drag(Header(), edge, edge + BPoint(40, 0));
	ui::WaitIdle();
	BAutolock lock(window);
	EXPECT_EQ(list->ColumnAt(0)->Width(), 20);
}

TEST_F(ListWindowTest, ClicksSelectAndDoubleClicksInvokeWithTheListAsSource)
{
	Add("a", 1, kRed);
	Add("b", 2, kGreen);
	Show();
	// y 30 lies in the second row, which covers 20 to 39.
	ui::Click(list, BPoint(100, 30));
	ui::WaitIdle();
	ui::Click(list, BPoint(100, 30), 2);
	ui::WaitIdle();
	auto messages = window->Messages();
	// How many selection messages the clicks send is left open, so just the first and the last
	// message are checked.
	ASSERT_GE(messages.size(), 2u);
	EXPECT_EQ(messages[0].what, uint32('sel '));
	EXPECT_EQ(messages[0].source, list);
	EXPECT_EQ(messages[0].index, 1);
	EXPECT_EQ(messages.back().what, uint32('inv '));
	EXPECT_EQ(messages.back().index, 1);
	// Two pixels below the top of the second row and well right of its one-letter name, so that
	// plain background is read.
	EXPECT_EQ(ui::PixelAt(list, BPoint(100, 22)), make_color(40, 40, 40)) << "the selected row is drawn selected";
}

TEST_F(TreeWindowTest, TheLatchOpensAndClosesARow)
{
	ColourRow* root = Add("root", 0, kRed, true);
	Under(root, "child one", 0, kGreen);
	Under(root, "child two", 0, kBlue);
	Add("sibling", 0, kGold, true);
	Show();
	// Rows are made closed, so the two children are in the list but not shown.
	EXPECT_EQ(Order(), "root sibling");

	// The latch sits in the first column, which is 20 wide; 10, 10 is its middle in the top row.
	ui::Click(list, BPoint(10, 10));
	ui::WaitIdle();
	EXPECT_EQ(Order(), "root child one child two sibling");
	EXPECT_EQ(NameSwatch(1), kGreen);
	EXPECT_EQ(NameSwatch(3), kGold);
	{
		BAutolock lock(window);
		// The name column starts at 20, and one level adds another 20.
		EXPECT_EQ(list->ItemAt(1)->ItemColumnFrame(1, list).left, 40) << "sub-items are indented one level";
	}

	ui::Click(list, BPoint(10, 10));
	ui::WaitIdle();
	EXPECT_EQ(Order(), "root sibling");
	EXPECT_EQ(NameSwatch(1), kGold);
	BAutolock lock(window);
	// CountItems gives the rows shown, 2 at this point; the full list still holds root, both
	// children and sibling.
	EXPECT_EQ(list->FullListCountItems(), 4) << "closing keeps the sub-items";
}

TEST_F(TreeWindowTest, Screenshot)
{
	ColourRow* photos = Add("Photos", 0, kRed, true);
	ColourRow* trip = Under(photos, "Trip", 0, kGreen);
	trip->SetSuperItem(true);
	Under(photos, "Family", 0, kBlue);
	Add("Documents", 0, kGold, true);
	{
		BAutolock lock(window);
		list->Expand(photos);
		rows.push_back(new ColourRow("Beach", 0, kBlue));
		list->AddUnder(rows.back(), trip);
		list->Expand(trip);
		// Before sorting the shown order is Photos, Trip, Beach, Family, Documents, so index 2 is
		// Beach. Sorting moves it to index 4, and the selection is expected to move with the row.
		list->Select(2);
		list->SetSortKey(1);
	}
	Show();
	std::string path = ui::SaveScreenshot(window, "columnlistview-tree.png");
	EXPECT_FALSE(path.empty());

	// Sorted by name within each level, each row's swatch indented one column per level, an open or closed
	// latch left of each row that has sub-items and none elsewhere, the selected row dark.
	ASSERT_EQ(Order(), "Documents Photos Family Trip Beach");
	struct Row {
		int32 level;
		rgb_color colour;
		bool latch;
	};
	const Row expected[] = {{0, kGold, true}, {0, kRed, true}, {1, kBlue, false}, {1, kGreen, true},
		{2, kBlue, false}};
	std::unique_ptr<BBitmap> shot = TestApp::Capture(window);
	ASSERT_NE(shot, nullptr);
	// Dark means that the three channels average below 128.
	auto dark = [](rgb_color c) { return c.red + c.green + c.blue < 3 * 128; };
	for (int32 i = 0; i < 5; i++) {
		const Row& row = expected[i];
		BRect frame, latch;
		{
			BAutolock lock(window);
			frame = list->ItemFrame(i);
			// The latch cell is 20 pixels wide and moves right by 20 for each level: x 20 to 39 at
			// level 1.
			latch = BRect(frame.left + 20 * row.level, frame.top, frame.left + 20 * row.level + 19, frame.bottom);
			// The capture is of the whole window, so the rectangle is converted from the list's
			// coordinates by way of the screen.
			latch = window->ConvertFromScreen(list->ConvertToScreen(latch));
		}
		float middle = (frame.top + frame.bottom) / 2;
		// 27 is the first column's 20 plus 7 into the swatch, and each level adds 20.
		EXPECT_EQ(ui::PixelAt(list, BPoint(27 + 20 * row.level, middle)), row.colour) << i;
		if (i == 4)
			continue;  // selected: dark all over
		int32 latchInk = TestApp::CountPixels(shot.get(), latch, dark);
		if (row.latch) {
			// A count of dark pixels leaves the exact shape of the latch open.
			EXPECT_GT(latchInk, 10) << i;
		} else {
			EXPECT_EQ(latchInk, 0) << i;
			// Family is at level 1, so its swatch starts at 42; a swatch at 27 would mean that it
			// was not indented.
			EXPECT_EQ(ui::PixelAt(list, BPoint(27, middle)), make_color(255, 255, 255)) << i;
		}
	}
	BRect selected;
	{
		BAutolock lock(window);
		selected = list->ItemFrame(4);
	}
	// x 300 lies right of the last column, so the selection has to be painted across the full
	// width of the list.
	EXPECT_EQ(ui::PixelAt(list, BPoint(300, selected.top + 3)), make_color(40, 40, 40));
}

namespace {

// A bitmap of 16 by 16 pixels in one colour, as the rectangle includes its edges. The bytes go
// blue, green, red, alpha, and each line starts at a multiple of BytesPerRow, which may be more
// than 16 * 4.
std::unique_ptr<BBitmap>
Swatch(rgb_color colour)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, 15, 15), B_RGBA32);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 y = 0; y < 16; y++) {
		uint8* row = bits + y * bitmap->BytesPerRow();
		for (int32 x = 0; x < 16; x++) {
			row[x * 4 + 0] = colour.blue;
			row[x * 4 + 1] = colour.green;
			row[x * 4 + 2] = colour.red;
			row[x * 4 + 3] = 255;
		}
	}
	return bitmap;
}

} // namespace

TEST(EasyRowWindowTest, EasyRowsDrawTheirCellsAndSortByTheirTexts)
{
	TestHome home;
	auto app = std::make_unique<TestApp>();
	ASSERT_TRUE(app->IsRunning());
	BWindow* window = new BWindow(BRect(100, 100, 519, 279), "files", B_TITLED_WINDOW, 0);
	CLVContainerView* container = NULL;
	ColumnListView* list = new ColumnListView(BRect(0, 0, 300, 100), &container, "files", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, false, true, true, true, B_NO_BORDER);
	list->AddColumn(new CLVColumn(NULL, 30, 0xE, 20));
	list->AddColumn(new CLVColumn("Name", 200, 0xC01, 100));
	list->AddColumn(new CLVColumn("Size", 90, 0xC01 | CLV_RIGHT_JUSTIFIED, 50));
	list->AddColumn(new CLVColumn("Modified", 160, 0xC01, 50));
	list->SetSortFunction(CLVEasyItem::CompareItems);
	struct File {
		const char* name;
		const char* size;
		const char* modified;
		rgb_color colour;
	};
	const File files[] = {
		{"sunset.jpg", "1.20 MB", "Mon Dec 21 08:12:03 2026", kGold},
		{"Alps", "-", "Sun Dec 20 17:45:10 2026", kBlue},
		{"beach.png", "845.00 KB", "Fri Dec 18 11:02:44 2026", kGreen},
		{"a very long file name that will not fit in its column.tif", "12.50 MB", "Thu Dec 17 09:30:00 2026",
			kRed},
	};
	// The test owns the rows while the list refers to them, so they have to last until the window
	// is gone.
	std::vector<std::unique_ptr<CLVEasyItem>> rows;
	for (const File& file : files) {
		rows.push_back(std::make_unique<CLVEasyItem>(0, false, false, 20));
		// The bitmap is a temporary that is deleted at the end of this statement, so the pixel
		// checks below rely on the row having its own copy.
		rows.back()->SetColumnContent(0, Swatch(file.colour).get(), 8.0);
		rows.back()->SetColumnContent(1, file.name);
		rows.back()->SetColumnContent(2, file.size);
		rows.back()->SetColumnContent(3, file.modified);
		list->AddItem(rows.back().get());
	}
	container->MoveTo(0, 0);
	container->ResizeTo(window->Bounds().Width(), window->Bounds().Height());
	window->AddChild(container);
	window->Show();
	ui::WaitIdle();

	// x 60 is in the name column, which covers 30 to 229.
	ui::Click(container->Header(), BPoint(60, 5));
	ui::WaitIdle();
	{
		BAutolock lock(window);
		const char* expected[] = {"a very long file name that will not fit in its column.tif", "Alps", "beach.png",
			"sunset.jpg"};
		for (int32 i = 0; i < 4; i++)
			EXPECT_STREQ(static_cast<CLVEasyItem*>(list->ItemAt(i))->GetColumnContentText(1), expected[i]);
		list->Select(2);
	}
	ui::WaitIdle();
	// After the sort Alps is the second row, y 20 to 39, and beach.png the third, y 40 to 59.
	EXPECT_EQ(ui::PixelAt(list, BPoint(14, 30)), kBlue) << "the bitmap of the second row";
	EXPECT_EQ(ui::PixelAt(list, BPoint(14, 50)), kGreen) << "the selected row shows its bitmap too";
	EXPECT_EQ(ui::PixelAt(list, BPoint(100, 42)), make_color(56, 117, 215)) << "selection background";
	EXPECT_FALSE(ui::SaveScreenshot(window, "columnlistview-files.png").empty());
	// Locals are destroyed in reverse order, which would delete the rows before the application.
	// Ending it here takes the window down while its rows still exist.
	app.reset();
}

TEST(BetterScrollViewWindowTest, RangesFollowTheWindowsSize)
{
	TestHome home;
	auto app = std::make_unique<TestApp>();
	ASSERT_TRUE(app->IsRunning());
	BWindow* window = new BWindow(BRect(100, 100, 399, 299), "scroll", B_TITLED_WINDOW, 0);
	BView* target = new BView(BRect(0, 0, 200, 100), "target", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	BetterScrollView* scroll = new BetterScrollView("scroll", target, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS, true, true, true, B_NO_BORDER);
	scroll->MoveTo(0, 0);
	scroll->ResizeTo(299, 199);
	window->AddChild(scroll);
	window->Show();
	ui::WaitIdle();

	// Returns the upper end of the range. Starting at -1 keeps a call that fills in nothing from
	// looking like an empty range.
	auto range = [&](orientation which) {
		BAutolock lock(window);
		float min = -1, max = -1;
		scroll->ScrollBar(which)->GetRange(&min, &max);
		return max;
	};
	{
		BAutolock lock(window);
		scroll->SetDataRect(BRect(0, 0, 999, 599));
	}
	BRect bounds;
	{
		BAutolock lock(window);
		bounds = target->Bounds();
	}
	EXPECT_EQ(range(B_HORIZONTAL), 999 - bounds.Width());
	EXPECT_EQ(range(B_VERTICAL), 599 - bounds.Height());

	{
		BAutolock lock(window);
		window->ResizeTo(499, 399);
	}
	// The new size reaches the views through messages, so the bounds are read after the window has
	// handled them.
	ui::WaitIdle();
	{
		BAutolock lock(window);
		bounds = target->Bounds();
	}
	EXPECT_EQ(bounds.Width(), 499 - B_V_SCROLL_BAR_WIDTH) << "the target followed the window";
	EXPECT_EQ(range(B_HORIZONTAL), 999 - bounds.Width());
	EXPECT_EQ(range(B_VERTICAL), 599 - bounds.Height());

	// The user drags the vertical thumb to the end; shrinking the data then pulls the view back.
	{
		BAutolock lock(window);
		// Far beyond the range on purpose: the bar has to stop at its maximum, 599 less the
		// visible height.
		scroll->ScrollBar(B_VERTICAL)->SetValue(10000);
	}
	ui::WaitIdle();
	{
		BAutolock lock(window);
		EXPECT_EQ(target->Bounds().top, 599 - bounds.Height());
		scroll->SetDataRect(BRect(0, 0, 999, 399));
		// Read under the same lock as the change, so the view has to be pulled back inside
		// SetDataRect and not by a later message.
		EXPECT_EQ(target->Bounds().top, 399 - bounds.Height());
	}
	app.reset();
}

TEST_F(TreeWindowTest, RowsAddedFromAnotherThreadUnderAnOpenRowAppear)
{
	ColourRow* root = Add("root", 0, kRed, true);
	Show();
	// Opens root while it has no sub-items, so that rows added later have to appear at once.
	ui::Click(list, BPoint(10, 10));
	ui::WaitIdle();
	// As a folder-reading thread does: the window locked around each added row only.
	std::thread reader([&] {
		for (int i = 0; i < 200; i++) {
			ColourRow* row = new ColourRow(("sub " + std::to_string(i)).c_str(), i, kGreen);
			// The lock covers the test's own rows vector as well as the list.
			BAutolock lock(window);
			rows.push_back(row);
			list->AddUnder(row, root);
		}
	});
	reader.join();
	ui::WaitIdle();
	{
		BAutolock lock(window);
		// Root and its 200 sub-items, so "sub 199" is at index 200.
		ASSERT_EQ(list->CountItems(), 201);
		EXPECT_EQ(static_cast<ColourRow*>(list->ItemAt(200))->name, "sub 199");
	}
	EXPECT_EQ(NameSwatch(1), kGreen);

	// Keys walk the rows and keep the selection in view; the wheel scrolls.
	{
		BAutolock lock(window);
		list->Select(0);
	}
	// 201 rows of 20 pixels are far taller than the window, so reaching the last one has to scroll
	// the list.
	TestApp::Key(window, B_END);
	ui::WaitIdle();
	{
		BAutolock lock(window);
		EXPECT_EQ(list->CurrentSelection(0), 200);
		EXPECT_TRUE(list->Bounds().Contains(list->ItemFrame(200).LeftBottom())) << "the end row scrolled into view";
	}
	TestApp::Key(window, B_UP_ARROW);
	ui::WaitIdle();
	{
		BAutolock lock(window);
		EXPECT_EQ(list->CurrentSelection(0), 199);
	}
	TestApp::Key(window, B_ENTER);
	// The invocation arrives as a message, so it is polled. Testing for an empty record first
	// keeps back() valid.
	ASSERT_TRUE(ui::WaitFor([&] {
		auto messages = window->Messages();
		return !messages.empty() && messages.back().what == 'inv ';
	}));
	EXPECT_EQ(window->Messages().back().index, 199);

	float top;
	{
		BAutolock lock(window);
		// The end of the list is in view here, which leaves room to scroll towards the top.
		top = list->Bounds().top;
	}
	TestApp::Wheel(window, ui::WindowPoint(list, BPoint(100, 100)), -3);
	ui::WaitIdle();
	BAutolock lock(window);
	EXPECT_LT(list->Bounds().top, top) << "the wheel scrolls the rows up";
}

TEST_F(ListWindowTest, TheHeaderScrollsWithTheRowsAndSkipsHiddenColumns)
{
	for (int i = 0; i < 3; i++)
		Add(("row " + std::to_string(i)).c_str(), i, kRed);
	{
		BAutolock lock(window);
		// The columns now take 20 + 600 + 80 = 700 pixels in a window 400 wide, which gives the
		// horizontal bar a range.
		list->ColumnAt(1)->SetWidth(600);
	}
	Show();
	{
		BAutolock lock(window);
		container->ScrollBar(B_HORIZONTAL)->SetValue(120);
	}
	ui::WaitIdle();
	{
		BAutolock lock(window);
		EXPECT_EQ(list->Bounds().left, 120);
		EXPECT_EQ(container->Header()->Bounds().left, 120) << "labels stay over their columns";
		list->ScrollTo(BPoint(0, 0));
		list->ColumnAt(1)->SetShown(false);
	}
	ui::WaitIdle();
	// With the name column hidden the size column follows the icon column, in the header and in the rows.
	ui::Click(Header(), BPoint(20 + 30, 5));
	ui::WaitIdle();
	BAutolock lock(window);
	EXPECT_EQ(list->ColumnAt(2)->SortMode(), Ascending);
	EXPECT_EQ(static_cast<ColourRow*>(list->ItemAt(0))->name, "row 2") << "sorted by size, the largest first";
	EXPECT_EQ(list->ItemAt(0)->ItemColumnFrame(2, list).left, 20);
}

TEST_F(ListWindowTest, AMultipleSelectionListExtendsWithShiftAndTogglesWithCommand)
{
	for (int i = 0; i < 6; i++)
		Add(("row " + std::to_string(i)).c_str(), i, kBlue);
	{
		BAutolock lock(window);
		list->SetListType(B_MULTIPLE_SELECTION_LIST);
	}
	Show();
	ui::Click(list, BPoint(100, 10));
	// The shift click at y 70 extends the selection from row 0 to row 3, and the command click at
	// y 30 takes row 1 out again. That leaves 0, 2 and 3.
	ui::Click(list, BPoint(100, 70), 1, B_SHIFT_KEY);
	ui::Click(list, BPoint(100, 30), 1, B_COMMAND_KEY);
	ui::WaitIdle();
	BAutolock lock(window);
	std::vector<int32> selected;
	// CurrentSelection gives a negative number once i passes the last selected row.
	for (int32 i = 0; list->CurrentSelection(i) >= 0; i++)
		selected.push_back(list->CurrentSelection(i));
	EXPECT_EQ(selected, (std::vector<int32>{0, 2, 3}));
	auto messages = window->Messages();
	ASSERT_FALSE(messages.empty());
	EXPECT_EQ(messages.back().count, 3) << "the selection message names every selected row";
}

// A folder tree as the browser builds one: no labels (so no header), a vertical bar with a corner below it.
TEST(FolderTreeWindowTest, Screenshot)
{
	TestHome home;
	auto app = std::make_unique<TestApp>();
	ASSERT_TRUE(app->IsRunning());
	BWindow* window = new BWindow(BRect(100, 100, 339, 339), "tree", B_TITLED_WINDOW, 0);
	CLVContainerView* container = NULL;
	ColumnListView* tree = new ColumnListView(BRect(0, 0, 300, 200), &container, NULL, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, false, true, true, B_NO_BORDER);
	tree->AddColumn(new CLVColumn(NULL, 20, 0x10A, 20));
	tree->AddColumn(new CLVColumn(NULL, 20, 0x24E, 20));
	tree->AddColumn(new CLVColumn(NULL, 150, 0x94, 20));
	std::vector<std::unique_ptr<ColourRow>> rows;
	// Keeps the row in the vector and returns a plain pointer to use as a parent. The pointer
	// stays valid when the vector grows, because what moves is the unique_ptr and not the row.
	auto add = [&](ColourRow* parent, const char* name, rgb_color colour) {
		rows.push_back(std::make_unique<ColourRow>(name, 0, colour, true));
		rows.back()->iconOnly = true;
		if (parent == NULL)
			tree->AddItem(rows.back().get());
		else
			tree->AddUnder(rows.back().get(), parent);
		return rows.back().get();
	};
	ColourRow* root = add(NULL, "Root", kGold);
	ColourRow* homeRow = add(root, "home", kBlue);
	ColourRow* user = add(homeRow, "user", kBlue);
	add(user, "Pictures", kGreen);
	add(user, "Desktop", kGreen);
	add(root, "usr", kBlue);
	add(NULL, "USB stick", kRed);
	tree->Expand(root);
	tree->Expand(homeRow);
	tree->Expand(user);
	// With three rows opened the order is Root, home, user, Pictures, Desktop, usr, USB stick, so
	// index 3 is Pictures.
	tree->Select(3);
	container->MoveTo(0, 0);
	container->ResizeTo(window->Bounds().Width(), window->Bounds().Height());
	window->AddChild(container);
	window->Show();
	ui::WaitIdle();

	{
		BAutolock lock(window);
		EXPECT_TRUE(container->Header()->IsHidden()) << "no labels, no header";
		EXPECT_EQ(tree->Frame().top, 0);
		BScrollBar* bar = container->ScrollBar(B_VERTICAL);
		EXPECT_EQ(bar->Frame().bottom, container->Bounds().bottom - B_H_SCROLL_BAR_HEIGHT);
	}
	// Pictures is at level 3 and covers y 60 to 79; its swatch is read at 20 + 3 * 20 + 7 = 87.
	EXPECT_EQ(ui::PixelAt(tree, BPoint(87, 70)), kGreen) << "a third-level row's icon, indented 60 pixels";
	EXPECT_EQ(ui::PixelAt(tree, BPoint(27, 10)), kGold) << "a top row's icon, not indented";
	EXPECT_FALSE(ui::SaveScreenshot(window, "columnlistview-foldertree.png").empty());
	// The rows vector was declared after app and would be destroyed first, so the application is
	// ended here while the rows still exist.
	app.reset();
}

TEST_F(ListWindowTest, DraggingOverTheRowsMovesTheSelectionAndScrolls)
{
	for (int i = 0; i < 40; i++)
		Add(("row " + std::to_string(i)).c_str(), i, kGreen);
	Show();
	// From row 0 to row 3. In a single-selection list the selection moves along and leaves one row
	// selected.
	ui::Drag(list, BPoint(100, 10), BPoint(100, 70));
	ui::WaitIdle();
	{
		BAutolock lock(window);
		EXPECT_EQ(list->CurrentSelection(0), 3);
		EXPECT_EQ(list->CurrentSelection(1), -1);
		list->SetListType(B_MULTIPLE_SELECTION_LIST);
	}
	float bottom;
	{
		BAutolock lock(window);
		bottom = list->Bounds().bottom;
	}
	// Below the view the selection walks on and the rows scroll after it.
	ui::Drag(list, BPoint(100, 30), BPoint(100, bottom + 40));
	ui::WaitIdle();
	BAutolock lock(window);
	int32 count = 0;
	while (list->CurrentSelection(count) >= 0)
		count++;
	ASSERT_GT(count, 1);
	int32 last = list->CurrentSelection(count - 1);
	EXPECT_EQ(list->CurrentSelection(0), 1);
	// Rows 1 to last are as many as last itself: 1 to 17, for instance, are 17 rows. A gap in the
	// run would make the count smaller.
	EXPECT_EQ(count, last) << "rows 1 to last, one unbroken run from the pressed row";
	EXPECT_GT(list->Bounds().top, 0) << "the rows scrolled";
	EXPECT_TRUE(list->Bounds().Intersects(list->ItemFrame(last)));
	EXPECT_FALSE(list->IsItemSelected(0));
}

TEST_F(ListWindowTest, DraggingAHeaderMovesItsColumnButNotPastAFixedOne)
{
	ColourRow* row = Add("row", 5, kRed);
	{
		BAutolock lock(window);
		list->AddColumn(new CLVColumn("Extra", 60, 0xC01, 30));
	}
	Show();
	// Name (150 wide, after the fixed icon column) dragged onto the far half of Size moves after it.
	ui::Drag(Header(), HeaderPoint(1, 40), HeaderPoint(2, 70));
	ui::WaitIdle();
	{
		BAutolock lock(window);
		// One entry for each column, four with the one added above; GetDisplayOrder fills the
		// array.
		int32 order[4];
		list->GetDisplayOrder(order);
		EXPECT_EQ(std::vector<int32>(order, order + 4), (std::vector<int32>{0, 2, 1, 3}));
		EXPECT_EQ(row->ItemColumnFrame(2, list).left, 20) << "Size now follows the icon column";
		// The icon column's 20 plus the size column's 80.
		EXPECT_EQ(row->ItemColumnFrame(1, list).left, 100);
		EXPECT_EQ(list->ColumnAt(1)->SortMode(), NoSort) << "a drag is not a click";
	}
	EXPECT_EQ(ui::PixelAt(list, BPoint(107, 10)), kRed) << "the name cell is drawn at its new place";

	// Nothing moves in front of the icon column, which is CLV_NOT_MOVABLE.
	ui::Drag(Header(), BPoint(60, 5), BPoint(2, 5));
	ui::WaitIdle();
	BAutolock lock(window);
	int32 order[4];
	list->GetDisplayOrder(order);
	EXPECT_EQ(order[0], 0);
}
