#include "MenuSession.h"

#include <Application.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <Screen.h>
#include <SeparatorItem.h>

#include <math.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <map>

namespace shown_menus {

namespace {

std::mutex sLock;
std::condition_variable sChanged;
std::map<BMenu*, std::weak_ptr<MenuSession>> sShown;

}

void Add(BMenu* menu, const std::shared_ptr<MenuSession>& session)
{
	std::lock_guard<std::mutex> lock(sLock);
	sShown[menu] = session;
}

void Remove(BMenu* menu)
{
	{
		std::lock_guard<std::mutex> lock(sLock);
		sShown.erase(menu);
	}
	sChanged.notify_all();
}

void WaitUntilHidden(BMenu* menu)
{
	std::shared_ptr<MenuSession> session;
	{
		std::lock_guard<std::mutex> lock(sLock);
		auto it = sShown.find(menu);
		if (it == sShown.end())
			return;
		session = it->second.lock();
	}
	if (session)
		session->Cancel();
	// Menu windows never wait for any other window, so this wait ends; the bound only guards a stuck one.
	std::unique_lock<std::mutex> lock(sLock);
	sChanged.wait_for(lock, std::chrono::seconds(5), [menu] { return sShown.count(menu) == 0; });
}

}

MenuSession::MenuSession(BMenu* root, bool synchronous, bool deliver)
	: fRoot(root), fSynchronous(synchronous), fDeliver(deliver), fAutoDelete(false), fOpenWindows(0),
	  fFinished(false), fCompleted(false), fChosen(NULL), fDone(-1), fOpenTitle(-1), fMinWidth(0),
	  fOpenTime(0), fMoved(false), fPressed(false)
{
	if (synchronous)
		fDone = create_sem(0, "menu session");
}

MenuSession::~MenuSession()
{
	if (fDone >= 0)
		delete_sem(fDone);
}

void MenuSession::SetOpener(BMessenger opener, BRect openerFrame, const std::vector<BRect>& titles, int32 openTitle)
{
	std::lock_guard<std::mutex> lock(fLock);
	fOpener = opener;
	fOpenerFrame = openerFrame;
	fTitles = titles;
	fOpenTitle = openTitle;
}

void MenuSession::SetMinimumWidth(float width)
{
	std::lock_guard<std::mutex> lock(fLock);
	fMinWidth = width;
}

void MenuSession::SetAutoDelete(bool autoDelete)
{
	std::lock_guard<std::mutex> lock(fLock);
	fAutoDelete = autoDelete;
}

status_t MenuSession::Open(BPoint where)
{
	float minWidth;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fFinished || fAttached.count(fRoot) != 0)
			return B_BUSY;
		fOpenPoint = where;
		fOpenTime = system_time();
		minWidth = fMinWidth;
	}
	new MenuWindow(shared_from_this(), fRoot, 0, where, BRect(), minWidth);
	return B_OK;
}

void MenuSession::OpenSubmenu(int32 parentLevel, BMenuItem* item, BRect itemFrame, bool selectFirst)
{
	BMenu* submenu = item != NULL ? item->Submenu() : NULL;
	if (submenu == NULL)
		return;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fFinished)
			return;
		_CloseAboveLocked(parentLevel);
		// A submenu still detaching from its previous window opens at the next pointer move instead.
		if (fAttached.count(submenu) != 0)
			return;
	}
	MenuWindow* window = new MenuWindow(shared_from_this(), submenu, parentLevel + 1,
		BPoint(itemFrame.right + 1, itemFrame.top - 2), itemFrame, 0);
	if (selectFirst)
		BMessenger(window).SendMessage(kMsgMenuOpenDone);
}

void MenuSession::CloseAbove(int32 level)
{
	std::lock_guard<std::mutex> lock(fLock);
	_CloseAboveLocked(level);
}

void MenuSession::SelectFirst(int32 level)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (level >= 0 && level < static_cast<int32>(fLevels.size()))
		fLevels[level].window.SendMessage(kMsgMenuOpenDone);
}

void MenuSession::_CloseAboveLocked(int32 level)
{
	while (static_cast<int32>(fLevels.size()) > level + 1) {
		fLevels.back().window.SendMessage(kMsgMenuClose);
		fLevels.pop_back();
	}
}

