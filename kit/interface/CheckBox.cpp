/*
 * Draws a box and label and flips the value on a completed click. During a press only
 * fPressedInside changes, which shades the box; the value waits for MouseUp. Keys go to the
 * inherited BControl::KeyDown, which toggles and invokes as well.
 */
#include <CheckBox.h>

#include <Window.h>

#include "controls/ControlLook.h"

#include <math.h>

using namespace control_look;

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
	uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW), fPressedInside(false)
{
}

BCheckBox::~BCheckBox()
{
}

void BCheckBox::AttachedToWindow()
{
	BControl::AttachedToWindow();
}

void BCheckBox::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	float side = 13;
	// Height() is one less than the number of pixel rows, hence the + 1. Bounds 0 to 19 give (20 -
	// 13) / 2 = 3.5, floored to 3, so the box covers rows 3 to 15.
	float top = floorf(bounds.top + (bounds.Height() + 1 - side) / 2);
	BRect box(bounds.left + 1, top, bounds.left + side, top + side - 1);
	DrawSunkenFrame(this, box, fPressedInside ? kControlPressed : kField, IsEnabled());
	if (Value() != B_CONTROL_OFF)
		DrawCheckMark(this, box.InsetByCopy(2, 2), IsEnabled() ? kMark : kShadow);

	BRect label(box.right + 6, bounds.top, bounds.right - 1, bounds.bottom);
	DrawLabel(this, Label(), label, B_ALIGN_LEFT, IsEnabled());
	if (IsFocus() && Window() != NULL && Window()->IsActive() && IsEnabled() && Label() != NULL) {
		float width = min_c(StringWidth(Label()), label.Width());
		float base = CenteredBaseline(this, label) + 2;
		SetHighColor(kFocus);
		StrokeLine(BPoint(label.left, base), BPoint(label.left + width, base));
	}
}

void BCheckBox::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressedInside = true;
	Invalidate();
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BCheckBox::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	// Redraws only when the pointer crosses the edge, not on each move.
	if (inside != fPressedInside) {
		fPressedInside = inside;
		Invalidate();
	}
}

void BCheckBox::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	fPressedInside = false;
	if (Bounds().Contains(where)) {
		// The value changes before Invoke(), which copies it into the message.
		SetValue(Value() != B_CONTROL_OFF ? B_CONTROL_OFF : B_CONTROL_ON);
		Invoke();
	} else {
		// The value stays as it was, so nothing else here would ask for a redraw.
		Invalidate();
	}
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	// 20 is the label's left edge at 19 plus the pixel Draw leaves free at the right.
	if (width != NULL)
		*width = ceilf(20 + StringWidth(Label() != NULL ? Label() : ""));
	if (height != NULL)
		*height = ceilf(max_c(LineHeight(this) + 2, 14.0f));
}
