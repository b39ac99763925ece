/*
 * Adds a header row above the list in a scroll view. TopReserve makes the base layout leave room
 * for the header, and LayoutChildren then places it in that gap, both using the header's preferred
 * height.
 */
#include <CLVContainerView.h>

#include <CLVColumnLabelView.h>
#include <ColumnListView.h>

CLVContainerView::CLVContainerView(const char* name, ColumnListView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, bool scrollViewCorner, border_style border)
	: BetterScrollView(name, target, resizingMode, flags, horizontal, vertical, scrollViewCorner, border),
	  fList(target),
	  fHeader(NULL)
{
}


CLVContainerView::~CLVContainerView()
{
}


void
CLVContainerView::SetHeader(CLVColumnLabelView* header)
{
	fHeader = header;
	AddChild(header);
	LayoutChildren();
}


float
CLVContainerView::TopReserve() const
{
	return fHeader != NULL ? fHeader->PreferredHeight() : 0;
}


void
CLVContainerView::LayoutChildren()
{
	BetterScrollView::LayoutChildren();
	if (fHeader == NULL || fList == NULL)
		return;
	float height = fHeader->PreferredHeight();
	if (height <= 0) {
		// Hide calls nest, so the test keeps repeated layouts from stacking them.
		if (!fHeader->IsHidden())
			fHeader->Hide();
		return;
	}
	if (fHeader->IsHidden())
		fHeader->Show();
	BRect list = fList->Frame();
	// With a height of 20 and the list's top at 22, the header covers rows 2 to 21, since a size
	// of 19 spans 20 pixels.
	fHeader->MoveTo(list.left, list.top - height);
	fHeader->ResizeTo(list.Width(), height - 1);
}