bool MenuSession::Choose(BMenuItem* item)
{
	bool deliver;
	BMessenger opener;
	{
		std::unique_lock<std::mutex> lock(fLock);
		if (fFinished)
			return false;
		deliver = fDeliver;
		opener = fOpener;
		_FinishLocked(item);
	}
	// The opener hears that the menus are over before the item's message arrives, as it would if the menus
	// had run on its own thread: its bar no longer shows the title open while the command runs.
	if (opener.IsValid()) {
		BMessage ended(kMsgMenuEnded);
		ended.AddPointer("menu", fRoot);
		opener.SendMessage(&ended);
	}
	// A menu opened from a bar or a field belongs to the opener's window, whose thread draws the marked item
	// (a field shows it as its label): that thread marks and invokes the item when the session completes
	// (kMsgMenuEnded with "chosen"), once no menu window touches the items any more. A pop-up has no other
	// owner, so its item is chosen here, on the thread of the window that shows it, which detaches its menu
	// only after this message is handled.
	if (!opener.IsValid() && item != NULL && item->Menu() != NULL)
		item->Menu()->_ItemChosen(item, deliver);
	return true;
}

void MenuSession::Cancel()
{
	std::unique_lock<std::mutex> lock(fLock);
	if (fFinished)
		return;
	_FinishLocked(NULL);
	_CompleteIfDone(lock);
}

bool MenuSession::IsFinished() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fFinished;
}

void MenuSession::_FinishLocked(BMenuItem* chosen)
{
	fFinished = true;
	fChosen = chosen;
	for (auto it = fLevels.rbegin(); it != fLevels.rend(); ++it)
		it->window.SendMessage(kMsgMenuClose);
	fLevels.clear();
}

void MenuSession::_CompleteIfDone(std::unique_lock<std::mutex>& lock)
{
	if (!fFinished || fOpenWindows > 0 || fCompleted)
		return;
	fCompleted = true;
	bool synchronous = fSynchronous;
	bool autoDelete = fAutoDelete;
	BMessenger opener = fOpener;
	BMenu* root = fRoot;
	BMenuItem* chosen = fChosen;
	bool deliver = fDeliver;
	sem_id done = fDone;
	lock.unlock();
	if (synchronous) {
		release_sem(done);
		return;
	}
	if (opener.IsValid()) {
		BMessage ended(kMsgMenuEnded);
		ended.AddPointer("menu", root);
		ended.AddPointer("chosen", chosen);
		ended.AddBool("deliver", deliver);
		opener.SendMessage(&ended);
	}
	if (autoDelete)
		delete root;
}

BMenuItem* MenuSession::Wait()
{
	if (!fSynchronous)
		return NULL;
	// A window waiting for its own pop-up keeps drawing, so that it does not look frozen behind the menu.
	BWindow* window = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(NULL)));
	while (true) {
		status_t result = window != NULL ? acquire_sem_etc(fDone, 1, B_RELATIVE_TIMEOUT, 50000) : acquire_sem(fDone);
		if (result == B_OK)
			break;
		if (result != B_TIMED_OUT && result != B_INTERRUPTED)
			break;
		if (window != NULL)
			window->UpdateIfNeeded();
	}
	std::lock_guard<std::mutex> lock(fLock);
	return fChosen;
}

void MenuSession::NotePointer(uint32 kind, BPoint screenWhere, bool insideMenu)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fabsf(screenWhere.x - fOpenPoint.x) > 3 || fabsf(screenWhere.y - fOpenPoint.y) > 3)
		fMoved = true;
	if (kind == B_MOUSE_DOWN && insideMenu)
		fPressed = true;
}

bool MenuSession::MayChoose() const
{
	// A release after a press inside a menu chooses; so does the release that ends a press-and-drag from
	// where the menu opened, unless it comes so soon that it is the opening click's own, slightly shaken.
	std::lock_guard<std::mutex> lock(fLock);
	return fPressed || (fMoved && system_time() - fOpenTime > 200000);
}

