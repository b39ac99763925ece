/*
 * Turns mouse and key input into a pressed look and an invocation, using BControl's value as the
 * pressed state: on while held, off at rest. MouseDown starts tracking, and MouseMoved and MouseUp
 * do nothing without it. Default status has two sources: fDefault remembers the request, and the
 * window's DefaultButton() decides while the button is attached.
 */
#include <Button.h>

#include <Message.h>
#include <Window.h>

#include "controls/ControlLook.h"

#include <math.h>

using namespace control_look;

namespace {

// The window finds a default button's view through this hook; it cannot see BButton's class itself.
BView* ButtonView(BButton* button)
{
	return button;
}

// Constructing the static object installs the hook during static initialisation, so no code has to
// call it.
struct RegisterButtonHook {
	RegisterButtonHook() { BWindow::_SetButtonViewHook(&ButtonView); }
} sRegisterButtonHook;

}

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
	uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW), fDefault(false)
{
}

BButton::~BButton()
{
}

void BButton::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	bool pressed = Value() == B_CONTROL_ON;
	DrawButtonFrame(this, bounds, pressed, IsEnabled(), IsDefault());
	BRect text = bounds.InsetByCopy(4, 1);
	if (pressed)
		text.OffsetBy(0, 1);
	SetLowColor(pressed ? kControlPressed : kControl);
	DrawLabel(this, Label(), text, B_ALIGN_CENTER, IsEnabled());
	if (IsFocus() && Window() != NULL && Window()->IsActive() && IsEnabled()) {
		// The focus mark underlines the label, so it never clashes with the default outline.
		float width = StringWidth(Label() != NULL ? Label() : "");
		float base = CenteredBaseline(this, text) + 2;
		// Centres the line under the label: bounds 0 to 99 and a width of 40 give 29.5, floored to
		// 29.
		float left = floorf((bounds.left + bounds.right - width) / 2);
		SetHighColor(kFocus);
		StrokeLine(BPoint(left, base), BPoint(left + width, base));
	}
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	// Handled before BControl::KeyDown, which would toggle the value and leave the button looking
	// pressed.
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		if (IsEnabled()) {
			SetValue(B_CONTROL_ON);
			Invoke();
			SetValue(B_CONTROL_OFF);
		}
		// A disabled button swallows these keys too.
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	SetValue(B_CONTROL_ON);
	// Keeps pointer events coming when the mouse leaves the view, so a release outside still ends
	// the tracking.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!IsTracking())
		return;
	SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	bool inside = Bounds().Contains(where);
	if (inside)
		Invoke();
	SetValue(B_CONTROL_OFF);
}

void BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// A MakeDefault(true) made before there was a window takes effect here.
	if (fDefault && Window() != NULL)
		Window()->SetDefaultButton(this);
}

void BButton::DetachedFromWindow()
{
	// Another button may have become the default since; its claim must not be cleared.
	if (fDefault && Window() != NULL && Window()->DefaultButton() == this)
		Window()->SetDefaultButton(NULL);
	BControl::DetachedFromWindow();
}

void BButton::MakeDefault(bool flag)
{
	fDefault = flag;
	BWindow* window = Window();
	if (window != NULL) {
		if (flag)
			window->SetDefaultButton(this);
		else if (window->DefaultButton() == this)
			window->SetDefaultButton(NULL);
	}
	Invalidate();
}

bool BButton::IsDefault() const
{
	// fDefault may still be true after another button took over, so the window's answer wins.
	if (Window() != NULL)
		return Window()->DefaultButton() == this;
	return fDefault;
}

void BButton::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}

void BButton::GetPreferredSize(float* width, float* height)
{
	float labelWidth = StringWidth(Label() != NULL ? Label() : "");
	// A label 30 wide gives the minimum of 60; one 70.5 wide gives 90.5, rounded up to 91.
	if (width != NULL)
		*width = ceilf(max_c(labelWidth + 20, 60.0f));
	if (height != NULL)
		*height = ceilf(LineHeight(this) + 10);
}

status_t BButton::Invoke(BMessage* message)
{
	// Invoking may close the window; take nothing from this button afterwards.
	return BControl::Invoke(message);
}
