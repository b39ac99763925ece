/*
 * Arranges a target view, its scroll bars and an optional corner inside a border, and sets the
 * bars from a data rectangle supplied by the program. Layout comes first: it gives the target its
 * size, and UpdateScrollBars then reads the target's bounds to work out ranges and proportions.
 * Attaching and resizing run both steps, while SetDataRect stores the rectangle and runs only the
 * second. Until a rectangle is stored, the second step does nothing.
 */
#include <BetterScrollView.h>

#include <ScrollBar.h>

#include <algorithm>

BetterScrollView::BetterScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, bool scrollViewCorner, border_style border)
	: BScrollView(name, target, resizingMode, flags | B_FRAME_EVENTS, horizontal, vertical, border),
	  fDataRect(0, 0, 0, 0),
	  fHasDataRect(false),
	  fScrollingAllowed(true),
	  fCorner(scrollViewCorner || (horizontal && vertical)),
	  fCornerView(NULL)
{
	// The corner lies where a bar ends, so without a bar no view is made, even when the caller
	// asks for a corner.
	if (fCorner && (horizontal || vertical)) {
		fCornerView = new BView(BRect(0, 0, 1, 1), "corner", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW);
		fCornerView->SetViewColor(216, 216, 216);
		AddChild(fCornerView);
	}
	// During construction this runs this class's own version, with a TopReserve of 0, so a
	// subclass with a header has to lay out again.
	LayoutChildren();
}


BetterScrollView::~BetterScrollView()
{
}


float
BetterScrollView::BorderWidth() const
{
	switch (Border()) {
		case B_FANCY_BORDER:
			return 2;
		case B_PLAIN_BORDER:
			return 1;
		default:
			return 0;
	}
}


void
BetterScrollView::LayoutChildren()
{
	BView* target = Target();
	BScrollBar* vertical = ScrollBar(B_VERTICAL);
	BScrollBar* horizontal = ScrollBar(B_HORIZONTAL);
	float border = BorderWidth();
	BRect inner = Bounds().InsetByCopy(border, border);
	const float barWidth = B_V_SCROLL_BAR_WIDTH;
	const float barHeight = B_H_SCROLL_BAR_HEIGHT;

	// Rectangles include both edge pixels. With a border of 2, a bar width of 14 and bounds from 0
	// to 199, inner spans 2 to 197, content ends at 183 and the vertical bar covers 184 to 197.
	BRect content = inner;
	if (vertical != NULL)
		content.right -= barWidth;
	if (horizontal != NULL)
		content.bottom -= barHeight;
	// A lone bar makes room for the corner (the window's resize knob) at its end.
	bool cornerBelow = fCornerView != NULL && vertical != NULL;
	bool cornerRight = fCornerView != NULL && horizontal != NULL;

	if (target != NULL) {
		BRect frame = content;
		frame.top += TopReserve();
		if (frame.bottom < frame.top)
			frame.bottom = frame.top;
		if (frame.right < frame.left)
			frame.right = frame.left;
		target->MoveTo(frame.LeftTop());
		target->ResizeTo(frame.Width(), frame.Height());
	}
	if (vertical != NULL) {
		BRect frame(content.right + 1, inner.top, inner.right, inner.bottom);
		if (cornerBelow)
			frame.bottom -= barHeight;
		vertical->MoveTo(frame.LeftTop());
		vertical->ResizeTo(frame.Width(), std::max(0.0f, frame.Height()));
	}
	if (horizontal != NULL) {
		BRect frame(inner.left, content.bottom + 1, inner.right, inner.bottom);
		if (cornerRight)
			frame.right -= barWidth;
		horizontal->MoveTo(frame.LeftTop());
		horizontal->ResizeTo(std::max(0.0f, frame.Width()), frame.Height());
	}
	if (fCornerView != NULL) {
		BRect frame(inner.right - barWidth + 1, inner.bottom - barHeight + 1, inner.right, inner.bottom);
		fCornerView->MoveTo(frame.LeftTop());
		fCornerView->ResizeTo(frame.Width(), frame.Height());
	}
}


void
BetterScrollView::AttachedToWindow()
{
	// A scroll view sized while it was not in a window heard of no resize.
	BScrollView::AttachedToWindow();
	LayoutChildren();
	UpdateScrollBars();
}


void
BetterScrollView::FrameResized(float width, float height)
{
	BScrollView::FrameResized(width, height);
	LayoutChildren();
	UpdateScrollBars();
}


void
BetterScrollView::SetDataRect(BRect dataRect, bool scrollingAllowed)
{
	fDataRect = dataRect;
	fHasDataRect = true;
	fScrollingAllowed = scrollingAllowed;
	UpdateScrollBars();
}


void
BetterScrollView::UpdateScrollBars()
{
	BView* target = Target();
	if (!fHasDataRect || target == NULL)
		return;
	BRect bounds = target->Bounds();

	if (!fScrollingAllowed) {
		for (orientation which : {B_HORIZONTAL, B_VERTICAL}) {
			if (BScrollBar* bar = ScrollBar(which)) {
				bar->SetRange(0, 0);
				bar->SetProportion(1);
			}
		}
		if (bounds.LeftTop() != fDataRect.LeftTop())
			target->ScrollTo(fDataRect.LeftTop());
		return;
	}

	struct Axis {
		orientation which;
		float dataBegin;
		float dataEnd;
		float viewBegin;
		float viewSize;
	};
	const Axis axes[] = {
		{B_HORIZONTAL, fDataRect.left, fDataRect.right, bounds.left, bounds.Width()},
		{B_VERTICAL, fDataRect.top, fDataRect.bottom, bounds.top, bounds.Height()},
	};
	BPoint scrollTo = bounds.LeftTop();
	for (const Axis& axis : axes) {
		// For data from 0 to 999 and a view size of 199 (200 pixels), the maximum is 800 and the
		// proportion 200 / 1000 = 0.2. Data smaller than the view gives a maximum equal to
		// dataBegin, which also keeps the limits of the clamp below in order.
		float maximum = std::max(axis.dataBegin, axis.dataEnd - axis.viewSize);
		float dataSize = axis.dataEnd - axis.dataBegin + 1;
		// The target may not stay scrolled past the end of shrunk data.
		float position = std::clamp(axis.viewBegin, axis.dataBegin, maximum);
		if (axis.which == B_HORIZONTAL)
			scrollTo.x = position;
		else
			scrollTo.y = position;
		// The position above is worked out even for an axis without a bar, so the target is pulled
		// back there too.
		BScrollBar* bar = ScrollBar(axis.which);
		if (bar == NULL)
			continue;
		bar->SetRange(axis.dataBegin, maximum);
		bar->SetProportion(dataSize > 0 ? std::min(1.0f, (axis.viewSize + 1) / dataSize) : 1.0f);
		// A page step is 10 less than the view size, so a strip of the old page stays in sight.
		// Both steps stay at 1 or more in a tiny view.
		bar->SetSteps(std::min(20.0f, std::max(1.0f, axis.viewSize)), std::max(1.0f, axis.viewSize - 10));
	}
	if (scrollTo != bounds.LeftTop())
		target->ScrollTo(scrollTo);
}