void MenuSession::Route(uint32 kind, BPoint screenWhere, int32 fromLevel)
{
	std::unique_lock<std::mutex> lock(fLock);
	if (fFinished)
		return;
	for (int32 i = static_cast<int32>(fLevels.size()) - 1; i >= 0; i--) {
		if (i != fromLevel && fLevels[i].frame.Contains(screenWhere)) {
			BMessage routed(kMsgMenuRouted);
			routed.AddInt32("kind", static_cast<int32>(kind));
			routed.AddPoint("screen_where", screenWhere);
			fLevels[i].window.SendMessage(&routed);
			return;
		}
	}
	// Outside every open menu: over another title of the opening bar the menus switch.
	int32 title = -1;
	for (size_t i = 0; i < fTitles.size(); i++) {
		if (fTitles[i].Contains(screenWhere))
			title = static_cast<int32>(i);
	}
	if (title >= 0 && title != fOpenTitle && (kind == B_MOUSE_MOVED || kind == B_MOUSE_DOWN)) {
		fOpenTitle = title;
		BMessage message(kMsgMenuSwitch);
		message.AddInt32("index", title);
		fOpener.SendMessage(&message);
		return;
	}
	// A click anywhere else (the open title included) closes the menus; so does the release that ends a
	// press-and-drag from the bar away from every menu.
	if (kind == B_MOUSE_DOWN || (kind == B_MOUSE_UP && fMoved && !fPressed && title < 0)) {
		_FinishLocked(NULL);
		_CompleteIfDone(lock);
	}
}

bool MenuSession::Key(const char* bytes, int32 numBytes, int32 fromLevel)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fFinished || fLevels.empty())
		return false;
	int32 deepest = static_cast<int32>(fLevels.size()) - 1;
	if (deepest == fromLevel)
		return false;
	BMessage key(kMsgMenuKey);
	key.AddString("bytes", std::string(bytes, static_cast<size_t>(numBytes)).c_str());
	fLevels[deepest].window.SendMessage(&key);
	return true;
}

int32 MenuSession::DeepestLevel() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return static_cast<int32>(fLevels.size()) - 1;
}

void MenuSession::_WindowOpened(MenuWindow* window, BMenu* menu, int32 level, BRect frame)
{
	shown_menus::Add(menu, shared_from_this());
	std::lock_guard<std::mutex> lock(fLock);
	fOpenWindows++;
	fAttached.insert(menu);
	if (fFinished) {
		BMessenger(window).SendMessage(kMsgMenuClose);
		return;
	}
	if (static_cast<int32>(fLevels.size()) > level) {
		// Replacing a level closes what was open there and above.
		_CloseAboveLocked(level - 1);
	}
	while (static_cast<int32>(fLevels.size()) < level)
		fLevels.push_back(Level{NULL, BMessenger(), BRect()});
	fLevels.push_back(Level{menu, BMessenger(window), frame});
}

void MenuSession::_WindowGone(BMenu* menu)
{
	shown_menus::Remove(menu);
	std::unique_lock<std::mutex> lock(fLock);
	fAttached.erase(menu);
	fOpenWindows--;
	for (size_t i = 0; i < fLevels.size(); i++) {
		if (fLevels[i].menu == menu) {
			fLevels.resize(i);
			break;
		}
	}
	_CompleteIfDone(lock);
}

// #pragma mark - MenuWindow

MenuWindow::MenuWindow(std::shared_ptr<MenuSession> session, BMenu* menu, int32 level, BPoint where, BRect avoid,
	float minWidth)
	: BWindow(BRect(0, 0, 20, 20), menu->Name() != NULL && menu->Name()[0] != '\0' ? menu->Name() : "menu",
		  B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
		  B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_NOT_RESIZABLE
			  | B_KIT_POP_UP_WINDOW),
	  fSession(session), fMenu(menu), fLevel(level), fClosed(false), fScroll(0), fScrollRange(0),
	  fPointerInside(false), fMenuFlags(menu->Flags())
{
	fMenu->MoveTo(0, 0);
	fMenu->_SetSession(session, level);
	AddChild(fMenu);
	fMenu->_Layout();
	float width = max_c(fMenu->Bounds().Width(), minWidth);
	float height = fMenu->Bounds().Height();
	fMenu->ResizeTo(width, height);

	// Keep the menu on the screen: a submenu flips to the other side of its item, a menu too low moves up,
	// a menu taller than the screen scrolls.
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	if (height > screen.Height()) {
		fScrollRange = height - screen.Height();
		height = screen.Height();
	}
	ResizeTo(width, height);
	float x = where.x, y = where.y;
	if (x + width > screen.right) {
		if (avoid.IsValid() && avoid.left - width - 1 >= screen.left)
			x = avoid.left - width - 1;
		else
			x = screen.right - width;
	}
	if (y + height > screen.bottom)
		y = screen.bottom - height;
	if (x < screen.left)
		x = screen.left;
	if (y < screen.top)
		y = screen.top;
	MoveTo(floorf(x), floorf(y));
	if (fScrollRange > 0) {
		if (BMenuItem* marked = fMenu->FindMarked())
			_ScrollToShow(marked->Frame());
		// Pulses drive the scrolling while the pointer rests on an edge.
		SetPulseRate(50000);
		fMenu->SetFlags(fMenuFlags | B_PULSE_NEEDED);
	}
	fSession->_WindowOpened(this, fMenu, level, Frame());
	Show();
}

