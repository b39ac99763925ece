// A menu taller than the screen (a camera model list holds thousands of items) keeps to the screen and
// scrolls inside its window: the wheel, or the pointer resting on an edge, brings other items under it, the
// keys keep the highlighted item in sight, a pop-up opens on its marked item, and what is chosen is what was
// shown.
#include "Harness.h"

#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Screen.h>

#include "controls/MenuSession.h"

#include <TestHome.h>

#include <gtest/gtest.h>

#include <string>

using namespace harness;

namespace {

const uint32 kMsgModel = 0x70057;
const int32 kItems = 300;

class TallMenu : public ::testing::Test {
protected:
	void SetUp() override
	{
		StartApplication();
		fWindow = new RecordingWindow(BRect(100, 100, 499, 199), "tall menu");
		fMenu = new BPopUpMenu("");
		for (int32 i = 0; i < kItems; i++)
			fMenu->AddItem(new BMenuItem(("Model " + std::to_string(i)).c_str(), new BMessage(kMsgModel)));
		fField = new BMenuField(BRect(10, 10, 305, 35), NULL, "Digital Camera List", fMenu);
		fWindow->AddChild(fField);
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
		EXPECT_TRUE(NoWindowLeft([](BWindow* window) { return dynamic_cast<MenuWindow*>(window) != NULL; }));
	}

	MenuWindow* Open()
	{
		fWindow->Show();
		Settle(fWindow);
		Click(fWindow, CenterOf(fField->MenuBar()));
		MenuWindow* popup = dynamic_cast<MenuWindow*>(WaitForWindow([](BWindow* window) {
			return dynamic_cast<MenuWindow*>(window) != NULL && !window->IsHidden();
		}));
		if (popup != NULL)
			Settle(popup);
		return popup;
	}

	// The index of the item at a point of the menu window, as the user sees it there.
	static int32 ItemUnder(MenuWindow* popup, BPoint where)
	{
		popup->Lock();
		BMenu* menu = dynamic_cast<BMenu*>(popup->ChildAt(0));
		BPoint local = menu->ConvertFromScreen(popup->ConvertToScreen(where));
		int32 found = -1;
		for (int32 i = 0; i < menu->CountItems(); i++) {
			if (menu->ItemAt(i)->Frame().Contains(local))
				found = i;
		}
		popup->Unlock();
		return found;
	}

	// Whether the whole of item index lies inside the menu window.
	static bool Shows(MenuWindow* popup, int32 index)
	{
		popup->Lock();
		BMenu* menu = dynamic_cast<BMenu*>(popup->ChildAt(0));
		BRect frame = popup->ConvertFromScreen(menu->ConvertToScreen(menu->ItemAt(index)->Frame()));
		bool shown = popup->Bounds().Contains(frame);
		popup->Unlock();
		return shown;
	}

	static void Wheel(MenuWindow* popup, float notches)
	{
		BMessage wheel(B_MOUSE_WHEEL_CHANGED);
		wheel.AddFloat("be:wheel_delta_x", 0);
		wheel.AddFloat("be:wheel_delta_y", notches);
		popup->PostMessage(&wheel);
		Settle(popup);
	}

	int32 ChosenIndex()
	{
		BMessage chosen;
		if (!fWindow->WaitFor(kMsgModel, &chosen))
			return -1;
		return chosen.GetInt32("index", -1);
	}

	RecordingWindow* fWindow;
	BPopUpMenu* fMenu;
	BMenuField* fField;
};

}	// namespace

TEST_F(TallMenu, KeepsToTheScreenAndTheWheelBringsLaterItemsUnderThePointer)
{
	MenuWindow* popup = Open();
	ASSERT_NE(popup, nullptr);
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	popup->Lock();
	BRect frame = popup->Frame();
	popup->Unlock();
	EXPECT_TRUE(screen.Contains(frame)) << "the menu window stays on the screen";
	EXPECT_LE(frame.Height(), screen.Height());

	BPoint near(40, 30);
	int32 before = ItemUnder(popup, near);
	EXPECT_GE(before, 0);
	Wheel(popup, 2);
	int32 after = ItemUnder(popup, near);
	EXPECT_EQ(after, before + 6) << "three items a notch";
	Wheel(popup, -1);
	EXPECT_EQ(ItemUnder(popup, near), before + 3);

	// No further than the last item, which then sits at the bottom, and a click chooses what is shown.
	Wheel(popup, kItems);
	EXPECT_TRUE(Shows(popup, kItems - 1));
	BPoint bottom(40, frame.Height() - 3);
	ASSERT_EQ(ItemUnder(popup, bottom), kItems - 1);
	MouseMoved(popup, bottom);
	MouseDown(popup, bottom);
	MouseUp(popup, bottom);
	EXPECT_EQ(ChosenIndex(), kItems - 1);
}

