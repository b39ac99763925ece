// The list's model without a window: sorting with the program's sort function, the hierarchy (AddUnder, Expand,
// Collapse), column layout with hidden columns, minimum widths and indents, and the scroll range.
#include <CLVColumn.h>
#include <CLVContainerView.h>
#include <CLVListItem.h>
#include <ColumnListView.h>
#include <ScrollBar.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// A list row with a name, a size and a log of width changes, which the fixture below creates and
// owns while the list only points to it. Tests read the names back in list order to check sorting
// and expanding, and read the log to see which widths a row was told.
class Row : public CLVListItem {
public:
	// The last argument makes every row 20 high, and the expected positions build on it: the
	// second row starts at y 20, and 50 rows take 1000.
	Row(const char* name, int size, uint32 level = 0, bool superitem = false)
		: CLVListItem(level, superitem, false, 20), name(name), size(size) {}

	void DrawItemColumn(BView* owner, BRect frame, int32 column, bool complete) override
	{
		owner->SetHighColor(255, 255, 255);
		owner->FillRect(frame);
	}
	void ColumnWidthChanged(int32 column, float width, ColumnListView* view) override
	{
		// Keeps the calls in order, so a test can check both how many came and the width each one
		// carried.
		widthChanges.push_back({column, width});
	}

	std::string name;
	int size;
	std::vector<std::pair<int32, float>> widthChanges;
};

// Column 1 compares names without case, column 2 sizes with the larger first, as the file list does.
int
CompareRows(const CLVListItem* a, const CLVListItem* b, int32 column)
{
	const Row* first = static_cast<const Row*>(a);
	const Row* second = static_cast<const Row*>(b);
	if (column == 1)
		return strcasecmp(first->name.c_str(), second->name.c_str());
	// The larger size counts as smaller, so Ascending on this column runs 40, 30, 20, 10.
	if (column == 2)
		return first->size > second->size ? -1 : first->size < second->size ? 1 : 0;
	// Any other column compares as equal, which leaves the rows in the order they had.
	return 0;
}

class ListFixture : public ::testing::Test {
protected:
	// The list's constructor fills in container, and owner then takes it over. The list itself
	// stays a plain pointer that the fixture doesn't delete.
	void Build(bool hierarchical)
	{
		list = new ColumnListView(BRect(0, 0, 299, 199), &container, NULL, B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW | B_FRAME_EVENTS, B_SINGLE_SELECTION_LIST, hierarchical, true, true, true, B_NO_BORDER);
		owner.reset(container);
	}
	void TearDown() override
	{
		// The list must let go of its rows before they are freed here. Without this step rows,
		// declared after owner, would be destroyed first and leave the list with dangling
		// pointers. A test that built no list has NULL here.
		if (list != NULL)
			list->MakeEmpty();
		rows.clear();
	}
	Row* Add(const char* name, int size, bool superitem = false)
	{
		// The vector holds pointers, so a Row stays at its address when the vector grows, and the
		// returned pointer is good until TearDown.
		rows.push_back(std::make_unique<Row>(name, size, 0, superitem));
		list->AddItem(rows.back().get());
		return rows.back().get();
	}
	Row* Under(Row* parent, const char* name, int size, bool superitem = false)
	{
		// The row starts at level 0; AddUnder gives it the level below its parent.
		rows.push_back(std::make_unique<Row>(name, size, 0, superitem));
		EXPECT_TRUE(list->AddUnder(rows.back().get(), parent));
		return rows.back().get();
	}
	// Joins the names of the rows now on display, leaving out those inside a closed row. The cast
	// relies on tests adding nothing but Row objects.
	std::string Shown() const
	{
		std::string names;
		for (int32 i = 0; i < list->CountItems(); i++)
			names += (i > 0 ? " " : "") + static_cast<Row*>(list->ItemAt(i))->name;
		return names;
	}
	// Like Shown, but walks the full list, which includes rows hidden under a closed one.
	std::string Full() const
	{
		std::string names;
		for (int32 i = 0; i < list->FullListCountItems(); i++)
			names += (i > 0 ? " " : "") + static_cast<Row*>(list->FullListItemAt(i))->name;
		return names;
	}

