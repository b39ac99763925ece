// The test driver at a view's coordinates, for the list and splitter tests: input, idle waits, pixels and
// screenshots (written to the build tree's "screenshots" folder for a person to look at).
#ifndef UI_DRIVER_H
#define UI_DRIVER_H

#include <Autolock.h>
#include <Bitmap.h>
#include <View.h>
#include <Window.h>

#include <TestApp.h>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

namespace ui {

// A point of view in its window's coordinates.
inline BPoint
WindowPoint(BView* view, BPoint where)
{
	BAutolock lock(view->Window());
	for (BView* v = view; v != NULL; v = v->Parent())
		where = v->ConvertToParent(where);
	return where;
}

inline void
WaitIdle()
{
	ASSERT_TRUE(TestApp::WaitForIdle());
}

inline bool
WaitFor(const std::function<bool()>& condition)
{
	return TestApp::WaitFor(condition);
}

inline void
Click(BView* view, BPoint where, int32 clicks = 1, uint32 modifiers = 0)
{
	TestApp::ClickView(view, where, B_PRIMARY_MOUSE_BUTTON, clicks, modifiers);
}

inline void
Drag(BView* view, BPoint from, BPoint to)
{
	BWindow* window = view->Window();
	TestApp::Drag(window, WindowPoint(view, from), WindowPoint(view, to));
}

inline rgb_color
PixelAt(BView* view, BPoint where)
{
	BPoint point = WindowPoint(view, where);
	std::unique_ptr<BBitmap> pixels = TestApp::Capture(view->Window());
	if (pixels == NULL)
		return make_color(0, 0, 0, 0);
	return TestApp::PixelAt(pixels.get(), static_cast<int32>(point.x), static_cast<int32>(point.y));
}

inline std::string
SaveScreenshot(BWindow* window, const char* name)
{
	std::string folder = std::string(BIN_DIR) + "/../screenshots";
	mkdir(folder.c_str(), 0755);
	std::unique_ptr<BBitmap> pixels = TestApp::Capture(window);
	std::string path = folder + "/" + name;
	if (pixels == NULL || !TestApp::SavePng(pixels.get(), path.c_str()))
		return "";
	return path;
}

}

#endif
