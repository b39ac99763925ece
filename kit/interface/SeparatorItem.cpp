/*
 * Draws a menu's divider from the item's frame, a single upright line when the menu lays its items
 * out in a row. The constructor disables the item through the base class, because the override
 * here ignores every request.
 */
#include <SeparatorItem.h>

#include <Menu.h>

#include "controls/ControlLook.h"

#include <math.h>

using namespace control_look;

BSeparatorItem::BSeparatorItem() : BMenuItem("", NULL)
{
	BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem()
{
}

void BSeparatorItem::SetEnabled(bool enabled)
{
	// A separator is never chosen.
}

void BSeparatorItem::GetContentSize(float* width, float* height)
{
	if (width != NULL)
		*width = 0;
	if (height != NULL)
		*height = 3;
}

void BSeparatorItem::Draw()
{
	DrawContent();
}

void BSeparatorItem::DrawContent()
{
	BMenu* menu = Menu();
	if (menu == NULL)
		return;
	BRect frame = Frame();
	float y = floorf((frame.top + frame.bottom) / 2);
	if (menu->Layout() == B_ITEMS_IN_ROW) {
		float x = floorf((frame.left + frame.right) / 2);
		menu->SetHighColor(kShadow);
		menu->StrokeLine(BPoint(x, frame.top + 3), BPoint(x, frame.bottom - 3));
		return;
	}
	// In a frame from 10 to 13, the dark line falls on 11 and the light one on 12.
	menu->SetHighColor(kShadow);
	menu->StrokeLine(BPoint(frame.left + 4, y), BPoint(frame.right - 4, y));
	menu->SetHighColor(kLight);
	menu->StrokeLine(BPoint(frame.left + 4, y + 1), BPoint(frame.right - 4, y + 1));
}
