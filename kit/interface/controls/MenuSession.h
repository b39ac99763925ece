// Kit-private: one opening of a menu, from the click that opens it to the choice (or the cancel) that closes
// it. Each open menu level (the root and any submenus) shows in a MenuWindow, a pop-up window with a thread of
// its own, so a menu never blocks the window it was opened from. The session is shared by those windows and
// by whoever opened it (a menu bar, a menu field, or BPopUpMenu::Go waiting for the result); one mutex guards
// its state. No window lock is taken while that mutex is held, and the session never locks a window: it only
// posts to them, so it cannot deadlock against the windows it serves.
#ifndef _KIT_MENU_SESSION_H
#define _KIT_MENU_SESSION_H

#include <Messenger.h>
#include <OS.h>
#include <Rect.h>
#include <Window.h>

#include <memory>
#include <mutex>
#include <set>
#include <vector>

class BMenu;
class BMenuItem;
class MenuWindow;

// Private messages between the menu classes.
enum {
	kMsgMenuClose = '_MCL',     // to a MenuWindow: detach the menu and quit
	kMsgMenuRouted = '_MRT',    // to a MenuWindow: mouse input ("kind", "screen_where") that landed elsewhere
	kMsgMenuKey = '_MKY',       // to a MenuWindow: a key ("bytes") for its menu
	kMsgMenuEnded = '_MEN',     // to the opener: the session is over and every menu is closed
	kMsgMenuSwitch = '_MSW',    // to an opening menu bar: open the menu of title "index" instead
	kMsgMenuOpenDone = '_MOD'   // to a MenuWindow: select the first item (opened by the keyboard)
};

class MenuSession : public std::enable_shared_from_this<MenuSession> {
public:
	MenuSession(BMenu* root, bool synchronous, bool deliver);
	~MenuSession();

	// The opener (a menu bar) hears kMsgMenuEnded and kMsgMenuSwitch; its titles (screen frames) switch menus.
	void SetOpener(BMessenger opener, BRect openerFrame, const std::vector<BRect>& titles, int32 openTitle);
	void SetMinimumWidth(float width);
	void SetAutoDelete(bool autoDelete);

	// Opens the root menu with its top left corner at where (screen coordinates). Call from any thread.
	status_t Open(BPoint where);
	// Opens item's submenu beside itemFrame (screen coordinates); from the parent level's window thread.
	void OpenSubmenu(int32 parentLevel, BMenuItem* item, BRect itemFrame, bool selectFirst = false);
	void CloseAbove(int32 level);
	// Highlights the first item of an open level (a menu opened from the keyboard).
	void SelectFirst(int32 level);

	// The user chose item (on the thread of the window that shows item's menu); false if already over.
	bool Choose(BMenuItem* item);
	void Cancel();
	bool IsFinished() const;
	// Synchronous sessions: waits until every menu has closed and returns the chosen item or NULL. A window
	// thread that waits keeps redrawing its own window meanwhile.
	BMenuItem* Wait();

	// Mouse input that a level's window received outside its menu, in screen coordinates.
	void Route(uint32 kind, BPoint screenWhere, int32 fromLevel);
	// Hands a key to the deepest open level; false when that is fromLevel itself.
	bool Key(const char* bytes, int32 numBytes, int32 fromLevel);
	// Every pointer event of every level passes here first (screen coordinates).
	void NotePointer(uint32 kind, BPoint screenWhere, bool insideMenu);
	// Whether a release over an item may choose it: not the release of the click that opened the menu.
	bool MayChoose() const;
	int32 DeepestLevel() const;

	// From MenuWindow.
	void _WindowOpened(MenuWindow* window, BMenu* menu, int32 level, BRect frame);
	void _WindowGone(BMenu* menu);

private:
	struct Level {
		BMenu* menu;
		BMessenger window;
		BRect frame;
	};

	void _CloseAboveLocked(int32 level);
	void _FinishLocked(BMenuItem* chosen);
	void _CompleteIfDone(std::unique_lock<std::mutex>& lock);

	mutable std::mutex fLock;
	BMenu* fRoot;
	bool fSynchronous;
	bool fDeliver;
	bool fAutoDelete;
	std::vector<Level> fLevels;
	std::set<BMenu*> fAttached;
	int32 fOpenWindows;
	bool fFinished;
	bool fCompleted;
	BMenuItem* fChosen;
	sem_id fDone;
	BMessenger fOpener;
	BRect fOpenerFrame;
	std::vector<BRect> fTitles;
	int32 fOpenTitle;
	float fMinWidth;
	BPoint fOpenPoint;
	bigtime_t fOpenTime;
	bool fMoved;
	bool fPressed;
};

// Every menu shown in a MenuWindow right now, so that deleting a menu can first wait until its window has
// let go of it (a menu bar deleted right after a choice, while its menu window is still closing).
namespace shown_menus {

void Add(BMenu* menu, const std::shared_ptr<MenuSession>& session);
void Remove(BMenu* menu);
// Closes the session showing menu, if any, and waits until menu is detached from its window.
void WaitUntilHidden(BMenu* menu);

}

// The pop-up window that shows one open menu level. A menu taller than the screen gets a window of the
// screen's height and scrolls inside it: with the wheel, while the pointer rests on its top or bottom item,
// and with the keys (the arrows, Home, End, Page Up and Page Down), which keep the highlighted item in sight;
// a menu that opens with a marked item shows it.
class MenuWindow : public BWindow {
public:
	MenuWindow(std::shared_ptr<MenuSession> session, BMenu* menu, int32 level, BPoint where, BRect avoid,
		float minWidth);
	virtual ~MenuWindow();

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
	virtual void WindowActivated(bool active);

private:
	void _Close();
	void _ScrollTo(float offset);
	bool _JumpKey(char key);
	void _ScrollToSelection();
	void _ScrollToShow(BRect itemFrame);
	// After a scroll the item under a resting pointer is the highlighted one.
	void _TrackPointer();
	void _GiveBackMenu();

	std::shared_ptr<MenuSession> fSession;
	BMenu* fMenu;
	int32 fLevel;
	bool fClosed;
	// How far the menu is scrolled up in the window, and how far it can be (0 when it fits).
	float fScroll;
	float fScrollRange;
	// The pointer's last place in the window, for scrolling while it rests on an edge.
	BPoint fPointer;
	bool fPointerInside;
	uint32 fMenuFlags;
};

#endif
