// Menus in their pop-up windows: menu bars, menu fields, BPopUpMenu::Go from a window thread, submenus,
// and Command-key shortcuts answered from anywhere in the window.
#include "Harness.h"

#include <Application.h>

#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <SeparatorItem.h>

#include "controls/MenuSession.h"

#include <TestApp.h>
#include <TestHome.h>

#include <gtest/gtest.h>

using namespace harness;

namespace {

const uint32 kMsgChosen = 'chsn';

// Waits for a visible menu window. Level 0 is the menu opened first and 1 its submenu; a negative
// level accepts either. Returns NULL when none appears in time, and the window comes back
// unlocked.
MenuWindow* OpenMenuWindow(int32 level = -1)
{
	return dynamic_cast<MenuWindow*>(WaitForWindow([level](BWindow* window) {
		MenuWindow* menu = dynamic_cast<MenuWindow*>(window);
		if (menu == NULL || menu->IsHidden())
			return false;
		if (level < 0)
			return true;
		bool ok = false;
		// The window is already locked by the search that calls this; the lock nests and is
		// released once here.
		if (menu->Lock()) {
			BMenu* shown = dynamic_cast<BMenu*>(menu->ChildAt(0));
			ok = shown != NULL && shown->_Level() == level;
			menu->Unlock();
		}
		return ok;
	}));
}

// Hidden menu windows count here too, unlike in OpenMenuWindow.
bool NoMenuWindowLeft()
{
	return NoWindowLeft([](BWindow* window) { return dynamic_cast<MenuWindow*>(window) != NULL; });
}

// Where item index of the menu shown in window lies, in that window's coordinates.
BPoint ItemPoint(MenuWindow* window, int32 index)
{
	// The index counts separators as well. The lock covers both the lookup of the item and the
	// conversion, and the point is rounded down to whole pixels.
	window->Lock();
	BMenu* menu = dynamic_cast<BMenu*>(window->ChildAt(0));
	BRect frame = menu->ItemAt(index)->Frame();
	BPoint point = window->ConvertFromScreen(menu->ConvertToScreen(
		BPoint(floorf((frame.left + frame.right) / 2), floorf((frame.top + frame.bottom) / 2))));
	window->Unlock();
	return point;
}

// A view that, like the thumbnail grid, runs a pop-up menu synchronously inside MouseDown and posts the
// chosen item's command with "index" to its window.
class PopUpView : public BView {
public:
	PopUpView(BRect frame, BPopUpMenu* menu) : BView(frame, "popup", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fMenu(menu)
	{
	}
	// The view owns its menu, so a menu handed to it must be on the heap and belong to nobody
	// else. It goes when the window deletes its views.
	~PopUpView() override { delete fMenu; }

	void MouseDown(BPoint where) override
	{
		// Go returns only when the menu has closed, with NULL if nothing was chosen. The result is
		// posted after that, so a test that receives kMsgChosen knows that Go has returned.
		BMenuItem* item = fMenu->Go(ConvertToScreen(where));
		BMessage result(kMsgChosen);
		result.AddPointer("item", item);
		// Without a choice "what" and "index" are left out, which is how a test tells a cancelled
		// menu from a chosen item. The index is taken in the item's own menu, not in the one Go
		// was called on.
		if (item != NULL && item->Message() != NULL) {
			result.AddInt32("what", static_cast<int32>(item->Message()->what));
			result.AddInt32("index", item->Menu()->IndexOf(item));
		}
		Window()->PostMessage(&result);
	}

	BPopUpMenu* fMenu;
};

class MenusTest : public ::testing::Test {
protected:
	// The application must exist before the window is made. The window stays unshown so that each
	// test can add its views first and then call Show.
	void SetUp() override
	{
		StartApplication();
		fWindow = new RecordingWindow(BRect(100, 100, 499, 399), "menus");
	}

	void TearDown() override
	{
		// Quit needs the lock held and deletes the window along with its views, so fWindow must
		// not be used afterwards. The check that follows catches a menu window left open by the
		// test.
		if (fWindow->Lock())
			fWindow->Quit();
		EXPECT_TRUE(NoMenuWindowLeft());
	}

	void Show()
	{
		fWindow->Show();
		Settle(fWindow);
	}

