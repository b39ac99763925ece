/*
 * Keeps a menu's items in order, works out where each one goes and how large the menu must be, and
 * turns mouse and key input into a highlight, an open submenu or a chosen item. Changes to the
 * items run the layout again only when the calling thread holds the window's lock; otherwise
 * attaching to a window does it. While the menu is open, _TrackMouse and _TrackKey move the
 * highlight and hand opening, closing and choosing to a MenuSession shared with the menu, which is
 * told the menu's level. Menus and items point at each other through fSuperitem and fSubmenu, so
 * code that breaks one link must clear the other as well.
 */
#include <Menu.h>

#include <Application.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <SeparatorItem.h>
#include <Window.h>

#include "controls/ControlLook.h"
#include "controls/MenuSession.h"

#include <math.h>
#include <string.h>

using namespace control_look;

namespace {

const rgb_color kMenuBackground = {244, 244, 244, 255};
const float kMarkColumn = 20;

// True only when the view is in a window whose lock the calling thread holds. A null or detached
// view gives false, so callers skip layout and drawing instead of touching a window from the wrong
// thread.
bool CanTouch(BView* view)
{
	BWindow* window = view != NULL ? view->Window() : NULL;
	return window != NULL && window->LockingThread() == find_thread(NULL);
}

}

BMenu::BMenu(const char* name, menu_layout layout)
	: BView(BRect(0, 0, 10, 10), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
{
	// _Init sets fResizeToFit to true, so each constructor stores its own choice after the call,
	// not before it.
	_Init(layout);
	fResizeToFit = true;
}

BMenu::BMenu(const char* name, float width, float height)
	: BView(BRect(0, 0, width, height), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
{
	_Init(B_ITEMS_IN_MATRIX);
	fResizeToFit = false;
}

BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
	bool resizeToFit)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW)
{
	_Init(layout);
	fResizeToFit = resizeToFit;
}

void BMenu::_Init(menu_layout layout)
{
	fSuperitem = NULL;
	fSelected = NULL;
	fLayout = layout;
	fMaxContentWidth = 0;
	fPad[0] = fPad[1] = fPad[2] = fPad[3] = 0;
	fEnabled = true;
	fRadioMode = false;
	fLabelFromMarked = false;
	fTriggersEnabled = true;
	fResizeToFit = true;
	fPressedInside = false;
	fLevel = -1;
	SetViewColor(kMenuBackground);
	SetLowColor(kMenuBackground);
}

BMenu::~BMenu()
{
	// A menu still shown in its pop-up window (closing after a choice) is let go of first.
	shown_menus::WaitUntilHidden(this);
	// Each item is cut loose from this menu before it is deleted, so it does not refer to a menu
	// that is half destroyed.
	for (int32 i = CountItems() - 1; i >= 0; i--) {
		BMenuItem* item = ItemAt(i);
		item->_SetSuper(NULL);
		delete item;
	}
	fItems.MakeEmpty();
	// The opening item may outlive this menu. Its pointer is cleared only if it still leads here,
	// so a submenu set there since then is left alone.
	if (fSuperitem != NULL && fSuperitem->fSubmenu == this)
		fSuperitem->fSubmenu = NULL;
}

// #pragma mark - layout and drawing

float BMenu::_ItemHeight() const
{
	return control_look::LineHeight(const_cast<BMenu*>(this)) + 6;
}

