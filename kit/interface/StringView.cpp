/*
 * Keeps its own copy of a string and draws it on one baseline. Width and font height are measured
 * at each Draw, so a change of text or alignment needs only a redraw.
 */
#include <StringView.h>

#include "controls/ControlLook.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

using namespace control_look;

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW), fText(text != NULL ? strdup(text) : NULL),
	  fAlign(B_ALIGN_LEFT)
{
}

BStringView::~BStringView()
{
	free(fText);
}

void BStringView::AttachedToWindow()
{
	// Takes over the parent's background so the text blends in. This has to wait until the view is
	// attached, when the parent is known.
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
}

void BStringView::Draw(BRect updateRect)
{
	if (fText == NULL)
		return;
	BRect bounds = Bounds();
	float width = StringWidth(fText);
	float x = bounds.left;
	if (fAlign == B_ALIGN_CENTER)
		x = floorf((bounds.left + bounds.right + 1 - width) / 2);
	else if (fAlign == B_ALIGN_RIGHT)
		x = bounds.right + 1 - width;
	// A frame lower than the font keeps the baseline inside it rather than centring the overflow.
	font_height fh;
	GetFontHeight(&fh);
	float baseline = CenteredBaseline(this, bounds);
	// Ten rows with ascent 8 and descent 3 are one too few, so the baseline goes to row 8 of 0 to
	// 9.
	if (bounds.Height() + 1 < ceilf(fh.ascent) + ceilf(fh.descent))
		baseline = floorf(bounds.bottom - max_c(0.0f, bounds.Height() + 1 - ceilf(fh.ascent)) / 2);
	SetHighColor(kText);
	DrawString(fText, BPoint(x, baseline));
}

void BStringView::SetText(const char* text)
{
	// Equal text causes no redraw. It also means the pointer from Text() can be passed back, as
	// nothing is freed.
	if (text != NULL && fText != NULL && strcmp(text, fText) == 0)
		return;
	free(fText);
	fText = text != NULL ? strdup(text) : NULL;
	Invalidate();
}

const char* BStringView::Text() const
{
	return fText;
}

void BStringView::SetAlignment(alignment flag)
{
	fAlign = flag;
	Invalidate();
}

alignment BStringView::Alignment() const
{
	return fAlign;
}

void BStringView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = ceilf(StringWidth(fText != NULL ? fText : ""));
	if (height != NULL)
		*height = LineHeight(this);
}

void BStringView::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}
