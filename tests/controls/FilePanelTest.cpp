// The open and save panels on real folders of a private home: what they send, and when.
#include "Harness.h"

#include <Alert.h>
#include <Application.h>
#include <Button.h>
#include <Entry.h>
#include <FilePanel.h>
#include <ListView.h>
#include <Path.h>
#include <TextControl.h>
#include <TextView.h>
#include <Autolock.h>

#include <TestApp.h>
#include <TestHome.h>

#include <gtest/gtest.h>

using namespace harness;

namespace {

std::string PathOf(const entry_ref& ref)
{
	BPath path(&ref);
	return path.InitCheck() == B_OK ? path.Path() : std::string();
}

void PressEnter(BWindow* window)
{
	Key(window, "\n");
}

BListView* EntriesOf(BFilePanel& panel)
{
	BWindow* window = panel.Window();
	window->Lock();
	BListView* list = dynamic_cast<BListView*>(window->FindView("entries"));
	window->Unlock();
	return list;
}

class FilePanelTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		StartApplication();
		fWindow = new RecordingWindow(BRect(100, 100, 299, 199), "owner");
		fWindow->Show();
		fHome.WriteFile("photos/b.png", "png");
		fHome.WriteFile("photos/a.jpg", "jpg");
		fHome.WriteFile("photos/.hidden", "x");
		fHome.MakeFolder("photos/trip");
		fHome.WriteFile("photos/trip/c.jpg", "jpg");
		fHome.WriteFile("photos/index.html", "<html>old</html>");
	}

	void TearDown() override
	{
		fWindow->Lock();
		fWindow->Quit();
	}

	TestHome fHome;
	RecordingWindow* fWindow;
};

}

TEST_F(FilePanelTest, SavePanelReturnsDirectoryAndNameThenCancels)
{
	BMessenger target(fWindow);
	BFilePanel panel(B_SAVE_PANEL, &target, NULL, B_FILE_NODE, false, NULL, NULL, true, true);
	panel.SetPanelDirectory((fHome / "photos").c_str());
	panel.SetSaveText("gallery.html");
	panel.SetButtonLabel(B_DEFAULT_BUTTON, "Ok");
	panel.Show();
	ASSERT_TRUE(WaitUntil([&] { return panel.IsShowing(); }));

	// Folders first, then files by name; hidden entries are left out.
	BListView* list = EntriesOf(panel);
	panel.Window()->Lock();
	ASSERT_EQ(4, list->CountItems());
	panel.Window()->Unlock();

	PressEnter(panel.Window());
	BMessage saved;
	ASSERT_TRUE(fWindow->WaitFor(B_SAVE_REQUESTED, &saved));
	entry_ref directory;
	ASSERT_EQ(B_OK, saved.FindRef("directory", &directory));
	EXPECT_EQ(fHome / "photos", PathOf(directory));
	EXPECT_STREQ("gallery.html", saved.GetString("name", ""));
	BMessage cancel;
	ASSERT_TRUE(fWindow->WaitFor(B_CANCEL, &cancel));
	void* source = NULL;
	cancel.FindPointer("source", &source);
	EXPECT_EQ(&panel, source);
	EXPECT_FALSE(panel.IsShowing());

	// The owner disposes of the panel's window on B_CANCEL, as the program does; the panel object outlives
	// its window safely.
	BMessenger panelWindow(panel.Window());
	panel.Window()->PostMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(WaitUntil([&] { return !panelWindow.IsValid(); }));
	EXPECT_FALSE(panel.IsShowing());
	panel.Show();
}

