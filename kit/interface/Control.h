// A control is a view with a label, an int32 value and an enabled state that tells its target when the user
// changes it (through its BInvoker base). Lives on its window's thread; other threads lock the window first.
// The target defaults to the window when the control is attached.
#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <View.h>

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

class BControl : public BView, public BInvoker {
public:
	// Takes ownership of message.
	BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
		uint32 flags);
	virtual ~BControl();

	virtual void WindowActivated(bool active);
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void AllAttached();
	virtual void AllDetached();
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MakeFocus(bool focus = true);
	virtual void MessageReceived(BMessage* message);

	virtual void SetLabel(const char* label);
	const char* Label() const;

	virtual void SetValue(int32 value);
	int32 Value() const;

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	// Sends a copy of message (or of Message()) with "when", "source" and "be:value" added.
	virtual status_t Invoke(BMessage* message = NULL);

protected:
	bool IsFocusChanging() const;
	bool IsTracking() const;
	void SetTracking(bool state);
	void SetValueNoUpdate(int32 value);

private:
	char* fLabel;
	int32 fValue;
	bool fEnabled;
	bool fFocusChanging;
	bool fTracking;
	bool fWantsNavigation;
};

#endif
