/*
 * Paints the header cells at the column edges that the list has laid out, and turns mouse input
 * into calls on the list. MouseDown decides between two gestures: near a draggable edge it records
 * a resize, elsewhere a press on a column. MouseMoved then changes the width or moves the column,
 * and MouseUp ends the gesture, sorting when the press never became a move. Both gestures remember
 * their column by index.
 */
#include <CLVColumnLabelView.h>

#include <CLVColumn.h>
#include <ColumnListView.h>
#include <Cursor.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <math.h>
#include <vector>

namespace {

// How near a column's right edge a press starts a resize.
const float kEdgeSlop = 3.0;
const rgb_color kHeaderBackground = {224, 224, 224, 255};
const rgb_color kHeaderLight = {255, 255, 255, 255};
const rgb_color kHeaderShadow = {152, 152, 152, 255};

}

CLVColumnLabelView::CLVColumnLabelView(BRect frame, ColumnListView* list, const BFont* font)
	: BView(frame, "CLVColumnLabelView", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS),
	  fList(list),
	  fResizeColumn(-1),
	  fGrabOffset(0),
	  fShowsResizeCursor(false),
	  fPressColumn(-1),
	  fPressX(0),
	  fPressModifiers(0),
	  fMovingColumn(false)
{
	SetFont(font);
	font_height metrics;
	font->GetHeight(&metrics);
	fAscent = ceilf(metrics.ascent);
	fTextHeight = fAscent + ceilf(metrics.descent);
	SetViewColor(kHeaderBackground);
	SetLowColor(kHeaderBackground);
}


CLVColumnLabelView::~CLVColumnLabelView()
{
}


float
CLVColumnLabelView::PreferredHeight() const
{
	// Hidden columns do not count, so a list whose labelled columns are all hidden gets no header
	// height.
	for (int32 i = 0; i < fList->CountColumns(); i++) {
		CLVColumn* column = fList->ColumnAt(i);
		if (column->IsShown() && column->GetLabel()[0] != '\0')
			return fTextHeight + 7;
	}
	return 0;
}


void
CLVColumnLabelView::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	SetLowColor(kHeaderBackground);
	FillRect(updateRect, B_SOLID_LOW);

	// The first call only yields the number of keys, which sizes the vector for the second. Keys
	// are column indexes, the primary one first.
	std::vector<int32> keys(fList->GetSorting(NULL, NULL));
	fList->GetSorting(keys.data(), NULL);
	int32 primaryKey = keys.empty() ? -1 : keys[0];

	for (int32 i = 0; i < fList->CountColumns(); i++) {
		CLVColumn* column = fList->ColumnAt(i);
		if (!column->IsShown())
			continue;
		BRect cell(column->fColumnBegin, bounds.top, column->fColumnEnd, bounds.bottom);
		if (!cell.Intersects(updateRect))
			continue;
		bool key = std::find(keys.begin(), keys.end(), i) != keys.end();
		// A column's drawing may change colours or the drawing mode; restoring the state keeps
		// that away from the bevel and the next cells.
		PushState();
		column->DrawColumnHeader(this, cell.InsetByCopy(1, 1), key, i == primaryKey, fAscent);
		PopState();
		// Bevel: light on the left, shadow on the right unless the header joins its right neighbour.
		SetHighColor(kHeaderLight);
		StrokeLine(BPoint(cell.left, cell.top), BPoint(cell.left, cell.bottom - 1));
		if ((column->Flags() & CLV_MERGE_WITH_RIGHT) == 0) {
			SetHighColor(kHeaderShadow);
			StrokeLine(BPoint(cell.right, cell.top), BPoint(cell.right, cell.bottom));
		}
	}
	SetHighColor(kHeaderLight);
	StrokeLine(BPoint(updateRect.left, bounds.top), BPoint(updateRect.right, bounds.top));
	SetHighColor(kHeaderShadow);
	StrokeLine(BPoint(updateRect.left, bounds.bottom), BPoint(updateRect.right, bounds.bottom));
}


void
CLVColumnLabelView::MouseDown(BPoint where)
{
	// The sort happens on release, but the modifiers held at the press decide its kind, so they
	// are kept here.
	fPressModifiers = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("modifiers", &fPressModifiers);

	// A press near a resizable column's right edge drags the edge; elsewhere it picks the column, which a
	// release sorts by and a drag moves.
	int32 edge = EdgeAt(where);
	if (edge >= 0) {
		fResizeColumn = edge;
		// The offset keeps the edge from jumping to the pointer. For a column from 21 to 100
		// pressed at 102 it is 2, and MouseMoved at the same spot gets 102 - 2 - 21 + 1 = 80, the
		// width it already has.
		fGrabOffset = where.x - fList->ColumnAt(edge)->fColumnEnd;
		SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
		return;
	}
	fPressColumn = ColumnAt(where.x);
	fPressX = where.x;
	fMovingColumn = false;
	if (fPressColumn >= 0)
		SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}


