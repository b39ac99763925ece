/*
 * Pairs a label with an editable one-line field, a TextInput child that holds the text and the
 * keyboard focus. The control draws the label, frame and focus colour around it. Edits flow from
 * the field's InsertText and DeleteText to _Modified, which sends the modification message; Enter,
 * or leaving the field after an edit, invokes the control. fChanged in the field remembers whether
 * an edit still has to be reported.
 */
#include <TextControl.h>

#include <Message.h>
#include <TextView.h>
#include <Window.h>

#include "controls/ControlLook.h"

#include <math.h>
#include <string.h>

using namespace control_look;

// The field of a text control: one line, Enter invokes the control, Tab moves on, and focus changes are
// shown by the control's frame.
class TextInput : public BTextView {
public:
	// The text rectangle is far wider than the field, so a long line runs on sideways.
	TextInput(BRect frame, BTextControl* owner, uint32 flags)
		: BTextView(frame, "_input_", BRect(2, 1, 10000, frame.Height() - 1),
			  B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, flags),
		  fOwner(owner), fChanged(false)
	{
		_SetSingleLine(true);
		SetWordWrap(false);
	}

	virtual void KeyDown(const char* bytes, int32 numBytes)
	{
		if (numBytes == 1 && bytes[0] == B_ENTER) {
			if (fOwner->IsEnabled()) {
				// Cleared so that leaving the field later does not report the same edit again.
				fChanged = false;
				fOwner->Invoke();
				SelectAll();
			}
			return;
		}
		BTextView::KeyDown(bytes, numBytes);
	}

	virtual void MakeFocus(bool focus)
	{
		// Repeated calls must stop here, or they would select the text again or forget a pending
		// edit.
		if (focus == IsFocus())
			return;
		BTextView::MakeFocus(focus);
		if (focus) {
			fChanged = false;
			// Reached by the keyboard, the whole text is selected for replacing; a click places the caret.
			BMessage* current = Window() != NULL ? Window()->CurrentMessage() : NULL;
			if (current == NULL || current->what != B_MOUSE_DOWN)
				SelectAll();
		} else {
			if (fChanged && fOwner->IsEnabled()) {
				fChanged = false;
				fOwner->Invoke();
			}
			// Drops the selection when the focus goes, leaving the caret at the end.
			Select(TextLength(), TextLength());
		}
		fOwner->Invalidate();
	}

	void ClearChanged() { fChanged = false; }

protected:
	virtual void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs)
	{
		BTextView::InsertText(text, length, offset, runs);
		fChanged = true;
		fOwner->_Modified();
	}

	virtual void DeleteText(int32 fromOffset, int32 toOffset)
	{
		// An empty range is no edit and must not send a message.
		if (toOffset <= fromOffset)
			return;
		BTextView::DeleteText(fromOffset, toOffset);
		fChanged = true;
		fOwner->_Modified();
	}

private:
	BTextControl* fOwner;
	bool fChanged;
};

// B_NAVIGABLE is taken from the control and handed to the field, so Tab stops once, in the text.
// With a label the field starts at half the width; without one it takes it all.
BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
	BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, (flags | B_WILL_DRAW | B_FRAME_EVENTS) & ~B_NAVIGABLE),
	  fText(NULL), fModificationMessage(NULL), fLabelAlign(B_ALIGN_LEFT),
	  fDivider(label != NULL ? floorf(frame.Width() / 2) : 0)
{
	BRect field = _FieldFrame();
	fText = new TextInput(field.InsetByCopy(2, 2), this, B_WILL_DRAW | (flags & B_NAVIGABLE));
	fText->SetText(initialText);
	fText->ClearChanged();
	fText->Select(0, 0);
	AddChild(fText);
}

// The field is a child view and is deleted along with the view tree.
BTextControl::~BTextControl()
{
	delete fModificationMessage;
}

BRect BTextControl::_FieldFrame() const
{
	BRect bounds = Bounds();
	// The field keeps the height of one line with a small margin, centred in the control's frame.
	font_height fh;
	const_cast<BTextControl*>(this)->GetFontHeight(&fh);
	// Ascent 12, descent 3 and no leading give 15 + 6 = 21. In a frame 30 pixels high the field
	// then runs from row 4 to row 24.
	float height = ceilf(fh.ascent + fh.descent + fh.leading) + 6;
	if (height > bounds.Height() + 1)
		height = bounds.Height() + 1;
	float top = floorf(bounds.top + (bounds.Height() + 1 - height) / 2);
	float left = fDivider > 0 ? fDivider : bounds.left;
	return BRect(left, top, bounds.right, top + height - 1);
}