// Sizes are given as BRect widths and heights, one less than the pixels covered. Either output may
// be null, and with apply false no item frame changes, which lets GetPreferredSize measure without
// side effects.
void BMenu::_ComputeLayout(float* outWidth, float* outHeight, bool apply)
{
	float itemHeight = _ItemHeight();
	if (fLayout == B_ITEMS_IN_ROW) {
		float height = fResizeToFit ? itemHeight + 1 : Bounds().Height();
		float x = 2;
		for (int32 i = 0; i < CountItems(); i++) {
			BMenuItem* item = ItemAt(i);
			float width = 0;
			if (dynamic_cast<BSeparatorItem*>(item) != NULL)
				width = 9;
			else {
				item->GetContentSize(&width, NULL);
				width += 20;
			}
			// Frames lie side by side from x = 2. An item with content 30 wide takes 50 and covers
			// 2 to 51, so the next one starts at 52.
			if (apply)
				item->fFrame = BRect(x, 1, x + width - 1, height - 1);
			x += width;
		}
		if (outWidth != NULL)
			*outWidth = x + 2;
		if (outHeight != NULL)
			*outHeight = height;
		return;
	}
	// In a matrix the caller places the items, so their frames stay as they are and the size is
	// simply the current one.
	if (fLayout == B_ITEMS_IN_MATRIX) {
		if (outWidth != NULL)
			*outWidth = Bounds().Width();
		if (outHeight != NULL)
			*outHeight = Bounds().Height();
		return;
	}
	float content = 0, shortcut = 0;
	bool anySubmenu = false;
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		float width = 0;
		item->GetContentSize(&width, NULL);
		content = max_c(content, width);
		uint32 modifiers = 0;
		char key = item->Shortcut(&modifiers);
		if (key != 0) {
			std::string text = (modifiers & B_SHIFT_KEY) ? "Shift+" : "";
			if (modifiers & B_OPTION_KEY)
				text += "Alt+";
			text += "Ctrl+W";
			// The shortcut text is measured with the letter W, whatever the real key is, so the
			// column depends on the modifiers and not on the key.
			shortcut = max_c(shortcut, StringWidth(text.c_str()));
		}
		if (item->Submenu() != NULL)
			anySubmenu = true;
	}
	// Zero or less means no limit. Only the content is capped; the shortcut and submenu columns
	// are added in full afterwards.
	if (fMaxContentWidth > 0 && content > fMaxContentWidth)
		content = fMaxContentWidth;
	// With content 80 and no shortcut or submenu this is 1 + 20 + 80 + 14 = 115. Items then cover
	// x from 1 to 113 and the width returned is 114, which leaves the outermost pixel column on
	// each side to the border that Draw strokes.
	float width = 1 + kMarkColumn + content + (shortcut > 0 ? shortcut + 24 : 0) + (anySubmenu ? 16 : 0) + 14;
	width = ceilf(max_c(width, 60.0f));
	// Rows begin at 3, below the border. Two rows of height 20 cover 3 to 22 and 23 to 42, y ends
	// at 43 and the height returned is 45.
	float y = 3;
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		float height = itemHeight;
		if (dynamic_cast<BSeparatorItem*>(item) != NULL)
			height = 9;
		if (apply)
			item->fFrame = BRect(1, y, width - 2, y + height - 1);
		y += height;
	}
	if (outWidth != NULL)
		*outWidth = width - 1;
	if (outHeight != NULL)
		*outHeight = y + 2;
}

void BMenu::_Layout()
{
	float width, height;
	_ComputeLayout(&width, &height, true);
	// Item frames are set even without a window, but the view is resized only once it has one;
	// AttachedToWindow calls this again for that.
	if (!fResizeToFit || Window() == NULL)
		return;
	if (fLayout == B_ITEMS_IN_ROW) {
		// A bar keeps the width it follows (usually its window's) and takes the height of its items.
		if (Bounds().Height() != height)
			ResizeTo(Bounds().Width(), height);
	} else if (Bounds().Width() != width || Bounds().Height() != height) {
		ResizeTo(width, height);
	}
}

void BMenu::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	if (fLayout != B_ITEMS_IN_ROW) {
		SetHighColor(kDarkShadow);
		StrokeRect(bounds);
	}
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		// Only items that touch the update area draw, so selecting an item repaints just the rows
		// _SelectItem invalidated.
		if (item->fFrame.Intersects(updateRect))
			item->Draw();
	}
}

void BMenu::FrameResized(float width, float height)
{
	if (fLayout == B_ITEMS_IN_ROW)
		Invalidate();
	BView::FrameResized(width, height);
}

void BMenu::AttachedToWindow()
{
	BView::AttachedToWindow();
	_Layout();
}

void BMenu::DetachedFromWindow()
{
	BView::DetachedFromWindow();
}

// The view's own input hooks do not steer the menu. Input for an open menu comes through _TrackKey
// and _TrackMouse.
void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	BView::KeyDown(bytes, numBytes);
}

void BMenu::MouseDown(BPoint where)
{
	BView::MouseDown(where);
}

void BMenu::MouseUp(BPoint where)
{
	BView::MouseUp(where);
}

void BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BView::MouseMoved(where, transit, dragMessage);
}

void BMenu::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

// #pragma mark - items

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item already in a menu is refused, so no item has two owners. An index equal to the count
	// appends.
	if (item == NULL || item->fSuper != NULL || index < 0 || index > CountItems())
		return false;
	if (!fItems.AddItem(item, index))
		return false;
	item->_SetSuper(this);
	// An item that arrives marked has its mark taken off and set again through SetMarked, now that
	// it belongs to this menu, so that the one-mark rule of radio mode can apply to it.
	if (item->IsMarked() && fRadioMode) {
		item->fMarked = false;
		item->SetMarked(true);
	}
	if (CanTouch(this)) {
		_Layout();
		Invalidate();
	}
	return true;
}