	CLVContainerView* container = NULL;
	ColumnListView* list = NULL;
	std::unique_ptr<CLVContainerView> owner;
	std::vector<std::unique_ptr<Row>> rows;
};

} // namespace

TEST_F(ListFixture, SortsByTheChosenColumnAndModeWithTheSortFunction)
{
	Build(false);
	// This column takes index 0, so that Name and Size land on 1 and 2, the numbers CompareRows
	// tests for.
	list->AddColumn(new CLVColumn(NULL, 20, CLV_NOT_MOVABLE | CLV_NOT_RESIZABLE | CLV_LOCK_AT_BEGINNING, 20));
	list->AddColumn(new CLVColumn("Name", 100, CLV_SORT_KEYABLE | CLV_HEADER_TRUNCATE | CLV_TELL_ITEMS_WIDTH, 50));
	list->AddColumn(new CLVColumn("Size", 60, CLV_SORT_KEYABLE | CLV_HEADER_TRUNCATE | CLV_TELL_ITEMS_WIDTH, 30));
	list->SetSortFunction(CompareRows);
	Add("b.png", 10);
	Add("C.jpg", 30);
	Add("a.gif", 20);
	Add("B.PNG", 40);
	EXPECT_EQ(Shown(), "b.png C.jpg a.gif B.PNG") << "adding alone never sorts";

	// Each step sorts the order the previous one left; rows that compare equal keep that order.
	struct Case {
		int32 key;
		CLVSortMode mode;
		const char* order;
	};
	const Case cases[] = {
		{1, Ascending, "a.gif b.png B.PNG C.jpg"},
		{1, Descending, "C.jpg b.png B.PNG a.gif"},
		{2, Ascending, "B.PNG C.jpg a.gif b.png"},
		{2, Descending, "b.png a.gif C.jpg B.PNG"},
	};
	for (const Case& c : cases) {
		// Replaces the previous key instead of adding to it, which is why GetSorting reports one
		// key on each pass.
		list->SetSortKey(c.key);
		list->SetSortMode(c.key, c.mode);
		EXPECT_EQ(Shown(), c.order) << "key " << c.key << " mode " << c.mode;
		int32 keys[4];
		CLVSortMode modes[4];
		// Stops the test on a wrong count, since keys[0] and modes[0] would be uninitialized if
		// nothing was written.
		ASSERT_EQ(list->GetSorting(keys, modes), 1);
		EXPECT_EQ(keys[0], c.key);
		EXPECT_EQ(modes[0], c.mode);
	}
	// A second key orders the rows the first leaves equal.
	list->SetSortKey(1);
	EXPECT_EQ(Shown(), "a.gif b.png B.PNG C.jpg");
	// Only b.png (10) and B.PNG (40) tie on name, so the size key swaps just those two: larger
	// first when ascending, smaller first after the switch to Descending.
	list->AddSortKey(2);
	EXPECT_EQ(Shown(), "a.gif B.PNG b.png C.jpg");
	list->SetSortMode(2, Descending);
	EXPECT_EQ(Shown(), "a.gif b.png B.PNG C.jpg");
}

