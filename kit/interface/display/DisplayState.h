// Kit-private: what the display server publishes for other threads to read without calling into it: the
// primary screen's frame and the modifier keys last seen. Written on the display thread, read anywhere.
#ifndef _KIT_DISPLAY_STATE_H
#define _KIT_DISPLAY_STATE_H

#include <Rect.h>

namespace display_state {

// The primary screen in screen coordinates, inclusive; (0, 0, 799, 599) until a display server runs.
BRect ScreenFrame();
void SetScreenFrame(BRect frame);
// Makes ScreenFrame() report frame whatever the display server sees (tests of screen-sized layouts); an
// invalid frame ends the override.
void OverrideScreenFrame(BRect frame);

// Device pixels per window pixel of the primary screen (the desktop's scale); 1 until a display server runs.
double ScreenScale();
void SetScreenScale(double scale);

uint32 Modifiers();
void SetModifiers(uint32 modifiers);

// Double-click interval in microseconds.
bigtime_t ClickSpeed();
void SetClickSpeed(bigtime_t interval);

}

#endif
