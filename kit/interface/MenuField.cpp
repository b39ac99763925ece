/*
 * Splits a labelled pop-up between two views: the outer one draws the label and holds the keyboard
 * focus, while a child one-item bar draws the button and runs the menu session inherited from
 * BMenuBar. Clicks on either view and the opening keys end in the bar's _Open(0). The bar reads
 * the field's enabled, focus and marker state while it draws, so changing that state must also
 * invalidate the bar. _LayoutBar places the bar from the divider and the font height.
 */
#include <MenuField.h>

#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include "controls/ControlLook.h"
#include "controls/MenuSession.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

using namespace control_look;

// The button part of a menu field: a one-item menu bar drawn as a pop-up button. It never becomes its
// window's key menu bar.
class MenuFieldBar : public BMenuBar {
public:
	MenuFieldBar(BRect frame, BMenuField* field)
		: BMenuBar(frame, "_mf_menu_", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, false), fField(field)
	{
		// Must be cleared before the bar is attached, as BMenuBar::AttachedToWindow reads it. It
		// also makes _Open give the pop-up at least the width of _TitleFrame.
		fTakesKeyMenu = false;
	}

	// The whole button counts as the title, so the menu opens under the button's left edge and is
	// at least as wide as the button.
	virtual BRect _TitleFrame(int32 index) { return Bounds(); }

	virtual void Draw(BRect updateRect)
	{
		BRect bounds = Bounds();
		bool enabled = fField->IsEnabled() && IsEnabled();
		bool open = _IsOpen();
		SetHighColor(fField->ViewColor());
		FillRect(bounds);
		DrawButtonFrame(this, bounds, open, enabled);
		const char* label = NULL;
		BMenuItem* item = ItemAt(0);
		BMenu* menu = item != NULL ? item->Submenu() : NULL;
		// With nothing marked, the title item's own label stands in.
		if (menu != NULL && menu->IsLabelFromMarked()) {
			BMenuItem* marked = menu->FindMarked();
			label = marked != NULL ? marked->Label() : (item != NULL ? item->Label() : NULL);
		} else if (item != NULL) {
			label = item->Label();
		}
		// The label may run up to 3 pixels before the marker (which spans right - 14 to right - 6).
		float labelRight = fField->fShowMarker ? bounds.right - 17 : bounds.right - 4;
		SetLowColor(open ? kControlPressed : kControl);
		DrawLabel(this, label, BRect(bounds.left + 6, bounds.top, labelRight, bounds.bottom), B_ALIGN_LEFT, enabled);
		if (fField->fShowMarker) {
			BPoint c(bounds.right - 10, floorf((bounds.top + bounds.bottom) / 2));
			SetHighColor(enabled ? kMark : kShadow);
			FillTriangle(BPoint(c.x - 4, c.y - 2), BPoint(c.x + 4, c.y - 2), BPoint(c.x, c.y + 2));
		}
		if (fField->IsFocus() && Window() != NULL && Window()->IsActive() && enabled) {
			SetHighColor(kFocus);
			StrokeRoundRect(bounds.InsetByCopy(2, 2), 2, 2);
		}
	}

	virtual void MouseDown(BPoint where)
	{
		if (!fField->IsEnabled() || !IsEnabled())
			return;
		if ((fField->Flags() & B_NAVIGABLE) != 0 && !fField->IsFocus())
			fField->MakeFocus(true);
		// Unlike BMenuBar::MouseDown, a click while the menu is open does not cancel the session
		// here.
		if (_IsOpen())
			return;
		_Open(0);
	}

	virtual void MessageReceived(BMessage* message)
	{
		// The base class goes first: it applies the choice and normally drops the session, so the
		// redraw below shows the new label and a released button.
		BMenuBar::MessageReceived(message);
		if (message->what == kMsgMenuEnded)
			Invalidate();
	}

private:
	BMenuField* fField;
};

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS)
{
	_Init(label, menu, false);
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS)
{
	_Init(label, menu, fixedSize);
}

void BMenuField::_Init(const char* label, BMenu* menu, bool fixedSize)
{
	fLabel = label != NULL ? strdup(label) : NULL;
	fMenu = menu;
	// Set before _BarFrame() runs below, which reads it. A field 201 wide gets floor(100.5) = 100;
	// without a label the divider is 0 and the button takes the full width.
	fDivider = label != NULL ? floorf(Frame().Width() / 2) : 0;
	fAlign = B_ALIGN_LEFT;
	fEnabled = true;
	fFixedSize = fixedSize;
	fShowMarker = true;
	fBar = new MenuFieldBar(_BarFrame(), this);
	if (menu != NULL)
		fBar->AddItem(menu);
	AddChild(fBar);
}

BMenuField::~BMenuField()
{
	// The bar is a child view and is deleted along with this view, so just the label copy is freed
	// here.
	free(fLabel);
}

