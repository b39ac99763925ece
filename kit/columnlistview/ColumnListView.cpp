// Sections: construction and hooks; columns; sorting; hierarchy; rows; geometry; selection and messages.
#include <ColumnListView.h>

#include <CLVColumnLabelView.h>
#include <CLVContainerView.h>
#include <List.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include <algorithm>
#include <math.h>

namespace {

const float kLevelIndent = 20.0;
const float kLatchSize = 9.0;

}

// #pragma mark - construction and hooks

ColumnListView::ColumnListView(BRect frame, CLVContainerView** containerView, const char* name,
	uint32 resizingMode, uint32 flags, list_view_type type, bool hierarchical, bool horizontal, bool vertical,
	bool scrollViewCorner, border_style border, const BFont* labelFont)
	: BView(frame, name, B_FOLLOW_ALL_SIDES, flags | B_FRAME_EVENTS | B_WILL_DRAW),
	  fContainer(NULL),
	  fHeader(NULL),
	  fTopsValid(0),
	  fShownHeight(0),
	  fHierarchical(hierarchical),
	  fListType(type),
	  fIndent(kLevelIndent),
	  fLabelFont(labelFont != NULL ? *labelFont : *be_plain_font),
	  fCompare(NULL),
	  fTargetSet(false),
	  fAnchor(-1),
	  fLastClickIndex(-1),
	  fInSortKeyChange(false),
	  fTrackingSelection(false)
{
	SetViewColor(255, 255, 255);
	SetLowColor(255, 255, 255);
	SetHighColor(0, 0, 0);

	fContainer = new CLVContainerView(NULL, this, resizingMode, B_FRAME_EVENTS | B_WILL_DRAW, horizontal,
		vertical, scrollViewCorner, border);
	fHeader = new CLVColumnLabelView(BRect(0, 0, frame.Width(), 0), this, &fLabelFont);
	fContainer->SetHeader(fHeader);
	if (containerView != NULL)
		*containerView = fContainer;
	UpdateScrollRange();
}


ColumnListView::~ColumnListView()
{
	for (CLVListItem* item : fFull)
		item->fOwner = NULL;
	for (CLVColumn* column : fColumns) {
		column->fParent = NULL;
		delete column;
	}
}


void
ColumnListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	UpdateScrollRange();
}


void
ColumnListView::Draw(BRect updateRect)
{
	// Keep the header over the same columns even when the scroll bar moved us without ScrollTo.
	if (fHeader != NULL && fHeader->Bounds().left != Bounds().left)
		fHeader->ScrollTo(BPoint(Bounds().left, 0));

	BRect bounds = Bounds();
	int32 count = CountItems();
	int32 first = IndexOf(BPoint(0, std::max(updateRect.top, 0.0f)));
	if (first < 0)
		first = count;
	float columnsEnd = ColumnsWidth();
	int32 expander = fHierarchical ? ExpanderColumn() : -1;

	for (int32 index = first; index < count; index++) {
		CLVListItem* item = fShown[index];
		float top = ItemTop(index);
		if (top > updateRect.bottom)
			break;
		float bottom = top + item->Height() - 1;
		for (int32 column = 0; column < CountColumns(); column++) {
			BRect frame;
			if (!ColumnFrame(column, item, &frame))
				continue;
			frame.top = top;
			frame.bottom = bottom;
			if (!frame.Intersects(updateRect))
				continue;
			PushState();
			item->DrawItemColumn(this, frame, column, true);
			PopState();
			if (column == expander && item->IsSuperItem())
				DrawLatch(frame, item);
		}
		BRect rest(columnsEnd, top, std::max(bounds.right, updateRect.right), bottom);
		if (rest.IsValid() && rest.Intersects(updateRect)) {
			PushState();
			item->DrawItemColumn(this, rest, -1, true);
			PopState();
		}
	}

	float end = ShownHeight();
	if (end <= updateRect.bottom) {
		BRect below(updateRect.left, std::max(end, updateRect.top), updateRect.right, updateRect.bottom);
		PushState();
		SetLowColor(ViewColor());
		FillRect(below, B_SOLID_LOW);
		PopState();
	}
}


