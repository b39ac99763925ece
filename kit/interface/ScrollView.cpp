/*
 * Wraps a target view in a border with optional scroll bars and keeps all of them lined up. The
 * constructor derives its own frame from the target's, then adds the target and the bars as
 * children. SetBorder and SetTarget change the parts and call _Layout to place them again.
 * Scrolling itself runs between the bars and the target, so each change of target must reach the
 * bars too.
 */
#include <ScrollView.h>

#include "controls/ControlLook.h"

using namespace control_look;

// The border's thickness in pixels on each side.
float BScrollView::_BorderSize(border_style border)
{
	switch (border) {
		case B_FANCY_BORDER:
			return 2;
		case B_PLAIN_BORDER:
			return 1;
		default:
			return 0;
	}
}

// Called before the BView base is constructed, so it works from its arguments alone. A target of 0
// to 99 both ways with a fancy border and a vertical bar gives -2 to 115 across and -2 to 101
// down.
BRect BScrollView::_FrameAround(BRect targetFrame, bool horizontal, bool vertical, border_style border)
{
	float b = _BorderSize(border);
	BRect frame = targetFrame;
	frame.InsetBy(-b, -b);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags, bool horizontal,
	bool vertical, border_style border)
	: BView(_FrameAround(target != NULL ? target->Frame() : BRect(0, 0, 16, 16), horizontal, vertical, border),
		  name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target), fHorizontal(NULL), fVertical(NULL), fBorder(border), fHighlighted(false)
{
	SetViewColor(kPanel);
	float b = _BorderSize(border);
	BRect bounds = Bounds();
	if (fTarget != NULL) {
		// As a child, the target is placed in this view's coordinates, just inside the border.
		fTarget->MoveTo(b, b);
		AddChild(fTarget);
	}
	BRect inner(b, b, bounds.right - b, bounds.bottom - b);
	// With a range of 0 to 0 the bars start disabled, until someone sets a range. For the target
	// of 0 to 99 above, the target ends at column 101 and the bar takes 102 to 115. With both
	// bars, each stops short of the shared corner.
	if (vertical) {
		BRect frame(inner.right - B_V_SCROLL_BAR_WIDTH + 1, inner.top, inner.right,
			horizontal ? inner.bottom - B_H_SCROLL_BAR_HEIGHT : inner.bottom);
		fVertical = new BScrollBar(frame, "_VSB_", fTarget, 0, 0, B_VERTICAL);
		AddChild(fVertical);
	}
	if (horizontal) {
		BRect frame(inner.left, inner.bottom - B_H_SCROLL_BAR_HEIGHT + 1,
			vertical ? inner.right - B_V_SCROLL_BAR_WIDTH : inner.right, inner.bottom);
		fHorizontal = new BScrollBar(frame, "_HSB_", fTarget, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontal);
	}
	// Told last, so that the target can already reach its bars through ScrollBar().
	if (fTarget != NULL)
		fTarget->TargetedByScrollView(this);
}

BScrollView::~BScrollView()
{
	// The target goes first with the children; the bars must not call back into it afterwards.
	if (fVertical != NULL)
		fVertical->SetTarget(static_cast<BView*>(NULL));
	// The cast chooses the BView overload of SetTarget; a bare NULL could also mean the one that
	// takes a name.
	if (fHorizontal != NULL)
		fHorizontal->SetTarget(static_cast<BView*>(NULL));
}

void BScrollView::AttachedToWindow()
{
	BView::AttachedToWindow();
}

void BScrollView::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	if (fBorder == B_FANCY_BORDER) {
		SetHighColor(kShadow);
		StrokeLine(bounds.LeftBottom(), bounds.LeftTop());
		StrokeLine(bounds.LeftTop(), bounds.RightTop());
		SetHighColor(kLight);
		// The light lines start one pixel in, so that the corners already drawn in shadow keep
		// their colour.
		StrokeLine(BPoint(bounds.right, bounds.top + 1), bounds.RightBottom());
		StrokeLine(bounds.RightBottom(), BPoint(bounds.left + 1, bounds.bottom));
		// Only the inner ring shows the highlight; the outer lines stay the same.
		SetHighColor(fHighlighted ? kFocus : kDarkShadow);
		StrokeRect(bounds.InsetByCopy(1, 1));
	} else if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(fHighlighted ? kFocus : kDarkShadow);
		StrokeRect(bounds);
	}
	if (fHorizontal != NULL && fVertical != NULL) {
		// With both bars there is a square that neither covers: the columns of the vertical bar
		// and the rows of the horizontal one.
		BRect corner(fVertical->Frame().left, fHorizontal->Frame().top, fVertical->Frame().right,
			fHorizontal->Frame().bottom);
		SetHighColor(kPanel);
		FillRect(corner);
		SetHighColor(kShadow);
		StrokeLine(corner.LeftTop(), corner.RightTop());
		StrokeLine(corner.LeftTop(), corner.LeftBottom());
	}
}