MenuWindow::~MenuWindow()
{
	if (!fClosed && fMenu->Window() == this) {
		fMenu->_SetSession(nullptr, -1);
		_GiveBackMenu();
	}
}

void MenuWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED: {
			if (fClosed)
				return;
			BPoint where;
			if (message->FindPoint("where", &where) != B_OK)
				return;
			// The pointer left the window, without a place: a submenu that opens takes the pointer from
			// its parent that way. Menus follow only where the pointer is.
			if (message->what == B_MOUSE_MOVED && message->GetInt32("be:transit", B_INSIDE_VIEW) == B_EXITED_VIEW) {
				fPointerInside = false;
				return;
			}
			fPointer = where;
			fPointerInside = Bounds().Contains(where);
			BPoint screen;
			if (message->FindPoint("screen_where", &screen) != B_OK)
				screen = ConvertToScreen(where);
			// The part of a scrolled menu that lies beyond the window is not there for the pointer.
			if (fScrollRange > 0 && !Bounds().Contains(where)) {
				fSession->NotePointer(message->what, screen, false);
				BMenuItem* selected = fMenu->_SelectedItem();
				if (message->what == B_MOUSE_MOVED && selected != NULL && selected->Submenu() == NULL)
					fMenu->_SelectItem(NULL);
				fSession->Route(message->what, screen, fLevel);
				return;
			}
			BPoint local = fMenu->ConvertFromScreen(screen);
			fSession->NotePointer(message->what, screen, fMenu->Bounds().Contains(local));
			fMenu->_TrackMouse(message->what, local);
			return;
		}
		case B_KEY_DOWN: {
			if (fClosed)
				return;
			const char* bytes = NULL;
			if (message->FindString("bytes", &bytes) != B_OK || bytes == NULL)
				return;
			int32 length = static_cast<int32>(strlen(bytes));
			if (!fSession->Key(bytes, length, fLevel)) {
				if (length != 1 || !_JumpKey(bytes[0]))
					fMenu->_TrackKey(bytes, length);
				_ScrollToSelection();
			}
			return;
		}
		case B_MOUSE_WHEEL_CHANGED: {
			float delta = 0;
			if (!fClosed && fScrollRange > 0 && message->FindFloat("be:wheel_delta_y", &delta) == B_OK
				&& fMenu->CountItems() > 0) {
				// Three items a notch, as list views scroll.
				_ScrollTo(fScroll + delta * 3 * (fMenu->ItemAt(0)->Frame().Height() + 1));
				_TrackPointer();
			}
			return;
		}
		case B_PULSE: {
			if (fClosed || fScrollRange <= 0 || !fPointerInside || fMenu->CountItems() == 0)
				return;
			float item = fMenu->ItemAt(0)->Frame().Height() + 1;
			float before = fScroll;
			if (fPointer.y < item)
				_ScrollTo(fScroll - item);
			else if (fPointer.y > Bounds().bottom - item)
				_ScrollTo(fScroll + item);
			if (fScroll != before)
				_TrackPointer();
			return;
		}
		case B_KEY_UP:
			return;
		default:
			BWindow::DispatchMessage(message, handler);
	}
}

void MenuWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgMenuClose:
			_Close();
			break;
		case kMsgMenuRouted: {
			if (fClosed)
				break;
			int32 kind = 0;
			BPoint screen;
			if (message->FindInt32("kind", &kind) != B_OK || message->FindPoint("screen_where", &screen) != B_OK)
				break;
			BPoint local = fMenu->ConvertFromScreen(screen);
			// Only input that lies on this menu comes here; anything else would bounce between windows.
			if (fMenu->Bounds().Contains(local))
				fMenu->_TrackMouse(static_cast<uint32>(kind), local);
			break;
		}
		case kMsgMenuKey: {
			const char* bytes = NULL;
			if (!fClosed && message->FindString("bytes", &bytes) == B_OK && bytes != NULL) {
				if (strlen(bytes) != 1 || !_JumpKey(bytes[0]))
					fMenu->_TrackKey(bytes, static_cast<int32>(strlen(bytes)));
				_ScrollToSelection();
			}
			break;
		}
		case kMsgMenuOpenDone:
			if (!fClosed) {
				for (int32 i = 0; i < fMenu->CountItems(); i++) {
					BMenuItem* item = fMenu->ItemAt(i);
					if (item->IsEnabled() && dynamic_cast<BSeparatorItem*>(item) == NULL) {
						fMenu->_SelectItem(item);
						break;
					}
				}
			}
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

