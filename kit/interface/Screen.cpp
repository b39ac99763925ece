// BScreen: the primary screen as the display server last published it.
#include <Screen.h>
#include <InterfaceDefs.h>
#include <Window.h>

#include "display/DisplayState.h"
#include "display/PixelFormat.h"

const screen_id B_MAIN_SCREEN_ID = {0};

// Only id 0 is valid. Another id is kept and returned by ID(), but Frame() and ColorSpace() then
// give an invalid rectangle and B_NO_COLOR_SPACE.
BScreen::BScreen(screen_id id) : fID(id), fValid(id.id == 0) {}

// The window is not looked at: each window is taken to be on the main screen.
BScreen::BScreen(BWindow* window) : fID(B_MAIN_SCREEN_ID), fValid(true) {}

BScreen::~BScreen() {}

bool BScreen::IsValid()
{
	return fValid;
}

// There is no further screen to move to, so this object stays as it is.
status_t BScreen::SetToNext()
{
	return B_ERROR;
}

color_space BScreen::ColorSpace()
{
	return fValid ? B_RGB32 : B_NO_COLOR_SPACE;
}

BRect BScreen::Frame()
{
	return fValid ? display_state::ScreenFrame() : BRect();
}

screen_id BScreen::ID()
{
	return fID;
}

status_t BScreen::WaitForRetrace()
{
	return B_OK;
}

status_t BScreen::WaitForRetrace(bigtime_t timeout)
{
	return B_OK;
}

uint8 BScreen::IndexForColor(rgb_color color)
{
	return pixel_format::IndexForColor(color.red, color.green, color.blue, color.alpha);
}

uint8 BScreen::IndexForColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	return pixel_format::IndexForColor(red, green, blue, alpha);
}

// A uint8 cannot run past the 256 entries of the colour list, so no range check is needed.
rgb_color BScreen::ColorForIndex(uint8 index)
{
	return system_colors()->color_list[index];
}

uint8 BScreen::InvertIndex(uint8 index)
{
	return system_colors()->inversion_map[index];
}

const color_map* BScreen::ColorMap()
{
	return system_colors();
}

// The workspace is ignored: one desktop colour serves all of them.
status_t BScreen::GetDesktopColor(rgb_color* color, uint32 workspace)
{
	if (color == NULL)
		return B_BAD_VALUE;
	*color = ui_color(B_DESKTOP_COLOR);
	return B_OK;
}
