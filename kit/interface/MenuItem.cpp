/*
 * Holds the state of one menu entry and draws it into the view of the menu that contains it,
 * fSuper, since an item is not a view itself. Setters store the new value first and then refresh
 * the menu only if CanTouch allows it. Draw fills the highlight, then has DrawContent and
 * _DrawMarkAndShortcut share out the item's frame. Invoke sends a stamped copy of the message to
 * the item's own target or else to the menu's default one.
 */
#include <MenuItem.h>

#include <Menu.h>
#include <Message.h>
#include <Window.h>

#include "controls/ControlLook.h"

#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

using namespace control_look;

namespace {

// A menu's view may be touched only by the thread that holds its window (or before it has one).
bool CanTouch(BView* view)
{
	// Without a window the answer is false, so setters on a menu that is not showing just store
	// their value.
	BWindow* window = view != NULL ? view->Window() : NULL;
	return window != NULL && window->LockingThread() == find_thread(NULL);
}

std::string ShortcutText(uint32 shortcut, uint32 modifiers)
{
	std::string text;
	if (modifiers & B_SHIFT_KEY)
		text += "Shift+";
	if (modifiers & B_OPTION_KEY)
		text += "Alt+";
	// Added unconditionally because a nonzero shortcut carries B_COMMAND_KEY, which is shown as
	// Ctrl. 's' with B_SHIFT_KEY gives "Shift+Ctrl+S".
	text += "Ctrl+";
	text += static_cast<char>(toupper(static_cast<int>(shortcut)));
	return text;
}

}

// The cast to uint8 keeps characters above 127 from turning negative, which toupper and tolower do
// not accept. No target is set, so Invoke falls back to the menu's default until one is given.
BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: BInvoker(message, NULL, NULL), fLabel(label != NULL ? strdup(label) : NULL), fSubmenu(NULL), fSuper(NULL),
	  fShortcut(static_cast<uint8>(shortcut)), fModifiers(shortcut != 0 ? modifiers | B_COMMAND_KEY : 0),
	  fTrigger(0), fEnabled(true), fMarked(false), fSelected(false)
{
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	: BInvoker(message, NULL, NULL), fLabel(NULL), fSubmenu(submenu), fSuper(NULL), fShortcut(0), fModifiers(0),
	  fTrigger(0), fEnabled(true), fMarked(false), fSelected(false)
{
	if (submenu != NULL) {
		// The label is a copy of the submenu's name; the back link lets the submenu find this
		// item.
		fLabel = submenu->Name() != NULL ? strdup(submenu->Name()) : NULL;
		submenu->fSuperitem = this;
	}
}

BMenuItem::~BMenuItem()
{
	// Leaves the menu first so that it keeps no pointer to a deleted item. The submenu's back link
	// is likewise cleared before the submenu is deleted.
	if (fSuper != NULL)
		fSuper->RemoveItem(this);
	if (fSubmenu != NULL) {
		fSubmenu->fSuperitem = NULL;
		delete fSubmenu;
	}
	free(fLabel);
}

void BMenuItem::_SetSuper(BMenu* menu)
{
	fSuper = menu;
}

void BMenuItem::SetLabel(const char* label)
{
	// Passing the item's own Label() ends here, before its buffer is freed.
	if (label != NULL && fLabel != NULL && strcmp(label, fLabel) == 0)
		return;
	free(fLabel);
	fLabel = label != NULL ? strdup(label) : NULL;
	if (fSuper != NULL && CanTouch(fSuper)) {
		// A new label can change the item's width, so the menu is laid out again, not just
		// redrawn.
		fSuper->_Layout();
		fSuper->Invalidate();
	}
}

void BMenuItem::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (fSuper != NULL && CanTouch(fSuper))
		fSuper->Invalidate(fFrame);
}