void
ColumnListView::DrawLatch(BRect expanderRect, const CLVListItem* item)
{
	BRect latch = LatchRect(item, expanderRect.top);
	if (!latch.IsValid())
		return;
	PushState();
	SetDrawingMode(B_OP_COPY);
	SetHighColor(item->IsSelected() ? make_color(255, 255, 255) : make_color(96, 96, 96));
	if (item->IsExpanded()) {
		FillTriangle(BPoint(latch.left, latch.top + 2), BPoint(latch.right, latch.top + 2),
			BPoint((latch.left + latch.right) / 2, latch.bottom - 1));
	} else {
		FillTriangle(BPoint(latch.left + 2, latch.top), BPoint(latch.left + 2, latch.bottom),
			BPoint(latch.right - 1, (latch.top + latch.bottom) / 2));
	}
	PopState();
}


BRect
ColumnListView::LatchRect(const CLVListItem* item, float top) const
{
	int32 expander = ExpanderColumn();
	if (expander < 0 || !item->IsSuperItem())
		return BRect();
	CLVColumn* column = fColumns[expander];
	float shift = item->OutlineLevel() * fIndent;
	float centerX = floorf(column->fColumnBegin + shift + column->Width() / 2);
	float centerY = floorf(top + item->Height() / 2);
	float half = floorf(kLatchSize / 2);
	return BRect(centerX - half, centerY - half, centerX + half, centerY + half);
}


void
ColumnListView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	UpdateScrollRange();
	// Rows are told of the new width through the area right of the last column.
	if (Window() != NULL)
		Invalidate(BRect(std::min(ColumnsWidth(), Bounds().left), Bounds().top, Bounds().right, Bounds().bottom));
}


void
ColumnListView::ScrollTo(BPoint where)
{
	// A wheel or a program may scroll by any amount; the rows never leave the view further than their end.
	BRect bounds = Bounds();
	where.x = std::clamp(where.x, 0.0f, std::max(0.0f, ColumnsWidth() - 1 - bounds.Width()));
	where.y = std::clamp(where.y, 0.0f, std::max(0.0f, ShownHeight() - 1 - bounds.Height()));
	if (where == bounds.LeftTop())
		return;
	BView::ScrollTo(where);
	if (fHeader != NULL)
		fHeader->ScrollTo(BPoint(Bounds().left, 0));
}


void
ColumnListView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	if (fContainer != NULL)
		fContainer->SetBorderHighlighted(focus);
}


void
ColumnListView::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}


void
ColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
	int32 count = CountItems();
	int32 current = CurrentSelection(0);
	int32 page = std::max<int32>(1, static_cast<int32>(Bounds().Height() / 20));
	int32 target = -1;
	switch (bytes[0]) {
		case B_UP_ARROW:
			target = current > 0 ? current - 1 : 0;
			break;
		case B_DOWN_ARROW:
			target = current < 0 ? 0 : std::min(current + 1, count - 1);
			break;
		case B_HOME:
			target = 0;
			break;
		case B_END:
			target = count - 1;
			break;
		case B_PAGE_UP:
			target = std::max<int32>(0, current - page);
			break;
		case B_PAGE_DOWN:
			target = std::min(count - 1, (current < 0 ? 0 : current) + page);
			break;
		case B_ENTER:
		case B_SPACE:
			if (current >= 0)
				Invoke();
			return;
		case B_LEFT_ARROW:
		case B_RIGHT_ARROW:
			if (fHierarchical && current >= 0) {
				CLVListItem* item = ItemAt(current);
				if (bytes[0] == B_RIGHT_ARROW && item->IsSuperItem() && !item->IsExpanded())
					Expand(item);
				else if (bytes[0] == B_LEFT_ARROW && item->IsSuperItem() && item->IsExpanded())
					Collapse(item);
				else if (bytes[0] == B_LEFT_ARROW && Superitem(item) != NULL)
					target = IndexOf(Superitem(item));
				if (target < 0)
					return;
				break;
			}
			BView::KeyDown(bytes, numBytes);
			return;
		default:
			BView::KeyDown(bytes, numBytes);
			return;
	}
	if (target >= 0 && target < count) {
		Select(target, false);
		ScrollToSelection();
	}
}


