/*
 * Runs one application for the whole test program and gives tests the means to drive its windows
 * from outside their threads. Input is built as messages and posted to a window's queue; Settle
 * then sends a synchronous message behind it, so its reply shows that the queue has been worked
 * through. RecordingWindow copies what arrives on the window's thread into a list under a mutex,
 * and the test's thread waits on that list. StartApplication has to come before any window is
 * made.
 */
#include "Harness.h"

#include <Application.h>
#include <OS.h>
#include <View.h>

#include <TestApp.h>

#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <thread>

namespace harness {

namespace {

// In microseconds, so 5 s; the message timeouts, system_time() and the chrono wait below all take
// it in that unit.
const bigtime_t kDeadline = 5000000;

// The test driver's application, started once for the whole program and quit before it exits, so that no
// window thread outlives the program's own teardown.
class ApplicationEnvironment : public ::testing::Environment {
public:
	void TearDown() override { sApp.reset(); }

	static std::unique_ptr<TestApp> sApp;
};

std::unique_ptr<TestApp> ApplicationEnvironment::sApp;

struct RegisterEnvironment {
	// Runs during static initialisation, since an environment has to be registered before the
	// tests are run. Google Test takes ownership of the pointer.
	RegisterEnvironment() { ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment); }
} sRegisterEnvironment;

class ControlsApp : public BApplication {
public:
	ControlsApp() : BApplication("application/x-vnd.Pictavo-ControlsTest") {}
};

}

void StartApplication()
{
	if (!ApplicationEnvironment::sApp)
		ApplicationEnvironment::sApp = std::make_unique<TestApp>([] { return new ControlsApp(); });
}

RecordingWindow::RecordingWindow(BRect frame, const char* title)
	: BWindow(frame, title, B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS)
{
}

void RecordingWindow::MessageReceived(BMessage* message)
{
	// Answered before the recording below, so Settle leaves no trace in what WaitFor and Count
	// see.
	if (message->what == '_SYN') {
		message->SendReply(B_REPLY);
		return;
	}
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(*message);
	}
	fChanged.notify_all();
	BWindow::MessageReceived(message);
}

bool RecordingWindow::WaitFor(uint32 what, BMessage* out)
{
	std::unique_lock<std::mutex> lock(fLock);
	// The deadline is fixed once, so unrelated messages that wake the wait don't prolong it. The
	// list is searched before the first wait, so a message that came earlier is found at once.
	auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kDeadline);
	while (true) {
		for (auto it = fMessages.begin(); it != fMessages.end(); ++it) {
			if (it->what == what) {
				if (out != NULL)
					*out = *it;
				fMessages.erase(it);
				return true;
			}
		}
		if (fChanged.wait_until(lock, until) == std::cv_status::timeout)
			return false;
	}
}

// Looks only at what has arrived and doesn't wait, so a count of zero means little unless Settle
// came first.
int32 RecordingWindow::Count(uint32 what)
{
	std::lock_guard<std::mutex> lock(fLock);
	int32 count = 0;
	for (const BMessage& message : fMessages) {
		if (message.what == what)
			count++;
	}
	return count;
}

void RecordingWindow::Clear()
{
	std::lock_guard<std::mutex> lock(fLock);
	fMessages.clear();
}

void Settle(BWindow* window)
{
	// Twice: what the window posted to itself while handling the earlier messages comes before the second.
	for (int round = 0; round < 2; round++) {
		// The content of the reply is not looked at. The caller must not hold the window's lock,
		// or the window can't get to the message and the call lasts until its timeout.
		BMessage reply;
		BMessage sync('_SYN');
		BMessenger(window).SendMessage(&sync, &reply, kDeadline, kDeadline);
	}
}

BPoint PointIn(BView* view, BPoint local)
{
	BWindow* window = view->Window();
	// Goes through screen coordinates, so nesting and scrolling of views are accounted for. The
	// view must be attached to a window; a caller may already hold the lock, as looper locks nest.
	window->Lock();
	BPoint point = window->ConvertFromScreen(view->ConvertToScreen(local));
	window->Unlock();
	return point;
}

