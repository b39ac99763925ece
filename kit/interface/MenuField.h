// A labelled pop-up field: the label left of the divider, right of it a button that shows the menu's label
// (for a label-from-marked pop-up, the marked item's) and opens the menu below itself when clicked or when
// Space, Enter or Down is pressed while it has the focus. The menu's items report to their targets (the
// field's window by default). Lives on its window's thread.
#ifndef _MENU_FIELD_H
#define _MENU_FIELD_H

#include <Menu.h>
#include <View.h>

class BMenuBar;
class BMenuItem;
class MenuFieldBar;

class BMenuField : public BView {
public:
	// Takes ownership of menu.
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BMenuField();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MakeFocus(bool focus = true);
	virtual void WindowActivated(bool active);
	virtual void AttachedToWindow();

	BMenu* Menu() const;
	BMenuBar* MenuBar() const;
	BMenuItem* MenuItem() const;

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	virtual void SetAlignment(alignment label);
	alignment Alignment() const;
	virtual void SetDivider(float position);
	float Divider() const;
	void ShowPopUpMarker();
	void HidePopUpMarker();

	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

private:
	friend class MenuFieldBar;

	void _Init(const char* label, BMenu* menu, bool fixedSize);
	BRect _BarFrame() const;
	void _LayoutBar();

	char* fLabel;
	BMenu* fMenu;
	MenuFieldBar* fBar;
	float fDivider;
	alignment fAlign;
	bool fEnabled;
	bool fFixedSize;
	bool fShowMarker;
};

#endif