void
ColumnListView::MouseDown(BPoint where)
{
	if ((Flags() & B_NAVIGABLE) != 0 && !IsFocus())
		MakeFocus(true);

	int32 clicks = 1;
	int32 modifiers = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL) {
		BMessage* message = Window()->CurrentMessage();
		if (message->FindInt32("clicks", &clicks) != B_OK)
			clicks = 1;
		if (message->FindInt32("modifiers", &modifiers) != B_OK)
			modifiers = 0;
	}

	int32 index = IndexOf(where);
	if (index < 0)
		return;
	CLVListItem* item = fShown[index];

	if (fHierarchical && item->IsSuperItem()) {
		BRect latch = LatchRect(item, ItemTop(index));
		latch.InsetBy(-4, -4);
		if (latch.Contains(where)) {
			if (item->IsExpanded())
				Collapse(item);
			else
				Expand(item);
			return;
		}
	}

	bool doubleClick = clicks >= 2 && index == fLastClickIndex;
	fLastClickIndex = index;

	if (fListType == B_MULTIPLE_SELECTION_LIST && (modifiers & B_SHIFT_KEY) != 0 && fAnchor >= 0) {
		int32 anchor = fAnchor;
		Select(std::min(anchor, index), std::max(anchor, index), (modifiers & B_COMMAND_KEY) != 0);
		fAnchor = anchor;
	} else if (fListType == B_MULTIPLE_SELECTION_LIST && (modifiers & B_COMMAND_KEY) != 0) {
		if (item->IsSelected())
			Deselect(index);
		else
			Select(index, true);
	} else if (!item->IsSelected() || CurrentSelection(1) >= 0) {
		Select(index, false);
	}

	if (doubleClick && item->IsSelected()) {
		Invoke();
		return;
	}
	if ((modifiers & (B_SHIFT_KEY | B_COMMAND_KEY)) == 0) {
		fTrackingSelection = true;
		SetMouseEventMask(B_POINTER_EVENTS, B_NO_POINTER_HISTORY);
	}
}


void
ColumnListView::MouseUp(BPoint where)
{
	fTrackingSelection = false;
	BView::MouseUp(where);
}


void
ColumnListView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	int32 buttons = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("buttons", &buttons);
	if (!fTrackingSelection || buttons == 0 || dragMessage != NULL) {
		fTrackingSelection = fTrackingSelection && buttons != 0;
		BView::MouseMoved(where, transit, dragMessage);
		return;
	}
	// Past the first or last row the selection stops at that row; the view follows it.
	BRect bounds = Bounds();
	float y = where.y;
	if (y < bounds.top)
		y = bounds.top - 1;
	else if (y > bounds.bottom)
		y = bounds.bottom + 1;
	y = std::clamp(y, 0.0f, std::max(0.0f, ShownHeight() - 1));
	int32 index = IndexOf(BPoint(0, y));
	if (index < 0)
		return;
	if (fListType == B_MULTIPLE_SELECTION_LIST && fAnchor >= 0) {
		int32 anchor = fAnchor;
		Select(std::min(anchor, index), std::max(anchor, index), false);
		fAnchor = anchor;
	} else if (!IsItemSelected(index) || CurrentSelection(1) >= 0) {
		Select(index, false);
	}
	BRect frame = ItemFrame(index);
	if (frame.top < bounds.top || frame.bottom > bounds.bottom) {
		float top = frame.top < bounds.top ? frame.top : frame.bottom - bounds.Height();
		ScrollTo(BPoint(bounds.left, top));
	}
}


// #pragma mark - columns


bool
ColumnListView::AddColumn(CLVColumn* column)
{
	if (column == NULL || column->fParent != NULL)
		return false;
	column->fParent = this;
	fColumns.push_back(column);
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
	fDisplayOrder.erase(fDisplayOrder.begin() + from);
	fDisplayOrder.insert(fDisplayOrder.begin() + displayIndex, columnIndex);
	ColumnShownChanged(NULL);
	return true;
}


