// The real program for interface tests: a ptvApplication (with its main window) started by the test driver in
// a private home, photos copied from the test data, and helpers to read the views under the window's lock,
// find a pop-up menu's window and wait for what the user would see.
#ifndef BROWSER_HARNESS_H
#define BROWSER_HARNESS_H

#include "ptvApplication.h"
#include "ptvBrowserSettings.h"
#include "ptvFileListView.h"
#include "ptvTreeView.h"
#include "ptvTumbnailView.h"
#include "ptvWindow.h"
#include "SettingsStore.h"

#include <Application.h>
#include <Autolock.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

#include <TestApp.h>
#include <TestHome.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace browser_test {

namespace fs = std::filesystem;

inline const std::string kData = TEST_DATA_DIR "/browser/";

class Browser : public ::testing::Test {
protected:
	void TearDown() override { Stop(); }

	// Settings written before the start, as a previous run would have left them.
	void WriteSettings(const std::function<void(BMessage*)>& fill)
	{
		BMessage settings;
		SettingsStore_BuildDefaults(&settings);
		fill(&settings);
		ASSERT_EQ(SettingsStore_Write(&settings), B_OK);
	}

	void Start()
	{
		app = std::make_unique<TestApp>([] { return new ptvApplication(); }, PTV_APP_SIGNATURE);
		ASSERT_TRUE(app->IsRunning());
		ASSERT_TRUE(TestApp::WaitFor([&] { return (window = FindMainWindow()) != NULL; }));
		ASSERT_TRUE(TestApp::WaitFor([&] { return !Read<bool>([&] { return window->IsLoading(); }); }));
		ASSERT_TRUE(TestApp::WaitForIdle());
	}

	// Starts with folder as the place the window opens, and waits until its images are listed.
	void StartShowing(const std::string& folder, int32 images)
	{
		WriteSettings([&](BMessage* settings) {
			settings->ReplaceString("ptvWindow::DefaultPlace", (folder + "/").c_str());
		});
		Start();
		ASSERT_TRUE(TestApp::WaitFor([&] {
			return Read<int32>([&] {
				BAutolock list(window->FolderImagesLock());
				return window->folderImages->CountItems();
			}) == images;
		}));
	}

	void Stop()
	{
		app.reset();
		window = NULL;
	}

	static ptvWindow* FindMainWindow()
	{
		for (int32 i = 0; be_app != NULL && i < be_app->CountWindows(); i++) {
			if (ptvWindow* found = dynamic_cast<ptvWindow*>(be_app->WindowAt(i)))
				return found;
		}
		return NULL;
	}

	template<typename T>
	T Read(const std::function<T()>& read)
	{
		window->Lock();
		T value = read();
		window->Unlock();
		return value;
	}

	void Locked(const std::function<void()>& change)
	{
		window->Lock();
		change();
		window->Unlock();
	}

	std::string Copy(const char* file, const std::string& to)
	{
		fs::create_directories(fs::path(to).parent_path());
		fs::copy_file(kData + file, to, fs::copy_options::overwrite_existing);
		return to;
	}

	// A folder of photos (photo_a and photo_b alternately), named p01.jpg ...
	std::string PhotoFolder(const std::string& name, int count)
	{
		std::string folder = home.MakeFolder(name);
		for (int i = 0; i < count; i++) {
			char file[32];
			snprintf(file, sizeof(file), "/p%02d.jpg", i + 1);
			Copy(i % 2 == 0 ? "photo_a.jpg" : "photo_b.jpg", folder + file);
		}
		return folder;
	}

	void Open(const std::string& folder)
	{
		Locked([&] {
			BEntry entry(folder.c_str());
			window->onInvoke(window, &entry);
		});
	}

	int32 GridCount() { return Read<int32>([&] { return window->tumbnailView->CountEntries(); }); }
	int32 ListCount() { return Read<int32>([&] { return window->fileListView->CountItems(); }); }
	std::string Status()
	{
		return Read<std::string>([&] {
			const char* label = window->tumbnailView->StatusLabel();
			return std::string(label != NULL ? label : "");
		});
	}

	// Waits until the grid shows count cells and its status text counts them.
	bool GridShows(int32 count)
	{
		std::string text = std::to_string(count) + " images";
		bool shown = TestApp::WaitFor([&] {
			return GridCount() == count && (count == 0 || Status() == text)
				&& !Read<bool>([&] { return window->IsLoading(); });
		}) && TestApp::WaitForIdle();
		if (!shown) {
			ADD_FAILURE() << "the grid shows " << GridCount() << " cells, status \"" << Status() << "\", "
						  << (Read<bool>([&] { return window->IsLoading(); }) ? "loading" : "not loading")
						  << ", columns " << Read<int>([&] { return window->tumbnailView->Columns(); })
						  << ", grid width " << Read<float>([&] { return window->tumbnailView->Bounds().Width(); })
						  << ", container width "
						  << Read<float>([&] { return window->tumbnailView->Container()->Bounds().Width(); });
		}
		return shown;
	}