bool BMenu::AddItem(BMenuItem* item, BRect frame)
{
	if (fLayout != B_ITEMS_IN_MATRIX || !AddItem(item, CountItems()))
		return false;
	// The frame is set after the item is added, and it lasts because layout leaves frames alone in
	// a matrix.
	item->fFrame = frame;
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	return AddItem(submenu, CountItems());
}

bool BMenu::AddItem(BMenu* submenu, int32 index)
{
	if (submenu == NULL)
		return false;
	BMenuItem* item = new BMenuItem(submenu);
	if (!AddItem(item, index)) {
		// On failure the links between item and submenu are cut before the item is deleted, so the
		// caller still has the submenu.
		item->fSubmenu = NULL;
		submenu->fSuperitem = NULL;
		delete item;
		return false;
	}
	return true;
}

bool BMenu::AddList(BList* list, int32 index)
{
	if (list == NULL)
		return false;
	for (int32 i = 0; i < list->CountItems(); i++) {
		// Stops at the first item refused; those before it stay in the menu.
		if (!AddItem(static_cast<BMenuItem*>(list->ItemAt(i)), index + i))
			return false;
	}
	return true;
}

bool BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem());
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	// An item that is not here has index -1, for which the indexed version finds nothing, so the
	// result is false.
	return RemoveItem(IndexOf(item)) != NULL;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = static_cast<BMenuItem*>(fItems.RemoveItem(index));
	if (item == NULL)
		return NULL;
	item->_SetSuper(NULL);
	// The highlight must not keep pointing at an item the caller may now delete.
	if (fSelected == item)
		fSelected = NULL;
	if (CanTouch(this)) {
		_Layout();
		Invalidate();
	}
	return item;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	for (int32 i = 0; i < count; i++) {
		// The same index is used each time because later items slide down. Index 2 with count 3
		// removes the items that were at 2, 3 and 4.
		BMenuItem* item = RemoveItem(index);
		if (deleteItems)
			delete item;
	}
	return true;
}

bool BMenu::RemoveItem(BMenu* submenu)
{
	int32 index = IndexOf(submenu);
	if (index < 0)
		return false;
	BMenuItem* item = RemoveItem(index);
	// Removing a submenu hands the submenu back, not its item.
	item->fSubmenu = NULL;
	submenu->fSuperitem = NULL;
	delete item;
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	return static_cast<BMenuItem*>(fItems.ItemAt(index));
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != NULL ? item->Submenu() : NULL;
}

int32 BMenu::CountItems() const
{
	return fItems.CountItems();
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
	return fItems.IndexOf(item);
}

int32 BMenu::IndexOf(BMenu* submenu) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (ItemAt(i)->Submenu() == submenu)
			return i;
	}
	return -1;
}

// Searches depth first: an item is tested before its submenu, and that submenu before the next
// item. The first match wins.
BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		if (item->Message() != NULL && item->Message()->what == command)
			return item;
		if (item->Submenu() != NULL) {
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
		}
	}
	return NULL;
}

BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == NULL)
		return NULL;
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		if (item->Label() != NULL && strcmp(item->Label(), label) == 0)
			return item;
		if (item->Submenu() != NULL) {
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
		}
	}
	return NULL;
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	// A failure does not stop the loop. The remaining items still get the target, and the last
	// error is returned. Items inside submenus are not reached.
	for (int32 i = 0; i < CountItems(); i++) {
		status_t itemResult = ItemAt(i)->SetTarget(target);
		if (itemResult != B_OK)
			result = itemResult;
	}
	return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	for (int32 i = 0; i < CountItems(); i++)
		ItemAt(i)->SetTarget(messenger);
	return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (CanTouch(this))
		Invalidate();
	// The item that opens this menu is redrawn too, if the calling thread holds the lock of the
	// window that item is in.
	if (fSuperitem != NULL && fSuperitem->Menu() != NULL && CanTouch(fSuperitem->Menu()))
		fSuperitem->Menu()->Invalidate(fSuperitem->Frame());
}

void BMenu::SetRadioMode(bool radioMode)
{
	fRadioMode = radioMode;
	// A label taken from the marked item needs radio mode, so the two settings move together:
	// ending radio mode ends it, and SetLabelFromMarked(true) turns radio mode on.
	if (!radioMode)
		fLabelFromMarked = false;
}

void BMenu::SetTriggersEnabled(bool enabled)
{
	fTriggersEnabled = enabled;
}

void BMenu::SetMaxContentWidth(float width)
{
	// Only stored here; it takes effect at the next layout.
	fMaxContentWidth = width;
}