void
ColumnListView::ColumnWidthSet(CLVColumn* column, float width)
{
	width = std::max(width, column->MinWidth());
	if (width == column->fWidth)
		return;
	float oldBegin = column->fColumnBegin;
	column->fWidth = width;
	LayoutColumns();
	int32 index = IndexOfColumn(column);
	if (Window() != NULL && column->IsShown()) {
		BRect bounds = Bounds();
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
	for (CLVListItem* item : fFull)
		item->ColumnWidthChanged(columnIndex, columnWidth, this);
}


int32
ColumnListView::ExpanderColumn() const
{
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
	CLVColumn* column = ColumnAt(columnIndex);
	if (column == NULL || !column->IsShown())
		return false;
	float left = column->fColumnBegin;
	float right = column->fColumnEnd;
	int32 expander = fHierarchical ? ExpanderColumn() : -1;
	int32 expanderPlace = expander >= 0 ? DisplayIndexOf(expander) : -1;
	int32 place = DisplayIndexOf(columnIndex);
	if (item != NULL && expander >= 0 && item->OutlineLevel() > 0 && place >= expanderPlace) {
		float shift = item->OutlineLevel() * fIndent;
		if (columnIndex == expander) {
			right += shift;
		} else {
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
	if (left > right)
		return false;
	frame->left = left;
	frame->right = right;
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
		int32 blockEnd = fHierarchical ? std::min(SubtreeEnd(i), end) : i + 1;
		blocks.push_back({i, blockEnd});
		i = blockEnd;
	}
	for (const Block& block : blocks)
		SortRange(block.begin + 1, block.end);
	if (blocks.size() < 2)
		return;
	std::stable_sort(blocks.begin(), blocks.end(),
		[this](const Block& a, const Block& b) { return Compare(fFull[a.begin], fFull[b.begin]) < 0; });
	std::vector<CLVListItem*> sorted;
	sorted.reserve(end - begin);
	for (const Block& block : blocks)
		sorted.insert(sorted.end(), fFull.begin() + block.begin, fFull.begin() + block.end);
	std::copy(sorted.begin(), sorted.end(), fFull.begin() + begin);
}


// #pragma mark - hierarchy


int32
ColumnListView::SubtreeEnd(int32 fullIndex) const
{
	uint32 level = fFull[fullIndex]->OutlineLevel();
	int32 end = fullIndex + 1;
	while (end < FullListCountItems() && fFull[end]->OutlineLevel() > level)
		end++;
	return end;
}


CLVListItem*
ColumnListView::Superitem(const CLVListItem* item) const
{
	int32 index = FullListIndexOf(item);
	if (index < 0 || item->OutlineLevel() == 0)
		return NULL;
	for (int32 i = index - 1; i >= 0; i--) {
		if (fFull[i]->OutlineLevel() < item->OutlineLevel())
			return fFull[i];
	}
	return NULL;
}


int32
ColumnListView::FullListNumberOfSubitems(const CLVListItem* item) const
{
	int32 index = FullListIndexOf(item);
	if (index < 0)
		return 0;
	return SubtreeEnd(index) - index - 1;
}


bool
ColumnListView::IsExpanded(int32 fullListIndex) const
{
	CLVListItem* item = FullListItemAt(fullListIndex);
	return item != NULL && item->IsExpanded();
}


void
ColumnListView::Expand(CLVListItem* item)
{
	int32 fullIndex = FullListIndexOf(item);
	if (fullIndex < 0 || item->IsExpanded())
		return;
	item->fExpanded = true;
	if (!fHierarchical || !item->fShownInList)
		return;
	int32 shownIndex = IndexOf(item);
	InsertShown(fullIndex, SubtreeEnd(fullIndex) - fullIndex - 1);
	InvalidateFrom(shownIndex);
	UpdateScrollRange();
}


void
ColumnListView::Collapse(CLVListItem* item)
{
	int32 fullIndex = FullListIndexOf(item);
	if (fullIndex < 0 || !item->IsExpanded())
		return;
	item->fExpanded = false;
	if (!fHierarchical || !item->fShownInList)
		return;
	int32 shownIndex = IndexOf(item);
	int32 end = shownIndex + 1;
	bool selectionChanged = false;
	while (end < CountItems() && fShown[end]->OutlineLevel() > item->OutlineLevel()) {
		CLVListItem* hidden = fShown[end];
		hidden->fShownInList = false;
		fShownHeight -= hidden->Height();
		if (hidden->IsSelected()) {
			hidden->Deselect();
			selectionChanged = true;
		}
		end++;
	}
	fShown.erase(fShown.begin() + shownIndex + 1, fShown.begin() + end);
	InvalidateTops(shownIndex + 1);
	fAnchor = -1;
	InvalidateFrom(shownIndex);
	UpdateScrollRange();
	if (selectionChanged)
		NotifySelection();
}


// Shows the rows of fFull (fullIndex, fullIndex + count] whose super-items between are all expanded, right after
// the row at fullIndex (which is shown, or -1 for the top of the list).
void
ColumnListView::InsertShown(int32 fullIndex, int32 count)
{
	std::vector<CLVListItem*> rows;
	uint32 skipDeeperThan = UINT32_MAX;
	float height = 0;
	for (int32 i = fullIndex + 1; i <= fullIndex + count; i++) {
		CLVListItem* row = fFull[i];
		if (row->OutlineLevel() > skipDeeperThan)
			continue;
		skipDeeperThan = UINT32_MAX;
		rows.push_back(row);
		row->fShownInList = true;
		height += row->Height();
		if (row->IsSuperItem() && !row->IsExpanded())
			skipDeeperThan = row->OutlineLevel();
		else if (!row->IsSuperItem())
			skipDeeperThan = row->OutlineLevel();
	}
	int32 at = fullIndex < 0 ? 0 : IndexOf(fFull[fullIndex]) + 1;
	fShown.insert(fShown.begin() + at, rows.begin(), rows.end());
	fShownHeight += height;
	InvalidateTops(at);
}


bool
ColumnListView::IsShownInHierarchy(int32 fullIndex) const
{
	uint32 level = fFull[fullIndex]->OutlineLevel();
	for (int32 i = fullIndex - 1; i >= 0 && level > 0; i--) {
		CLVListItem* above = fFull[i];
		if (above->OutlineLevel() < level) {
			if (!above->IsExpanded() || !above->IsSuperItem())
				return false;
			level = above->OutlineLevel();
		}
	}
	return true;
}


void
ColumnListView::RebuildShown()
{
	for (CLVListItem* item : fShown)
		item->fShownInList = false;
	fShown.clear();
	fShownHeight = 0;
	if (!fHierarchical) {
		fShown = fFull;
		for (CLVListItem* item : fShown) {
			item->fShownInList = true;
			fShownHeight += item->Height();
		}
		InvalidateTops(0);
		return;
	}
	InsertShown(-1, FullListCountItems());
}


bool
ColumnListView::AddUnder(CLVListItem* item, CLVListItem* superitem)
{
	if (item == NULL || item->fOwner != NULL)
		return false;
	int32 superIndex = FullListIndexOf(superitem);
	if (superIndex < 0)
		return false;
	item->fLevel = superitem->OutlineLevel() + 1;
	int32 at = SubtreeEnd(superIndex);
	fFull.insert(fFull.begin() + at, item);
	Adopt(item);
	if (!fHierarchical) {
		fShown.insert(fShown.begin() + at, item);
		item->fShownInList = true;
		fShownHeight += item->Height();
		InvalidateTops(at);
		InvalidateFrom(at);
	} else if (superitem->fShownInList && superitem->IsExpanded()) {
		int32 shownAt = IndexOf(superitem) + 1;
		while (shownAt < CountItems() && fShown[shownAt]->OutlineLevel() > superitem->OutlineLevel())
			shownAt++;
		fShown.insert(fShown.begin() + shownAt, item);
		item->fShownInList = true;
		fShownHeight += item->Height();
		InvalidateTops(shownAt);
		InvalidateFrom(shownAt);
	} else if (superitem->fShownInList && Window() != NULL) {
		// The latch may need drawing now that the row has sub-items.
		InvalidateItem(IndexOf(superitem));
	}
	UpdateScrollRange();
	return true;
}


// #pragma mark - rows


void
ColumnListView::Adopt(CLVListItem* item)
{
	item->fOwner = this;
	item->fShownInList = false;
	BFont font;
	GetFont(&font);
	item->Update(this, &font);
}


bool
ColumnListView::AddItem(CLVListItem* item)
{
	return AddItem(item, FullListCountItems());
}


bool
ColumnListView::AddItem(CLVListItem* item, int32 fullListIndex)
{
	if (item == NULL || item->fOwner != NULL || fullListIndex < 0 || fullListIndex > FullListCountItems())
		return false;
	if (!fHierarchical)
		item->fLevel = 0;
	fFull.insert(fFull.begin() + fullListIndex, item);
	Adopt(item);

	int32 shownAt = -1;
	if (!fHierarchical) {
		shownAt = fullListIndex;
	} else if (IsShownInHierarchy(fullListIndex)) {
		shownAt = 0;
		for (int32 i = fullListIndex - 1; i >= 0; i--) {
			if (fFull[i]->fShownInList) {
				shownAt = IndexOf(fFull[i]) + 1;
				break;
			}
		}
	}
	if (shownAt >= 0) {
		fShown.insert(fShown.begin() + shownAt, item);
		item->fShownInList = true;
		fShownHeight += item->Height();
		if (fAnchor >= shownAt)
			fAnchor++;
		InvalidateTops(shownAt);
		InvalidateFrom(shownAt);
	}
	UpdateScrollRange();
	if (item->IsSelected()) {
		if (fListType == B_SINGLE_SELECTION_LIST || shownAt < 0)
			item->Deselect();
		else
			NotifySelection();
	}
	return true;
}


bool
ColumnListView::AddList(BList* items)
{
	return AddList(items, FullListCountItems());
}


bool
ColumnListView::AddList(BList* items, int32 fullListIndex)
{
	if (items == NULL || fullListIndex < 0 || fullListIndex > FullListCountItems())
		return false;
	bool ok = true;
	for (int32 i = 0; i < items->CountItems(); i++) {
		if (AddItem(static_cast<CLVListItem*>(items->ItemAt(i)), fullListIndex))
			fullListIndex++;
		else
			ok = false;
	}
	return ok;
}


bool
ColumnListView::RemoveItem(CLVListItem* item)
{
	int32 fullIndex = FullListIndexOf(item);
	if (fullIndex < 0)
		return false;
	int32 end = fHierarchical ? SubtreeEnd(fullIndex) : fullIndex + 1;
	return RemoveFullRange(fullIndex, end - fullIndex);
}


CLVListItem*
ColumnListView::RemoveItem(int32 index)
{
	CLVListItem* item = ItemAt(index);
	if (item == NULL || !RemoveItem(item))
		return NULL;
	return item;
}


bool
ColumnListView::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	std::vector<CLVListItem*> doomed(fShown.begin() + index, fShown.begin() + index + count);
	for (CLVListItem* item : doomed) {
		if (item->fOwner == this)
			RemoveItem(item);
	}
	return true;
}


bool
ColumnListView::RemoveFullRange(int32 fullIndex, int32 count)
{
	int32 firstShown = -1;
	int32 shownCount = 0;
	bool selectionChanged = false;
	for (int32 i = fullIndex; i < fullIndex + count; i++) {
		CLVListItem* item = fFull[i];
		if (item->fShownInList) {
			if (firstShown < 0)
				firstShown = IndexOf(item);
			shownCount++;
			fShownHeight -= item->Height();
		}
		if (item->IsSelected()) {
			item->Deselect();
			selectionChanged = item->fShownInList || selectionChanged;
		}
		item->fOwner = NULL;
		item->fShownInList = false;
	}
	fFull.erase(fFull.begin() + fullIndex, fFull.begin() + fullIndex + count);
	if (firstShown >= 0) {
		fShown.erase(fShown.begin() + firstShown, fShown.begin() + firstShown + shownCount);
		if (fAnchor >= firstShown)
			fAnchor = fAnchor >= firstShown + shownCount ? fAnchor - shownCount : -1;
		if (fLastClickIndex >= firstShown)
			fLastClickIndex = -1;
		InvalidateTops(firstShown);
		InvalidateFrom(firstShown);
	}
	if (fShown.empty())
		fShownHeight = 0;
	UpdateScrollRange();
	if (selectionChanged)
		NotifySelection();
	return true;
}


void
ColumnListView::MakeEmpty()
{
	bool selectionChanged = false;
	for (CLVListItem* item : fFull) {
		if (item->IsSelected() && item->fShownInList)
			selectionChanged = true;
		item->Deselect();
		item->fOwner = NULL;
		item->fShownInList = false;
	}
	fFull.clear();
	fShown.clear();
	fTops.clear();
	fTopsValid = 0;
	fShownHeight = 0;
	fAnchor = -1;
	fLastClickIndex = -1;
	if (Window() != NULL)
		Invalidate();
	UpdateScrollRange();
	if (selectionChanged)
		NotifySelection();
}


CLVListItem*
ColumnListView::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return NULL;
	return fShown[index];
}


