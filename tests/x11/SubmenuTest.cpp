// Nested submenus under a real pointer on a real X server: a submenu opens when the pointer rests on its item
// and stays open, with its parents, while the pointer travels into it; an item chosen there reaches its
// target.
#include "XServer.h"

#include <Application.h>
#include <Autolock.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Messenger.h>
#include <Window.h>

#include <TestApp.h>
#include <TestHome.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

const uint32 kMsgColumn = 'colm';

class ColumnsWindow : public BWindow {
public:
	ColumnsWindow()
		: BWindow(BRect(100, 100, 599, 399), "menus", B_TITLED_WINDOW, 0)
	{
		BMenuBar* bar = new BMenuBar(Bounds(), "menu_bar");
		BMenu* view = new BMenu("View");
		BMenu* folderView = new BMenu("FolderView");
		folderView->AddItem(new BMenuItem("Show Images Only", new BMessage('imgs'), 'O'));
		folderView->AddItem(new BMenuItem("Show Folders First", new BMessage('fldr'), 'F'));
		folderView->AddSeparatorItem();
		BMenu* columns = new BMenu("FolderView Columns");
		for (const char* label : {"Name", "Size", "Modified", "Created"})
			columns->AddItem(new BMenuItem(label, new BMessage(kMsgColumn)));
		folderView->AddItem(columns);
		view->AddItem(folderView);
		view->AddSeparatorItem();
		view->AddItem(new BMenuItem("Show Folder View", new BMessage('fvew'), 'V'));
		view->AddItem(new BMenuItem("Show Thumbnails", new BMessage('tumb'), 'T'));
		bar->AddItem(view);
		AddChild(bar);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kMsgColumn)
			chosenIndex = message->GetInt32("index", -1);
		else
			BWindow::MessageReceived(message);
	}

	std::atomic<int32> chosenIndex{-1};
};

// The shown pop-up window of the menu named name, or NULL.
BWindow* ShownMenu(const char* name)
{
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* candidate = be_app->WindowAt(i);
		BMessenger messenger(candidate);
		if (candidate == NULL || messenger.LockTargetWithTimeout(10000) != B_OK)
			continue;
		BMenu* menu = (candidate->Flags() & B_KIT_POP_UP_WINDOW) != 0 ? dynamic_cast<BMenu*>(candidate->ChildAt(0))
			: NULL;
		// The display thread never locks a window: asking it with the lock held is safe.
		bool match = menu != NULL && !candidate->IsHidden() && menu->Name() != NULL
			&& name == std::string(menu->Name()) && TestApp::NativeVisible(candidate);
		candidate->Unlock();
		if (match)
			return candidate;
	}
	return NULL;
}

// The screen point at the middle of an item of a shown menu (label), found while its window is alive.
bool ItemPoint(const char* menuName, const char* label, BPoint* point)
{
	BWindow* window = ShownMenu(menuName);
	if (window == NULL)
		return false;
	BMessenger messenger(window);
	if (messenger.LockTargetWithTimeout(10000) != B_OK)
		return false;
	BMenu* menu = dynamic_cast<BMenu*>(window->ChildAt(0));
	BMenuItem* item = menu != NULL ? menu->FindItem(label) : NULL;
	if (item != NULL) {
		BRect frame = item->Frame();
		*point = menu->ConvertToScreen(BPoint(frame.left + 20, (frame.top + frame.bottom) / 2));
	}
	window->Unlock();
	return item != NULL;
}

}

TEST(Submenus, NestedSubmenusOpenOnHoverAndStayOpenOnTheWayIn)
{
	TestHome home;
	TestApp app;
	ColumnsWindow* window = new ColumnsWindow;
	window->Show();
	ASSERT_TRUE(TestApp::WaitForIdle());
	ASSERT_TRUE(xserver::ClickToActivate(window));
	BPoint title;
	{
		BAutolock lock(window);
		BMenuBar* bar = window->KeyMenuBar();
		ASSERT_NE(bar, nullptr);
		BRect frame = bar->ItemAt(0)->Frame();
		title = bar->ConvertToScreen(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
	}
	xserver::MoveTo(title);
	xserver::Click();
	BPoint point;
	ASSERT_TRUE(TestApp::WaitFor([&] { return ItemPoint("View", "FolderView", &point); }));
	xserver::MoveTo(point);
	ASSERT_TRUE(TestApp::WaitFor([&] { return ItemPoint("FolderView", "Show Images Only", &point); }));
	// Down the submenu, over its items, to the one with a submenu of its own.
	xserver::MoveTo(point);
	// The menu's window may be busy for a moment (its lock is asked for 10 ms at a time).
	ASSERT_TRUE(TestApp::WaitFor([&] { return ItemPoint("FolderView", "FolderView Columns", &point); }));
	xserver::MoveTo(point);
	ASSERT_TRUE(TestApp::WaitFor([&] { return ItemPoint("FolderView Columns", "Modified", &point); }))
		<< "the nested submenu opens";
	// Into it: every level stays open.
	BPoint name;
	ASSERT_TRUE(TestApp::WaitFor([&] { return ItemPoint("FolderView Columns", "Name", &name); }));
	xserver::MoveTo(BPoint(name.x, name.y));
	xserver::MoveTo(point);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_NE(ShownMenu("View"), nullptr);
	EXPECT_NE(ShownMenu("FolderView"), nullptr);
	EXPECT_NE(ShownMenu("FolderView Columns"), nullptr);

	xserver::Click();
	EXPECT_TRUE(TestApp::WaitFor([&] { return window->chosenIndex == 2; })) << "\"Modified\" is item 2";
	EXPECT_TRUE(TestApp::WaitFor([&] { return ShownMenu("View") == NULL && ShownMenu("FolderView") == NULL; }));
	window->Lock();
	window->Quit();
}
