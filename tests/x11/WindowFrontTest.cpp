// Show() of a hidden window and Activate() bring the window to the front with the focus, on a real X server
// with and without a window manager: what the screen shows where two windows overlap, and which one has the
// keyboard.
#include "XServer.h"

#include <Autolock.h>
#include <View.h>
#include <Window.h>

#include <TestApp.h>
#include <TestHome.h>

#include <gtest/gtest.h>

namespace {

BWindow* ColouredWindow(BRect frame, const char* title, rgb_color colour)
{
	BWindow* window = new BWindow(frame, title, B_TITLED_WINDOW, 0);
	BView* view = new BView(window->Bounds(), NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	view->SetViewColor(colour);
	window->AddChild(view);
	return window;
}

bool Same(rgb_color a, rgb_color b)
{
	return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool InFront(BWindow* window, BPoint screenWhere, rgb_color colour)
{
	return TestApp::WaitFor([&] {
		if (!Same(TestApp::ScreenPixelAt(screenWhere), colour))
			return false;
		BAutolock lock(window);
		return window->IsActive();
	});
}

}

TEST(WindowFront, ShowOfAHiddenWindowAndActivateBringItToTheFront)
{
	TestHome home;
	TestApp app;
	const rgb_color red = {200, 30, 30, 255};
	const rgb_color blue = {30, 30, 200, 255};
	// As the shared viewer: made, shown and hidden again before the main window exists.
	BWindow* viewer = ColouredWindow(BRect(150, 150, 449, 399), "viewer", red);
	viewer->Show();
	ASSERT_TRUE(TestApp::WaitForIdle());
	{
		BAutolock lock(viewer);
		viewer->Hide();
	}
	ASSERT_TRUE(TestApp::WaitFor([&] { return !TestApp::NativeVisible(viewer); }));
	BWindow* main = ColouredWindow(BRect(100, 100, 499, 449), "main", blue);
	main->Show();
	ASSERT_TRUE(TestApp::WaitForIdle());
	ASSERT_TRUE(xserver::ClickToActivate(main));
	const BPoint overlap(300, 300);
	ASSERT_TRUE(InFront(main, overlap, blue));

	{
		BAutolock lock(viewer);
		viewer->Show();
	}
	EXPECT_TRUE(InFront(viewer, overlap, red)) << "a hidden window shown again comes to the front";

	{
		BAutolock lock(main);
		main->Activate();
	}
	EXPECT_TRUE(InFront(main, overlap, blue)) << "an activated window comes to the front";

	{
		BAutolock lock(viewer);
		viewer->Activate();
	}
	EXPECT_TRUE(InFront(viewer, overlap, red));
	for (BWindow* window : {viewer, main}) {
		window->Lock();
		window->Quit();
	}
}