int32
ColumnListView::IndexOf(const CLVListItem* item) const
{
	if (item == NULL || !item->fShownInList || item->fOwner != this)
		return -1;
	auto found = std::find(fShown.begin(), fShown.end(), item);
	return found == fShown.end() ? -1 : static_cast<int32>(found - fShown.begin());
}


CLVListItem*
ColumnListView::FullListItemAt(int32 fullListIndex) const
{
	if (fullListIndex < 0 || fullListIndex >= FullListCountItems())
		return NULL;
	return fFull[fullListIndex];
}


int32
ColumnListView::FullListIndexOf(const CLVListItem* item) const
{
	if (item == NULL || item->fOwner != this)
		return -1;
	auto found = std::find(fFull.begin(), fFull.end(), item);
	return found == fFull.end() ? -1 : static_cast<int32>(found - fFull.begin());
}


// #pragma mark - geometry


void
ColumnListView::InvalidateTops(int32 fromIndex)
{
	if (fromIndex < fTopsValid)
		fTopsValid = std::max<int32>(0, fromIndex);
}


float
ColumnListView::ItemTop(int32 index) const
{
	int32 count = CountItems();
	if (count == 0 || index <= 0)
		index = 0;
	else
		index = std::min(index, count - 1);
	if (static_cast<int32>(fTops.size()) != count)
		fTops.resize(count);
	if (count == 0)
		return 0;
	fTopsValid = std::min<int32>(fTopsValid, count);
	if (fTopsValid == 0) {
		fTops[0] = 0;
		fTopsValid = 1;
	}
	for (int32 i = fTopsValid; i <= index; i++)
		fTops[i] = fTops[i - 1] + fShown[i - 1]->Height();
	fTopsValid = std::max(fTopsValid, index + 1);
	return fTops[index];
}


