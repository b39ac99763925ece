// ColumnListView: columns, their layout and widths, and sorting.
#include <ColumnListView.h>

#include <CLVColumnLabelView.h>
#include <CLVContainerView.h>
#include <List.h>

#include <algorithm>
#include <vector>

// #pragma mark - columns


bool
ColumnListView::AddColumn(CLVColumn* column)
{
	// A column belongs to one list at a time: a set fParent marks it as taken, so adding it again
	// fails until RemoveColumns() clears the pointer.
	if (column == NULL || column->fParent != NULL)
		return false;
	column->fParent = this;
	fColumns.push_back(column);
	// The new column goes last on screen. fDisplayOrder holds indexes into fColumns, so the column
	// has to be in fColumns before its index is taken.
	fDisplayOrder.push_back(CountColumns() - 1);
	LayoutColumns();
	if (fContainer != NULL)
		fContainer->LayoutChildren();
	if (Window() != NULL) {
		Invalidate();
		fHeader->Invalidate();
	}
	UpdateScrollRange();
	return true;
}


bool
ColumnListView::AddColumnList(BList* columns)
{
	if (columns == NULL)
		return false;
	bool ok = true;
	// AddColumn() stands to the left of && so that it still runs for the remaining columns after
	// one has failed.
	for (int32 i = 0; i < columns->CountItems(); i++)
		ok = AddColumn(static_cast<CLVColumn*>(columns->ItemAt(i))) && ok;
	return ok;
}


bool
ColumnListView::RemoveColumn(CLVColumn* column)
{
	int32 index = IndexOfColumn(column);
	if (index < 0)
		return false;
	return RemoveColumns(column, 1);
}


// Removes columns that are neighbours in fColumns, wherever they stand on screen. The whole range
// must exist, otherwise nothing changes. The columns are released, not deleted, and can be added
// again.
bool
ColumnListView::RemoveColumns(CLVColumn* column, int32 count)
{
	int32 index = IndexOfColumn(column);
	if (index < 0 || count < 1 || index + count > CountColumns())
		return false;
	for (int32 i = index; i < index + count; i++)
		fColumns[i]->fParent = NULL;
	fColumns.erase(fColumns.begin() + index, fColumns.begin() + index + count);
	std::vector<int32> order;
	// Drops the removed indexes and closes the gap in the numbering while keeping the order on
	// screen. With index 1 and count 2, the order {3, 0, 1, 4, 2} becomes {1, 0, 2}.
	for (int32 shown : fDisplayOrder) {
		if (shown < index)
			order.push_back(shown);
		else if (shown >= index + count)
			order.push_back(shown - count);
	}
	fDisplayOrder = order;
	// Sort keys are column indexes: drop the removed ones and renumber the rest.
	std::vector<int32> keys;
	for (int32 key : fSortKeys) {
		if (key < index)
			keys.push_back(key);
		else if (key >= index + count)
			keys.push_back(key - count);
	}
	fSortKeys = keys;
	// LayoutColumns() looks up fColumns through fDisplayOrder, so it can only run once the order
	// has been renumbered.
	LayoutColumns();
	if (fContainer != NULL)
		fContainer->LayoutChildren();
	if (Window() != NULL) {
		Invalidate();
		fHeader->Invalidate();
	}
	UpdateScrollRange();
	return true;
}


CLVColumn*
ColumnListView::ColumnAt(int32 index) const
{
	if (index < 0 || index >= CountColumns())
		return NULL;
	return fColumns[index];
}


int32
ColumnListView::IndexOfColumn(CLVColumn* column) const
{
	auto found = std::find(fColumns.begin(), fColumns.end(), column);
	return found == fColumns.end() ? -1 : static_cast<int32>(found - fColumns.begin());
}


// Places the shown columns side by side in display order. Both edges are inclusive: widths of 100
// and 50 give 0 to 99 and 100 to 149. It must follow a change of order, width or visibility,
// because ColumnFrame() reads the stored edges.
void
ColumnListView::LayoutColumns()
{
	float x = 0;
	for (int32 index : fDisplayOrder) {
		CLVColumn* column = fColumns[index];
		if (column->IsShown()) {
			column->fColumnBegin = x;
			column->fColumnEnd = x + column->Width() - 1;
			x += column->Width();
		} else {
			// An end below the begin makes an empty span, and x does not advance, so a hidden
			// column leaves no gap.
			column->fColumnBegin = -1;
			column->fColumnEnd = -2;
		}
	}
}


float
ColumnListView::ColumnsWidth() const
{
	float width = 0;
	for (CLVColumn* column : fColumns) {
		if (column->IsShown())
			width += column->Width();
	}
	return width;
}


