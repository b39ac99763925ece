// Construction, drawing and input. The columns and sorting, the rows and hierarchy, and the selection live in
// ColumnListViewColumns.cpp, ColumnListViewRows.cpp and ColumnListViewSelection.cpp.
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
	// The header gets the address of the list's own font copy, which also covers a NULL labelFont.
	fHeader = new CLVColumnLabelView(BRect(0, 0, frame.Width(), 0), this, &fLabelFont);
	fContainer->SetHeader(fHeader);
	if (containerView != NULL)
		*containerView = fContainer;
	UpdateScrollRange();
}


ColumnListView::~ColumnListView()
{
	// A row still listed may outlive the list; without this its destructor would call RemoveItem
	// on a deleted list.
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
	// Starts at the row under the top of the update rectangle. No row there means the rectangle
	// begins below the last one, so the loop is skipped and only the blank area is filled.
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
		// Edges are inclusive: a row at 40 with height 20 ends at 59 and the next begins at 60.
		float bottom = top + item->Height() - 1;
		for (int32 column = 0; column < CountColumns(); column++) {
			BRect frame;
			if (!ColumnFrame(column, item, &frame))
				continue;
			frame.top = top;
			frame.bottom = bottom;
			if (!frame.Intersects(updateRect))
				continue;
			// Saving the state keeps one cell's colours and drawing mode out of the next. The low
			// colour must be read before PopState restores the old one, and the latch comes last
			// so that the cell does not paint over it.
			PushState();
			item->DrawItemColumn(this, frame, column, true);
			rgb_color background = LowColor();
			PopState();
			if (column == expander && item->IsSuperItem())
				DrawLatch(frame, item, background);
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
		// Rows ending at 60 with an update rectangle from 50 to 199 leave 60 to 199 to fill.
		BRect below(updateRect.left, std::max(end, updateRect.top), updateRect.right, updateRect.bottom);
		PushState();
		SetLowColor(ViewColor());
		FillRect(below, B_SOLID_LOW);
		PopState();
	}
}


void
ColumnListView::DrawLatch(BRect expanderRect, const CLVListItem* item, rgb_color background)
{
	BRect latch = LatchRect(item, expanderRect.top);
	if (!latch.IsValid())
		return;
	PushState();
	SetDrawingMode(B_OP_COPY);
	// A row that highlights only its name (the folder tree) keeps a light expander cell when selected.
	bool dark = background.red * 299 + background.green * 587 + background.blue * 114 < 128000;
	// The weights add up to 1000, so the limit is a brightness of 128. CLVEasyItem's selected blue
	// gives 56 * 299 + 117 * 587 + 215 * 114 = 109933, which is dark and gets a white latch.
	SetHighColor(dark ? make_color(255, 255, 255) : make_color(96, 96, 96));
	if (item->IsExpanded()) {
		FillTriangle(BPoint(latch.left, latch.top + 2), BPoint(latch.right, latch.top + 2),
			BPoint((latch.left + latch.right) / 2, latch.bottom - 1));
	} else {
		FillTriangle(BPoint(latch.left + 2, latch.top), BPoint(latch.left + 2, latch.bottom),
			BPoint(latch.right - 1, (latch.top + latch.bottom) / 2));
	}
	PopState();
}


// Used for both drawing and hit testing, so the latch is clicked where it is seen.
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
	// half is floor(4.5) = 4, so the square covers 9 pixels. In a column starting at 0 and 20
	// wide, a level 2 row with indent 20 has centerX 0 + 40 + 10 = 50 and a latch from 46 to 54.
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
	// The furthest position puts the last pixel on the view's edge: 400 pixels of columns in
	// bounds of width 299 allow x up to 400 - 1 - 299 = 100.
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


// The movement keys only work out target; selecting and scrolling happen once at the end. In an
// empty list target comes out as 0 or -1, and the range test there rejects both.
void
ColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
	int32 count = CountItems();
	int32 current = CurrentSelection(0);
	// A page is counted in rows of 20 pixels whatever their real height: bounds 399 high move 19
	// rows, and a very low view still moves one.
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
			// Right opens a closed super-item; Left closes an open one or else goes to the parent
			// row. Opening and closing leave target at -1, so they return without changing the
			// selection here.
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
		// Widens the 9-pixel latch to 17 pixels each way, which makes it easier to hit.
		latch.InsetBy(-4, -4);
		if (latch.Contains(where)) {
			if (item->IsExpanded())
				Collapse(item);
			else
				Expand(item);
			return;
		}
	}

	// The click count alone is not enough: two quick clicks on different rows must not invoke the
	// second.
	bool doubleClick = clicks >= 2 && index == fLastClickIndex;
	fLastClickIndex = index;

	if (fListType == B_MULTIPLE_SELECTION_LIST && (modifiers & B_SHIFT_KEY) != 0 && fAnchor >= 0) {
		int32 anchor = fAnchor;
		Select(std::min(anchor, index), std::max(anchor, index), (modifiers & B_COMMAND_KEY) != 0);
		// Putting the anchor back makes further shift-clicks measure from the same row: with
		// anchor 5, a click on 2 selects 2 to 5, and one on 8 then selects 5 to 8.
		fAnchor = anchor;
	} else if (fListType == B_MULTIPLE_SELECTION_LIST && (modifiers & B_COMMAND_KEY) != 0) {
		if (item->IsSelected())
			Deselect(index);
		else
			Select(index, true);
	} else if (!item->IsSelected() || CurrentSelection(1) >= 0) {
		// Skipped when the row is already the only one selected, so a repeated press causes no
		// selection change.
		Select(index, false);
	}

	if (doubleClick && item->IsSelected()) {
		Invoke();
		return;
	}
	if ((modifiers & (B_SHIFT_KEY | B_COMMAND_KEY)) == 0) {
		fTrackingSelection = true;
		// Asks for pointer events outside the view too, which MouseMoved needs to follow a drag
		// past the edges.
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
		// A move with no button down ends the tracking even without a MouseUp; a drag message only
		// suspends it.
		fTrackingSelection = fTrackingSelection && buttons != 0;
		BView::MouseMoved(where, transit, dragMessage);
		return;
	}
	// Past the first or last row the selection stops at that row; the view follows it.
	BRect bounds = Bounds();
	// A pointer beyond an edge counts as one pixel past it, so a move advances by a row at most,
	// not by the pointer's distance. With bounds from 100 to 299 and where.y at 500, y becomes
	// 300.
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
		// Scrolls just far enough to show the row: one ending at 319 in bounds of height 199 gives
		// top 120.
		float top = frame.top < bounds.top ? frame.top : frame.bottom - bounds.Height();
		ScrollTo(BPoint(bounds.left, top));
	}
}
