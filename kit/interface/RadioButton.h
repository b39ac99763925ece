// A radio button: turning one on turns off every other radio button with the same parent view, so the
// siblings of one parent form one group. A click on a button that is off turns it on and invokes.
// Lives on its window's thread.
#ifndef _RADIO_BUTTON_H
#define _RADIO_BUTTON_H

#include <Control.h>

class BRadioButton : public BControl {
public:
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BRadioButton();

	virtual void Draw(BRect updateRect);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void AttachedToWindow();

	// Turning the value on turns the siblings off.
	virtual void SetValue(int32 value);
	virtual void GetPreferredSize(float* width, float* height);

private:
	bool fPressedInside;
};

#endif
