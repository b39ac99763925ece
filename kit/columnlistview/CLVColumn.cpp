/*
 * Holds one column's label, width, visibility and sort mode, and draws its header cell. While the
 * column belongs to a list, a new width or sort mode is handed to the list instead of being stored
 * here; without a list it is stored directly.
 */
#include <CLVColumn.h>

#include <CLVColumnLabelView.h>
#include <CLVText.h>
#include <ColumnListView.h>

#include <algorithm>

// The starting edges -1 and -2 enclose no position, so a hit test by column edges cannot match a
// column that has not been laid out.
CLVColumn::CLVColumn(const char* label, float width, uint32 flags, float minWidth)
	: fLabel(label != NULL ? label : ""),
	  fWidth(std::max(width, minWidth)),
	  fMinWidth(std::max(0.0f, minWidth)),
	  fFlags(flags),
	  fShown((flags & CLV_HIDDEN) == 0),
	  fSortMode(NoSort),
	  fParent(NULL),
	  fColumnBegin(-1),
	  fColumnEnd(-2)
{
}


CLVColumn::~CLVColumn()
{
	// A column deleted on its own leaves its list first, so that the list keeps no pointer to it.
	if (fParent != NULL)
		fParent->RemoveColumn(this);
}


void
CLVColumn::SetLabel(const char* label)
{
	fLabel = label != NULL ? label : "";
	if (fParent != NULL && fParent->Window() != NULL)
		GetHeaderView()->Invalidate();
}


void
CLVColumn::SetWidth(float width)
{
	width = std::max(width, fMinWidth);
	if (fParent != NULL)
		fParent->ColumnWidthSet(this, width);
	else
		fWidth = width;
}


void
CLVColumn::SetMinWidth(float minWidth)
{
	fMinWidth = std::max(0.0f, minWidth);
	if (fWidth < fMinWidth)
		SetWidth(fMinWidth);
}


void
CLVColumn::SetShown(bool shown)
{
	if (fShown == shown)
		return;
	// Stored before the list is told, so that the list already sees the new state.
	fShown = shown;
	if (fParent != NULL)
		fParent->ColumnShownChanged(this);
}


void
CLVColumn::SetSortMode(CLVSortMode mode)
{
	if (fParent != NULL)
		fParent->SetSortMode(fParent->IndexOfColumn(this), mode);
	else
		fSortMode = mode;
}


BView*
CLVColumn::GetHeaderView() const
{
	return fParent != NULL ? fParent->fHeader : NULL;
}


void
CLVColumn::DrawColumnHeader(BView* view, BRect headerRect, bool sortKey, bool primarySortKey, float fontAscent)
{
	const float kMarkWidth = 14;
	// Four pixels stay free on each side, and a sort key gives up 14 more for its mark, even while
	// its mode is NoSort. A cell of width 100 leaves 92 for the text, or 78 as a key.
	float textRoom = headerRect.Width() - 8 - (sortKey ? kMarkWidth : 0);
	std::string text = (fFlags & CLV_HEADER_TRUNCATE) != 0 ? clv::TruncateToWidth(view, GetLabel(), textRoom)
		: fLabel;
	float baseline = floorf(headerRect.top + (headerRect.Height() + 1) / 2 + fontAscent / 2) - 1;
	float x = headerRect.left + 4;
	if ((fFlags & CLV_RIGHT_JUSTIFIED) != 0)
		x = headerRect.right - 4 - (sortKey ? kMarkWidth : 0) - view->StringWidth(text.c_str());
	view->SetHighColor(0, 0, 0);
	view->SetDrawingMode(B_OP_OVER);
	view->DrawString(text.c_str(), BPoint(x, baseline));
	view->SetDrawingMode(B_OP_COPY);

	if (!sortKey || fSortMode == NoSort)
		return;
	// The direction mark: up for ascending, down for descending; keys after the first are drawn lighter.
	float centerX = headerRect.right - 9;
	float centerY = floorf((headerRect.top + headerRect.bottom) / 2);
	view->SetHighColor(primarySortKey ? make_color(64, 64, 64) : make_color(150, 150, 150));
	if (fSortMode == Ascending) {
		view->FillTriangle(BPoint(centerX - 4, centerY + 2), BPoint(centerX + 4, centerY + 2),
			BPoint(centerX, centerY - 2));
	} else {
		view->FillTriangle(BPoint(centerX - 4, centerY - 2), BPoint(centerX + 4, centerY - 2),
			BPoint(centerX, centerY + 2));
	}
}