TEST_F(ListFixture, ANewSortKeyStartsAscendingAndTellsTheVirtualSortMode)
{
	// Logs each mode change, then passes it on so the list still acts on it. Build makes a plain
	// ColumnListView, so this test sets list and owner itself for TearDown to work.
	struct Recorder : ColumnListView {
		using ColumnListView::ColumnListView;
		void SetSortMode(int32 column, CLVSortMode mode) override
		{
			seen.push_back({column, mode});
			ColumnListView::SetSortMode(column, mode);
		}
		std::vector<std::pair<int32, CLVSortMode>> seen;
	};
	Recorder* recorder = new Recorder(BRect(0, 0, 99, 99), &container);
	owner.reset(container);
	list = recorder;
	list->AddColumn(new CLVColumn("Name", 100, CLV_SORT_KEYABLE, 50));
	list->AddColumn(new CLVColumn("Size", 60, CLV_SORT_KEYABLE, 30));
	list->SetSortKey(0);
	list->ReverseSortMode(0);
	list->SetSortKey(1);
	// Exactly three calls: the old key's return to NoSort, checked at the end, doesn't come
	// through this virtual method.
	ASSERT_EQ(recorder->seen.size(), 3u);
	EXPECT_EQ(recorder->seen[0], std::make_pair(int32(0), Ascending));
	EXPECT_EQ(recorder->seen[1], std::make_pair(int32(0), Descending));
	EXPECT_EQ(recorder->seen[2], std::make_pair(int32(1), Ascending));
	EXPECT_EQ(list->ColumnAt(0)->SortMode(), NoSort) << "only the new key sorts";
}

TEST_F(ListFixture, ExpandShowsSubItemsAndCollapseHidesThemButKeepsThem)
{
	Build(true);
	list->AddColumn(new CLVColumn(NULL, 20, CLV_EXPANDER | CLV_LOCK_AT_BEGINNING | CLV_NOT_MOVABLE, 20));
	list->AddColumn(new CLVColumn(NULL, 150, CLV_NOT_RESIZABLE, 20));
	Row* root = Add("root", 0, true);
	Row* other = Add("other", 0, true);
	Row* a = Under(root, "a", 0, true);
	Under(root, "b", 0);
	Under(a, "a1", 0);
	EXPECT_EQ(Shown(), "root other") << "sub-items of a closed row stay hidden";
	EXPECT_EQ(Full(), "root a a1 b other");
	EXPECT_EQ(a->OutlineLevel(), 1u);
	EXPECT_EQ(list->Superitem(a), root);
	// Counts sub-items at every depth: a, a1 and b.
	EXPECT_EQ(list->FullListNumberOfSubitems(root), 3);

	// Opens one level only; a is still closed, so a1 stays hidden.
	list->Expand(root);
	EXPECT_EQ(Shown(), "root a b other");
	list->Expand(a);
	EXPECT_EQ(Shown(), "root a a1 b other");
	Under(a, "a2", 0);
	EXPECT_EQ(Shown(), "root a a1 a2 b other") << "rows added under an open row show at once";

	list->Select(list->IndexOf(a), false);
	list->Collapse(root);
	EXPECT_EQ(Shown(), "root other");
	EXPECT_EQ(Full(), "root a a1 a2 b other");
	EXPECT_TRUE(a->IsExpanded()) << "a hidden row keeps its own state";
	EXPECT_EQ(list->CurrentSelection(0), -1) << "a row hidden by collapsing is no longer selected";

	// Since a stayed expanded inside the closed root, a1 and a2 come back without a second
	// Expand(a).
	list->Expand(root);
	EXPECT_EQ(Shown(), "root a a1 a2 b other");
	list->Expand(other);
	EXPECT_EQ(Shown(), "root a a1 a2 b other") << "a super-item without sub-items opens to nothing";
	// IsExpanded takes an index in the full list, not in the displayed one.
	EXPECT_TRUE(list->IsExpanded(list->FullListIndexOf(other)));

	// The rows leave the list but aren't freed; the fixture still owns a, a1 and a2.
	EXPECT_TRUE(list->RemoveItem(a));
	EXPECT_EQ(Full(), "root b other") << "removing a row takes its sub-items along";
	EXPECT_EQ(Shown(), "root b other");
}

