// At a desktop scale the X server shows a window's device pixels as the window drew them: nothing enlarged,
// shifted or left out between the back buffer and the screen, whole or in parts. Run at scales 1, 1.5 and 2.
#include "XServer.h"

#include <Autolock.h>
#include <Bitmap.h>
#include <View.h>
#include <Window.h>

#include <TestApp.h>
#include <TestHome.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class PictureView : public BView {
public:
	explicit PictureView(BRect frame) : BView(frame, "picture", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(255, 255, 255);
	}
	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		for (int y = 3; y < 60; y += 7)
			StrokeLine(BPoint(2, y), BPoint(90, y + 2));
		DrawString("Hamburgefonstiv", BPoint(5, 40));
		SetHighColor(make_color(30, 120, 200));
		FillEllipse(BRect(60, 10, 95, 35));
		SetHighColor(make_color(200, 40, 40));
		FillRect(BRect(10, 50 + fMark, 20, 55 + fMark));
	}
	// Moves a small mark, so that only a part of the window is shown again.
	void Step()
	{
		Invalidate(BRect(10, 50 + fMark, 20, 55 + fMark));
		fMark = (fMark + 3) % 9;
		Invalidate(BRect(10, 50 + fMark, 20, 55 + fMark));
	}

private:
	int fMark = 0;
};

// Whether the screen shows, over the window's frame, exactly the window's own device pixels.
bool ScreenShowsTheWindow(BWindow* window, std::string* difference)
{
	BRect frame;
	{
		BAutolock lock(window);
		frame = window->Frame();
	}
	std::unique_ptr<BBitmap> own = TestApp::Capture(window);
	std::unique_ptr<BBitmap> screen = TestApp::CaptureScreen(frame);
	if (!own || !screen) {
		*difference = "nothing to compare";
		return false;
	}
	if (own->Bounds() != screen->Bounds()) {
		*difference = "sizes differ: " + std::to_string(own->Bounds().IntegerWidth() + 1) + " against "
			+ std::to_string(screen->Bounds().IntegerWidth() + 1) + " on the screen";
		return false;
	}
	for (int y = 0; y <= own->Bounds().IntegerHeight(); y++) {
		for (int x = 0; x <= own->Bounds().IntegerWidth(); x++) {
			if (TestApp::PixelAt(own.get(), x, y) != TestApp::PixelAt(screen.get(), x, y)) {
				*difference = "device pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
				return false;
			}
		}
	}
	return true;
}

}

TEST(ScaledScreen, TheScreenShowsTheWindowsDevicePixels)
{
	TestHome home;
	TestApp app;
	BWindow* window = new BWindow(BRect(100, 100, 200, 170), "scaled", B_TITLED_WINDOW, 0);
	PictureView* view = new PictureView(window->Bounds());
	window->AddChild(view);
	window->Show();
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::string difference;
	EXPECT_TRUE(TestApp::WaitFor([&] { return ScreenShowsTheWindow(window, &difference); })) << difference;
	// Parts shown again, at edges that fall between device pixels at 1.5.
	for (int i = 0; i < 3; i++) {
		window->Lock();
		view->Step();
		window->Unlock();
		ASSERT_TRUE(TestApp::WaitForIdle());
		EXPECT_TRUE(TestApp::WaitFor([&] { return ScreenShowsTheWindow(window, &difference); }))
			<< difference << " after step " << i;
	}
	window->Lock();
	window->Quit();
}