TEST_F(FilePanelTest, SavingOverAnExistingFileAsksFirst)
{
	BMessenger target(fWindow);
	BFilePanel panel(B_SAVE_PANEL, &target, NULL, B_FILE_NODE, false, NULL, NULL, true, true);
	panel.SetPanelDirectory((fHome / "photos").c_str());
	for (int32 answer : {0, 1}) {
		panel.SetSaveText("index.html");
		panel.Show();
		ASSERT_TRUE(WaitUntil([&] { return panel.IsShowing(); }));
		// Enter, posted without waiting: the panel's thread waits in the alert's Go.
		BMessage enter(B_KEY_DOWN);
		enter.AddString("bytes", "\n");
		enter.AddInt32("raw_char", '\n');
		enter.AddInt32("modifiers", 0);
		panel.Window()->PostMessage(&enter);
		BAlert* alert = dynamic_cast<BAlert*>(WaitForWindow([](BWindow* window) {
			return dynamic_cast<BAlert*>(window) != NULL && !window->IsHidden();
		}));
		ASSERT_NE(nullptr, alert);
		alert->Lock();
		BButton* button = alert->ButtonAt(answer);
		alert->Unlock();
		ASSERT_NE(nullptr, button);
		// A real click: the alert is modal above the modal panel and must still take it. (The panel's thread
		// waits in the alert's Go, so the program is never idle here: wait for the alert to show instead.)
		ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeVisible(alert); }));
		TestApp::Click(alert, CenterOf(button));
		Settle(panel.Window());
		// The next round looks for a new alert: this one must be gone first.
		ASSERT_TRUE(NoWindowLeft([](BWindow* window) { return dynamic_cast<BAlert*>(window) != NULL; }));
		if (answer == 0) {
			// "Cancel": nothing is sent and the panel stays open.
			EXPECT_EQ(0, fWindow->Count(B_SAVE_REQUESTED));
			EXPECT_TRUE(panel.IsShowing());
		} else {
			BMessage saved;
			ASSERT_TRUE(fWindow->WaitFor(B_SAVE_REQUESTED, &saved));
			EXPECT_STREQ("index.html", saved.GetString("name", ""));
		}
	}
}

TEST_F(FilePanelTest, OpenPanelWalksIntoFoldersAndReturnsRefs)
{
	BMessenger target(fWindow);
	entry_ref start;
	ASSERT_EQ(B_OK, get_ref_for_path((fHome / "photos").c_str(), &start));
	BFilePanel panel(B_OPEN_PANEL, &target, &start, B_FILE_NODE, false, NULL, NULL, true, true);
	panel.Show();
	ASSERT_TRUE(WaitUntil([&] { return panel.IsShowing(); }));
	BListView* list = EntriesOf(panel);
	BWindow* window = panel.Window();

	// The folder comes first; opening it walks in instead of sending it.
	window->Lock();
	list->Select(0);
	window->Unlock();
	PressEnter(window);
	ASSERT_TRUE(WaitUntil([&] {
		window->Lock();
		int32 count = list->CountItems();
		window->Unlock();
		return count == 1;
	}));
	window->Lock();
	list->Select(0);
	window->Unlock();
	PressEnter(window);
	BMessage refs;
	ASSERT_TRUE(fWindow->WaitFor(B_REFS_RECEIVED, &refs));
	entry_ref ref;
	ASSERT_EQ(B_OK, refs.FindRef("refs", &ref));
	EXPECT_EQ(fHome / "photos/trip/c.jpg", PathOf(ref));
	EXPECT_FALSE(refs.HasRef("refs", 1));
	EXPECT_TRUE(fWindow->WaitFor(B_CANCEL));

	// Shown again, it reads the folder afresh; Escape cancels without sending refs.
	fHome.WriteFile("photos/trip/d.jpg", "jpg");
	panel.Show();
	ASSERT_TRUE(WaitUntil([&] { return panel.IsShowing(); }));
	EXPECT_TRUE(WaitUntil([&] {
		window->Lock();
		int32 count = list->CountItems();
		window->Unlock();
		return count == 2;
	}));
	Key(window, "\x1b");
	EXPECT_TRUE(fWindow->WaitFor(B_CANCEL));
	EXPECT_EQ(0, fWindow->Count(B_REFS_RECEIVED));
}

