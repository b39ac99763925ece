// Constants of the interface kit: view resizing modes and flags, borders, alignment, orientation, mouse
// buttons, modifier keys, key codes, mouse event masks, user-interface colours and a few global queries.
#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

#include <GraphicsDefs.h>
#include <OS.h>
#include <Rect.h>

// Key codes that arrive in a B_KEY_DOWN message's "bytes" (and KeyDown's bytes).
enum {
	B_BACKSPACE = 0x08,
	B_RETURN = 0x0a,
	B_ENTER = 0x0a,
	B_SPACE = 0x20,
	B_TAB = 0x09,
	B_ESCAPE = 0x1b,
	B_SUBSTITUTE = 0x1a,

	B_LEFT_ARROW = 0x1c,
	B_RIGHT_ARROW = 0x1d,
	B_UP_ARROW = 0x1e,
	B_DOWN_ARROW = 0x1f,

	B_INSERT = 0x05,
	B_DELETE = 0x7f,
	B_HOME = 0x01,
	B_END = 0x04,
	B_PAGE_UP = 0x0b,
	B_PAGE_DOWN = 0x0c,

	// The byte of every function key; the message's "key" field tells which one (B_F1_KEY ...).
	B_FUNCTION_KEY = 0x10
};

// The "key" field of B_FUNCTION_KEY presses.
enum {
	B_F1_KEY = 0x02,
	B_F2_KEY = 0x03,
	B_F3_KEY = 0x04,
	B_F4_KEY = 0x05,
	B_F5_KEY = 0x06,
	B_F6_KEY = 0x07,
	B_F7_KEY = 0x08,
	B_F8_KEY = 0x09,
	B_F9_KEY = 0x0a,
	B_F10_KEY = 0x0b,
	B_F11_KEY = 0x0c,
	B_F12_KEY = 0x0d,
	B_PRINT_KEY = 0x0e,
	B_SCROLL_KEY = 0x0f,
	B_PAUSE_KEY = 0x10
};

// Modifier keys, as in a message's "modifiers" field and modifiers(). On this system the Ctrl key is the
// command key (B_COMMAND_KEY), Alt is the option key and the Super (logo) key is the control key.
enum {
	B_SHIFT_KEY = 0x00000001,
	B_COMMAND_KEY = 0x00000002,
	B_CONTROL_KEY = 0x00000004,
	B_CAPS_LOCK = 0x00000008,
	B_SCROLL_LOCK = 0x00000010,
	B_NUM_LOCK = 0x00000020,
	B_OPTION_KEY = 0x00000040,
	B_MENU_KEY = 0x00000080,
	B_LEFT_SHIFT_KEY = 0x00000100,
	B_RIGHT_SHIFT_KEY = 0x00000200,
	B_LEFT_COMMAND_KEY = 0x00000400,
	B_RIGHT_COMMAND_KEY = 0x00000800,
	B_LEFT_CONTROL_KEY = 0x00001000,
	B_RIGHT_CONTROL_KEY = 0x00002000,
	B_LEFT_OPTION_KEY = 0x00004000,
	B_RIGHT_OPTION_KEY = 0x00008000
};

// Mouse buttons, as in a message's "buttons" field and GetMouse().
enum {
	B_PRIMARY_MOUSE_BUTTON = 0x01,
	B_SECONDARY_MOUSE_BUTTON = 0x02,
	B_TERTIARY_MOUSE_BUTTON = 0x04
};

