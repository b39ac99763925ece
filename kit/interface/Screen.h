// A screen: its frame in screen coordinates, colour space and the system colour map.
//
// On this system B_MAIN_SCREEN_ID is the primary screen of the display server. Under Qt's offscreen
// platform that is an 800 x 600 screen unless QT_QPA_PLATFORM=offscreen:size=... says otherwise (see
// docs/interface.md). Any thread may use a BScreen while the application object exists.
#ifndef _SCREEN_H
#define _SCREEN_H

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

class BWindow;

typedef struct {
	int32 id;
} screen_id;

extern const screen_id B_MAIN_SCREEN_ID;

class BScreen {
public:
	BScreen(screen_id id = B_MAIN_SCREEN_ID);
	BScreen(BWindow* window);
	~BScreen();

	bool IsValid();
	status_t SetToNext();

	color_space ColorSpace();
	BRect Frame();
	screen_id ID();

	status_t WaitForRetrace();
	status_t WaitForRetrace(bigtime_t timeout);

	uint8 IndexForColor(rgb_color color);
	uint8 IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ColorForIndex(uint8 index);
	uint8 InvertIndex(uint8 index);
	const color_map* ColorMap();

	status_t GetDesktopColor(rgb_color* color, uint32 workspace = 0xffffffff);

private:
	screen_id fID;
	bool fValid;
};

#endif