void BScrollView::FrameResized(float width, float height)
{
	// The border and the corner sit at the edges; redraw all of it.
	Invalidate();
	BView::FrameResized(width, height);
}

// Works inwards from the current bounds, so the target takes whatever size is left. It must give
// the same places as the constructor.
void BScrollView::_Layout()
{
	float b = _BorderSize(fBorder);
	BRect bounds = Bounds();
	BRect inner(b, b, bounds.right - b, bounds.bottom - b);
	float right = fVertical != NULL ? inner.right - B_V_SCROLL_BAR_WIDTH : inner.right;
	float bottom = fHorizontal != NULL ? inner.bottom - B_H_SCROLL_BAR_HEIGHT : inner.bottom;
	if (fTarget != NULL) {
		fTarget->MoveTo(inner.left, inner.top);
		fTarget->ResizeTo(right - inner.left, bottom - inner.top);
	}
	if (fVertical != NULL) {
		fVertical->MoveTo(right + 1, inner.top);
		// Widths and heights are one less than the number of pixels, so this covers
		// B_V_SCROLL_BAR_WIDTH columns.
		fVertical->ResizeTo(B_V_SCROLL_BAR_WIDTH - 1, bottom - inner.top);
	}
	if (fHorizontal != NULL) {
		fHorizontal->MoveTo(inner.left, bottom + 1);
		fHorizontal->ResizeTo(right - inner.left, B_H_SCROLL_BAR_HEIGHT - 1);
	}
	Invalidate();
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void BScrollView::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	float delta = _BorderSize(border) - _BorderSize(fBorder);
	// Set before _Layout, which reads the new thickness from it. Going from plain to fancy, delta
	// is 1: the view moves by -1 and grows by 2, and the target moves from 1 to 2 inside it, so it
	// stays in place on screen.
	fBorder = border;
	// Keep the target's place on screen: the scroll view grows or shrinks around it.
	MoveBy(-delta, -delta);
	ResizeBy(2 * delta, 2 * delta);
	_Layout();
}

border_style BScrollView::Border() const
{
	return fBorder;
}

status_t BScrollView::SetBorderHighlighted(bool state)
{
	// Without a border there is nothing to highlight.
	if (fBorder == B_NO_BORDER)
		return B_ERROR;
	if (state != fHighlighted) {
		fHighlighted = state;
		Invalidate();
	}
	return B_OK;
}

bool BScrollView::IsBorderHighlighted() const
{
	return fHighlighted;
}

void BScrollView::SetTarget(BView* target)
{
	if (target == fTarget)
		return;
	if (fTarget != NULL) {
		// The old target is told and taken out, but not deleted; from here on it belongs to the
		// caller.
		fTarget->TargetedByScrollView(NULL);
		RemoveChild(fTarget);
	}
	fTarget = target;
	// Passing NULL on is intended: the bars then stay in the view without a target.
	if (fVertical != NULL)
		fVertical->SetTarget(target);
	if (fHorizontal != NULL)
		fHorizontal->SetTarget(target);
	if (fTarget != NULL) {
		// Goes in before the first child, the place the constructor gives it. It is then sized to
		// fit, and told only once the bars and the layout are ready.
		AddChild(fTarget, ChildAt(0));
		_Layout();
		fTarget->TargetedByScrollView(this);
	}
}

BView* BScrollView::Target() const
{
	return fTarget;
}

// Built from the target's present frame, not from a size the target would prefer.
void BScrollView::GetPreferredSize(float* width, float* height)
{
	BRect frame = _FrameAround(fTarget != NULL ? fTarget->Frame() : BRect(0, 0, 16, 16), fHorizontal != NULL,
		fVertical != NULL, fBorder);
	if (width != NULL)
		*width = frame.Width();
	if (height != NULL)
		*height = frame.Height();
}
