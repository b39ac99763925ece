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
	  fShowsResizeCursor(false)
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
	int32 modifiers = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);

	// A press near a resizable column's right edge drags the edge; otherwise it picks the column under it.
	int32 edge = EdgeAt(where);
	if (edge >= 0) {
		fResizeColumn = edge;
		fGrabOffset = where.x - fList->ColumnAt(edge)->fColumnEnd;
		SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
		return;
	}
	int32 hit = -1;
	for (int32 i = 0; i < fList->CountColumns(); i++) {
		CLVColumn* column = fList->ColumnAt(i);
		if (column->IsShown() && where.x >= column->fColumnBegin && where.x <= column->fColumnEnd)
			hit = i;
	}
	if (hit < 0)
		return;
	CLVColumn* column = fList->ColumnAt(hit);
	if ((column->Flags() & CLV_SORT_KEYABLE) == 0)
		return;
	std::vector<int32> keys(fList->GetSorting(NULL, NULL));
	fList->GetSorting(keys.data(), NULL);
	bool isKey = std::find(keys.begin(), keys.end(), hit) != keys.end();
	if (!keys.empty() && keys[0] == hit)
		fList->ReverseSortMode(hit);
	else if ((modifiers & B_SHIFT_KEY) != 0 && isKey)
		fList->ReverseSortMode(hit);
	else if ((modifiers & B_SHIFT_KEY) != 0)
		fList->AddSortKey(hit);
	else
		fList->SetSortKey(hit);
	Invalidate();
}


int32
CLVColumnLabelView::EdgeAt(BPoint where) const
{
	for (int32 i = 0; i < fList->CountColumns(); i++) {
		CLVColumn* column = fList->ColumnAt(i);
		bool resizable = (column->Flags() & (CLV_NOT_RESIZABLE | CLV_LOCK_WITH_RIGHT)) == 0;
		if (column->IsShown() && resizable && fabsf(where.x - column->fColumnEnd) <= kEdgeSlop)
			return i;
	}
	return -1;
}


void
CLVColumnLabelView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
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
	fList->ColumnWidthSet(column, std::max(width, column->MinWidth()));
}


void
CLVColumnLabelView::MouseUp(BPoint where)
{
	if (fResizeColumn >= 0)
		MouseMoved(where, B_INSIDE_VIEW, NULL);
	fResizeColumn = -1;
}
