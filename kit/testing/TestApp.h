// The headless test driver: runs an application on Qt's offscreen platform inside a test program, feeds it
// input at window or view coordinates through Qt's own event path, waits until every window is idle and
// reads back what a window shows.
//
// Threads: Qt needs one thread for the whole process, so the driver keeps a display thread of its own on
// which every TestApp's application is created, run (BApplication::Run hosts the display server there) and
// deleted; the test body runs on the test program's main thread and talks to the windows as another thread
// would (lock a window before touching its views). One TestApp at a time per process; each test may start
// and stop its own. Qt 6.4's offscreen screen is 800 x 800; SetScreenFrame makes BScreen report another.
//
// Click, Drag, Type and Key activate the target window first, as the user's first click would, so that
// windows without B_WILL_ACCEPT_FIRST_CLICK take the click; MouseDown, MouseMove and MouseUp press as they
// are told, into whichever window is active or not. Each Click is a separate click (the driver's clock moves on by
// a second), unless clicks > 1 asks for a quick series.
#ifndef _KIT_TESTING_TEST_APP_H
#define _KIT_TESTING_TEST_APP_H

#include <Application.h>
#include <Bitmap.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class BView;
class BWindow;

class TestApp {
public:
	// How long a wait lasts before it fails: long enough for a sanitizer build on a busy two-core machine; a
	// passing wait returns as soon as its condition holds.
	static constexpr bigtime_t kDefaultTimeout = 30000000;

	// Starts an application made by create (a plain BApplication by default) and waits until it runs.
	explicit TestApp(std::function<BApplication*()> create = nullptr,
		const char* signature = "application/x-vnd.pictavo-test");
	// Quits the application (and with it its windows) and waits until it is gone.
	~TestApp();

	BApplication* Application() const { return fApplication; }
	// False when the application did not start.
	bool IsRunning() const { return fApplication != nullptr; }

	// Waits until every looper is idle, every window has drawn and the display server has shown it.
	static bool WaitForIdle(bigtime_t timeout = kDefaultTimeout);
	// Waits until condition (checked on the test's thread) holds, letting the application work meanwhile.
	static bool WaitFor(const std::function<bool()>& condition, bigtime_t timeout = kDefaultTimeout);

	// Input, at window coordinates (or a view's own), through the native window of a shown window.
	static void Click(BWindow* window, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON, int32 clicks = 1,
		uint32 modifiers = 0);
	// The same clicks into a window that stays as it is (an inactive window gets a first click).
	static void ClickAsIs(BWindow* window, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
		int32 clicks = 1, uint32 modifiers = 0);
	static void ClickView(BView* view, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON, int32 clicks = 1,
		uint32 modifiers = 0);
	static void MouseDown(BWindow* window, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
		uint32 modifiers = 0);
	static void MouseMove(BWindow* window, BPoint where, uint32 buttons = 0, uint32 modifiers = 0);
	static void MouseUp(BWindow* window, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
		uint32 modifiers = 0);
	static void Drag(BWindow* window, BPoint from, BPoint to, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
		int32 steps = 5, uint32 modifiers = 0);
	// Types UTF-8 text into the focused window, one key press per character.
	static void Type(BWindow* window, const char* text);
	// One key: a byte of InterfaceDefs.h (B_PAGE_DOWN, B_ENTER ...), a printable character, or
	// B_FUNCTION_KEY with functionKey (B_F1_KEY ...). modifiers as in modifiers() (B_COMMAND_KEY is Ctrl).
	static void Key(BWindow* window, uint32 key, uint32 modifiers = 0, int32 functionKey = 0);
	// Turns the wheel by dy notches (positive: towards the user, scrolling down) over a point.
	static void Wheel(BWindow* window, BPoint where, float dy, float dx = 0);
	// Closes a window as its close box would.
	static void CloseBox(BWindow* window);
	// Drops files from another program (text/uri-list) onto a point of a window.
	static void DropFiles(BWindow* window, BPoint where, const char* const* paths, int32 count);

	// What the window shows now, as a B_RGBA32 bitmap of its size in device pixels (NULL if nothing is shown
	// yet): at a desktop scale (QT_SCALE_FACTOR) other than 1, see CaptureScale.
	static std::unique_ptr<BBitmap> Capture(BWindow* window);
	// The device pixels per window pixel of what Capture returns now.
	static double CaptureScale(BWindow* window);
	static rgb_color PixelAt(const BBitmap* bitmap, int32 x, int32 y);
	// How many pixels of frame (bitmap coordinates, clipped to the bitmap) match: text drawn inside a
	// control's frame, say, whatever the font.
	static int32 CountPixels(const BBitmap* bitmap, BRect frame, const std::function<bool(rgb_color)>& match);
	static bool SavePng(const BBitmap* bitmap, const char* path);

	// Makes BScreen(B_MAIN_SCREEN_ID).Frame() report frame (until called with an invalid BRect()), for
	// layouts that depend on the screen's size. Native windows stay on Qt's offscreen screen.
	static void SetScreenFrame(BRect frame);

	// Runs call on the display thread and waits for it (for checks of the native windows).
	static void OnDisplayThread(const std::function<void()>& call);
	// Whether the window's native window is shown and active, as the display server sees it.
	static bool NativeVisible(BWindow* window);
	static bool NativeActive(BWindow* window);
	// What the screen shows at a point (screen coordinates): on a real X server, whichever window is in front
	// there. (On the offscreen platform the screen holds nothing.)
	static rgb_color ScreenPixelAt(BPoint screenWhere);
	// What the screen shows in a rectangle (screen coordinates, inclusive), in device pixels as Capture gives
	// a window's (NULL where the screen cannot be read).
	static std::unique_ptr<BBitmap> CaptureScreen(BRect screenFrame);
	// The labels the kit's controls have drawn shortened with an ellipsis (too wide for their place) since the
	// last call, each with the width it had to fit; the list starts again empty. Recording starts with the first
	// call.
	static std::vector<std::pair<std::string, float>> TakeCutLabels();

	// The shape of the cursor over the native window (Qt's number for it; compare shapes with each other).
	static int32 NativeCursorShape(BWindow* window);

private:
	BApplication* fApplication = nullptr;
	bool fFinished = false;
};

#endif