float
ColumnListView::ShownHeight() const
{
	return std::max(0.0f, fShownHeight);
}


int32
ColumnListView::IndexOf(BPoint point) const
{
	int32 count = CountItems();
	if (count == 0 || point.y < 0 || point.y >= ShownHeight())
		return -1;
	ItemTop(count - 1);
	// The last row whose top is at or above the point.
	auto found = std::upper_bound(fTops.begin(), fTops.begin() + count, point.y);
	int32 index = static_cast<int32>(found - fTops.begin()) - 1;
	return index >= 0 && index < count ? index : -1;
}


BRect
ColumnListView::ItemFrame(int32 index) const
{
	CLVListItem* item = ItemAt(index);
	if (item == NULL)
		return BRect();
	float top = ItemTop(index);
	BRect bounds = Bounds();
	return BRect(std::min(0.0f, bounds.left), top, std::max(bounds.right, ColumnsWidth() - 1),
		top + item->Height() - 1);
}


void
ColumnListView::InvalidateItem(int32 index)
{
	if (Window() == NULL || ItemAt(index) == NULL)
		return;
	Invalidate(ItemFrame(index));
}


void
ColumnListView::InvalidateFrom(int32 index)
{
	if (Window() == NULL)
		return;
	BRect bounds = Bounds();
	float top = index < CountItems() ? ItemTop(index) : ShownHeight();
	if (top > bounds.bottom)
		return;
	Invalidate(BRect(bounds.left, std::max(top, bounds.top), bounds.right, bounds.bottom));
}


