// The real program with its auxiliary windows: finding a window of a kind while it is alive, pressing the
// buttons of an alert, choosing an item of a pop-up field with the mouse, and saving what a window shows.
#ifndef WINDOWS_HARNESS_H
#define WINDOWS_HARNESS_H

#include "BrowserHarness.h"

#include <Alert.h>
#include <Button.h>
#include <MenuField.h>
#include <TextView.h>

#include <sys/stat.h>

namespace windows_test {

// A window of type T that is shown (NULL when none appears in time). Windows come and go: each candidate
// is looked at only while it can be locked.
template<typename T>
T* FindShown(bigtime_t timeout = 10000000)
{
	T* found = NULL;
	TestApp::WaitFor([&] {
		for (int32 i = 0; be_app != NULL && i < be_app->CountWindows(); i++) {
			BWindow* candidate = be_app->WindowAt(i);
			if (candidate == NULL)
				continue;
			BMessenger messenger(candidate);
			if (messenger.LockTargetWithTimeout(10000) != B_OK)
				continue;
			T* typed = dynamic_cast<T*>(candidate);
			bool shown = typed != NULL && !candidate->IsHidden();
			candidate->Unlock();
			if (shown && TestApp::NativeVisible(candidate)) {
				found = typed;
				return true;
			}
		}
		return false;
	}, timeout);
	return found;
}

// How many windows of type T exist now.
template<typename T>
int32 CountOf()
{
	int32 count = 0;
	for (int32 i = 0; be_app != NULL && i < be_app->CountWindows(); i++) {
		BWindow* candidate = be_app->WindowAt(i);
		BMessenger messenger(candidate);
		if (candidate == NULL || messenger.LockTargetWithTimeout(10000) != B_OK)
			continue;
		if (dynamic_cast<T*>(candidate) != NULL)
			count++;
		candidate->Unlock();
	}
	return count;
}

// Waits until the window behind messenger has quit.
inline bool Gone(const BMessenger& messenger)
{
	return TestApp::WaitFor([&] { return !messenger.IsValid(); });
}

// The shown alert's text, after which its button is pressed; "" when no alert came.
inline std::string AnswerAlert(int32 button = 0)
{
	BAlert* alert = FindShown<BAlert>();
	if (alert == NULL)
		return "";
	BMessenger messenger(alert);
	alert->Lock();
	std::string text = alert->TextView()->Text();
	BButton* pressed = alert->ButtonAt(button);
	BRect frame = pressed->Bounds();
	alert->Unlock();
	TestApp::ClickView(pressed, BPoint(frame.Width() / 2, frame.Height() / 2));
	Gone(messenger);
	return text;
}

// The position of the marked item of a field's menu, -1 when none is marked.
inline int32 MarkedIndex(BMenuField* field)
{
	field->Window()->Lock();
	BMenu* menu = field->Menu();
	int32 index = menu->FindMarked() != NULL ? menu->IndexOf(menu->FindMarked()) : -1;
	field->Window()->Unlock();
	return index;
}

// The program's fixture with the pop-up helpers of the browser's tests.
class WindowsTest : public browser_test::Browser {
protected:
	// Opens a pop-up field's menu with a click on its button and clicks the item at index. A choice whose
	// message blocks the window (an alert holds its lock) is not waited for.
	static void ChooseItem(BMenuField* field, int32 index, bool blocks = false)
	{
		BWindow* window = field->Window();
		window->Lock();
		BRect bounds = field->Bounds();
		BPoint where((field->Divider() + bounds.right) / 2, bounds.Height() / 2);
		window->Unlock();
		TestApp::ClickView(field, where);
		BWindow* menu = MenuWindow(window);
		ASSERT_NE(menu, nullptr);
		TestApp::Click(menu, ItemPoint(menu, index));
		if (blocks)
			return;
		EXPECT_TRUE(TestApp::WaitFor([&] { return MarkedIndex(field) == index; }));
		// The menu's window goes away too before the next click.
		TestApp::WaitForIdle();
	}
};

inline void SaveScreenshot(BWindow* window, const char* name)
{
	TestApp::WaitForIdle();
	std::string folder = std::string(BIN_DIR) + "/../screenshots";
	mkdir(folder.c_str(), 0755);
	std::unique_ptr<BBitmap> shot = TestApp::Capture(window);
	if (shot)
		TestApp::SavePng(shot.get(), (folder + "/" + name).c_str());
}

}

#endif
