// BListView in a scroll view: selection and invocation messages with "source" and "index", keyboard moves,
// scrolling to the selection, and removal of the selected item.
#include "Harness.h"

#include <ListView.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include <TestApp.h>
#include <TestHome.h>

#include <gtest/gtest.h>

#include <stdio.h>

using namespace harness;

namespace {

const uint32 kMsgSelect = 0x10002000;
const uint32 kMsgInvoke = 0x10002001;

int32 IndexOf(const BMessage& message)
{
	return message.GetInt32("index", -2);
}

void* SourceOf(const BMessage& message)
{
	void* source = NULL;
	message.FindPointer("source", &source);
	return source;
}

}

TEST(ListViewTest, SelectionAndInvocationMessagesCarrySourceAndIndex)
{
	StartApplication();
	TestHome home;
	RecordingWindow* window = new RecordingWindow(BRect(100, 100, 399, 399), "list");
	BListView* list = new BListView(BRect(5, 25, 211, 296), NULL, B_SINGLE_SELECTION_LIST,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
	for (int i = 0; i < 40; i++) {
		char label[32];
		snprintf(label, sizeof(label), "Camera %d", i);
		list->AddItem(new BStringItem(label));
	}
	list->SetSelectionMessage(new BMessage(kMsgSelect));
	list->SetInvocationMessage(new BMessage(kMsgInvoke));
	BScrollView* scroll = new BScrollView(NULL, list, 0, 0, false, true, B_FANCY_BORDER);
	window->AddChild(scroll);
	window->Show();
	Settle(window);

	// The scroll view grew around the list by the border and the bar.
	window->Lock();
	EXPECT_EQ(BRect(3, 23, 211 + 2 + B_V_SCROLL_BAR_WIDTH, 298), scroll->Frame());
	BRect second = list->ItemFrame(2);
	window->Unlock();

	Click(window, PointIn(list, BPoint(20, (second.top + second.bottom) / 2)));
	BMessage message;
	ASSERT_TRUE(window->WaitFor(kMsgSelect, &message));
	EXPECT_EQ(list, SourceOf(message));
	EXPECT_EQ(2, IndexOf(message));

	// The second click of a double click on the selected row invokes it (through the display server).
	ASSERT_TRUE(TestApp::WaitForIdle());
	TestApp::Click(window, PointIn(list, BPoint(20, (second.top + second.bottom) / 2)), B_PRIMARY_MOUSE_BUTTON, 2);
	ASSERT_TRUE(window->WaitFor(kMsgInvoke, &message));
	EXPECT_EQ(list, SourceOf(message));
	EXPECT_EQ(2, IndexOf(message));
	EXPECT_EQ(0, window->Count(kMsgSelect));

	Key(window, "\x1f");
	ASSERT_TRUE(window->WaitFor(kMsgSelect, &message));
	EXPECT_EQ(3, IndexOf(message));
	Key(window, "\n");
	ASSERT_TRUE(window->WaitFor(kMsgInvoke, &message));
	EXPECT_EQ(3, IndexOf(message));

	// Typing jumps to the next row whose text starts with what was typed; the same letter again steps on.
	Key(window, "C");
	ASSERT_TRUE(window->WaitFor(kMsgSelect, &message));
	EXPECT_EQ(4, IndexOf(message));
	Key(window, "a");
	Key(window, "m");
	Key(window, "e");
	Key(window, "r");
	Key(window, "a");
	Key(window, " ");
	Key(window, "3");
	Key(window, "1");
	window->Lock();
	EXPECT_EQ(31, list->CurrentSelection());
	window->Unlock();
	window->Clear();

	// Selecting far down and scrolling there moves the list and its bar together.
	window->Lock();
	list->Select(35, false);
	list->ScrollToSelection();
	EXPECT_EQ(35, list->CurrentSelection());
	EXPECT_EQ(-1, list->CurrentSelection(1));
	BRect bounds = list->Bounds();
	EXPECT_TRUE(bounds.Contains(list->ItemFrame(35)));
	EXPECT_GT(bounds.top, 0);
	EXPECT_EQ(bounds.top, scroll->ScrollBar(B_VERTICAL)->Value());
	window->Unlock();
	ASSERT_TRUE(window->WaitFor(kMsgSelect, &message));
	EXPECT_EQ(35, IndexOf(message));

	// Removing the selected item hands it back and tells the target that nothing is selected.
	window->Lock();
	BListItem* removed = list->RemoveItem(35);
	EXPECT_EQ(39, list->CountItems());
	EXPECT_EQ(-1, list->CurrentSelection());
	window->Unlock();
	ASSERT_NE(nullptr, removed);
	EXPECT_FALSE(removed->IsSelected());
	delete removed;
	ASSERT_TRUE(window->WaitFor(kMsgSelect, &message));
	EXPECT_EQ(-1, IndexOf(message));

	window->Lock();
	for (int32 i = list->CountItems() - 1; i >= 0; i--)
		delete list->RemoveItem(i);
	window->Quit();
}