TEST_F(ListFixture, SortingKeepsSubItemsUnderTheirSuperItem)
{
	Build(true);
	list->AddColumn(new CLVColumn(NULL, 20, CLV_EXPANDER, 20));
	list->AddColumn(new CLVColumn("Name", 150, CLV_SORT_KEYABLE, 20));
	list->SetSortFunction(CompareRows);
	Row* z = Add("z", 0, true);
	Row* m = Add("m", 0, true);
	Under(z, "z2", 0);
	Under(z, "z1", 0);
	Under(m, "m9", 0);
	Under(m, "m0", 0);
	// Only z is opened, so the checks also show that sub-items of the closed m get sorted.
	list->Expand(z);
	list->SetSortKey(1);
	EXPECT_EQ(Full(), "m m0 m9 z z1 z2");
	EXPECT_EQ(Shown(), "m z z1 z2");
	list->SetSortMode(1, Descending);
	EXPECT_EQ(Full(), "z z2 z1 m m9 m0");
	EXPECT_EQ(Shown(), "z z2 z1 m");
}

TEST_F(ListFixture, HiddenColumnsTakeNoSpaceAndIndentsMoveTheLeadingColumns)
{
	Build(true);
	// The tree's columns: expander, an icon column locked at the beginning, and a name column.
	list->AddColumn(new CLVColumn(NULL, 20, 0x10A, 20));
	list->AddColumn(new CLVColumn(NULL, 20, 0x24E, 20));
	list->AddColumn(new CLVColumn(NULL, 150, 0x94, 20));
	Row* root = Add("root", 0, true);
	Row* child = Under(root, "child", 0, true);
	Row* grandchild = Under(child, "grandchild", 0);
	list->Expand(root);
	list->Expand(child);

	struct Case {
		Row* row;
		float expanderRight, iconLeft, iconRight, nameLeft, nameRight;
	};
	// Each level adds 20 to the expander's right edge and pushes the icon along by as much. The
	// name column gives up that space: its right edge stays at 189, the last pixel of 20 + 20 +
	// 150.
	const Case cases[] = {
		{root, 19, 20, 39, 40, 189},
		{child, 39, 40, 59, 60, 189},
		{grandchild, 59, 60, 79, 80, 189},
	};
	for (const Case& c : cases) {
		BRect expander = c.row->ItemColumnFrame(0, list);
		BRect icon = c.row->ItemColumnFrame(1, list);
		BRect name = c.row->ItemColumnFrame(2, list);
		EXPECT_EQ(expander.left, 0) << c.row->name;
		EXPECT_EQ(expander.right, c.expanderRight) << c.row->name;
		EXPECT_EQ(icon.left, c.iconLeft) << c.row->name;
		EXPECT_EQ(icon.right, c.iconRight) << c.row->name;
		EXPECT_EQ(name.left, c.nameLeft) << c.row->name;
		EXPECT_EQ(name.right, c.nameRight) << c.row->name;
	}
	EXPECT_EQ(child->ItemColumnFrame(0, list).top, 20) << "rows stack at their heights";

	// Hiding the icon column moves the name left from 40 to 20 and cuts the total from 190 to 170.
	list->ColumnAt(1)->SetShown(false);
	EXPECT_FALSE(root->ItemColumnFrame(1, list).IsValid());
	EXPECT_EQ(root->ItemColumnFrame(2, list).left, 20);
	EXPECT_EQ(list->ColumnsWidth(), 170);
	list->ColumnAt(1)->SetShown(true);
	EXPECT_EQ(list->ColumnsWidth(), 190);
}