BPoint CenterOf(BView* view)
{
	BWindow* window = view->Window();
	window->Lock();
	BRect bounds = view->Bounds();
	BPoint middle((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
	BPoint point = window->ConvertFromScreen(view->ConvertToScreen(middle));
	window->Unlock();
	// Whole pixels: a middle of 12.5 becomes 12.
	return BPoint(floorf(point.x), floorf(point.y));
}

namespace {

void PostMouse(BWindow* window, uint32 what, BPoint where, int32 clicks, uint32 modifiers, int32 buttons)
{
	BMessage message(what);
	message.AddPoint("where", where);
	message.AddInt64("when", system_time());
	message.AddInt32("buttons", buttons);
	message.AddInt32("modifiers", static_cast<int32>(modifiers));
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	window->PostMessage(&message);
}

}

void MouseDown(BWindow* window, BPoint where, int32 clicks, uint32 modifiers, int32 buttons)
{
	PostMouse(window, B_MOUSE_DOWN, where, clicks, modifiers, buttons);
}

void MouseUp(BWindow* window, BPoint where, uint32 modifiers)
{
	PostMouse(window, B_MOUSE_UP, where, 0, modifiers, 0);
}

void MouseMoved(BWindow* window, BPoint where, int32 buttons)
{
	PostMouse(window, B_MOUSE_MOVED, where, 0, 0, buttons);
}

void Click(BWindow* window, BPoint where, int32 clicks, uint32 modifiers)
{
	MouseDown(window, where, clicks, modifiers);
	MouseUp(window, where, modifiers);
	Settle(window);
}

void PostKey(BWindow* window, const char* bytes, uint32 modifiers)
{
	BMessage message(B_KEY_DOWN);
	message.AddString("bytes", bytes);
	// Through uint8, so that a byte above 0x7f stays positive where char is signed: 0xC3 gives
	// 195, not -61.
	message.AddInt32("raw_char", static_cast<uint8>(bytes[0]));
	message.AddInt32("modifiers", static_cast<int32>(modifiers));
	message.AddInt32("key", 0);
	message.AddInt64("when", system_time());
	window->PostMessage(&message);
}

void Key(BWindow* window, const char* bytes, uint32 modifiers)
{
	BMessage message(B_KEY_DOWN);
	message.AddString("bytes", bytes);
	message.AddInt32("raw_char", static_cast<uint8>(bytes[0]));
	message.AddInt32("modifiers", static_cast<int32>(modifiers));
	message.AddInt32("key", 0);
	message.AddInt64("when", system_time());
	window->PostMessage(&message);
	Settle(window);
}

bool WaitUntil(const std::function<bool()>& condition)
{
	// The condition is tested at least once, on the caller's thread, then about every 2 ms.
	bigtime_t until = system_time() + kDeadline;
	while (!condition()) {
		if (system_time() > until)
			return false;
		snooze(2000);
	}
	return true;
}

void ForEachLiveWindow(const std::function<bool(BWindow*)>& visit)
{
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		if (window == NULL)
			continue;
		// Only a window whose lock can be had is alive and not being torn down; a busy one is skipped.
		BMessenger messenger(window);
		if (messenger.LockTargetWithTimeout(20000) != B_OK)
			continue;
		// The visitor runs with the window locked and must leave it alive and locked, because it
		// is unlocked right after.
		bool stop = visit(window);
		window->Unlock();
		if (stop)
			return;
	}
}

BWindow* WaitForWindow(const std::function<bool(BWindow*)>& accept)
{
	BWindow* found = NULL;
	WaitUntil([&] {
		ForEachLiveWindow([&](BWindow* window) {
			if (accept(window))
				found = window;
			return found != NULL;
		});
		return found != NULL;
	});
	return found;
}

bool NoWindowLeft(const std::function<bool(BWindow*)>& matches)
{
	return WaitUntil([&] {
		bool any = false;
		ForEachLiveWindow([&](BWindow* window) {
			any = matches(window);
			// Stopping at the first match keeps a later window from overwriting the result.
			return any;
		});
		return !any;
	});
}

bool SaveScreenshot(BWindow* window, const std::string& path)
{
	Settle(window);
	TestApp::WaitForIdle();
	std::unique_ptr<BBitmap> shown = TestApp::Capture(window);
	return shown && TestApp::SavePng(shown.get(), path.c_str());
}

}
