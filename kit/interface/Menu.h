// A menu: a list of BMenuItems laid out in a column (or a row, for menu bars), shown in a pop-up window of
// its own when opened. It owns its items. Radio mode keeps one item marked; "label from marked" makes the
// item that opens the menu show the marked item's label. A menu is a view: while open it lives on its pop-up
// window's thread; closed, on the thread of the window its menu bar or menu field is in.
#ifndef _MENU_H
#define _MENU_H

#include <List.h>
#include <Messenger.h>
#include <View.h>

#include <memory>

class BMenuItem;
class MenuSession;
class MenuWindow;

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
	B_ITEMS_IN_MATRIX
};

class BMenu : public BView {
public:
	BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	BMenu(const char* name, float width, float height);
	virtual ~BMenu();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void MessageReceived(BMessage* message);

	// The menu takes ownership of items and submenus.
	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	bool AddItem(BMenuItem* item, BRect frame);
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddList(BList* list, int32 index);
	bool AddSeparatorItem();
	// Removing hands the item back to the caller (RemoveItems can delete them).
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);
	bool RemoveItem(BMenu* submenu);

	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 CountItems() const;
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* submenu) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindItem(const char* label) const;

	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);
	virtual void SetEnabled(bool enabled);
	virtual void SetRadioMode(bool radioMode);
	virtual void SetTriggersEnabled(bool enabled);
	virtual void SetMaxContentWidth(float width);
	void SetLabelFromMarked(bool labelFromMarked);
	bool IsLabelFromMarked();
	bool IsEnabled() const;
	bool IsRadioMode() const;
	bool AreTriggersEnabled() const;
	float MaxContentWidth() const;

	BMenuItem* FindMarked();
	BMenu* Supermenu() const;
	BMenuItem* Superitem() const;

	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

protected:
	BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
		bool resizeToFit);

	void SetItemMargins(float left, float top, float right, float bottom);
	void GetItemMargins(float* left, float* top, float* right, float* bottom) const;
	menu_layout Layout() const;
	virtual BPoint ScreenLocation();

public:
	// Kit-private, for the menu classes and their pop-up windows.
	void _Layout();
	BMenuItem* _ItemAt(BPoint where) const;
	void _SelectItem(BMenuItem* item);
	BMenuItem* _SelectedItem() const;
	void _SetSession(std::shared_ptr<MenuSession> session, int32 level);
	std::shared_ptr<MenuSession> _Session() const;
	int32 _Level() const { return fLevel; }
	// Where an item's message goes when the item has no target of its own.
	BMessenger _DefaultTarget() const;
	// The item was chosen: marks it in radio mode and, when deliver is true, invokes it.
	void _ItemChosen(BMenuItem* item, bool deliver);
	// A mark changed: the opener of a label-from-marked menu shows the new label.
	void _MarkChanged(BMenuItem* item);
	// Input that reached the menu's pop-up window (kind is B_MOUSE_DOWN, B_MOUSE_UP or B_MOUSE_MOVED).
	void _TrackMouse(uint32 kind, BPoint where);
	void _TrackKey(const char* bytes, int32 numBytes);
	float _ItemHeight() const;

private:
	friend class BMenuItem;
	friend class BMenuBar;
	friend class BSeparatorItem;
	friend class BPopUpMenu;

	void _Init(menu_layout layout);
	// Lays out the items (when apply) and gives the size the menu needs.
	void _ComputeLayout(float* width, float* height, bool apply);
	bool _IsSelectable(BMenuItem* item) const;
	void _MoveSelection(int32 direction);

	BList fItems;
	BMenuItem* fSuperitem;
	BMenuItem* fSelected;
	menu_layout fLayout;
	float fMaxContentWidth;
	float fPad[4];
	bool fEnabled;
	bool fRadioMode;
	bool fLabelFromMarked;
	bool fTriggersEnabled;
	bool fResizeToFit;
	bool fPressedInside;
	std::shared_ptr<MenuSession> fSession;
	int32 fLevel;
	BMessenger fFallbackTarget;
};

#endif
