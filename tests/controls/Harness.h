// The running application for the control tests: one BApplication with its display server (Qt offscreen)
// on a thread of its own for the whole test program, windows that record what they receive, and input
// posted to windows as the display server posts it.
#ifndef CONTROLS_HARNESS_H
#define CONTROLS_HARNESS_H

#include <Message.h>
#include <Window.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace harness {

// Starts the application once; later calls return at once.
void StartApplication();

// A window that keeps a copy of every message that reaches its MessageReceived.
class RecordingWindow : public BWindow {
public:
	RecordingWindow(BRect frame, const char* title);

	virtual void MessageReceived(BMessage* message);

	// Waits (up to 5 s) for a message with what; copies it out and forgets it.
	bool WaitFor(uint32 what, BMessage* out = NULL);
	int32 Count(uint32 what);
	void Clear();

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<BMessage> fMessages;
};

// Waits until the window has handled everything posted to it before.
void Settle(BWindow* window);
// A point in window coordinates at the middle of view's frame (or at offset from its left top).
BPoint CenterOf(BView* view);
BPoint PointIn(BView* view, BPoint local);
void MouseDown(BWindow* window, BPoint where, int32 clicks = 1, uint32 modifiers = 0,
	int32 buttons = B_PRIMARY_MOUSE_BUTTON);
void MouseUp(BWindow* window, BPoint where, uint32 modifiers = 0);
void MouseMoved(BWindow* window, BPoint where, int32 buttons = 0);
void Click(BWindow* window, BPoint where, int32 clicks = 1, uint32 modifiers = 0);
void Key(BWindow* window, const char* bytes, uint32 modifiers = 0);
// A key for a window that may close on it (a menu, an alert): posted, not waited for.
void PostKey(BWindow* window, const char* bytes, uint32 modifiers = 0);
// Waits (up to 5 s) for a window the predicate accepts; NULL if none came.
BWindow* WaitForWindow(const std::function<bool(BWindow*)>& accept);
// Calls visit with every window that is alive, locked, until visit returns true.
void ForEachLiveWindow(const std::function<bool(BWindow*)>& visit);
// Waits (up to 5 s) until no live window matches.
bool NoWindowLeft(const std::function<bool(BWindow*)>& matches);
bool WaitUntil(const std::function<bool()>& condition);
// Draws the window afresh and writes what it shows as a PNG.
bool SaveScreenshot(BWindow* window, const std::string& path);

}

#endif
