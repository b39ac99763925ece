// Kit-private: the one look of every control the kit draws (grey panels, bevelled buttons, sunken fields,
// a blue focus mark), so that buttons, fields, lists and menus from different files read as one desktop.
// Plain functions over a BView: call them from a view's Draw, with its window locked.
#ifndef _KIT_CONTROL_LOOK_H
#define _KIT_CONTROL_LOOK_H

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <string>

class BView;

namespace control_look {

extern const rgb_color kPanel;          // window and panel background
extern const rgb_color kControl;        // face of buttons, check boxes, scroll bar arrows
extern const rgb_color kControlPressed; // face while pressed
extern const rgb_color kField;          // background of text fields and lists
extern const rgb_color kLight;          // bevel highlight
extern const rgb_color kShadow;         // bevel shadow
extern const rgb_color kDarkShadow;     // outlines
extern const rgb_color kText;
extern const rgb_color kDisabledText;
extern const rgb_color kFocus;          // keyboard focus
extern const rgb_color kSelection;      // selected rows and menu items
extern const rgb_color kSelectionText;
extern const rgb_color kMark;           // check marks, radio dots, default button outline

// Raised, rounded-corner face of a button, pop-up field or scroll thumb.
void DrawButtonFrame(BView* view, BRect frame, bool pressed, bool enabled, bool isDefault = false);
// A sunken frame with the given fill (text fields, lists, scroll view borders).
void DrawSunkenFrame(BView* view, BRect frame, rgb_color fill, bool enabled = true);
void DrawFocusFrame(BView* view, BRect frame);
// The baseline that centres one line of the view's current font vertically in frame.
float CenteredBaseline(BView* view, BRect frame);
// Draws text in frame's width (shortened with an ellipsis when it does not fit), vertically centred.
void DrawLabel(BView* view, const char* text, BRect frame, alignment align, bool enabled);
std::string Truncated(BView* view, const char* text, float width);
// Told of every text Truncated shortens (on the drawing window's thread), so that the test driver can report
// labels that do not fit their controls. NULL stops it.
void SetTruncationObserver(void (*observer)(const char* text, float width));
// A filled triangle pointing in the direction (B_LEFT_ARROW, B_RIGHT_ARROW, B_UP_ARROW, B_DOWN_ARROW).
void DrawArrow(BView* view, BRect frame, char direction, bool enabled);
void DrawCheckMark(BView* view, BRect frame, rgb_color color);

// Line height of the view's current font: ascent + descent + leading, rounded up.
float LineHeight(BView* view);

}

#endif
