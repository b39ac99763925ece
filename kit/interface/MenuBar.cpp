#include <MenuBar.h>

#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include "controls/ControlLook.h"
#include "controls/MenuSession.h"

#include <ctype.h>

using namespace control_look;

namespace {

const uint32 kModifierMask = B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;
const rgb_color kBarBackground = {232, 232, 232, 255};

BMenuItem* FindShortcut(BMenu* menu, uint32 key, uint32 modifiers, bool exact)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		uint32 itemModifiers = 0;
		char shortcut = item->Shortcut(&itemModifiers);
		if (shortcut != 0 && tolower(static_cast<uint8>(shortcut)) == static_cast<int>(key)) {
			itemModifiers &= kModifierMask;
			// Shift held for an item that does not ask for it still counts (Caps Lock, shifted layouts),
			// but an item that matches exactly wins.
			if (itemModifiers == modifiers || (!exact && itemModifiers == (modifiers & ~B_SHIFT_KEY)))
				return item;
		}
		if (item->Submenu() != NULL) {
			if (BMenuItem* found = FindShortcut(item->Submenu(), key, modifiers, exact))
				return found;
		}
	}
	return NULL;
}

// Command-key presses the window did not claim for its own shortcuts.
bool MenuShortcut(BWindow* window, BMenuBar* bar, uint32 key, uint32 modifiers)
{
	if (bar == NULL)
		return false;
	if (key >= 1 && key <= 26)
		key = 'a' + key - 1;
	key = static_cast<uint32>(tolower(static_cast<int>(key)));
	modifiers &= kModifierMask;
	if ((modifiers & B_COMMAND_KEY) == 0)
		return false;
	// The window may bring its items up to date first, as it does before a menu opens.
	window->MenusBeginning();
	BMenuItem* item = FindShortcut(bar, key, modifiers, true);
	if (item == NULL)
		item = FindShortcut(bar, key, modifiers, false);
	if (item != NULL && item->IsEnabled() && item->Menu() != NULL)
		item->Menu()->_ItemChosen(item, true);
	window->MenusEnded();
	return item != NULL;
}

bool MenuHolds(BMenu* menu, BMenuItem* item)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* other = menu->ItemAt(i);
		if (other == item || (other->Submenu() != NULL && MenuHolds(other->Submenu(), item)))
			return true;
	}
	return false;
}

struct RegisterShortcutHook {
	RegisterShortcutHook() { BWindow::_SetMenuShortcutHook(&MenuShortcut); }
} sRegisterShortcutHook;

}

BMenuBar::BMenuBar(BRect frame, const char* title, uint32 resizingMode, menu_layout layout, bool resizeToFit)
	: BMenu(frame, title, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout, resizeToFit), fOpenIndex(-1),
	  fBorder(B_BORDER_FRAME), fTakesKeyMenu(true), fMenusBegun(false)
{
	SetViewColor(kBarBackground);
	SetLowColor(kBarBackground);
}

BMenuBar::~BMenuBar()
{
	if (fSession)
		fSession->Cancel();
}

void BMenuBar::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	if (Layout() == B_ITEMS_IN_ROW) {
		SetHighColor(kLight);
		StrokeLine(bounds.LeftTop(), bounds.RightTop());
		SetHighColor(kShadow);
		StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
	} else {
		SetHighColor(kShadow);
		StrokeRect(bounds);
	}
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		if (item->Frame().Intersects(updateRect))
			item->Draw();
	}
}

void BMenuBar::FrameResized(float width, float height)
{
	Invalidate();
	BMenu::FrameResized(width, height);
}

void BMenuBar::AttachedToWindow()
{
	BMenu::AttachedToWindow();
	if (fTakesKeyMenu && Window()->KeyMenuBar() == NULL)
		Window()->SetKeyMenuBar(this);
}

void BMenuBar::DetachedFromWindow()
{
	if (fSession)
		fSession->Cancel();
	if (Window()->KeyMenuBar() == this)
		Window()->SetKeyMenuBar(NULL);
	BMenu::DetachedFromWindow();
}

BRect BMenuBar::_TitleFrame(int32 index)
{
	BMenuItem* item = ItemAt(index);
	return item != NULL ? item->Frame() : BRect();
}