int32
CLVColumnLabelView::ColumnAt(float x) const
{
	for (int32 i = 0; i < fList->CountColumns(); i++) {
		CLVColumn* column = fList->ColumnAt(i);
		if (column->IsShown() && x >= column->fColumnBegin && x <= column->fColumnEnd)
			return i;
	}
	return -1;
}


void
CLVColumnLabelView::ClickedColumn(int32 index)
{
	CLVColumn* column = fList->ColumnAt(index);
	if (column == NULL || (column->Flags() & CLV_SORT_KEYABLE) == 0)
		return;
	std::vector<int32> keys(fList->GetSorting(NULL, NULL));
	fList->GetSorting(keys.data(), NULL);
	bool isKey = std::find(keys.begin(), keys.end(), index) != keys.end();
	// With keys {2, 0}, a click on 2 reverses it with or without Shift, and a Shift click on 0
	// reverses that secondary key. A Shift click on 1 adds it as a key, while a plain click on 0
	// or 1 goes to SetSortKey.
	if (!keys.empty() && keys[0] == index)
		fList->ReverseSortMode(index);
	else if ((fPressModifiers & B_SHIFT_KEY) != 0 && isKey)
		fList->ReverseSortMode(index);
	else if ((fPressModifiers & B_SHIFT_KEY) != 0)
		fList->AddSortKey(index);
	else
		fList->SetSortKey(index);
	Invalidate();
}


int32
CLVColumnLabelView::EdgeAt(BPoint where) const
{
	for (int32 i = 0; i < fList->CountColumns(); i++) {
		CLVColumn* column = fList->ColumnAt(i);
		bool resizable = (column->Flags() & (CLV_NOT_RESIZABLE | CLV_LOCK_WITH_RIGHT)) == 0;
		// An edge at 100 answers from 97 to 103, so the first pixels of the right neighbour resize
		// this column instead of pressing that one.
		if (column->IsShown() && resizable && fabsf(where.x - column->fColumnEnd) <= kEdgeSlop)
			return i;
	}
	return -1;
}


void
CLVColumnLabelView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fPressColumn >= 0) {
		// A header dragged further than a click's wobble moves its column to the place under the pointer.
		const float kDragSlop = 4;
		CLVColumn* pressed = fList->ColumnAt(fPressColumn);
		if (!fMovingColumn && fabsf(where.x - fPressX) > kDragSlop
			&& (pressed->Flags() & CLV_NOT_MOVABLE) == 0)
			fMovingColumn = true;
		if (!fMovingColumn)
			return;
		int32 over = ColumnAt(where.x);
		if (over < 0 || over == fPressColumn)
			return;
		// Move only once the pointer lies where the moved column would then be, so that a narrow column
		// dragged over a wide one does not swap back and forth.
		CLVColumn* target = fList->ColumnAt(over);
		// Take a pressed column of width 40 at 0 to 39 and a target at 40 to 139. After the move
		// the pressed one would cover 100 to 139, so nothing happens until the pointer reaches 139
		// - 40 + 1 = 100.
		bool rightwards = fList->DisplayIndexOf(over) > fList->DisplayIndexOf(fPressColumn);
		bool far = rightwards ? where.x >= target->fColumnEnd - pressed->Width() + 1
			: where.x <= target->fColumnBegin + pressed->Width() - 1;
		// The drag goes on with the same fPressColumn, so it counts on a move changing display
		// positions but not column indexes.
		if (far)
			fList->MoveColumn(fPressColumn, fList->DisplayIndexOf(over));
		return;
	}
	if (fResizeColumn < 0) {
		// The pointer shows where an edge can be dragged.
		bool overEdge = transit != B_EXITED_VIEW && transit != B_OUTSIDE_VIEW && EdgeAt(where) >= 0;
		if (overEdge != fShowsResizeCursor) {
			fShowsResizeCursor = overEdge;
			BCursor cursor(overEdge ? B_CURSOR_ID_RESIZE_EAST_WEST : B_CURSOR_ID_SYSTEM_DEFAULT);
			SetViewCursor(&cursor);
		}
		return;
	}
	CLVColumn* column = fList->ColumnAt(fResizeColumn);
	if (column == NULL) {
		fResizeColumn = -1;
		return;
	}
	float width = where.x - fGrabOffset - column->fColumnBegin + 1;
	// This goes straight to the list without passing through CLVColumn::SetWidth, so the minimum
	// has to be applied here.
	fList->ColumnWidthSet(column, std::max(width, column->MinWidth()));
}


void
CLVColumnLabelView::MouseUp(BPoint where)
{
	if (fPressColumn >= 0) {
		int32 pressed = fPressColumn;
		fPressColumn = -1;
		if (!fMovingColumn && ColumnAt(where.x) == pressed)
			ClickedColumn(pressed);
		fMovingColumn = false;
		return;
	}
	// The release position counts as a last movement, and fResizeColumn must still be set for
	// MouseMoved to apply it.
	if (fResizeColumn >= 0)
		MouseMoved(where, B_INSIDE_VIEW, NULL);
	fResizeColumn = -1;
}
