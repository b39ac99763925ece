// One entry of a BMenu: a label with an optional mark, Command-key shortcut and submenu, and a message that
// is sent (through its BInvoker base) when the user chooses it. Invoking adds "when", "source" (the item) and
// "index" (its position in its menu). An item without a target of its own goes to the window of the menu
// bar or menu field it belongs to. Used on the thread of the window that shows its menu.
#ifndef _MENU_ITEM_H
#define _MENU_ITEM_H

#include <Invoker.h>
#include <Rect.h>

class BMenu;
class BMessage;

class BMenuItem : public BInvoker {
public:
	// Takes ownership of message.
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// An item that opens submenu; takes ownership of both.
	BMenuItem(BMenu* submenu, BMessage* message = NULL);
	virtual ~BMenuItem();

	virtual void SetLabel(const char* label);
	virtual void SetEnabled(bool enabled);
	// In a radio-mode menu marking an item unmarks the others.
	virtual void SetMarked(bool marked);
	virtual void SetTrigger(char trigger);
	virtual void SetShortcut(char shortcut, uint32 modifiers);

	const char* Label() const;
	bool IsEnabled() const;
	bool IsMarked() const;
	char Trigger() const;
	char Shortcut(uint32* modifiers = NULL) const;

	BMenu* Submenu() const;
	BMenu* Menu() const;
	BRect Frame() const;

	virtual status_t Invoke(BMessage* message = NULL);

protected:
	virtual void GetContentSize(float* width, float* height);
	virtual void TruncateLabel(float maxWidth, char* newLabel);
	virtual void DrawContent();
	virtual void Draw();
	virtual void Highlight(bool highlighted);
	bool IsSelected() const;
	BPoint ContentLocation() const;

private:
	friend class BMenu;
	friend class BMenuBar;
	friend class BPopUpMenu;
	friend class BMenuField;
	friend class MenuFieldBar;
	friend class MenuSession;

	void _SetSuper(BMenu* menu);
	void _DrawMarkAndShortcut();

	char* fLabel;
	BMenu* fSubmenu;
	BMenu* fSuper;
	BRect fFrame;
	uint32 fShortcut;
	uint32 fModifiers;
	char fTrigger;
	bool fEnabled;
	bool fMarked;
	bool fSelected;
};

#endif