void BMenuItem::SetMarked(bool marked)
{
	// Runs before the unchanged test below, so marking an already marked item still clears any
	// others. The others are cleared directly, without SetMarked, so _MarkChanged is reported just
	// for this item. Unmarking does not pick a replacement, which can leave a radio menu with no
	// mark.
	if (marked && fSuper != NULL && fSuper->IsRadioMode()) {
		for (int32 i = 0; i < fSuper->CountItems(); i++) {
			BMenuItem* other = fSuper->ItemAt(i);
			if (other != this && other->fMarked) {
				other->fMarked = false;
				if (CanTouch(fSuper))
					fSuper->Invalidate(other->fFrame);
			}
		}
	}
	if (marked == fMarked)
		return;
	fMarked = marked;
	if (fSuper != NULL) {
		if (CanTouch(fSuper))
			fSuper->Invalidate(fFrame);
		fSuper->_MarkChanged(this);
	}
}

void BMenuItem::SetTrigger(char trigger)
{
	fTrigger = trigger;
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = static_cast<uint8>(shortcut);
	fModifiers = shortcut != 0 ? modifiers | B_COMMAND_KEY : 0;
	if (fSuper != NULL && CanTouch(fSuper)) {
		fSuper->_Layout();
		fSuper->Invalidate();
	}
}

const char* BMenuItem::Label() const
{
	return fLabel;
}

bool BMenuItem::IsEnabled() const
{
	// An item is usable only if it, its submenu and the menu holding it are all enabled.
	if (!fEnabled)
		return false;
	if (fSubmenu != NULL && !fSubmenu->IsEnabled())
		return false;
	return fSuper == NULL || fSuper->IsEnabled();
}

bool BMenuItem::IsMarked() const
{
	return fMarked;
}

char BMenuItem::Trigger() const
{
	return fTrigger;
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	// Includes B_COMMAND_KEY whenever a shortcut is set, which the menu bar's shortcut search
	// relies on when it compares modifiers.
	if (modifiers != NULL)
		*modifiers = fModifiers;
	return static_cast<char>(fShortcut);
}

BMenu* BMenuItem::Submenu() const
{
	return fSubmenu;
}

BMenu* BMenuItem::Menu() const
{
	return fSuper;
}

BRect BMenuItem::Frame() const
{
	return fFrame;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	// Works on a copy so that the added fields do not pile up in the stored message with each
	// invocation.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("index", fSuper != NULL ? fSuper->IndexOf(this) : -1);
	if (Messenger().IsValid())
		return BInvoker::Invoke(&copy);
	// An item outside a menu has no default target either, so sending through the empty messenger
	// fails and that status is returned.
	BMessenger target = fSuper != NULL ? fSuper->_DefaultTarget() : BMessenger();
	return target.SendMessage(&copy);
}

void BMenuItem::GetContentSize(float* width, float* height)
{
	// Measuring needs the menu's font, so an item outside a menu reports zero.
	if (fSuper == NULL) {
		if (width != NULL)
			*width = 0;
		if (height != NULL)
			*height = 0;
		return;
	}
	if (width != NULL)
		*width = ceilf(fSuper->StringWidth(fLabel != NULL ? fLabel : ""));
	if (height != NULL)
		*height = control_look::LineHeight(fSuper);
}

void BMenuItem::TruncateLabel(float maxWidth, char* newLabel)
{
	if (newLabel == NULL)
		return;
	std::string shown = fSuper != NULL ? Truncated(fSuper, fLabel, maxWidth) : std::string(fLabel != NULL ? fLabel : "");
	strcpy(newLabel, shown.c_str());
}

BPoint BMenuItem::ContentLocation() const
{
	if (fSuper != NULL && fSuper->Layout() == B_ITEMS_IN_ROW)
		return BPoint(fFrame.left + 10, fFrame.top);
	// In a column the 20 pixels leave room for the check mark, which spans 6 to at most 16.
	return BPoint(fFrame.left + 20, fFrame.top);
}