// Brings layout, drawing and scroll range up to date after a change of visibility or order. The
// argument is not read, which is why SetDisplayOrder() and MoveColumn() can pass NULL.
void
ColumnListView::ColumnShownChanged(CLVColumn* column)
{
	LayoutColumns();
	if (fContainer != NULL)
		fContainer->LayoutChildren();
	if (Window() != NULL) {
		Invalidate();
		fHeader->Invalidate();
	}
	UpdateScrollRange();
	ColumnsChanged();
}


// Does nothing here. ColumnShownChanged() calls it last, when layout and scroll range are already
// current; adding or removing columns does not call it.
void
ColumnListView::ColumnsChanged()
{
}


int32
ColumnListView::DisplayIndexOf(int32 columnIndex) const
{
	auto found = std::find(fDisplayOrder.begin(), fDisplayOrder.end(), columnIndex);
	return found == fDisplayOrder.end() ? -1 : static_cast<int32>(found - fDisplayOrder.begin());
}


// The caller provides room for CountColumns() entries. The result has the form that
// SetDisplayOrder() takes.
void
ColumnListView::GetDisplayOrder(int32* order) const
{
	std::copy(fDisplayOrder.begin(), fDisplayOrder.end(), order);
}


void
ColumnListView::SetDisplayOrder(const int32* order)
{
	// Only a permutation of the column indexes is taken.
	std::vector<int32> wanted(order, order + CountColumns());
	std::vector<int32> sorted = wanted;
	std::sort(sorted.begin(), sorted.end());
	// Once sorted, a permutation reads 0, 1, 2 and so on. {2, 0, 0} sorts to {0, 0, 2} and fails
	// at position 1, so the old order stays in force.
	for (int32 i = 0; i < CountColumns(); i++) {
		if (sorted[i] != i)
			return;
	}
	fDisplayOrder = wanted;
	ColumnShownChanged(NULL);
}


bool
ColumnListView::MoveColumn(int32 columnIndex, int32 displayIndex)
{
	int32 from = DisplayIndexOf(columnIndex);
	if (from < 0 || displayIndex < 0 || displayIndex >= CountColumns() || displayIndex == from)
		return false;
	// Neither the moved column nor any it passes may be fixed in place.
	int32 low = std::min(from, displayIndex);
	int32 high = std::max(from, displayIndex);
	for (int32 i = low; i <= high; i++) {
		if ((fColumns[fDisplayOrder[i]]->Flags() & CLV_NOT_MOVABLE) != 0)
			return false;
	}
	// displayIndex is the place the column has after the move. Moving column 0 to place 2 in {0,
	// 1, 2, 3} first leaves {1, 2, 3}, then gives {1, 2, 0, 3}.
	fDisplayOrder.erase(fDisplayOrder.begin() + from);
	fDisplayOrder.insert(fDisplayOrder.begin() + displayIndex, columnIndex);
	ColumnShownChanged(NULL);
	return true;
}


void
ColumnListView::ColumnWidthSet(CLVColumn* column, float width)
{
	// The minimum is applied before the comparison, so shrinking a column that is already at its
	// minimum counts as no change and tells nobody.
	width = std::max(width, column->MinWidth());
	if (width == column->fWidth)
		return;
	float oldBegin = column->fColumnBegin;
	column->fWidth = width;
	LayoutColumns();
	int32 index = IndexOfColumn(column);
	if (Window() != NULL && column->IsShown()) {
		BRect bounds = Bounds();
		// Columns to the left keep their place when a width changes, so redrawing starts at this
		// column's left edge, or at the view's edge if that lies further right.
		Invalidate(BRect(std::max(oldBegin, bounds.left), bounds.top, bounds.right, bounds.bottom));
		BRect headerBounds = fHeader->Bounds();
		fHeader->Invalidate(BRect(std::max(oldBegin, headerBounds.left), headerBounds.top, headerBounds.right,
			headerBounds.bottom));
	}
	UpdateScrollRange();
	ColumnWidthChanged(index, width);
}


void
ColumnListView::ColumnWidthChanged(int32 columnIndex, float columnWidth)
{
	CLVColumn* column = ColumnAt(columnIndex);
	if (column == NULL || (column->Flags() & CLV_TELL_ITEMS_WIDTH) == 0)
		return;
	// Walks fFull rather than fShown, so that rows hidden under a collapsed super-item learn the
	// new width too.
	for (CLVListItem* item : fFull)
		item->ColumnWidthChanged(columnIndex, columnWidth, this);
}


int32
ColumnListView::ExpanderColumn() const
{
	// The search follows the display order: if several shown columns carry the flag, the leftmost
	// one is the expander.
	for (int32 i : fDisplayOrder) {
		if ((fColumns[i]->Flags() & CLV_EXPANDER) != 0 && fColumns[i]->IsShown())
			return i;
	}
	return -1;
}