TEST_F(TallMenu, TheKeysKeepTheHighlightInSightAndAMarkedItemOpensInSight)
{
	MenuWindow* popup = Open();
	ASSERT_NE(popup, nullptr);
	// Up from nothing highlighted goes round to the last item.
	Key(popup, "\x1e");
	Settle(popup);
	EXPECT_TRUE(Shows(popup, kItems - 1));
	Key(popup, "\x1e");
	Settle(popup);
	EXPECT_TRUE(Shows(popup, kItems - 2));
	EXPECT_FALSE(Shows(popup, 0));
	PostKey(popup, "\n");
	EXPECT_EQ(ChosenIndex(), kItems - 2);
	ASSERT_TRUE(NoWindowLeft([](BWindow* window) { return dynamic_cast<MenuWindow*>(window) != NULL; }));

	// Now that item is marked: the menu opens with it in sight. Home, the page keys and End move through it.
	Click(fWindow, CenterOf(fField->MenuBar()));
	popup = dynamic_cast<MenuWindow*>(WaitForWindow([](BWindow* window) {
		return dynamic_cast<MenuWindow*>(window) != NULL && !window->IsHidden();
	}));
	ASSERT_NE(popup, nullptr);
	Settle(popup);
	EXPECT_TRUE(Shows(popup, kItems - 2));
	Key(popup, "\x01");
	Settle(popup);
	EXPECT_TRUE(Shows(popup, 0));
	EXPECT_FALSE(Shows(popup, kItems - 2));
	Key(popup, "\x0c");
	Settle(popup);
	popup->Lock();
	BMenu* menu = dynamic_cast<BMenu*>(popup->ChildAt(0));
	int32 paged = menu->IndexOf(menu->_SelectedItem());
	popup->Unlock();
	EXPECT_GT(paged, 10) << "a page is many items";
	EXPECT_TRUE(Shows(popup, paged));
	Key(popup, "\x04");
	Settle(popup);
	EXPECT_TRUE(Shows(popup, kItems - 1));
	PostKey(popup, "\n");
	EXPECT_EQ(ChosenIndex(), kItems - 1);
}

TEST_F(TallMenu, ThePointerRestingOnAnEdgeScrollsThatWay)
{
	MenuWindow* popup = Open();
	ASSERT_NE(popup, nullptr);
	popup->Lock();
	float bottom = popup->Bounds().bottom;
	popup->Unlock();

	BPoint low(40, bottom - 2);
	int32 lowest = ItemUnder(popup, low);
	ASSERT_GT(lowest, 0);
	MouseMoved(popup, low);
	ASSERT_TRUE(WaitUntil([&] { return ItemUnder(popup, low) >= lowest + 5; }))
		<< "it scrolls down while the pointer rests";
	EXPECT_FALSE(Shows(popup, 0));
	BPoint high(40, 2);
	MouseMoved(popup, high);
	ASSERT_TRUE(WaitUntil([&] { return Shows(popup, 0); })) << "and back up at the top edge";

	// The highlight follows the item under the resting pointer, and a release there chooses it.
	MouseMoved(popup, low);
	ASSERT_TRUE(WaitUntil([&] { return ItemUnder(popup, low) >= lowest + 3; }));
	BPoint middle(40, floorf(bottom / 2));
	MouseMoved(popup, middle);
	Settle(popup);
	int32 under = ItemUnder(popup, middle);
	MouseDown(popup, middle);
	MouseUp(popup, middle);
	EXPECT_EQ(ChosenIndex(), under);
}
