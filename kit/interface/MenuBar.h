// A menu bar: the titles of its menus in a row (or a column) along the top of a window. A click on a title
// opens that menu in a pop-up window below it; moving over another title switches menus. The first bar
// attached to a window becomes its key menu bar, whose items answer their Command-key shortcuts from
// anywhere in the window. Lives on its window's thread.
#ifndef _MENU_BAR_H
#define _MENU_BAR_H

#include <Menu.h>

#include <memory>

enum menu_bar_border {
	B_BORDER_FRAME,
	B_BORDER_CONTENTS,
	B_BORDER_EACH_ITEM
};

class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* title, uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	virtual ~BMenuBar();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void MessageReceived(BMessage* message);

	virtual void SetBorder(menu_bar_border border);
	menu_bar_border Border() const;

	// Kit-private: the item's menu opens from this rectangle (in the bar's coordinates).
	virtual BRect _TitleFrame(int32 index);
	// Opens the menu of the title at index; selectFirst highlights its first item (keyboard).
	void _Open(int32 index, bool selectFirst = false);
	bool _IsOpen() const;

private:
	friend class MenuFieldBar;

	void _Ended(BMessage* message);

	std::shared_ptr<MenuSession> fSession;
	int32 fOpenIndex;
	menu_bar_border fBorder;
	bool fTakesKeyMenu;
	bool fMenusBegun;
};

#endif