void BMenu::SetLabelFromMarked(bool labelFromMarked)
{
	fLabelFromMarked = labelFromMarked;
	if (labelFromMarked)
		fRadioMode = true;
}

bool BMenu::IsLabelFromMarked()
{
	return fLabelFromMarked;
}

bool BMenu::IsEnabled() const
{
	if (!fEnabled)
		return false;
	// A menu counts as enabled only if every menu above it is, so disabling one disables the whole
	// branch below it.
	BMenu* super = Supermenu();
	return super == NULL || super->IsEnabled();
}

bool BMenu::IsRadioMode() const
{
	return fRadioMode;
}

bool BMenu::AreTriggersEnabled() const
{
	return fTriggersEnabled;
}

float BMenu::MaxContentWidth() const
{
	return fMaxContentWidth;
}

BMenuItem* BMenu::FindMarked()
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (ItemAt(i)->IsMarked())
			return ItemAt(i);
	}
	return NULL;
}

BMenu* BMenu::Supermenu() const
{
	return fSuperitem != NULL ? fSuperitem->Menu() : NULL;
}

BMenuItem* BMenu::Superitem() const
{
	return fSuperitem;
}

void BMenu::GetPreferredSize(float* width, float* height)
{
	_ComputeLayout(width, height, false);
}

void BMenu::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BMenu::SetItemMargins(float left, float top, float right, float bottom)
{
	fPad[0] = left;
	fPad[1] = top;
	fPad[2] = right;
	fPad[3] = bottom;
}

void BMenu::GetItemMargins(float* left, float* top, float* right, float* bottom) const
{
	if (left != NULL)
		*left = fPad[0];
	if (top != NULL)
		*top = fPad[1];
	if (right != NULL)
		*right = fPad[2];
	if (bottom != NULL)
		*bottom = fPad[3];
}

menu_layout BMenu::Layout() const
{
	return fLayout;
}

// Opens below an item of a row and to the right of an item in other layouts. In a column, the
// shift of 2 up and the first row's offset of 3 put the submenu's first row one pixel below the
// top of its opener.
BPoint BMenu::ScreenLocation()
{
	if (fSuperitem != NULL && fSuperitem->Menu() != NULL && fSuperitem->Menu()->Window() != NULL) {
		BMenu* super = fSuperitem->Menu();
		BRect frame = super->ConvertToScreen(fSuperitem->Frame());
		if (super->Layout() == B_ITEMS_IN_ROW)
			return BPoint(frame.left, frame.bottom + 1);
		return BPoint(frame.right + 1, frame.top - 2);
	}
	return BPoint(0, 0);
}

// #pragma mark - kit-private

BMenuItem* BMenu::_ItemAt(BPoint where) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		if (item->fFrame.Contains(where))
			return item;
	}
	return NULL;
}

bool BMenu::_IsSelectable(BMenuItem* item) const
{
	return item != NULL && item->IsEnabled() && dynamic_cast<BSeparatorItem*>(item) == NULL;
}

// Keeps fSelected and the flag inside the items in step, so at most one item is highlighted
// through here. Null clears the highlight.
void BMenu::_SelectItem(BMenuItem* item)
{
	if (item == fSelected)
		return;
	if (fSelected != NULL) {
		fSelected->fSelected = false;
		if (Window() != NULL)
			Invalidate(fSelected->fFrame);
	}
	fSelected = item;
	if (item != NULL) {
		item->fSelected = true;
		if (Window() != NULL)
			Invalidate(item->fFrame);
	}
}

BMenuItem* BMenu::_SelectedItem() const
{
	return fSelected;
}

void BMenu::_SetSession(std::shared_ptr<MenuSession> session, int32 level)
{
	fSession = std::move(session);
	fLevel = level;
	fPressedInside = false;
}

std::shared_ptr<MenuSession> BMenu::_Session() const
{
	return fSession;
}

BMessenger BMenu::_DefaultTarget() const
{
	// The topmost menu decides for the whole tree: its fallback target if valid, then the window
	// if it is a menu bar in one, and the application otherwise.
	const BMenu* root = this;
	while (root->Supermenu() != NULL)
		root = root->Supermenu();
	if (root->fFallbackTarget.IsValid())
		return root->fFallbackTarget;
	if (dynamic_cast<const BMenuBar*>(root) != NULL && root->Window() != NULL)
		return BMessenger(root->Window());
	return BMessenger(be_app);
}

void BMenu::_ItemChosen(BMenuItem* item, bool deliver)
{
	if (item == NULL)
		return;
	// The mark is set before the message goes out, so it is already in place when the item is
	// invoked.
	if (fRadioMode)
		item->SetMarked(true);
	if (deliver)
		item->Invoke();
}

