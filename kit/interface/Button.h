// A push button: a click (press and release inside) or Space/Enter while focused invokes it. The window's
// default button (MakeDefault) also answers Enter anywhere in the window and is drawn with a heavier outline.
// Lives on its window's thread.
#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BButton();

	virtual void Draw(BRect updateRect);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();

	virtual void MakeDefault(bool flag);
	bool IsDefault() const;
	virtual void SetLabel(const char* label);
	virtual void GetPreferredSize(float* width, float* height);
	virtual status_t Invoke(BMessage* message = NULL);

private:
	bool fDefault;
};

#endif