bool BMenuBar::_IsOpen() const
{
	return fSession && !fSession->IsFinished();
}

void BMenuBar::_Open(int32 index, bool selectFirst)
{
	BMenuItem* item = ItemAt(index);
	if (item == NULL || !item->IsEnabled() || Window() == NULL)
		return;
	if (fSession && !fSession->IsFinished())
		fSession->Cancel();
	BMenu* menu = item->Submenu();
	if (menu == NULL)
		return;
	// The session just cancelled may still be taking the menu out of its window; menu windows never wait
	// for another window, so this wait is short and bounded.
	shown_menus::WaitUntilHidden(menu);
	auto session = std::make_shared<MenuSession>(menu, false, true);
	std::vector<BRect> titles;
	for (int32 i = 0; i < CountItems(); i++)
		titles.push_back(ConvertToScreen(_TitleFrame(i)));
	BRect title = _TitleFrame(index);
	session->SetOpener(BMessenger(this), ConvertToScreen(Bounds()), titles, index);
	// A menu field's pop-up is at least as wide as the field's button.
	if (Layout() != B_ITEMS_IN_ROW || !fTakesKeyMenu)
		session->SetMinimumWidth(title.Width());
	BPoint where = Layout() == B_ITEMS_IN_ROW ? ConvertToScreen(BPoint(title.left, Bounds().bottom + 1))
		: ConvertToScreen(BPoint(title.right + 1, title.top));
	if (!fMenusBegun) {
		fMenusBegun = true;
		Window()->MenusBeginning();
	}
	if (session->Open(where) != B_OK)
		return;
	fSession = session;
	fOpenIndex = index;
	_SelectItem(item);
	Invalidate();
	if (selectFirst)
		session->SelectFirst(0);
}

void BMenuBar::_Ended(BMessage* message)
{
	BMenu* menu = NULL;
	message->FindPointer("menu", reinterpret_cast<void**>(&menu));
	// The choice is made here, on the bar's thread and under its window's lock, as the bar's window draws
	// the marked item; the item counts only if the bar still holds it (the window may have rebuilt the menu
	// since the menus closed).
	BMenuItem* chosen = NULL;
	if (message->FindPointer("chosen", reinterpret_cast<void**>(&chosen)) == B_OK && chosen != NULL
		&& menu != NULL && IndexOf(menu) >= 0 && MenuHolds(menu, chosen) && chosen->Menu() != NULL)
		chosen->Menu()->_ItemChosen(chosen, message->GetBool("deliver", true));
	BMenuItem* open = ItemAt(fOpenIndex);
	// A session replaced by a newer one (the user moved to another title) ends without closing the bar.
	if (fSession && !fSession->IsFinished())
		return;
	if (open != NULL && open->Submenu() != menu && fSession)
		return;
	fSession.reset();
	fOpenIndex = -1;
	_SelectItem(NULL);
	Invalidate();
	if (fMenusBegun && Window() != NULL) {
		fMenusBegun = false;
		Window()->MenusEnded();
	}
}

void BMenuBar::MouseDown(BPoint where)
{
	BMenuItem* item = _ItemAt(where);
	if (item == NULL || !item->IsEnabled() || !IsEnabled())
		return;
	int32 index = IndexOf(item);
	if (item->Submenu() == NULL) {
		item->Invoke();
		return;
	}
	if (_IsOpen() && index == fOpenIndex) {
		fSession->Cancel();
		return;
	}
	_Open(index);
}

void BMenuBar::MouseUp(BPoint where)
{
	BMenu::MouseUp(where);
}

void BMenuBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BMenu::MouseMoved(where, transit, dragMessage);
}

void BMenuBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgMenuEnded:
			_Ended(message);
			break;
		case kMsgMenuSwitch: {
			int32 index = message->GetInt32("index", -1);
			if (index >= 0 && index != fOpenIndex && _IsOpen())
				_Open(index);
			break;
		}
		default:
			BMenu::MessageReceived(message);
	}
}

void BMenuBar::SetBorder(menu_bar_border border)
{
	fBorder = border;
	Invalidate();
}

menu_bar_border BMenuBar::Border() const
{
	return fBorder;
}