// Run whenever the font, frame or divider may have changed. The inset of 2 leaves room for the
// sunken frame and focus line that Draw puts around the field.
void BTextControl::_LayoutField()
{
	BRect field = _FieldFrame().InsetByCopy(2, 2);
	fText->MoveTo(field.LeftTop());
	fText->ResizeTo(field.Width(), field.Height());
	fText->SetTextRect(BRect(2, 1, 10000, field.Height() - 1));
	Invalidate();
}

void BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// The font is known only now; fit the field to it.
	_LayoutField();
	fText->SetViewColor(IsEnabled() ? kField : kPanel);
	fText->SetLowColor(fText->ViewColor());
}

void BTextControl::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	BRect field = _FieldFrame();
	if (Label() != NULL && fDivider > 0) {
		BRect label(bounds.left, field.top, fDivider - 3, field.bottom);
		DrawLabel(this, Label(), label, fLabelAlign, IsEnabled());
	}
	DrawSunkenFrame(this, field, kField, IsEnabled());
	if (fText->IsFocus() && Window() != NULL && Window()->IsActive()) {
		SetHighColor(kFocus);
		StrokeRect(field.InsetByCopy(1, 1));
	}
}

void BTextControl::FrameResized(float width, float height)
{
	_LayoutField();
	BControl::FrameResized(width, height);
}

void BTextControl::MouseDown(BPoint where)
{
	if (IsEnabled() && !fText->IsFocus())
		fText->MakeFocus(true);
}

// Passes the focus on to the field, which is why Draw asks fText for it. A disabled control
// refuses the focus but can still give it up.
void BTextControl::MakeFocus(bool focus)
{
	if (focus && !IsEnabled())
		return;
	fText->MakeFocus(focus);
}

void BTextControl::WindowActivated(bool active)
{
	BControl::WindowActivated(active);
	// The focus line shows only in an active window, so it has to be redrawn here.
	Invalidate();
}

void BTextControl::SetText(const char* text)
{
	fText->SetText(text);
	// Text set by the program is not a user's edit, so leaving the field afterwards does not
	// invoke.
	fText->ClearChanged();
	if (!fText->IsFocus())
		fText->Select(0, 0);
	fText->ScrollTo(BPoint(0, 0));
}

const char* BTextControl::Text() const
{
	return fText->Text();
}

void BTextControl::SetValue(int32 value)
{
	BControl::SetValue(value);
}

status_t BTextControl::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}

BTextView* BTextControl::TextView() const
{
	return fText;
}

void BTextControl::SetModificationMessage(BMessage* message)
{
	delete fModificationMessage;
	fModificationMessage = message;
}

BMessage* BTextControl::ModificationMessage() const
{
	return fModificationMessage;
}

void BTextControl::_Modified()
{
	if (fModificationMessage == NULL)
		return;
	// A copy takes the extra fields, which keeps the stored message unchanged from one edit to the
	// next.
	BMessage copy(*fModificationMessage);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	BInvoker::Invoke(&copy);
}

void BTextControl::SetAlignment(alignment label, alignment text)
{
	fLabelAlign = label;
	fText->SetAlignment(text);
	Invalidate();
}

void BTextControl::GetAlignment(alignment* label, alignment* text) const
{
	if (label != NULL)
		*label = fLabelAlign;
	if (text != NULL)
		*text = fText->Alignment();
}

// At 0 or below, the label is not drawn and the field starts at the left edge.
void BTextControl::SetDivider(float position)
{
	fDivider = floorf(position);
	_LayoutField();
}

float BTextControl::Divider() const
{
	return fDivider;
}

void BTextControl::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	BControl::SetEnabled(enabled);
	fText->MakeEditable(enabled);
	fText->MakeSelectable(enabled);
	if (enabled)
		fText->SetFlags(fText->Flags() | B_NAVIGABLE);
	else
		fText->SetFlags(fText->Flags() & ~B_NAVIGABLE);
	// The control already counts as disabled here, so the field gives up the focus without
	// invoking for a pending edit.
	if (!enabled && fText->IsFocus())
		fText->MakeFocus(false);
	fText->SetViewColor(enabled ? kField : kPanel);
	fText->SetLowColor(fText->ViewColor());
	fText->Invalidate();
	Invalidate();
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	// Asks for at least 60 pixels of field and never less than the present width: a divider at 100
	// in a width of 120 gives 160.
	if (width != NULL)
		*width = ceilf(max_c(fDivider + 60, Bounds().Width()));
	if (height != NULL)
		*height = ceilf(control_look::LineHeight(this) + 10);
}