	std::vector<std::string> GridNames()
	{
		return Read<std::vector<std::string>>([&] {
			std::vector<std::string> names;
			for (int32 i = 0; i < window->tumbnailView->CountEntries(); i++)
				names.push_back(window->tumbnailView->EntryAt(i)->name);
			return names;
		});
	}

	std::vector<std::string> ListNames()
	{
		return Read<std::vector<std::string>>([&] {
			std::vector<std::string> names;
			for (int32 i = 0; i < window->fileListView->CountItems(); i++)
				names.push_back(window->fileListView->RowAt(i)->name);
			return names;
		});
	}

	BPoint CellCentre(int index)
	{
		return Read<BPoint>([&] {
			BRect box = window->tumbnailView->CellBox(index);
			BPoint centre((box.left + box.right) / 2, (box.top + box.bottom) / 2);
			return window->ConvertFromScreen(window->tumbnailView->ConvertToScreen(centre));
		});
	}

	BPoint GridPoint(BPoint where)
	{
		return Read<BPoint>([&] { return window->ConvertFromScreen(window->tumbnailView->ConvertToScreen(where)); });
	}

	std::vector<int> SelectedIndexes()
	{
		return Read<std::vector<int>>([&] {
			std::vector<int> indexes;
			for (int32 i = 0; i < window->tumbnailView->CountEntries(); i++) {
				if (window->tumbnailView->IsSelected(window->tumbnailView->EntryAt(i)))
					indexes.push_back(i);
			}
			return indexes;
		});
	}

	// The shown window of a pop-up menu (other than except; NULL when none shows within timeout), and the
	// point of one of its items in its coordinates. Menu windows come and go: each is looked at only while it
	// is alive and locked.
	static BWindow* MenuWindow(BWindow* except = NULL, bigtime_t timeout = TestApp::kDefaultTimeout)
	{
		BWindow* found = NULL;
		TestApp::WaitFor([&] {
			for (int32 i = 0; be_app != NULL && i < be_app->CountWindows(); i++) {
				BWindow* candidate = be_app->WindowAt(i);
				if (candidate == NULL || candidate == except)
					continue;
				// The main window stays locked while its menu runs: never wait for a window's lock here.
				BMessenger messenger(candidate);
				if (messenger.LockTargetWithTimeout(10000) != B_OK)
					continue;
				bool shown = (candidate->Flags() & B_KIT_POP_UP_WINDOW) != 0 && !candidate->IsHidden()
					&& dynamic_cast<BMenu*>(candidate->ChildAt(0)) != NULL;
				candidate->Unlock();
				if (shown) {
					found = candidate;
					return true;
				}
			}
			return false;
		}, timeout);
		return found;
	}

	static BMenu* MenuOf(BWindow* menuWindow)
	{
		BMessenger messenger(menuWindow);
		if (!messenger.LockTarget())
			return NULL;
		BMenu* menu = dynamic_cast<BMenu*>(menuWindow->ChildAt(0));
		menuWindow->Unlock();
		return menu;
	}

	static std::string MenuName(BWindow* menuWindow)
	{
		BMessenger messenger(menuWindow);
		if (!messenger.LockTarget())
			return "";
		BMenu* menu = dynamic_cast<BMenu*>(menuWindow->ChildAt(0));
		std::string name = menu != NULL && menu->Name() != NULL ? menu->Name() : "";
		menuWindow->Unlock();
		return name;
	}

	static BPoint ItemPoint(BWindow* menuWindow, int32 index)
	{
		BMessenger messenger(menuWindow);
		if (!messenger.LockTarget())
			return BPoint(-1, -1);
		BPoint point(-1, -1);
		BMenu* menu = dynamic_cast<BMenu*>(menuWindow->ChildAt(0));
		if (menu != NULL && menu->ItemAt(index) != NULL) {
			BRect frame = menu->ItemAt(index)->Frame();
			point = menuWindow->ConvertFromScreen(
				menu->ConvertToScreen(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2)));
		}
		menuWindow->Unlock();
		return point;
	}

	TestHome home;
	std::unique_ptr<TestApp> app;
	ptvWindow* window = NULL;
};

}	// namespace browser_test

#endif
