/*
 * Shows a label beside a colour square and opens a picker when the square is clicked. Painting and
 * hit testing both use SwatchFrame, so the part that is drawn is the part that reacts. SetColor
 * only stores the value, so its caller invalidates the view. The picker gets its message, target
 * and colour before Show starts its thread.
 */
#include "BColorShowControl.h"

#include <Message.h>
#include <Window.h>

#include "ColorPickerWindow.h"

#include <stdlib.h>
#include <string.h>

BColorShowControl::BColorShowControl(BRect frame, const char* name, const char* theLabel, BMessage* theMessage,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW),
	  label(strdup(theLabel != NULL ? theLabel : "")), message(theMessage)
{
	color = make_color(0, 0, 0, 255);
	SetViewColor(216, 216, 216);
	SetLowColor(216, 216, 216);
}

BColorShowControl::~BColorShowControl()
{
	free(label);
	delete message;
}

BRect
BColorShowControl::SwatchFrame() const
{
	BRect bounds = Bounds();
	float mid = (bounds.right - bounds.left) * 0.5f;
	// For bounds 300 wide and 25 high this gives (150, 4) to (166, 20).
	return BRect(mid, bounds.bottom - 21, mid + 16, bounds.bottom - 5);
}

void
BColorShowControl::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(0, 0, 0, 255);
	DrawString(label, BPoint(5, bounds.bottom - 5));
	BRect swatch = SwatchFrame();
	SetHighColor(color);
	FillRect(swatch);
	SetHighColor(0, 0, 0, 255);
	SetDrawingMode(B_OP_INVERT);
	StrokeRect(swatch);
	SetDrawingMode(B_OP_OVER);
}

void
BColorShowControl::MouseDown(BPoint where)
{
	if (!SwatchFrame().Contains(where))
		return;
	BColorPickerWindow* picker = new BColorPickerWindow();
	picker->SetMessage(new BMessage(kColorChosen));
	picker->SetTarget(Window());
	picker->SetColor(color);
	picker->MoveTo(200, 200);
	picker->Show();
}