BRect BMenuField::_BarFrame() const
{
	// Centres a bar of one text line plus 6 pixels, capped at the field's height. A BRect's height
	// is one less than its pixel rows, hence the + 1 and - 1: with bounds 0 to 29 and a text
	// height of 15.2, the bar is 16 + 6 = 22 rows, from 4 to 25.
	BRect bounds = Bounds();
	font_height fh;
	const_cast<BMenuField*>(this)->GetFontHeight(&fh);
	float height = ceilf(fh.ascent + fh.descent + fh.leading) + 6;
	if (height > bounds.Height() + 1)
		height = bounds.Height() + 1;
	float top = floorf(bounds.top + (bounds.Height() + 1 - height) / 2);
	return BRect(fDivider > 0 ? fDivider : bounds.left, top, bounds.right, top + height - 1);
}

void BMenuField::_LayoutBar()
{
	BRect frame = _BarFrame();
	fBar->MoveTo(frame.LeftTop());
	fBar->ResizeTo(frame.Width(), frame.Height());
	Invalidate();
}

void BMenuField::AttachedToWindow()
{
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
	// Laid out again because the font may have changed since the constructor measured it.
	_LayoutBar();
}

void BMenuField::Draw(BRect updateRect)
{
	if (fLabel == NULL || fDivider <= 0)
		return;
	// Using the bar's top and bottom centres the label on the same line as the button's text.
	BRect bar = _BarFrame();
	DrawLabel(this, fLabel, BRect(Bounds().left, bar.top, fDivider - 4, bar.bottom), fAlign, fEnabled);
}

void BMenuField::FrameResized(float width, float height)
{
	_LayoutBar();
	BView::FrameResized(width, height);
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1) {
		switch (bytes[0]) {
			case B_SPACE:
			case B_ENTER:
			case B_DOWN_ARROW:
				// The key is consumed even if the field is disabled or its menu is already open;
				// true highlights the first item for keyboard use.
				if (fEnabled && !fBar->_IsOpen())
					fBar->_Open(0, true);
				return;
			default:
				break;
		}
	}
	BView::KeyDown(bytes, numBytes);
}

void BMenuField::MouseDown(BPoint where)
{
	// A click on the label opens the menu as well.
	if (!fEnabled)
		return;
	if ((Flags() & B_NAVIGABLE) != 0 && !IsFocus())
		MakeFocus(true);
	if (!fBar->_IsOpen())
		fBar->_Open(0);
}

void BMenuField::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	// The focus must change before the bar redraws, because the bar draws the focus ring from
	// IsFocus().
	BView::MakeFocus(focus);
	fBar->Invalidate();
}

void BMenuField::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	// The ring is shown only in an active window, so a focused field's button needs redrawing.
	if (IsFocus())
		fBar->Invalidate();
}

BMenu* BMenuField::Menu() const
{
	return fMenu;
}

BMenuBar* BMenuField::MenuBar() const
{
	return fBar;
}

BMenuItem* BMenuField::MenuItem() const
{
	// This is the title item that holds the menu, not the marked item inside it.
	return fBar->ItemAt(0);
}

void BMenuField::SetLabel(const char* label)
{
	free(fLabel);
	// The divider stays put: a field built without a label has divider 0, and Draw shows a later
	// label only once SetDivider raises it.
	fLabel = label != NULL ? strdup(label) : NULL;
	Invalidate();
}

const char* BMenuField::Label() const
{
	return fLabel;
}

void BMenuField::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	fBar->SetEnabled(enabled);
	if (!enabled && IsFocus())
		MakeFocus(false);
	Invalidate();
	fBar->Invalidate();
}

bool BMenuField::IsEnabled() const
{
	return fEnabled;
}

void BMenuField::SetAlignment(alignment label)
{
	fAlign = label;
	Invalidate();
}

alignment BMenuField::Alignment() const
{
	return fAlign;
}

void BMenuField::SetDivider(float position)
{
	// Zero or less hides the label and lets the button start at the left edge.
	fDivider = floorf(position);
	_LayoutBar();
}

float BMenuField::Divider() const
{
	return fDivider;
}

void BMenuField::ShowPopUpMarker()
{
	fShowMarker = true;
	fBar->Invalidate();
}

void BMenuField::HidePopUpMarker()
{
	fShowMarker = false;
	fBar->Invalidate();
}

void BMenuField::GetPreferredSize(float* width, float* height)
{
	float menuWidth = 0;
	if (fMenu != NULL) {
		for (int32 i = 0; i < fMenu->CountItems(); i++) {
			BMenuItem* item = fMenu->ItemAt(i);
			if (item->Label() != NULL)
				menuWidth = max_c(menuWidth, StringWidth(item->Label()));
		}
	}
	// The button ends up menuWidth + 32 wide, of which Draw takes 6 on the left and 17 on the
	// right, so the widest label fits. Divider 60 and a label of 80.5 give ceil(172.5) = 173.
	if (width != NULL)
		*width = ceilf(fDivider + menuWidth + 32);
	if (height != NULL)
		*height = ceilf(control_look::LineHeight(this) + 8);
}

void BMenuField::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
	// Places the bar at once instead of relying on FrameResized.
	_LayoutBar();
}