void MenuWindow::_ScrollTo(float offset)
{
	offset = floorf(max_c(0, min_c(offset, fScrollRange)));
	if (offset == fScroll)
		return;
	fScroll = offset;
	fMenu->MoveTo(0, -fScroll);
}

bool MenuWindow::_JumpKey(char key)
{
	// Home, End and the page keys move through a menu too long for the arrows alone.
	int32 count = fMenu->CountItems();
	if (fScrollRange <= 0 || fClosed || count == 0)
		return false;
	int32 page = max_c(1, static_cast<int32>(Bounds().Height() / (fMenu->ItemAt(0)->Frame().Height() + 1)) - 1);
	BMenuItem* selected = fMenu->_SelectedItem();
	int32 current = selected != NULL ? fMenu->IndexOf(selected) : -1;
	int32 target;
	int32 direction;
	switch (key) {
		case B_HOME:
			target = 0;
			direction = 1;
			break;
		case B_END:
			target = count - 1;
			direction = -1;
			break;
		case B_PAGE_DOWN:
			target = min_c(count - 1, current + page);
			direction = 1;
			break;
		case B_PAGE_UP:
			target = max_c(0, current - page);
			direction = -1;
			break;
		default:
			return false;
	}
	// The nearest item that can be highlighted, that way first, then the other.
	for (int32 way : {direction, -direction}) {
		for (int32 i = target; i >= 0 && i < count; i += way) {
			BMenuItem* item = fMenu->ItemAt(i);
			if (item->IsEnabled() && dynamic_cast<BSeparatorItem*>(item) == NULL) {
				fMenu->_SelectItem(item);
				fSession->CloseAbove(fLevel);
				return true;
			}
		}
	}
	return true;
}

void MenuWindow::_TrackPointer()
{
	if (fClosed || !fPointerInside)
		return;
	fMenu->_TrackMouse(B_MOUSE_MOVED, fMenu->ConvertFromScreen(ConvertToScreen(fPointer)));
}

void MenuWindow::_GiveBackMenu()
{
	// The menu goes back to its owner as it came.
	if (fMenu->Flags() != fMenuFlags)
		fMenu->SetFlags(fMenuFlags);
	RemoveChild(fMenu);
}

void MenuWindow::_ScrollToSelection()
{
	// A key may have ended the session; a menu that fits never scrolls.
	if (fScrollRange <= 0 || fClosed)
		return;
	if (BMenuItem* selected = fMenu->_SelectedItem())
		_ScrollToShow(selected->Frame());
}

void MenuWindow::_ScrollToShow(BRect itemFrame)
{
	if (fScrollRange <= 0)
		return;
	float shown = Bounds().Height();
	if (itemFrame.top < fScroll)
		_ScrollTo(itemFrame.top);
	else if (itemFrame.bottom > fScroll + shown)
		_ScrollTo(itemFrame.bottom - shown);
}

void MenuWindow::_Close()
{
	if (fClosed)
		return;
	fClosed = true;
	fMenu->_SelectItem(NULL);
	fMenu->_SetSession(nullptr, -1);
	_GiveBackMenu();
	std::shared_ptr<MenuSession> session = fSession;
	session->_WindowGone(fMenu);
	Quit();
}

bool MenuWindow::QuitRequested()
{
	// Asked to quit from outside (the application ends): close the session, hand the menu back first.
	if (!fClosed) {
		fSession->Cancel();
		fClosed = true;
		fMenu->_SelectItem(NULL);
		fMenu->_SetSession(nullptr, -1);
		_GiveBackMenu();
		fSession->_WindowGone(fMenu);
	}
	return true;
}

void MenuWindow::WindowActivated(bool active)
{
	BWindow::WindowActivated(active);
}