void BMenuItem::DrawContent()
{
	if (fSuper == NULL || fLabel == NULL)
		return;
	bool enabled = IsEnabled();
	bool highlighted = fSelected && enabled;
	BPoint location = ContentLocation();
	// Finds where the label must stop. In a column with the frame's right edge at 200 and a
	// shortcut 50 wide, that is 200 - 8 - (50 + 16) = 126, while the shortcut starts at 142. A
	// submenu arrow takes 14 more.
	float right = fSuper->Layout() == B_ITEMS_IN_ROW ? fFrame.right - 2 : fFrame.right - 8;
	if (fSuper->Layout() != B_ITEMS_IN_ROW) {
		if (fShortcut != 0)
			right -= fSuper->StringWidth(ShortcutText(fShortcut, fModifiers).c_str()) + 16;
		if (fSubmenu != NULL)
			right -= 14;
	}
	std::string shown = Truncated(fSuper, fLabel, right - location.x);
	fSuper->SetHighColor(highlighted ? kSelectionText : (enabled ? kText : kDisabledText));
	fSuper->DrawString(shown.c_str(), BPoint(location.x, CenteredBaseline(fSuper, fFrame)));
}

void BMenuItem::_DrawMarkAndShortcut()
{
	bool enabled = IsEnabled();
	bool highlighted = fSelected && enabled;
	rgb_color color = highlighted ? kSelectionText : (enabled ? kText : kDisabledText);
	// Items in a row show just their label. The caller must make sure that fSuper is set.
	if (fSuper->Layout() == B_ITEMS_IN_ROW)
		return;
	if (fMarked) {
		// Shrinks the mark in low items: a frame height of 14 gives a side of 8, and 16 or more
		// gives 10.
		float side = min_c(10.0f, fFrame.Height() - 6);
		float top = floorf(fFrame.top + (fFrame.Height() + 1 - side) / 2);
		DrawCheckMark(fSuper, BRect(fFrame.left + 6, top, fFrame.left + 6 + side, top + side), color);
	}
	if (fShortcut != 0) {
		std::string text = ShortcutText(fShortcut, fModifiers);
		// The 8 and 14 must match the space DrawContent reserves, or label and shortcut would
		// overlap.
		float x = fFrame.right - 8 - (fSubmenu != NULL ? 14 : 0) - fSuper->StringWidth(text.c_str());
		fSuper->SetHighColor(highlighted ? kSelectionText : (enabled ? make_color(96, 96, 96) : kDisabledText));
		fSuper->DrawString(text.c_str(), BPoint(x, CenteredBaseline(fSuper, fFrame)));
	}
	if (fSubmenu != NULL) {
		BRect arrow(fFrame.right - 16, fFrame.top + 3, fFrame.right - 6, fFrame.bottom - 3);
		fSuper->SetHighColor(color);
		BPoint c(floorf((arrow.left + arrow.right) / 2), floorf((arrow.top + arrow.bottom) / 2));
		fSuper->FillTriangle(BPoint(c.x - 2, c.y - 4), BPoint(c.x - 2, c.y + 4), BPoint(c.x + 2, c.y));
	}
}

void BMenuItem::Draw()
{
	if (fSuper == NULL)
		return;
	// A selected but disabled item gets no highlight.
	bool highlighted = fSelected && IsEnabled();
	rgb_color background = fSuper->ViewColor();
	if (highlighted) {
		fSuper->SetHighColor(kSelection);
		if (fSuper->Layout() == B_ITEMS_IN_ROW)
			fSuper->FillRect(fFrame);
		else
			fSuper->FillRoundRect(fFrame.InsetByCopy(2, 0), 2, 2);
		background = kSelection;
	}
	// Text edges are blended against the low colour, so it must match the background before the
	// label is drawn.
	fSuper->SetLowColor(background);
	DrawContent();
	_DrawMarkAndShortcut();
}

void BMenuItem::Highlight(bool highlighted)
{
	if (highlighted == fSelected)
		return;
	fSelected = highlighted;
	// Just requests a redraw; the colours change when the menu next draws the item.
	if (fSuper != NULL && CanTouch(fSuper))
		fSuper->Invalidate(fFrame);
}

bool BMenuItem::IsSelected() const
{
	return fSelected;
}
