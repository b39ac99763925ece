/*
 * Draws a border around a group of views, with a label set into its top edge. The label is either
 * a text, which the box draws itself, or a child view, and setting one replaces the other.
 * _TopLine() gives the height at which the top border runs, through the middle of the label, and
 * drawing, InnerFrame() and the preferred size all build on it.
 */
#include <Box.h>

#include <Font.h>

#include "controls/ControlLook.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

using namespace control_look;

// Drawing and frame events are switched on whatever flags the caller passes, because the border
// depends on Draw() and FrameResized().
BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS), fLabel(NULL), fLabelView(NULL),
	  fBorder(border)
{
	// Box labels are titles: the platform draws them in the bold font.
	SetFont(be_bold_font);
}

// Only the text is freed here. A label view is a child and is deleted with the box's other
// children.
BBox::~BBox()
{
	free(fLabel);
}

void BBox::AttachedToWindow()
{
	// The box takes the colour of its parent, so the gap that Draw() clears for the label blends
	// into the surroundings.
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
}

// An ascent of 10.2 and a descent of 2.6 round up to 11 + 3 = 14, so the border runs at 7. Without
// a label it runs at 0.
float BBox::_TopLine()
{
	if (fLabelView != NULL)
		return floorf(fLabelView->Frame().Height() / 2);
	if (fLabel != NULL) {
		font_height fh;
		GetFontHeight(&fh);
		return floorf((ceilf(fh.ascent) + ceilf(fh.descent)) / 2);
	}
	return 0;
}

void BBox::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	float top = _TopLine();
	BRect frame(bounds.left, bounds.top + top, bounds.right, bounds.bottom);

	// A right edge below the left one means no label, and the clearing further down is skipped. A
	// text 60 wide clears x = 8 to 73 and is drawn from 11.
	float labelLeft = 0, labelRight = -1;
	if (fLabel != NULL && fLabelView == NULL) {
		labelLeft = bounds.left + 8;
		labelRight = labelLeft + StringWidth(fLabel) + 5;
	} else if (fLabelView != NULL) {
		labelLeft = fLabelView->Frame().left - 1;
		labelRight = fLabelView->Frame().right + 1;
	}

	switch (fBorder) {
		case B_FANCY_BORDER:
			// The etched look comes from a dark rectangle and a light one shifted by a pixel. The
			// top edge is therefore two pixels thick, and the gap for the label is cleared two
			// rows deep.
			SetHighColor(kShadow);
			StrokeRect(BRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
			SetHighColor(kLight);
			StrokeRect(BRect(frame.left + 1, frame.top + 1, frame.right, frame.bottom));
			break;
		case B_PLAIN_BORDER:
			SetHighColor(kShadow);
			StrokeRect(frame);
			break;
		default:
			break;
	}
	if (labelRight >= labelLeft) {
		// Clear the border under the label.
		SetHighColor(ViewColor());
		FillRect(BRect(labelLeft, frame.top, labelRight, frame.top + 1));
	}
	if (fLabel != NULL && fLabelView == NULL) {
		font_height fh;
		GetFontHeight(&fh);
		SetLowColor(ViewColor());
		SetHighColor(kText);
		DrawString(fLabel, BPoint(labelLeft + 3, bounds.top + ceilf(fh.ascent)));
	}
}

void BBox::FrameResized(float width, float height)
{
	// The border sits at the edges: redraw the whole box so no piece of the old one remains.
	Invalidate();
	BView::FrameResized(width, height);
}

void BBox::SetBorder(border_style border)
{
	fBorder = border;
	Invalidate();
}

border_style BBox::Border() const
{
	return fBorder;
}

void BBox::SetLabel(const char* label)
{
	if (fLabelView != NULL) {
		fLabelView->RemoveSelf();
		delete fLabelView;
		fLabelView = NULL;
	}
	free(fLabel);
	fLabel = label != NULL ? strdup(label) : NULL;
	Invalidate();
}

status_t BBox::SetLabel(BView* view)
{
	// The cast picks the text overload, which removes the old label of either kind.
	SetLabel(static_cast<const char*>(NULL));
	if (view == NULL)
		return B_OK;
	fLabelView = view;
	fLabelView->MoveTo(10, 0);
	// The view goes in front of the first child in the list, at the very top of the box, so that
	// _TopLine() passes through its middle.
	AddChild(fLabelView, ChildAt(0));
	Invalidate();
	return B_OK;
}

const char* BBox::Label() const
{
	return fLabel;
}

BView* BBox::LabelView() const
{
	return fLabelView;
}

// With a label whose line is at 7, the content starts at 7 * 2 + 1 = 15. A fancy box with bounds
// (0, 0, 199, 99) then gives (2, 15, 197, 97), and without a label its top would be 2.
BRect BBox::InnerFrame()
{
	BRect frame = Bounds();
	float inset = fBorder == B_FANCY_BORDER ? 2 : (fBorder == B_PLAIN_BORDER ? 1 : 0);
	float top = fLabel != NULL || fLabelView != NULL ? _TopLine() * 2 + 1 : inset;
	frame.left += inset;
	frame.right -= inset;
	frame.bottom -= inset;
	frame.top += max_c(top, inset);
	return frame;
}

// Either pointer may be NULL when the caller wants only one value. A text 60 wide with its line at
// 7 gives 80 x 24.
void BBox::GetPreferredSize(float* width, float* height)
{
	float w = fLabel != NULL ? StringWidth(fLabel) + 20 : 10;
	if (width != NULL)
		*width = ceilf(w);
	if (height != NULL)
		*height = ceilf(_TopLine() * 2 + 10);
}