// The transit argument of BView::MouseMoved.
enum {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

// Event masks (BView::SetEventMask, BView::SetMouseEventMask) and their options.
enum {
	B_POINTER_EVENTS = 0x00000001,
	B_KEYBOARD_EVENTS = 0x00000002
};

enum {
	B_LOCK_WINDOW_FOCUS = 0x00000001,
	B_SUSPEND_VIEW_FOCUS = 0x00000002,
	B_NO_POINTER_HISTORY = 0x00000004,
	B_FULL_POINTER_HISTORY = 0x00000008
};

// Resizing modes: how a view's frame follows its parent's size. A mode is the OR of one horizontal rule
// (B_FOLLOW_LEFT, B_FOLLOW_RIGHT, B_FOLLOW_LEFT_RIGHT, B_FOLLOW_H_CENTER) and one vertical rule.
#define _rule_(l, t, r, b) (((l) << 12) | ((t) << 8) | ((r) << 4) | (b))
enum {
	_VIEW_TOP_ = 1,
	_VIEW_LEFT_ = 2,
	_VIEW_BOTTOM_ = 3,
	_VIEW_RIGHT_ = 4,
	_VIEW_CENTER_ = 5
};

#define B_FOLLOW_NONE 0
#define B_FOLLOW_ALL_SIDES _rule_(_VIEW_LEFT_, _VIEW_TOP_, _VIEW_RIGHT_, _VIEW_BOTTOM_)
#define B_FOLLOW_ALL B_FOLLOW_ALL_SIDES

#define B_FOLLOW_LEFT _rule_(_VIEW_LEFT_, 0, _VIEW_LEFT_, 0)
#define B_FOLLOW_RIGHT _rule_(_VIEW_RIGHT_, 0, _VIEW_RIGHT_, 0)
#define B_FOLLOW_LEFT_RIGHT _rule_(_VIEW_LEFT_, 0, _VIEW_RIGHT_, 0)
#define B_FOLLOW_H_CENTER _rule_(_VIEW_CENTER_, 0, _VIEW_CENTER_, 0)

#define B_FOLLOW_TOP _rule_(0, _VIEW_TOP_, 0, _VIEW_TOP_)
#define B_FOLLOW_BOTTOM _rule_(0, _VIEW_BOTTOM_, 0, _VIEW_BOTTOM_)
#define B_FOLLOW_TOP_BOTTOM _rule_(0, _VIEW_TOP_, 0, _VIEW_BOTTOM_)
#define B_FOLLOW_V_CENTER _rule_(0, _VIEW_CENTER_, 0, _VIEW_CENTER_)

// View flags (the high bits of a view's flags; the resizing mode lives in the low 16 bits).
enum {
	B_FULL_UPDATE_ON_RESIZE = 0x80000000U,
	_B_RESERVED1_ = 0x40000000,
	B_WILL_DRAW = 0x20000000,
	B_PULSE_NEEDED = 0x10000000,
	B_NAVIGABLE_JUMP = 0x08000000,
	B_FRAME_EVENTS = 0x04000000,
	B_NAVIGABLE = 0x02000000,
	B_SUBPIXEL_PRECISE = 0x01000000,
	B_DRAW_ON_CHILDREN = 0x00800000,
	B_INPUT_METHOD_AWARE = 0x00400000,
	B_SCROLL_VIEW_AWARE = 0x00200000,
	B_SUPPORTS_LAYOUT = 0x00100000,
	B_INVALIDATE_AFTER_LAYOUT = 0x00080000
};

#define _RESIZE_MASK_ (0xffff)

typedef enum {
	B_PLAIN_BORDER,
	B_FANCY_BORDER,
	B_NO_BORDER
} border_style;

typedef enum {
	B_HORIZONTAL,
	B_VERTICAL
} orientation;

typedef enum {
	B_ALIGN_LEFT,
	B_ALIGN_RIGHT,
	B_ALIGN_CENTER,
	B_ALIGN_HORIZONTAL_CENTER = B_ALIGN_CENTER,
	B_ALIGN_HORIZONTAL_UNSET = -1,
	B_ALIGN_USE_FULL_WIDTH = -2
} alignment;

typedef enum {
	B_ALIGN_TOP = 0x10,
	B_ALIGN_MIDDLE = 0x20,
	B_ALIGN_BOTTOM = 0x30,
	B_ALIGN_VERTICAL_CENTER = B_ALIGN_MIDDLE,
	B_ALIGN_VERTICAL_UNSET = -1,
	B_ALIGN_NO_VERTICAL = B_ALIGN_VERTICAL_UNSET,
	B_ALIGN_USE_FULL_HEIGHT = -2
} vertical_alignment;

typedef enum {
	B_UNDERSCORE_CARET,
	B_BAR_CARET,
	B_BLOCK_CARET
} caret_style;

// Tints for tint_color(): 1.0 leaves a colour as it is, smaller lightens, larger darkens.
#define B_LIGHTEN_MAX_TINT 0.0f
#define B_LIGHTEN_2_TINT 0.385f
#define B_LIGHTEN_1_TINT 0.590f
#define B_NO_TINT 1.0f
#define B_DARKEN_1_TINT 1.147f
#define B_DARKEN_2_TINT 1.295f
#define B_DARKEN_3_TINT 1.407f
#define B_DARKEN_4_TINT 1.555f
#define B_DARKEN_MAX_TINT 2.0f
#define B_DISABLED_LABEL_TINT B_DARKEN_3_TINT
#define B_HIGHLIGHT_BACKGROUND_TINT B_DARKEN_2_TINT
#define B_DISABLED_MARK_TINT B_LIGHTEN_2_TINT

rgb_color tint_color(rgb_color color, float tint);

// User-interface colours (ui_color()).
typedef enum {
	B_PANEL_BACKGROUND_COLOR = 1,
	B_MENU_BACKGROUND_COLOR = 2,
	B_WINDOW_TAB_COLOR = 3,
	B_KEYBOARD_NAVIGATION_COLOR = 4,
	B_DESKTOP_COLOR = 5,
	B_MENU_SELECTION_BACKGROUND_COLOR = 6,
	B_MENU_ITEM_TEXT_COLOR = 7,
	B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
	B_MENU_SELECTED_BORDER_COLOR = 9,
	B_PANEL_TEXT_COLOR = 10,
	B_DOCUMENT_BACKGROUND_COLOR = 11,
	B_DOCUMENT_TEXT_COLOR = 12,
	B_CONTROL_BACKGROUND_COLOR = 13,
	B_CONTROL_TEXT_COLOR = 14,
	B_CONTROL_BORDER_COLOR = 15,
	B_CONTROL_HIGHLIGHT_COLOR = 16,
	B_NAVIGATION_PULSE_COLOR = 17,
	B_SHINE_COLOR = 18,
	B_SHADOW_COLOR = 19,
	B_TOOLTIP_BACKGROUND_COLOR = 20,
	B_TOOLTIP_TEXT_COLOR = 21,
	B_WINDOW_TEXT_COLOR = 22,
	B_WINDOW_INACTIVE_TAB_COLOR = 23,
	B_WINDOW_INACTIVE_TEXT_COLOR = 24,
	B_SUCCESS_COLOR = 100,
	B_FAILURE_COLOR = 101,
	B_CONTROL_MARK_COLOR = 27,
	B_LIST_BACKGROUND_COLOR = 28,
	B_LIST_SELECTED_BACKGROUND_COLOR = 29,
	B_LIST_ITEM_TEXT_COLOR = 30,
	B_LIST_SELECTED_ITEM_TEXT_COLOR = 31
} color_which;

rgb_color ui_color(color_which which);

// The modifier keys held now (B_SHIFT_KEY ...), as the display server last saw them.
uint32 modifiers();

// The system colour map of B_CMAP8 bitmaps (256 colours; index B_TRANSPARENT_MAGIC_CMAP8 is transparent).
const color_map* system_colors();

// Keyboard and mouse settings the interface kit reads.
status_t get_click_speed(bigtime_t* interval);
status_t get_mouse_speed(int32* speed);
status_t get_key_repeat_delay(bigtime_t* delay);

// The time span of a double click and the distance the pointer may travel between its clicks.
#define B_DOUBLE_CLICK_DISTANCE 4

enum {
	B_CURRENT_WORKSPACE = 0,
	B_ALL_WORKSPACES = 0xffffffff
};

int32 count_workspaces();
int32 current_workspace();

#endif
