// A labelled one-line text field: the label left of the divider, an editable field right of it. Enter, or
// leaving the field after a change, invokes the control; every edit sends the modification message.
// The field itself is a BTextView child (TextView()). Lives on its window's thread.
#ifndef _TEXT_CONTROL_H
#define _TEXT_CONTROL_H

#include <Control.h>

class BTextView;
class TextInput;

class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* initialText, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BTextControl();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void MouseDown(BPoint where);
	virtual void AttachedToWindow();
	virtual void MakeFocus(bool focus = true);
	virtual void WindowActivated(bool active);

	virtual void SetText(const char* text);
	const char* Text() const;
	virtual void SetValue(int32 value);
	virtual status_t Invoke(BMessage* message = NULL);

	BTextView* TextView() const;
	// Takes ownership of message.
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const;
	virtual void SetAlignment(alignment label, alignment text);
	void GetAlignment(alignment* label, alignment* text) const;
	virtual void SetDivider(float position);
	float Divider() const;
	virtual void SetEnabled(bool enabled);
	virtual void SetLabel(const char* label);

	virtual void GetPreferredSize(float* width, float* height);

private:
	friend class TextInput;

	BRect _FieldFrame() const;
	void _LayoutField();
	void _Modified();

	TextInput* fText;
	BMessage* fModificationMessage;
	alignment fLabelAlign;
	float fDivider;
};

#endif
