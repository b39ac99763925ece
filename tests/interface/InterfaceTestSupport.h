// Small views and windows shared by the interface tests: a view that draws and records what it was told,
// and a fixture that runs an application for each test.
#ifndef INTERFACE_TEST_SUPPORT_H
#define INTERFACE_TEST_SUPPORT_H

#include <Application.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <TestApp.h>
#include <TestHome.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// A view whose drawing a test supplies, and which records the input it receives. Lives on its window's
// thread; the test reads the records under the window's lock.
class ProbeView : public BView {
public:
	ProbeView(BRect frame, const char* name, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS)
		: BView(frame, name, resizingMode, flags)
	{
		SetViewColor(255, 255, 255);
	}

	std::function<void(BView*, BRect)> draw;
	std::function<void(BView*, BPoint)> mouseDown;

	struct Event {
		uint32 what;
		BPoint where;
		int32 buttons;
		int32 clicks;
		int32 modifiers;
		std::string bytes;
		int32 rawChar;
		float wheel;
	};
	std::vector<Event> events;
	std::vector<BRect> updates;
	std::vector<BPoint> resizes;
	std::vector<BMessage> received;

	void Draw(BRect update) override
	{
		updates.push_back(update);
		if (draw)
			draw(this, update);
	}
	void FrameResized(float width, float height) override { resizes.push_back(BPoint(width, height)); }
	void MouseDown(BPoint where) override
	{
		Record(B_MOUSE_DOWN, where);
		if (mouseDown)
			mouseDown(this, where);
	}
	void MouseUp(BPoint where) override { Record(B_MOUSE_UP, where); }
	void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override { Record(B_MOUSE_MOVED, where); }
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		Event event = {B_KEY_DOWN, BPoint(), 0, 0, 0, std::string(bytes, numBytes), 0, 0};
		if (BMessage* message = Window()->CurrentMessage()) {
			message->FindInt32("modifiers", &event.modifiers);
			message->FindInt32("raw_char", &event.rawChar);
		}
		events.push_back(event);
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_MOUSE_WHEEL_CHANGED) {
			Event event = {B_MOUSE_WHEEL_CHANGED, BPoint(), 0, 0, 0, "", 0, 0};
			message->FindFloat("be:wheel_delta_y", &event.wheel);
			events.push_back(event);
			return;
		}
		received.push_back(*message);
		BView::MessageReceived(message);
	}

	int32 Count(uint32 what) const
	{
		int32 count = 0;
		for (const Event& event : events)
			count += event.what == what;
		return count;
	}
	const Event* Last(uint32 what) const
	{
		for (auto it = events.rbegin(); it != events.rend(); ++it) {
			if (it->what == what)
				return &*it;
		}
		return nullptr;
	}

private:
	void Record(uint32 what, BPoint where)
	{
		Event event = {what, where, 0, 0, 0, "", 0, 0};
		if (BMessage* message = Window()->CurrentMessage()) {
			message->FindInt32("buttons", &event.buttons);
			message->FindInt32("clicks", &event.clicks);
			message->FindInt32("modifiers", &event.modifiers);
		}
		events.push_back(event);
	}
};

// Runs an application for the test and offers a shown window with one probe view filling it.
class WindowTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		app = std::make_unique<TestApp>();
		ASSERT_TRUE(app->IsRunning());
	}
	void TearDown() override { app.reset(); }

	// A titled window at (100, 100) of the given size, with a probe view over all of it, shown.
	BWindow* OpenWindow(float width, float height, ProbeView** probe, uint32 flags = 0,
		window_look look = B_TITLED_WINDOW_LOOK, window_feel feel = B_NORMAL_WINDOW_FEEL)
	{
		BWindow* window = new BWindow(BRect(100, 100, 100 + width - 1, 100 + height - 1), "Test", look, feel, flags);
		*probe = new ProbeView(window->Bounds(), "probe", B_FOLLOW_ALL_SIDES);
		window->AddChild(*probe);
		window->Show();
		EXPECT_TRUE(TestApp::WaitForIdle());
		return window;
	}

	TestHome home;
	std::unique_ptr<TestApp> app;
};

#endif