TEST_F(FilePanelTest, ASavePanelComingBackShowsTheFolderAsItIsAndKeepsTheTypedName)
{
	BMessenger target(fWindow);
	BFilePanel panel(B_SAVE_PANEL, &target, NULL, B_FILE_NODE, false, NULL, NULL, true, true);
	panel.SetPanelDirectory((fHome / "photos").c_str());
	panel.Show();
	ASSERT_TRUE(WaitUntil([&] { return panel.IsShowing(); }));
	BListView* list = EntriesOf(panel);
	BWindow* window = panel.Window();

	// Selecting a file proposes its name; the user then types another.
	window->Lock();
	list->Select(1);
	window->Unlock();
	Settle(window);
	panel.SetSaveText("new.html");
	fHome.WriteFile("photos/appeared.jpg", "jpg");
	for (BWindow* front : {static_cast<BWindow*>(fWindow), window}) {
		BAutolock lock(front);
		front->Activate();
	}
	EXPECT_TRUE(WaitUntil([&] {
		window->Lock();
		int32 count = list->CountItems();
		window->Unlock();
		return count == 5;
	}));
	PressEnter(window);
	BMessage saved;
	ASSERT_TRUE(fWindow->WaitFor(B_SAVE_REQUESTED, &saved));
	EXPECT_STREQ("new.html", saved.GetString("name", ""));
}

// A folder typed into the folder field is where the choice goes: the default button first goes there (the
// user sees the folder), and a path that names no folder is refused with a message. Nothing is ever sent
// for a folder the panel did not show.
TEST_F(FilePanelTest, ATypedFolderIsGoneToOrRefusedBeforeAnythingIsSaved)
{
	BMessenger target(fWindow);
	BFilePanel panel(B_SAVE_PANEL, &target, NULL, B_FILE_NODE, false, NULL, NULL, true, true);
	panel.SetPanelDirectory((fHome / "photos").c_str());
	panel.SetSaveText("copy.jpg");
	panel.Show();
	ASSERT_TRUE(WaitUntil([&] { return panel.IsShowing(); }));
	BWindow* window = panel.Window();
	BListView* list = EntriesOf(panel);
	auto setField = [&](const std::string& text) {
		BAutolock lock(window);
		BTextControl* field = dynamic_cast<BTextControl*>(window->FindView("path"));
		ASSERT_NE(nullptr, field);
		field->SetText(text.c_str());
	};

	// Typed, then the default button pressed at once: the panel goes to the folder and sends nothing yet.
	setField(fHome / "photos/trip/");
	PressEnter(window);
	Settle(window);
	EXPECT_EQ(0, fWindow->Count(B_SAVE_REQUESTED));
	window->Lock();
	EXPECT_EQ(1, list->CountItems()) << "the typed folder's one file is listed";
	window->Unlock();
	PressEnter(window);
	BMessage saved;
	ASSERT_TRUE(fWindow->WaitFor(B_SAVE_REQUESTED, &saved));
	entry_ref directory;
	ASSERT_EQ(B_OK, saved.FindRef("directory", &directory));
	EXPECT_EQ(fHome / "photos/trip", PathOf(directory));
	EXPECT_STREQ("copy.jpg", saved.GetString("name", ""));

	// A path to nothing: a message, no save, and the field shows the listed folder again.
	panel.Show();
	ASSERT_TRUE(WaitUntil([&] { return panel.IsShowing(); }));
	fWindow->Clear();
	setField(fHome / "no/such/folder");
	BMessage enter(B_KEY_DOWN);
	enter.AddString("bytes", "\n");
	enter.AddInt32("raw_char", '\n');
	enter.AddInt32("modifiers", 0);
	window->PostMessage(&enter);
	BAlert* alert = dynamic_cast<BAlert*>(WaitForWindow([](BWindow* candidate) {
		return dynamic_cast<BAlert*>(candidate) != NULL && !candidate->IsHidden();
	}));
	ASSERT_NE(nullptr, alert);
	alert->Lock();
	EXPECT_NE(std::string(alert->TextView()->Text()).find("no/such/folder"), std::string::npos);
	alert->Unlock();
	alert->PostMessage(&enter);
	ASSERT_TRUE(NoWindowLeft([](BWindow* candidate) { return dynamic_cast<BAlert*>(candidate) != NULL; }));
	Settle(window);
	EXPECT_EQ(0, fWindow->Count(B_SAVE_REQUESTED));
	window->Lock();
	BTextControl* field = dynamic_cast<BTextControl*>(window->FindView("path"));
	EXPECT_EQ(fHome / "photos/trip", std::string(field->Text()));
	window->Unlock();
}