	TestHome fHome;
	RecordingWindow* fWindow;
};

// Rows, separators included: 0 and 1 show the image, 2 is a separator, 3 moves to Trash, 4 is a
// separator and 5 opens the submenu. The two false arguments turn off radio mode and the label
// taken from the marked item.
BPopUpMenu* ThumbnailStyleMenu()
{
	BPopUpMenu* menu = new BPopUpMenu("ptvTumbnailView::PopUp", false, false);
	menu->AddItem(new BMenuItem("Show Image", new BMessage(0x10012)));
	menu->AddItem(new BMenuItem("Show Image in a new Window", new BMessage(0x10051)));
	menu->AddItem(new BSeparatorItem());
	menu->AddItem(new BMenuItem("Move Image to Trash", new BMessage(0x10018)));
	menu->AddSeparatorItem();
	BMenu* sizes = new BMenu("Thumbnail Size");
	sizes->SetRadioMode(true);
	// The six sizes share one command, so only the index tells them apart.
	for (const char* label : {"25 px", "50 px", "75 px", "100 px", "150 px", "200 px"})
		sizes->AddItem(new BMenuItem(label, new BMessage(0x10013)));
	sizes->ItemAt(3)->SetMarked(true);
	menu->AddItem(sizes);
	return menu;
}

}

TEST_F(MenusTest, PopUpGoInsideMouseDownReturnsTheChosenItemWithoutDelivering)
{
	BPopUpMenu* menu = ThumbnailStyleMenu();
	// With the window as target, a message delivered by the item itself would be recorded there,
	// which gives the zero count at the end its meaning.
	menu->SetTargetForItems(fWindow);
	PopUpView* view = new PopUpView(fWindow->Bounds(), menu);
	fWindow->AddChild(view);
	Show();

	// MouseDown and not Click: Click would settle the window while its thread is still inside Go,
	// waiting for a choice.
	MouseDown(fWindow, BPoint(50, 50), 1, 0, B_SECONDARY_MOUSE_BUTTON);
	MenuWindow* popup = OpenMenuWindow(0);
	ASSERT_NE(nullptr, popup);
	BPoint item = ItemPoint(popup, 1);
	MouseMoved(popup, item);
	MouseDown(popup, item);
	MouseUp(popup, item);
	BMessage result;
	ASSERT_TRUE(fWindow->WaitFor(kMsgChosen, &result));
	EXPECT_EQ(0x10051, result.GetInt32("what", 0));
	EXPECT_EQ(1, result.GetInt32("index", -1));
	// Go without deliversMessage: the item's own message never went out.
	Settle(fWindow);
	EXPECT_EQ(0, fWindow->Count(0x10051));
}

TEST_F(MenusTest, SubmenuItemOfAPopUpCarriesItsOwnIndex)
{
	PopUpView* view = new PopUpView(fWindow->Bounds(), ThumbnailStyleMenu());
	fWindow->AddChild(view);
	Show();

	MouseDown(fWindow, BPoint(40, 40), 1, 0, B_SECONDARY_MOUSE_BUTTON);
	MenuWindow* popup = OpenMenuWindow(0);
	ASSERT_NE(nullptr, popup);
	// Row 5 is the submenu, as both separators count. Moving onto it is enough to open the level 1
	// window.
	MouseMoved(popup, ItemPoint(popup, 5));
	MenuWindow* sizes = OpenMenuWindow(1);
	ASSERT_NE(nullptr, sizes);
	// Item 3 of the submenu is "100 px", so the expected index is 3 and not the 5 of the row that
	// opened it.
	BPoint hundred = ItemPoint(sizes, 3);
	MouseMoved(sizes, hundred);
	MouseDown(sizes, hundred);
	MouseUp(sizes, hundred);
	BMessage result;
	ASSERT_TRUE(fWindow->WaitFor(kMsgChosen, &result));
	EXPECT_EQ(0x10013, result.GetInt32("what", 0));
	EXPECT_EQ(3, result.GetInt32("index", -1));
}

TEST_F(MenusTest, EscapeAndAClickElsewhereChooseNothing)
{
	PopUpView* view = new PopUpView(fWindow->Bounds(), ThumbnailStyleMenu());
	fWindow->AddChild(view);
	Show();

	// Round 0 cancels with Escape, round 1 with a click outside. Both use the same view and menu,
	// so the menu also has to open again after being cancelled.
	for (int round = 0; round < 2; round++) {
		MouseDown(fWindow, BPoint(60, 60), 1, 0, B_SECONDARY_MOUSE_BUTTON);
		MenuWindow* popup = OpenMenuWindow(0);
		ASSERT_NE(nullptr, popup);
		if (round == 0) {
			PostKey(popup, "\x1b");
		} else {
			// A pop-up window hears clicks outside itself as points beyond its bounds.
			popup->Lock();
			BPoint outside(popup->Bounds().right + 40, popup->Bounds().bottom + 40);
			popup->Unlock();
			MouseDown(popup, outside);
		}
		BMessage result;
		ASSERT_TRUE(fWindow->WaitFor(kMsgChosen, &result)) << "round " << round;
		EXPECT_FALSE(result.HasInt32("what"));
		// The first menu must be gone before the next round, or OpenMenuWindow could find the old
		// window instead of the new one.
		ASSERT_TRUE(NoMenuWindowLeft());
	}
}

TEST_F(MenusTest, MenuFieldItemPostsItsMessageWithIndexAndShowsTheMarkedLabel)
{
	// Radio mode and the label from the marked item are on by default here, so choosing "Tiled"
	// moves the mark from item 1 to item 2.
	BPopUpMenu* menu = new BPopUpMenu("");
	for (const char* label : {"Centered", "Scaled to Fit", "Tiled"})
		menu->AddItem(new BMenuItem(label, new BMessage(0x70002)));
	menu->ItemAt(1)->SetMarked(true);
	BMenuField* field = new BMenuField(BRect(10, 240, 305, 260), NULL, "Background Placement", menu);
	field->SetDivider(210);
	fWindow->AddChild(field);
	Show();

	Click(fWindow, CenterOf(field->MenuBar()));
	MenuWindow* popup = OpenMenuWindow(0);
	ASSERT_NE(nullptr, popup);
	BPoint tiled = ItemPoint(popup, 2);
	MouseMoved(popup, tiled);
	MouseDown(popup, tiled);
	MouseUp(popup, tiled);
	BMessage message;
	ASSERT_TRUE(fWindow->WaitFor(0x70002, &message));
	EXPECT_EQ(2, message.GetInt32("index", -1));
	void* source = NULL;
	message.FindPointer("source", &source);
	ASSERT_TRUE(NoMenuWindowLeft());
	// The lock is held while the menu is read, since its items and marks belong to the window's
	// thread.
	fWindow->Lock();
	EXPECT_EQ(menu->ItemAt(2), source);
	EXPECT_EQ(menu->ItemAt(2), menu->FindMarked());
	EXPECT_FALSE(menu->ItemAt(1)->IsMarked());
	fWindow->Unlock();
}

TEST_F(MenusTest, MenuBarOpensMenusAndShortcutsInvokeTheirItems)
{
	// Starts with the full bounds of the window; the last argument makes it shrink to fit its
	// items, which the height checks below rely on.
	BMenuBar* bar = new BMenuBar(fWindow->Bounds(), "menu_bar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		B_ITEMS_IN_ROW, true);
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Save Settings", new BMessage(0x10015), 'G'));
	file->AddItem(new BMenuItem("Preferences", new BMessage(0x10007), 'P'));
	file->AddSeparatorItem();
	BMenuItem* disabled = new BMenuItem("About", new BMessage(B_ABOUT_REQUESTED), 'A');
	disabled->SetEnabled(false);
	file->AddItem(disabled);
	bar->AddItem(file);
	BMenu* view = new BMenu("View");
	BMenu* folderView = new BMenu("FolderView");
	folderView->AddItem(new BMenuItem("Show Images Only", new BMessage(0x10002), 'O'));
	folderView->AddItem(new BMenuItem("Show Folders First", new BMessage(0x10008), 'F'));
	// FolderView is item 0 of View and the separator is item 1, so "Show Thumbnails" has index 2.
	view->AddItem(folderView);
	view->AddSeparatorItem();
	view->AddItem(new BMenuItem("Show Thumbnails", new BMessage(0x10006), 'T'));
	bar->AddItem(view);
	fWindow->AddChild(bar);
	Show();

	fWindow->Lock();
	EXPECT_EQ(bar, fWindow->KeyMenuBar());
	// Resized to fit its font: a bar a line of text high, as wide as the window.
	EXPECT_GE(bar->Bounds().Height(), 14);
	EXPECT_LE(bar->Bounds().Height(), 30);
	EXPECT_EQ(fWindow->Bounds().Width(), bar->Bounds().Width());
	// PointIn locks the window again, which is fine on the thread that already holds it. Five
	// pixels in from the item's left edge lies within the title.
	BPoint fileTitle = PointIn(bar, BPoint(bar->ItemAt(0)->Frame().left + 5, 5));
	fWindow->Unlock();

	// The index is the position in the item's direct menu: "o" expects 0, its place in FolderView.
	// Lower-case keys have to match the upper-case shortcut letters.
	struct Case {
		const char* key;
		uint32 modifiers;
		uint32 what;
		int32 index;
	} cases[] = {
		{"g", B_COMMAND_KEY, 0x10015, 0},
		{"p", B_COMMAND_KEY, 0x10007, 1},
		{"o", B_COMMAND_KEY, 0x10002, 0},  // in a submenu
		{"T", B_COMMAND_KEY | B_SHIFT_KEY, 0x10006, 2},  // Shift held for an item that does not ask for it
	};
	for (const Case& c : cases) {
		Key(fWindow, c.key, c.modifiers);
		BMessage message;
		ASSERT_TRUE(fWindow->WaitFor(c.what, &message)) << c.key;
		EXPECT_EQ(c.index, message.GetInt32("index", -1)) << c.key;
	}
	// A disabled item swallows its shortcut; a plain key is not a shortcut.
	Key(fWindow, "a", B_COMMAND_KEY);
	Key(fWindow, "g");
	Settle(fWindow);
	EXPECT_EQ(0, fWindow->Count(B_ABOUT_REQUESTED));
	// WaitFor took the earlier 0x10015 out of the list, so a count above zero could only come from
	// the plain "g".
	EXPECT_EQ(0, fWindow->Count(0x10015));

	// A click on the title opens the menu below the bar; choosing an item sends its message to the window.
	Click(fWindow, fileTitle);
	MenuWindow* popup = OpenMenuWindow(0);
	ASSERT_NE(nullptr, popup);
	// The two windows are locked one after the other, never together, so their threads can't block
	// each other. Both frames are in screen coordinates and can be compared.
	fWindow->Lock();
	BRect barFrame = bar->ConvertToScreen(bar->Bounds());
	fWindow->Unlock();
	popup->Lock();
	EXPECT_GT(popup->Frame().top, barFrame.bottom);
	popup->Unlock();
	BPoint preferences = ItemPoint(popup, 1);
	MouseMoved(popup, preferences);
	MouseDown(popup, preferences);
	MouseUp(popup, preferences);
	BMessage message;
	// The 0x10007 sent by the shortcut was already consumed in the loop, so this one comes from
	// the click.
	ASSERT_TRUE(fWindow->WaitFor(0x10007, &message));
	EXPECT_EQ(1, message.GetInt32("index", -1));
}

// The same paths with input through Qt's own event queue and the display server, as a user's would come.
TEST_F(MenusTest, RealInputOpensTheMenuChoosesAnItemAndAnswersShortcuts)
{
	BMenuBar* bar = new BMenuBar(fWindow->Bounds(), "menu_bar");
	BMenu* image = new BMenu("Image");
	image->AddItem(new BMenuItem("Set As Desktop Background", new BMessage(0x10011), 'D'));
	image->AddSeparatorItem();
	image->AddItem(new BMenuItem("Stretch & Keep aspect ratio", new BMessage(0x10001), 'K'));
	bar->AddItem(image);
	fWindow->AddChild(bar);
	Show();
	ASSERT_TRUE(TestApp::WaitForIdle());

	// The separator is item 1, hence index 2 for the item with the K shortcut.
	TestApp::Key(fWindow, 'k', B_COMMAND_KEY);
	BMessage message;
	ASSERT_TRUE(fWindow->WaitFor(0x10001, &message));
	EXPECT_EQ(2, message.GetInt32("index", -1));

	fWindow->Lock();
	BPoint title = PointIn(bar, BPoint(bar->ItemAt(0)->Frame().left + 8, 6));
	fWindow->Unlock();
	TestApp::Click(fWindow, title);
	MenuWindow* popup = OpenMenuWindow(0);
	ASSERT_NE(nullptr, popup);
	// Lets the display side finish with the new menu window before input is aimed at it.
	ASSERT_TRUE(TestApp::WaitForIdle());
	BPoint item = ItemPoint(popup, 0);
	TestApp::MouseMove(popup, item);
	TestApp::Click(popup, item);
	ASSERT_TRUE(fWindow->WaitFor(0x10011, &message));
	EXPECT_EQ(0, message.GetInt32("index", -1));
	EXPECT_TRUE(NoMenuWindowLeft());
}

TEST_F(MenusTest, KeysMoveThroughAnOpenMenuAndChoose)
{
	BPopUpMenu* menu = new BPopUpMenu("");
	for (const char* label : {"Centered", "Scaled to Fit", "Tiled"})
		menu->AddItem(new BMenuItem(label, new BMessage(0x70002)));
	BMenuField* field = new BMenuField(BRect(10, 10, 305, 35), NULL, "Placement", menu);
	fWindow->AddChild(field);
	Show();
	fWindow->Lock();
	// The field needs the focus for the window to hand it the Space key.
	field->MakeFocus(true);
	fWindow->Unlock();

	// Space opens the menu with its first item highlighted; Down moves on, Enter chooses.
	Key(fWindow, " ");
	MenuWindow* popup = OpenMenuWindow(0);
	ASSERT_NE(nullptr, popup);
	// The Down keys count from the highlighted item, so the test first waits until that is item 0.
	// The menu is read under the lock of the pop-up window that shows it.
	ASSERT_TRUE(WaitUntil([&] {
		popup->Lock();
		bool selected = menu->_SelectedItem() == menu->ItemAt(0);
		popup->Unlock();
		return selected;
	}));
	// Two steps down, from item 0 to 1 to 2, so Enter chooses "Tiled" and the index is 2.
	Key(popup, "\x1f");
	Key(popup, "\x1f");
	// Enter closes the menu, so the key is only posted; settling would address a window that may
	// be going away.
	PostKey(popup, "\n");
	BMessage message;
	ASSERT_TRUE(fWindow->WaitFor(0x70002, &message));
	EXPECT_EQ(2, message.GetInt32("index", -1));
}

// A modal dialog's pop-up field still takes real input: the pop-up window is not blocked by the modality.
TEST_F(MenusTest, PopUpOfAModalWindowTakesRealClicks)
{
	// The test's main window is never shown here; the dialog records the menu's message itself.
	RecordingWindow* dialog = new RecordingWindow(BRect(150, 150, 450, 245), "modal");
	dialog->SetLook(B_TITLED_WINDOW_LOOK);
	dialog->SetFeel(B_MODAL_APP_WINDOW_FEEL);
	BPopUpMenu* menu = new BPopUpMenu("");
	for (const char* label : {"Canon", "Nikon", "Kodak"})
		menu->AddItem(new BMenuItem(label, new BMessage(0x10057)));
	BMenuField* field = new BMenuField(BRect(5, 5, 295, 30), NULL, "Digital Camera List", menu);
	dialog->AddChild(field);
	dialog->Show();
	ASSERT_TRUE(TestApp::WaitForIdle());

	TestApp::Click(dialog, CenterOf(field->MenuBar()));
	MenuWindow* popup = OpenMenuWindow(0);
	ASSERT_NE(nullptr, popup);
	ASSERT_TRUE(TestApp::WaitForIdle());
	BPoint kodak = ItemPoint(popup, 2);
	TestApp::MouseMove(popup, kodak);
	TestApp::Click(popup, kodak);
	BMessage message;
	ASSERT_TRUE(dialog->WaitFor(0x10057, &message));
	EXPECT_EQ(2, message.GetInt32("index", -1));
	// TearDown only quits fWindow, so the dialog has to be closed here, with its lock held as Quit
	// requires.
	dialog->Lock();
	dialog->Quit();
}