void BMenu::_MarkChanged(BMenuItem* item)
{
	if (!fLabelFromMarked || fSuperitem == NULL)
		return;
	BMenu* opener = fSuperitem->Menu();
	// The whole opener is redrawn, but only if this thread holds its window's lock; otherwise
	// nothing is redrawn here.
	if (opener != NULL && CanTouch(opener))
		opener->Invalidate();
}

void BMenu::_TrackMouse(uint32 kind, BPoint where)
{
	// The local copy keeps the session alive through this call, even if fSession is replaced by
	// what the session does.
	std::shared_ptr<MenuSession> session = fSession;
	if (!session)
		return;
	if (!Bounds().Contains(where)) {
		// Leaving the menu drops the highlight, unless it belongs to the item whose submenu is open.
		if (kind == B_MOUSE_MOVED && fSelected != NULL && fSelected->Submenu() == NULL)
			_SelectItem(NULL);
		// A point outside goes to the session in screen coordinates, which mean the same to menus
		// in different windows, along with the level it came from.
		session->Route(kind, ConvertToScreen(where), fLevel);
		return;
	}
	BMenuItem* item = _ItemAt(where);
	// Separators and disabled items count as no item, so moving onto one drops the highlight and
	// closes the submenus above this level.
	if (!_IsSelectable(item))
		item = NULL;
	switch (kind) {
		case B_MOUSE_DOWN:
		case B_MOUSE_MOVED:
			// Moves within the highlighted item do nothing, so its submenu is not opened over and
			// over.
			if (item != fSelected) {
				_SelectItem(item);
				if (item != NULL && item->Submenu() != NULL)
					session->OpenSubmenu(fLevel, item, ConvertToScreen(item->Frame()));
				else
					session->CloseAbove(fLevel);
			}
			break;
		case B_MOUSE_UP:
			// An item with a submenu cannot be chosen by releasing on it, and the session can
			// refuse a release through MayChoose.
			if (item != NULL && item->Submenu() == NULL && session->MayChoose())
				session->Choose(item);
			break;
		default:
			break;
	}
}

void BMenu::_MoveSelection(int32 direction)
{
	int32 count = CountItems();
	if (count == 0)
		return;
	// With nothing highlighted the start lies just outside the list, so down lands on the first
	// item and up on the last.
	int32 index = fSelected != NULL ? IndexOf(fSelected) : (direction > 0 ? -1 : count);
	for (int32 step = 0; step < count; step++) {
		// Adding count keeps the sum from going negative. With 4 items, up from 0 gives (0 - 1 +
		// 4) % 4 = 3. At most count steps are tried, so a menu with nothing selectable ends the
		// loop with the highlight unchanged.
		index = (index + direction + count) % count;
		if (_IsSelectable(ItemAt(index))) {
			_SelectItem(ItemAt(index));
			return;
		}
	}
}

void BMenu::_TrackKey(const char* bytes, int32 numBytes)
{
	std::shared_ptr<MenuSession> session = fSession;
	// Only single-byte keys are handled; characters of several bytes are ignored.
	if (!session || numBytes != 1)
		return;
	switch (bytes[0]) {
		case B_UP_ARROW:
			_MoveSelection(-1);
			// The arrow moved the highlight, so a submenu opened from the former item must go.
			session->CloseAbove(fLevel);
			break;
		case B_DOWN_ARROW:
			_MoveSelection(1);
			session->CloseAbove(fLevel);
			break;
		case B_RIGHT_ARROW:
			if (fSelected != NULL && fSelected->Submenu() != NULL)
				session->OpenSubmenu(fLevel, fSelected, ConvertToScreen(fSelected->Frame()), true);
			break;
		case B_LEFT_ARROW:
			// Closing above the level below closes this menu itself. At level 0 there is no parent
			// to go back to, so the key does nothing.
			if (fLevel > 0)
				session->CloseAbove(fLevel - 1);
			break;
		case B_ENTER:
		case B_SPACE:
			if (fSelected != NULL && fSelected->Submenu() != NULL)
				session->OpenSubmenu(fLevel, fSelected, ConvertToScreen(fSelected->Frame()), true);
			else if (fSelected != NULL)
				session->Choose(fSelected);
			break;
		case B_ESCAPE:
			// Escape goes back one level at a time: a menu at level 2 closes everything above
			// level 1, and only at level 0 is the whole session cancelled.
			if (fLevel > 0)
				session->CloseAbove(fLevel - 1);
			else
				session->Cancel();
			break;
		default:
			break;
	}
}
