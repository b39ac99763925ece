// A menu that opens anywhere on the screen: as the pop-up of a BMenuField (radio mode, its label following
// the marked item), or on its own with Go(). A synchronous Go blocks only the calling thread until the user
// chooses or cancels, and returns the chosen item; the menu shows in a pop-up window of its own meanwhile.
#ifndef _POP_UP_MENU_H
#define _POP_UP_MENU_H

#include <Menu.h>

class BPopUpMenu : public BMenu {
public:
	BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BPopUpMenu();

	// Opens the menu with its top left corner at where (screen coordinates). With deliversMessage the
	// chosen item also sends its message. Synchronous: returns the chosen item, or NULL when none was
	// chosen. Asynchronous: returns NULL at once, and the menu deletes itself afterwards when
	// AsyncAutoDestruct() is set.
	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false, bool async = false);
	BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen, bool async = false);

	void SetAsyncAutoDestruct(bool state);
	bool AsyncAutoDestruct() const;

protected:
	virtual BPoint ScreenLocation();

private:
	BMenuItem* _Go(BPoint where, bool deliversMessage, bool async);

	bool fAutoDestruct;
	BPoint fWhere;
};

#endif