TEST_F(ListFixture, WidthsKeepTheirMinimumAndOnlyFlaggedColumnsTellRows)
{
	Build(false);
	list->AddColumn(new CLVColumn(NULL, 30, 0xE, 20));
	list->AddColumn(new CLVColumn("Name", 200, 0xC01, 100));
	Row* row = Add("row", 1);

	// 40 is below the minimum of 100, so the width becomes 100, and that is also the value the row
	// is told.
	list->ColumnAt(1)->SetWidth(40);
	EXPECT_EQ(list->ColumnAt(1)->Width(), 100);
	list->ColumnAt(1)->SetWidth(150);
	list->ColumnAt(0)->SetWidth(50);
	ASSERT_EQ(row->widthChanges.size(), 2u) << "column 0 lacks CLV_TELL_ITEMS_WIDTH";
	EXPECT_EQ(row->widthChanges[0], std::make_pair(int32(1), 100.0f));
	EXPECT_EQ(row->widthChanges[1], std::make_pair(int32(1), 150.0f));
	// Column 0 grew from 30 to 50 without telling the row, yet the next column's frame still
	// moves.
	EXPECT_EQ(row->ItemColumnFrame(1, list).left, 50);
}

TEST_F(ListFixture, TheScrollRangeCoversTheRowsAndColumns)
{
	Build(false);
	list->AddColumn(new CLVColumn("Name", 500, 0xC01, 100));
	BScrollBar* vertical = container->ScrollBar(B_VERTICAL);
	BScrollBar* horizontal = container->ScrollBar(B_HORIZONTAL);
	ASSERT_NE(vertical, nullptr);
	ASSERT_NE(horizontal, nullptr);
	for (int i = 0; i < 50; i++)
		Add("row", i);
	// Starting at -1 keeps an untouched value from passing as the expected 0.
	float min = -1, max = -1;
	vertical->GetRange(&min, &max);
	EXPECT_EQ(min, 0);
	// Height() is bottom minus top, one less than the pixel count, hence the -1. A Height of 199
	// would give 1000 - 1 - 199 = 800.
	EXPECT_EQ(max, 50 * 20 - 1 - list->Bounds().Height());
	horizontal->GetRange(&min, &max);
	EXPECT_EQ(max, 500 - 1 - list->Bounds().Width());

	list->ScrollTo(BPoint(0, 5000));
	EXPECT_EQ(list->Bounds().top, 50 * 20 - 1 - list->Bounds().Height()) << "scrolling stops at the last row";
	// Five rows remain, 100 high in all, which fit in the view, so there is nothing left to
	// scroll.
	list->RemoveItems(0, 45);
	vertical->GetRange(&min, &max);
	EXPECT_EQ(max, 0);
	EXPECT_EQ(list->Bounds().top, 0) << "a list that shrank pulls its rows back into view";
}

TEST_F(ListFixture, SelectionFollowsIndexesAcrossInsertsAndRemovals)
{
	Build(false);
	list->AddColumn(new CLVColumn("Name", 100, 0xC01, 50));
	Row* a = Add("a", 0);
	Row* b = Add("b", 0);
	list->Select(1);
	EXPECT_EQ(list->CurrentSelection(0), 1);
	// Added by hand because the fixture's Add only appends, and this row must go in front to shift
	// the selected b from 1 to 2.
	rows.push_back(std::make_unique<Row>("first", 0));
	list->AddItem(rows.back().get(), 0);
	EXPECT_EQ(list->CurrentSelection(0), 2);
	EXPECT_EQ(list->ItemAt(2), b);
	// Asks to extend, but the new row replaces b as the selection, so there is no second selected
	// index.
	list->Select(0, true);
	EXPECT_EQ(list->CurrentSelection(1), -1) << "a single-selection list never extends";
	// Takes out the selected row; the selection ends there and doesn't pass to the row that moves
	// up to index 0.
	list->RemoveItem(0);
	EXPECT_EQ(list->CurrentSelection(0), -1);
	EXPECT_EQ(list->IndexOf(a), 0);
	// Now a covers y 0 to 19 and b 20 to 39, so 25 hits index 1 and 45 lies below the last row.
	EXPECT_EQ(list->IndexOf(BPoint(5, 25)), 1);
	EXPECT_EQ(list->IndexOf(BPoint(5, 45)), -1);
}
