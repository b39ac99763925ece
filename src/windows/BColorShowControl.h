// A labelled colour swatch inside a window: the label on the left, a 16-pixel square of the colour in the
// middle. A click on the square opens a BColorPickerWindow whose result (0x10052 with "Color") goes to this
// control's window; that window's owner stores the colour and sets it back here. The control never changes
// its own colour. Lives on its window's thread.
#ifndef PTV_COLOR_SHOW_CONTROL_H
#define PTV_COLOR_SHOW_CONTROL_H

#include <GraphicsDefs.h>
#include <View.h>

class BMessage;

class BColorShowControl : public BView {
public:
	// What the picker opened by a click sends to this control's window.
	enum { kColorChosen = 0x10052 };

	// Takes ownership of message, which the control keeps without using.
	BColorShowControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BColorShowControl();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);

	void SetColor(rgb_color newColor) { color = newColor; }
	rgb_color Color() const { return color; }
	const char* Label() const { return label; }
	// The square that shows the colour and takes the click, in the control's coordinates.
	BRect SwatchFrame() const;

private:
	char* label;
	BMessage* message;
	rgb_color color;
};

#endif