void
ColumnListView::UpdateItemHeight(CLVListItem* item)
{
	if (!item->fShownInList)
		return;
	// The caller already changed the height: recount the total from scratch.
	fShownHeight = 0;
	for (CLVListItem* shown : fShown)
		fShownHeight += shown->Height();
	int32 index = IndexOf(item);
	InvalidateTops(index + 1);
	InvalidateFrom(index);
	UpdateScrollRange();
}


void
ColumnListView::UpdateScrollRange()
{
	if (fContainer == NULL)
		return;
	float width = ColumnsWidth();
	float height = ShownHeight();
	fContainer->SetDataRect(BRect(0, 0, std::max(0.0f, width - 1), std::max(0.0f, height - 1)), true);
}


void
ColumnListView::ScrollToSelection()
{
	int32 index = CurrentSelection(0);
	if (index < 0)
		return;
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, std::max(0.0f, frame.bottom - bounds.Height())));
}


// #pragma mark - selection and messages


void
ColumnListView::SetListType(list_view_type type)
{
	if (fListType == type)
		return;
	fListType = type;
	if (type == B_SINGLE_SELECTION_LIST) {
		int32 first = CurrentSelection(0);
		if (first >= 0 && CurrentSelection(1) >= 0)
			Select(first, false);
	}
}


bool
ColumnListView::SelectInternal(int32 index, bool extend)
{
	CLVListItem* item = ItemAt(index);
	if (item == NULL || !item->IsEnabled())
		return false;
	bool changed = false;
	if (!extend || fListType == B_SINGLE_SELECTION_LIST) {
		for (int32 i = 0; i < CountItems(); i++) {
			if (i != index && fShown[i]->IsSelected()) {
				fShown[i]->Deselect();
				InvalidateItem(i);
				changed = true;
			}
		}
	}
	if (!item->IsSelected()) {
		item->Select();
		InvalidateItem(index);
		changed = true;
	}
	return changed;
}