// A row's indent widens the expander cell, moves the columns locked at the beginning that follow it, and is
// taken from the first free column after them, so the columns further right stay aligned across levels.
bool
ColumnListView::ColumnFrame(int32 columnIndex, const CLVListItem* item, BRect* frame) const
{
	// Gives the horizontal span of a cell, or false if there is nothing to show. A NULL item
	// yields the plain column edges without any indent.
	CLVColumn* column = ColumnAt(columnIndex);
	if (column == NULL || !column->IsShown())
		return false;
	float left = column->fColumnBegin;
	float right = column->fColumnEnd;
	int32 expander = fHierarchical ? ExpanderColumn() : -1;
	int32 expanderPlace = expander >= 0 ? DisplayIndexOf(expander) : -1;
	int32 place = DisplayIndexOf(columnIndex);
	if (item != NULL && expander >= 0 && item->OutlineLevel() > 0 && place >= expanderPlace) {
		// Example with a shift of 20: an expander at 0 to 99 becomes 0 to 119, a locked column at
		// 100 to 119 moves to 120 to 139, and a free one at 120 to 219 shrinks to 140 to 219. The
		// column starting at 220 stays put.
		float shift = item->OutlineLevel() * fIndent;
		if (columnIndex == expander) {
			right += shift;
		} else {
			// Stays true while the shown columns passed since the expander are locked. The first
			// free column ends the run, so whatever comes after it keeps its edges.
			bool inLockedRun = true;
			for (int32 i = expanderPlace + 1; i <= place; i++) {
				CLVColumn* between = fColumns[fDisplayOrder[i]];
				if (!between->IsShown())
					continue;
				bool locked = (between->Flags() & CLV_LOCK_AT_BEGINNING) != 0;
				if (i == place) {
					if (inLockedRun && locked) {
						left += shift;
						right += shift;
					} else if (inLockedRun) {
						left += shift;
					}
				} else if (!locked) {
					inLockedRun = false;
				}
			}
		}
	}
	// The shift can use up the whole free column: one at 120 to 134 would start at 140 and
	// therefore has no frame at this level.
	if (left > right)
		return false;
	frame->left = left;
	frame->right = right;
	// Only left and right carry a result; the caller has to supply the row's vertical position.
	frame->top = 0;
	frame->bottom = 0;
	return true;
}


// #pragma mark - sorting


void
ColumnListView::SetSortFunction(CLVCompareFuncPtr compare)
{
	fCompare = compare;
}


// Makes one column the sole sort key. An index without a column clears the keys and modes, and the
// rows then keep their present order because ApplySort() finds no key.
void
ColumnListView::SetSortKey(int32 columnIndex)
{
	CLVColumn* column = ColumnAt(columnIndex);
	fSortKeys.clear();
	for (CLVColumn* other : fColumns) {
		if (other != column)
			other->fSortMode = NoSort;
	}
	if (column != NULL) {
		fSortKeys.push_back(columnIndex);
		CLVSortMode mode = column->SortMode() == NoSort ? Ascending : column->SortMode();
		// Through the virtual call, so that a subclass that keeps its own copy of the mode hears of it.
		fInSortKeyChange = true;
		// While fInSortKeyChange is set, SetSortMode() stores the mode but neither sorts nor
		// redraws, so the rows are sorted once, at the end of this method.
		SetSortMode(columnIndex, mode);
		fInSortKeyChange = false;
	}
	if (Window() != NULL)
		fHeader->Invalidate();
	ApplySort();
}


void
ColumnListView::AddSortKey(int32 columnIndex)
{
	CLVColumn* column = ColumnAt(columnIndex);
	if (column == NULL)
		return;
	// A new key ranks below the existing ones. A column that is already a key keeps its rank.
	if (std::find(fSortKeys.begin(), fSortKeys.end(), columnIndex) == fSortKeys.end())
		fSortKeys.push_back(columnIndex);
	CLVSortMode mode = column->SortMode() == NoSort ? Ascending : column->SortMode();
	fInSortKeyChange = true;
	SetSortMode(columnIndex, mode);
	fInSortKeyChange = false;
	if (Window() != NULL)
		fHeader->Invalidate();
	ApplySort();
}


void
ColumnListView::ReverseSortMode(int32 columnIndex)
{
	CLVColumn* column = ColumnAt(columnIndex);
	if (column == NULL)
		return;
	// Anything other than Ascending, NoSort included, turns into Ascending.
	SetSortMode(columnIndex, column->SortMode() == Ascending ? Descending : Ascending);
}


