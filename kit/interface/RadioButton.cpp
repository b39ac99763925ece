/*
 * Draws a round button with its label and turns mouse and key input into value changes. A press
 * starts tracking in MouseDown, MouseMoved follows whether the pointer is still over the view, and
 * MouseUp decides whether the press counts. Mouse, keyboard and attachment set the value through
 * SetValue, which keeps at most one button on among the children of one parent. Input invokes only
 * when it turns a button from off to on.
 */
#include <RadioButton.h>

#include <Window.h>

#include "controls/ControlLook.h"

#include <math.h>

using namespace control_look;

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW), fPressedInside(false)
{
}

BRadioButton::~BRadioButton()
{
}

// Before the button has a parent, SetValue cannot reach any siblings, so a value set early is
// applied again here.
void BRadioButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// A button added already on keeps its group consistent.
	if (Value() != B_CONTROL_OFF)
		SetValue(B_CONTROL_ON);
}

void BRadioButton::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	float side = 13;
	// Centres the 13 pixel circle on whole pixels. With a top of 0 and a Height() of 19, (20 - 13)
	// / 2 is 3.5, so the circle covers rows 3 to 15.
	float top = floorf(bounds.top + (bounds.Height() + 1 - side) / 2);
	BRect circle(bounds.left + 1, top, bounds.left + side, top + side - 1);
	SetHighColor(fPressedInside ? kControlPressed : (IsEnabled() ? kField : kPanel));
	FillEllipse(circle);
	SetHighColor(IsEnabled() ? kDarkShadow : kShadow);
	StrokeEllipse(circle);
	if (Value() != B_CONTROL_OFF) {
		SetHighColor(IsEnabled() ? kMark : kShadow);
		FillEllipse(circle.InsetByCopy(3.5f, 3.5f));
	}
	BRect label(circle.right + 6, bounds.top, bounds.right - 1, bounds.bottom);
	DrawLabel(this, Label(), label, B_ALIGN_LEFT, IsEnabled());
	if (IsFocus() && Window() != NULL && Window()->IsActive() && IsEnabled() && Label() != NULL) {
		float width = min_c(StringWidth(Label()), label.Width());
		float base = CenteredBaseline(this, label) + 2;
		SetHighColor(kFocus);
		StrokeLine(BPoint(label.left, base), BPoint(label.left + width, base));
	}
}

void BRadioButton::SetValue(int32 value)
{
	// Any value other than off counts as on, so 5 is stored as B_CONTROL_ON.
	if (value != B_CONTROL_OFF)
		value = B_CONTROL_ON;
	if (value == B_CONTROL_ON && Parent() != NULL) {
		BView* parent = Parent();
		for (int32 i = 0; i < parent->CountChildren(); i++) {
			BRadioButton* sibling = dynamic_cast<BRadioButton*>(parent->ChildAt(i));
			// The qualified call below goes straight to BControl, so an override of SetValue in a
			// subclass does not run for a sibling that is turned off. Siblings are not invoked
			// here either.
			if (sibling != NULL && sibling != this && sibling->Value() != B_CONTROL_OFF)
				sibling->BControl::SetValue(B_CONTROL_OFF);
		}
	}
	BControl::SetValue(value);
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	// Space and Enter are used up here even when the button is disabled or already on; other keys
	// go to BControl.
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		if (IsEnabled() && Value() == B_CONTROL_OFF) {
			SetValue(B_CONTROL_ON);
			Invoke();
		}
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BRadioButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressedInside = true;
	Invalidate();
	// Keeps pointer events coming while the button is held, so that a release outside the view
	// still ends the tracking.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BRadioButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	// Redraws only when the pointer crosses the edge of the view, not on every move.
	if (inside != fPressedInside) {
		fPressedInside = inside;
		Invalidate();
	}
}

void BRadioButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	// The press is cleared before Invoke, and the value is set before it too, so code that Invoke
	// reaches finds the button in its final state.
	SetTracking(false);
	fPressedInside = false;
	Invalidate();
	if (Bounds().Contains(where) && Value() == B_CONTROL_OFF) {
		SetValue(B_CONTROL_ON);
		Invoke();
	}
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
	// The 21 matches the layout in Draw: the label starts 19 pixels in and ends 1 before the right
	// edge, so text of width w gets a label rectangle of width w + 1.
	if (width != NULL)
		*width = ceilf(21 + StringWidth(Label() != NULL ? Label() : ""));
	if (height != NULL)
		*height = ceilf(max_c(LineHeight(this) + 2, 15.0f));
}