void
ColumnListView::Select(int32 index, bool extend)
{
	if (ItemAt(index) == NULL)
		return;
	fAnchor = index;
	if (SelectInternal(index, extend))
		NotifySelection();
}


void
ColumnListView::Select(int32 from, int32 to, bool extend)
{
	if (from > to)
		std::swap(from, to);
	from = std::max<int32>(from, 0);
	to = std::min(to, CountItems() - 1);
	if (from > to)
		return;
	if (fListType == B_SINGLE_SELECTION_LIST) {
		Select(from, false);
		return;
	}
	bool changed = false;
	if (!extend) {
		for (int32 i = 0; i < CountItems(); i++) {
			if ((i < from || i > to) && fShown[i]->IsSelected()) {
				fShown[i]->Deselect();
				InvalidateItem(i);
				changed = true;
			}
		}
	}
	for (int32 i = from; i <= to; i++) {
		if (!fShown[i]->IsSelected() && fShown[i]->IsEnabled()) {
			fShown[i]->Select();
			InvalidateItem(i);
			changed = true;
		}
	}
	fAnchor = from;
	if (changed)
		NotifySelection();
}


void
ColumnListView::Deselect(int32 index)
{
	CLVListItem* item = ItemAt(index);
	if (item == NULL || !item->IsSelected())
		return;
	item->Deselect();
	InvalidateItem(index);
	NotifySelection();
}


void
ColumnListView::DeselectAll()
{
	DeselectExcept(-1, -1);
}


void
ColumnListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
	bool changed = false;
	for (int32 i = 0; i < CountItems(); i++) {
		if ((i < exceptFrom || i > exceptTo) && fShown[i]->IsSelected()) {
			fShown[i]->Deselect();
			InvalidateItem(i);
			changed = true;
		}
	}
	if (changed)
		NotifySelection();
}


bool
ColumnListView::IsItemSelected(int32 index) const
{
	CLVListItem* item = ItemAt(index);
	return item != NULL && item->IsSelected();
}


int32
ColumnListView::CurrentSelection(int32 index) const
{
	if (index < 0)
		return -1;
	for (int32 i = 0; i < CountItems(); i++) {
		if (fShown[i]->IsSelected() && index-- == 0)
			return i;
	}
	return -1;
}


int32
ColumnListView::FullListCurrentSelection(int32 index) const
{
	if (index < 0)
		return -1;
	for (int32 i = 0; i < FullListCountItems(); i++) {
		if (fFull[i]->IsSelected() && index-- == 0)
			return i;
	}
	return -1;
}


void
ColumnListView::SelectionChanged()
{
}


void
ColumnListView::NotifySelection()
{
	SelectionChanged();
	SendSelectionMessage();
}


void
ColumnListView::SendSelectionMessage()
{
	if (fSelectionMessage != NULL)
		Invoke(fSelectionMessage.get());
}


void
ColumnListView::SetSelectionMessage(BMessage* message)
{
	fSelectionMessage.reset(message);
}


void
ColumnListView::SetInvocationMessage(BMessage* message)
{
	fInvocationMessage.reset(message);
}


uint32
ColumnListView::SelectionCommand() const
{
	return fSelectionMessage != NULL ? fSelectionMessage->what : 0;
}


uint32
ColumnListView::InvocationCommand() const
{
	return fInvocationMessage != NULL ? fInvocationMessage->what : 0;
}


status_t
ColumnListView::SetTarget(const BHandler* handler, const BLooper* looper)
{
	status_t result = B_OK;
	fTarget = BMessenger(handler, looper, &result);
	fTargetSet = handler != NULL || looper != NULL;
	return result;
}


status_t
ColumnListView::SetTarget(BMessenger messenger)
{
	fTarget = messenger;
	fTargetSet = true;
	return B_OK;
}


BMessenger
ColumnListView::Messenger() const
{
	if (fTargetSet)
		return fTarget;
	return BMessenger(Window());
}


status_t
ColumnListView::Invoke(BMessage* message)
{
	if (message == NULL)
		message = fInvocationMessage.get();
	if (message == NULL)
		return B_BAD_VALUE;
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	for (int32 i = 0; i < CountItems(); i++) {
		if (fShown[i]->IsSelected())
			copy.AddInt32("index", i);
	}
	if (!fTargetSet) {
		if (Window() == NULL)
			return B_NO_INIT;
		return Window()->PostMessage(&copy);
	}
	return fTarget.SendMessage(&copy);
}
