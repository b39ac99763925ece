// The global queries of InterfaceDefs.h and the state the display server publishes for them.
#include <InterfaceDefs.h>

#include "display/DisplayState.h"

#include <atomic>
#include <mutex>

namespace {

// Guards the two rectangles below, whose four coordinates must be read and written as one. The
// single values further down are atomics and need no lock.
std::mutex sScreenLock;
BRect sScreenFrame(0, 0, 799, 599);
// A default-constructed BRect is invalid, which here means that no override is set.
BRect sScreenOverride;
std::atomic<double> sScreenScale{1.0};
std::atomic<uint32> sModifiers{0};
// In microseconds, so half a second.
std::atomic<bigtime_t> sClickSpeed{500000};

}

namespace display_state {

BRect ScreenFrame()
{
	std::lock_guard<std::mutex> lock(sScreenLock);
	return sScreenOverride.IsValid() ? sScreenOverride : sScreenFrame;
}

// Overrides the reported frame without overwriting it: passing an invalid rectangle ends the
// override, and ScreenFrame() returns the last SetScreenFrame() value again.
void OverrideScreenFrame(BRect frame)
{
	std::lock_guard<std::mutex> lock(sScreenLock);
	sScreenOverride = frame;
}

void SetScreenFrame(BRect frame)
{
	std::lock_guard<std::mutex> lock(sScreenLock);
	sScreenFrame = frame;
}

double ScreenScale()
{
	return sScreenScale.load();
}

void SetScreenScale(double scale)
{
	// Zero, negative values and NaN all fail the comparison and become 1.0, so ScreenScale() is
	// always positive.
	sScreenScale.store(scale > 0 ? scale : 1.0);
}

uint32 Modifiers()
{
	return sModifiers.load();
}

void SetModifiers(uint32 modifiers)
{
	sModifiers.store(modifiers);
}

bigtime_t ClickSpeed()
{
	return sClickSpeed.load();
}

void SetClickSpeed(bigtime_t interval)
{
	sClickSpeed.store(interval);
}

}

uint32 modifiers()
{
	return display_state::Modifiers();
}

status_t get_click_speed(bigtime_t* interval)
{
	if (interval == NULL)
		return B_BAD_VALUE;
	*interval = display_state::ClickSpeed();
	return B_OK;
}

status_t get_mouse_speed(int32* speed)
{
	if (speed == NULL)
		return B_BAD_VALUE;
	*speed = 65536;
	return B_OK;
}

status_t get_key_repeat_delay(bigtime_t* delay)
{
	if (delay == NULL)
		return B_BAD_VALUE;
	*delay = 250000;
	return B_OK;
}

// There is one workspace, which is why current_workspace() can only answer 0.
int32 count_workspaces()
{
	return 1;
}

int32 current_workspace()
{
	return 0;
}

rgb_color tint_color(rgb_color color, float tint)
{
	// Below 1 the colour moves towards white, above 1 towards black; 2 is black, 0 white.
	auto mix = [tint](uint8 value) -> uint8 {
		float result;
		if (tint < 1.0f)
			result = value + (255 - value) * (1.0f - tint);
		else
			result = value * (2.0f - tint);
		// Tints above 2 give negative results and tints below 0 can exceed 255. Both must be
		// clamped first, since converting an out-of-range float to uint8 is undefined.
		if (result < 0)
			result = 0;
		if (result > 255)
			result = 255;
		// The cast truncates, so adding a half rounds to the nearest value; 255.5 still becomes
		// 255.
		return static_cast<uint8>(result + 0.5f);
	};
	return make_color(mix(color.red), mix(color.green), mix(color.blue), color.alpha);
}

rgb_color ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
			return make_color(216, 216, 216);
		case B_MENU_BACKGROUND_COLOR:
			return make_color(216, 216, 216);
		case B_WINDOW_TAB_COLOR:
			return make_color(255, 203, 0);
		case B_WINDOW_INACTIVE_TAB_COLOR:
			return make_color(232, 232, 232);
		case B_KEYBOARD_NAVIGATION_COLOR:
			return make_color(0, 0, 229);
		case B_NAVIGATION_PULSE_COLOR:
			return make_color(0, 0, 229);
		case B_DESKTOP_COLOR:
			return make_color(51, 102, 152);
		case B_MENU_SELECTION_BACKGROUND_COLOR:
			return make_color(115, 120, 184);
		case B_MENU_ITEM_TEXT_COLOR:
		case B_PANEL_TEXT_COLOR:
		case B_DOCUMENT_TEXT_COLOR:
		case B_CONTROL_TEXT_COLOR:
		case B_TOOLTIP_TEXT_COLOR:
		case B_WINDOW_TEXT_COLOR:
		case B_LIST_ITEM_TEXT_COLOR:
		case B_LIST_SELECTED_ITEM_TEXT_COLOR:
			return make_color(0, 0, 0);
		case B_MENU_SELECTED_ITEM_TEXT_COLOR:
			return make_color(255, 255, 255);
		case B_WINDOW_INACTIVE_TEXT_COLOR:
			return make_color(80, 80, 80);
		case B_MENU_SELECTED_BORDER_COLOR:
			return make_color(0, 0, 0);
		case B_DOCUMENT_BACKGROUND_COLOR:
		case B_CONTROL_BACKGROUND_COLOR:
		case B_LIST_BACKGROUND_COLOR:
			return make_color(255, 255, 255);
		case B_LIST_SELECTED_BACKGROUND_COLOR:
			return make_color(178, 178, 178);
		case B_CONTROL_BORDER_COLOR:
			return make_color(0, 0, 0);
		case B_CONTROL_HIGHLIGHT_COLOR:
			return make_color(115, 120, 184);
		case B_CONTROL_MARK_COLOR:
			return make_color(27, 82, 140);
		case B_SHINE_COLOR:
			return make_color(255, 255, 255);
		case B_SHADOW_COLOR:
			return make_color(0, 0, 0);
		case B_TOOLTIP_BACKGROUND_COLOR:
			return make_color(255, 255, 208);
		case B_SUCCESS_COLOR:
			return make_color(0, 255, 0);
		case B_FAILURE_COLOR:
			return make_color(255, 0, 0);
	}
	// Reached only by a value outside the enumeration, which gets the panel grey. The switch has
	// no default, so compilers can warn when a new color_which lacks a case.
	return make_color(216, 216, 216);
}
