/*
 * Holds a row's state and keeps its list informed through fOwner, which is NULL while the row is
 * in no list. Height changes go through SetHeight, so the list can adjust its layout.
 */
#include <CLVListItem.h>

#include <ColumnListView.h>
#include <Font.h>

#include <algorithm>
#include <math.h>

CLVListItem::CLVListItem(uint32 level, bool superitem, bool expanded, float minHeight)
	: fLevel(level),
	  fSuperItem(superitem),
	  fExpanded(expanded),
	  fSelected(false),
	  fEnabled(true),
	  fMinHeight(std::max(0.0f, minHeight)),
	  fHeight(std::max(0.0f, minHeight)),
	  fWidth(0),
	  fOwner(NULL),
	  fShownInList(false)
{
}


CLVListItem::~CLVListItem()
{
	// A row deleted while still listed would leave the list pointing at freed memory.
	if (fOwner != NULL)
		fOwner->RemoveItem(this);
}


void
CLVListItem::Update(BView* owner, const BFont* font)
{
	float height = fMinHeight;
	if (font != NULL) {
		font_height metrics;
		font->GetHeight(&metrics);
		// Ascent 9.3, descent 2.4 and leading 0.5 round up to 10 + 3 + 1, plus 2 gives 16; a
		// minimum height of 20 would win.
		height = std::max(height, ceilf(metrics.ascent) + ceilf(metrics.descent) + ceilf(metrics.leading) + 2);
	}
	SetHeight(height);
	if (owner != NULL)
		fWidth = owner->Bounds().Width();
}


void
CLVListItem::ColumnWidthChanged(int32 columnIndex, float columnWidth, ColumnListView* view)
{
}


void
CLVListItem::SetHeight(float height)
{
	height = std::max(height, fMinHeight);
	if (height == fHeight)
		return;
	// Stored before the list is told, so that the list finds the new height when it asks the row.
	fHeight = height;
	if (fOwner != NULL)
		fOwner->UpdateItemHeight(this);
}


void
CLVListItem::SetSuperItem(bool superitem)
{
	fSuperItem = superitem;
	if (fOwner != NULL)
		fOwner->InvalidateItem(fOwner->IndexOf(this));
}


BRect
CLVListItem::ItemColumnFrame(int32 columnIndex, ColumnListView* owner) const
{
	if (owner == NULL)
		owner = fOwner;
	if (owner == NULL)
		return BRect();
	int32 index = owner->IndexOf(this);
	BRect frame;
	// A row under a collapsed super-item has no shown index and so no frame.
	if (index < 0 || !owner->ColumnFrame(columnIndex, this, &frame))
		return BRect();
	frame.top = owner->ItemTop(index);
	frame.bottom = frame.top + fHeight - 1;
	return frame;
}