void
ColumnListView::SetSortMode(int32 columnIndex, CLVSortMode mode)
{
	CLVColumn* column = ColumnAt(columnIndex);
	if (column == NULL)
		return;
	column->fSortMode = mode;
	auto key = std::find(fSortKeys.begin(), fSortKeys.end(), columnIndex);
	// A column without a mode cannot stay a key. erase() invalidates the iterator, so it is set to
	// the end, which also skips the sort below: dropping a key leaves the rows as they are.
	if (mode == NoSort && key != fSortKeys.end()) {
		fSortKeys.erase(key);
		key = fSortKeys.end();
	}
	if (fInSortKeyChange)
		return;
	if (Window() != NULL)
		fHeader->Invalidate();
	if (key != fSortKeys.end())
		ApplySort();
}


// Returns the number of keys, most significant first in the arrays. Either array may be NULL;
// passing NULL for both gives the size to allocate.
int32
ColumnListView::GetSorting(int32* sortKeys, CLVSortMode* sortModes) const
{
	for (size_t i = 0; i < fSortKeys.size(); i++) {
		if (sortKeys != NULL)
			sortKeys[i] = fSortKeys[i];
		if (sortModes != NULL)
			sortModes[i] = fColumns[fSortKeys[i]]->SortMode();
	}
	return static_cast<int32>(fSortKeys.size());
}


void
ColumnListView::SetSorting(int32 numberOfKeys, int32* sortKeys, CLVSortMode* sortModes)
{
	fSortKeys.clear();
	for (CLVColumn* column : fColumns)
		column->fSortMode = NoSort;
	// Entries with an unknown column or NoSort are skipped, and for a repeated column the first
	// entry counts. With zero keys the arrays are not read and sorting is switched off.
	for (int32 i = 0; i < numberOfKeys; i++) {
		CLVColumn* column = ColumnAt(sortKeys[i]);
		if (column == NULL || sortModes[i] == NoSort)
			continue;
		if (std::find(fSortKeys.begin(), fSortKeys.end(), sortKeys[i]) != fSortKeys.end())
			continue;
		fSortKeys.push_back(sortKeys[i]);
		column->fSortMode = sortModes[i];
	}
	if (Window() != NULL)
		fHeader->Invalidate();
	ApplySort();
}


void
ColumnListView::SortItems()
{
	ApplySort();
}


// The first key that tells the rows apart decides. fCompare is called without a check, so callers
// must make sure it is set, as ApplySort() does.
int
ColumnListView::Compare(const CLVListItem* a, const CLVListItem* b) const
{
	for (int32 key : fSortKeys) {
		CLVSortMode mode = fColumns[key]->SortMode();
		if (mode == NoSort)
			continue;
		int result = fCompare(a, b, key);
		if (mode == Descending)
			result = -result;
		if (result != 0)
			return result;
	}
	return 0;
}


void
ColumnListView::ApplySort()
{
	if (fCompare == NULL || fSortKeys.empty() || fFull.size() < 2)
		return;
	// Sorting works on fFull, and fShown is then derived from it again. The anchor is an index
	// into fShown and would point at some other row afterwards, so it is dropped.
	SortRange(0, FullListCountItems());
	RebuildShown();
	fAnchor = -1;
	if (Window() != NULL)
		Invalidate();
}


// Sorts the sibling blocks (a row with its sub-items) of [begin, end), then the sub-items of each block.
void
ColumnListView::SortRange(int32 begin, int32 end)
{
	if (end - begin < 2)
		return;
	struct Block {
		int32 begin;
		int32 end;
	};
	std::vector<Block> blocks;
	for (int32 i = begin; i < end;) {
		// For outline levels 0, 1, 1, 0, 1 the blocks are [0, 3) and [3, 5). In a flat list each
		// row is its own block.
		int32 blockEnd = fHierarchical ? std::min(SubtreeEnd(i), end) : i + 1;
		blocks.push_back({i, blockEnd});
		i = blockEnd;
	}
	// Sub-items go first, while the block bounds still match fFull. The recursion leaves the row
	// at block.begin in place, so the comparison below still finds the block's head there.
	for (const Block& block : blocks)
		SortRange(block.begin + 1, block.end);
	if (blocks.size() < 2)
		return;
	// Stable, so rows that compare equal keep their order. Only the bounds move here; fFull has to
	// stay unchanged until the sort is done, because the comparison reads it.
	std::stable_sort(blocks.begin(), blocks.end(),
		[this](const Block& a, const Block& b) { return Compare(fFull[a.begin], fFull[b.begin]) < 0; });
	std::vector<CLVListItem*> sorted;
	sorted.reserve(end - begin);
	for (const Block& block : blocks)
		sorted.insert(sorted.end(), fFull.begin() + block.begin, fFull.begin() + block.end);
	std::copy(sorted.begin(), sorted.end(), fFull.begin() + begin);
}
