/*
 * Holds the state that controls share and asks for a redraw when it changes, leaving the drawing
 * to subclasses. SetValue only stores and redraws; the target hears of a change when Invoke is
 * called, as KeyDown does. The tracking flag is merely kept here, for subclasses to set on a press
 * and test on later mouse events.
 */
#include <Control.h>

#include <Looper.h>
#include <Message.h>
#include <Window.h>

#include <stdlib.h>
#include <string.h>



// Copies the label. fWantsNavigation records the flag given at creation, so that SetEnabled(true)
// does not make a control navigable that was not meant to be.
BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), BInvoker(message, NULL, NULL),
	  fLabel(label != NULL ? strdup(label) : NULL), fValue(B_CONTROL_OFF), fEnabled(true),
	  fFocusChanging(false), fTracking(false), fWantsNavigation((flags & B_NAVIGABLE) != 0)
{
}

BControl::~BControl()
{
	free(fLabel);
}

void BControl::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	// The focus mark may depend on whether the window is active, as in BButton::Draw.
	if (IsFocus())
		Invalidate();
}

void BControl::AttachedToWindow()
{
	if (Parent() != NULL) {
		rgb_color color = Parent()->ViewColor();
		SetViewColor(color);
		SetLowColor(color);
	}
	// A valid target set before attaching is kept.
	if (!Messenger().IsValid())
		SetTarget(Window());
	BView::AttachedToWindow();
}

void BControl::DetachedFromWindow()
{
	BView::DetachedFromWindow();
}

void BControl::AllAttached()
{
	BView::AllAttached();
}

void BControl::AllDetached()
{
	BView::AllDetached();
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
		// Set before Invoke(), so that "be:value" carries the new value.
		SetValue(Value() != B_CONTROL_OFF ? B_CONTROL_OFF : B_CONTROL_ON);
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BControl::MouseDown(BPoint where)
{
	BView::MouseDown(where);
}

void BControl::MouseUp(BPoint where)
{
	BView::MouseUp(where);
}

void BControl::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BView::MouseMoved(where, transit, dragMessage);
}

void BControl::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	// IsFocusChanging() is true only during the BView call, for code that runs inside it.
	fFocusChanging = true;
	BView::MakeFocus(focus);
	fFocusChanging = false;
	Invalidate();
}

void BControl::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

void BControl::SetLabel(const char* label)
{
	// Also covers a caller passing Label() back in: without this return, free() would release the
	// text before strdup() reads it.
	if (label != NULL && fLabel != NULL && strcmp(label, fLabel) == 0)
		return;
	free(fLabel);
	fLabel = label != NULL ? strdup(label) : NULL;
	Invalidate();
}

const char* BControl::Label() const
{
	return fLabel;
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

int32 BControl::Value() const
{
	return fValue;
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	// A disabled control is skipped by keyboard navigation and gives the focus away.
	if (fWantsNavigation) {
		if (enabled)
			SetFlags(Flags() | B_NAVIGABLE);
		else
			SetFlags(Flags() & ~B_NAVIGABLE);
	}
	if (!enabled && IsFocus())
		MakeFocus(false);
	Invalidate();
}

bool BControl::IsEnabled() const
{
	return fEnabled;
}

void BControl::GetPreferredSize(float* width, float* height)
{
	BView::GetPreferredSize(width, height);
}

void BControl::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

status_t BControl::Invoke(BMessage* message)
{
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	// Works on a copy, so the added fields do not pile up in the stored message with each
	// invocation.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("be:value", fValue);
	return BInvoker::Invoke(&copy);
}

bool BControl::IsFocusChanging() const
{
	return fFocusChanging;
}

bool BControl::IsTracking() const
{
	return fTracking;
}

void BControl::SetTracking(bool state)
{
	fTracking = state;
}

// Skips the redraw and any SetValue override; BColorControl's constructor starts its value this
// way.
void BControl::SetValueNoUpdate(int32 value)
{
	fValue = value;
}
