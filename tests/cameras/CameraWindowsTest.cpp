// The camera configuration windows driven as a user would: buttons, the list, the model menu and the name
// field on real windows, with the test add-ons' models, and the alerts they answer with.
#include <Alert.h>
#include <Application.h>
#include <Button.h>
#include <ListItem.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <ScrollView.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include "controls/MenuSession.h"

#include "ptvBDCPInterface.h"
#include "ptvCameraConfigAddWindow.h"
#include "ptvCameraConfigWindow.h"

#include <TestApp.h>
#include <TestHome.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// WaitForWindow, WindowGone and WindowShown compare these titles with strcmp, so they have to
// match what the windows set character for character.
const char* kConfigTitle = "Pictavo Camera Config";
const char* kAddTitle = "Add Camera ...";
// AnswerAlert returns an alert as its title, text and button in one string, so the tests compare
// these texts whole. A changed word or full stop in a window's message fails them.
const char* kRestart = "You must restart Pictavo for modifications to take effect.";
const char* kChooseModel = "You must select a Digital Camera.";
const char* kNameTaken = "There is already a camera defined with the name you wrote. Please choose another name.";

// Runs read with the window locked, because a BWindow handles its messages in a thread of its own
// while the test runs in another. The result is returned by value. A pointer obtained this way
// outlives the lock, so reading through it later needs the lock again. T cannot be deduced from a
// lambda, which is why the calls spell it out.
template<typename T>
T Locked(BWindow* window, const std::function<T()>& read)
{
	window->Lock();
	T value = read();
	window->Unlock();
	return value;
}

// Searches depth first in child order and returns the first view that is a Kind, or derived from
// it, and that accept takes. The parent itself is not tested, just what lies below it. The window
// has to be locked during the walk.
template<typename Kind>
Kind* FindView(BView* parent, const std::function<bool(Kind*)>& accept = nullptr)
{
	// ChildAt(0) of a window without views is NULL; testing parent in the condition turns that
	// into a search that finds nothing.
	for (int32 i = 0; parent != NULL && i < parent->CountChildren(); i++) {
		BView* child = parent->ChildAt(i);
		Kind* found = dynamic_cast<Kind*>(child);
		if (found != NULL && (accept == nullptr || accept(found)))
			return found;
		if (Kind* deeper = FindView<Kind>(child, accept))
			return deeper;
	}
	return NULL;
}

// The label has to match whole, dots included, as in "Add...". The result is NULL when no button
// carries it.
BButton* ButtonOf(BWindow* window, const char* label)
{
	return Locked<BButton*>(window, [&] {
		return FindView<BButton>(window->ChildAt(0), [&](BButton* b) { return strcmp(b->Label(), label) == 0; });
	});
}

// The middle in the view's own coordinates, floored to a whole pixel: a width of 75 gives 37.5 and
// so 37. It takes the bounds to start at 0, 0, which holds for a view that is not scrolled.
BPoint Middle(BView* view)
{
	return BPoint(floorf(view->Bounds().Width() / 2), floorf(view->Bounds().Height() / 2));
}

// A test calls StartManager, then OpenConfig, and then acts through the helpers. Results are
// checked in up to three places: the rows the window shows, the manager's list in memory (Stored)
// and what a fresh manager loads (StoredOnNextStart).
class CameraWindows : public ::testing::Test {
protected:
	void SetUp() override
	{
		app = std::make_unique<TestApp>();
		ASSERT_TRUE(app->IsRunning());
	}

	// The application goes before the manager, so that no window is left working with a deleted
	// one. When a test stopped before StartManager the pointer is NULL, and deleting that does
	// nothing.
	void TearDown() override
	{
		app.reset();
		delete manager;
		manager = NULL;
	}

	// The manager as the main window would have made it, from the add-ons given and the definitions file.
	void StartManager(const std::vector<const char*>& addOns, const std::vector<std::pair<const char*, const char*>>&
		definitions = {})
	{
		{
			// The writer is destroyed at the end of this block, before the manager is made. The
			// definitions therefore reach the manager through LoadDefCams below and not from an
			// object still in memory.
			ptvBDCPInterface writer;
			for (auto& [name, model] : definitions)
				writer.AddCamDef(name, model);
		}
		// The fixture owns this manager until TearDown. Call StartManager once in a test, as the
		// pointer is set without deleting an earlier one.
		manager = new ptvBDCPInterface();
		// A folder each, so that the load order is the order given.
		for (size_t i = 0; i < addOns.size(); i++) {
			std::string folder = home.MakeFolder("add-ons/" + std::to_string(i));
			// The copy loses its extension: test_cam_alpha.bdcp becomes add-ons/0/test_cam_alpha.
			// copy_file throws when the destination exists, which a numbered folder for each
			// add-on rules out.
			fs::copy_file(std::string(TEST_ADDON_DIR) + "/" + addOns[i] + ".bdcp", folder + "/" + addOns[i]);
			manager->LoadFromPath(folder.c_str());
		}
		manager->LoadDefCams();
	}

	// Polls until a window with this title is on the display, then lets pending messages finish so
	// that the caller finds it complete. The result is NULL when the wait runs out, so callers
	// assert on it first.
	BWindow* WaitForWindow(const char* title)
	{
		BWindow* found = NULL;
		TestApp::WaitFor([&] {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				BWindow* window = be_app->WindowAt(i);
				// A window may close between CountWindows and WindowAt, and the index then gives
				// NULL.
				if (window != NULL && strcmp(window->Title(), title) == 0 && TestApp::NativeVisible(window)) {
					found = window;
					return true;
				}
			}
			return false;
		});
		TestApp::WaitForIdle();
		return found;
	}

	// Waits for the title to disappear, where WindowShown looks once. A window that is hidden but
	// still exists counts as present.
	bool WindowGone(const char* title)
	{
		return TestApp::WaitFor([&] {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				BWindow* window = be_app->WindowAt(i);
				if (window != NULL && strcmp(window->Title(), title) == 0)
					return false;
			}
			return true;
		});
	}

	BAlert* OpenAlert()
	{
		BAlert* alert = NULL;
		TestApp::WaitFor([&] {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				alert = dynamic_cast<BAlert*>(be_app->WindowAt(i));
				if (alert != NULL && TestApp::NativeVisible(alert))
					return true;
			}
			// The loop leaves alert at the last window's cast, which may be an alert that is not
			// visible yet. Clearing it makes a wait that runs out return NULL.
			alert = NULL;
			return false;
		});
		return alert;
	}

	// Counts at this moment, without waiting, and includes alerts that are not visible yet. The
	// comparison adds 0 or 1 for each window.
	int32 CountAlerts()
	{
		int32 count = 0;
		for (int32 i = 0; i < be_app->CountWindows(); i++)
			count += dynamic_cast<BAlert*>(be_app->WindowAt(i)) != NULL;
		return count;
	}

	// Reads the alert's title, text and button, presses the button and waits until the alert is gone.
	std::string AnswerAlert()
	{
		// Without an alert the text returned below differs from what the tests expect, so the
		// comparison fails with a readable message and no NULL is followed.
		BAlert* alert = OpenAlert();
		if (alert == NULL)
			return "(no alert)";
		BButton* button = NULL;
		// Title, text and label are copied before the click, since the alert is gone after it. A
		// missing model, for example, gives "Warning: You must select a Digital Camera. [Ok]".
		std::string shown = Locked<std::string>(alert, [&] {
			button = alert->ButtonAt(0);
			return std::string(alert->Title()) + ": " + alert->TextView()->Text() + " [" + button->Label() + "]";
		});
		TestApp::ClickView(button, Locked<BPoint>(alert, [&] { return Middle(button); }));
		EXPECT_TRUE(TestApp::WaitFor([&] { return CountAlerts() == 0; }));
		TestApp::WaitForIdle();
		return shown;
	}

	// Sends the click and returns without waiting for its effect. A failed assertion here leaves
	// this helper but not the test that called it.
	void Press(BWindow* window, const char* label)
	{
		BButton* button = ButtonOf(window, label);
		ASSERT_NE(button, nullptr) << label;
		TestApp::ClickView(button, Locked<BPoint>(window, [&] { return Middle(button); }));
	}

	// A press that shows an alert leaves its window waiting in the alert, never idle: wait only after others.
	void PressAndSettle(BWindow* window, const char* label)
	{
		Press(window, label);
		ASSERT_TRUE(TestApp::WaitForIdle());
	}

	// The pointer from new is dropped on purpose: a BWindow deletes itself when it quits, and the
	// test finds it by its title once it is visible.
	BWindow* OpenConfig()
	{
		new ptvCameraConfigWindow();
		return WaitForWindow(kConfigTitle);
	}

	BListView* ListOf(BWindow* config)
	{
		return Locked<BListView*>(config, [&] { return FindView<BListView>(config->ChildAt(0)); });
	}

	// The texts are copied under the lock, so a test can compare them, or poll them in WaitFor,
	// without holding the window. The cast needs the list to hold BStringItems.
	std::vector<std::string> Rows(BWindow* config)
	{
		BListView* list = ListOf(config);
		return Locked<std::vector<std::string>>(config, [&] {
			std::vector<std::string> rows;
			for (int32 i = 0; i < list->CountItems(); i++)
				rows.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
			return rows;
		});
	}

	void ClickRow(BWindow* config, int32 row, int32 clicks = 1)
	{
		BListView* list = ListOf(config);
		BRect frame = Locked<BRect>(config, [&] { return list->ItemFrame(row); });
		// The point lies 10 pixels into the row at half its height, floored: a row from 18 to 35
		// is clicked at 26. Two clicks make a double click.
		TestApp::ClickView(list, BPoint(frame.left + 10, floorf((frame.top + frame.bottom) / 2)),
			B_PRIMARY_MOUSE_BUTTON, clicks);
		TestApp::WaitForIdle();
	}

	bool Enabled(BWindow* window, const char* label)
	{
		BButton* button = ButtonOf(window, label);
		return Locked<bool>(window, [&] { return button->IsEnabled(); });
	}

	BMenu* ModelMenu(BWindow* add)
	{
		return Locked<BMenu*>(add, [&] { return FindView<BMenuField>(add->ChildAt(0))->Menu(); });
	}

	std::vector<std::string> MenuLabels(BWindow* add)
	{
		BMenu* menu = ModelMenu(add);
		return Locked<std::vector<std::string>>(add, [&] {
			std::vector<std::string> labels;
			for (int32 i = 0; i < menu->CountItems(); i++)
				labels.push_back(menu->ItemAt(i)->Label());
			return labels;
		});
	}

	// An empty string stands for no marked item, which lets the tests compare the result without a
	// NULL check.
	std::string Marked(BWindow* add)
	{
		BMenu* menu = ModelMenu(add);
		return Locked<std::string>(add, [&] {
			BMenuItem* marked = menu->FindMarked();
			return std::string(marked != NULL ? marked->Label() : "");
		});
	}

	// Opens the model menu with a click and chooses an item with the mouse.
	void ChooseModel(BWindow* add, const char* model)
	{
		BMenuBar* bar = Locked<BMenuBar*>(add, [&] { return FindView<BMenuField>(add->ChildAt(0))->MenuBar(); });
		TestApp::ClickView(bar, Locked<BPoint>(add, [&] { return Middle(bar); }));
		// The open menu is a window of its own, so it is looked for among the application's
		// windows and not inside the add window.
		MenuWindow* popup = NULL;
		ASSERT_TRUE(TestApp::WaitFor([&] {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				popup = dynamic_cast<MenuWindow*>(be_app->WindowAt(i));
				if (popup != NULL && TestApp::NativeVisible(popup))
					return true;
			}
			return false;
		}));
		TestApp::WaitForIdle();
		// Item frames are in the menu's coordinates while the mouse calls below take the popup
		// window's, so the point goes through the screen. A label that is not found gives -1, -1,
		// which the assertion after this catches.
		BPoint where = Locked<BPoint>(popup, [&] {
			BMenu* menu = dynamic_cast<BMenu*>(popup->ChildAt(0));
			for (int32 i = 0; i < menu->CountItems(); i++) {
				if (strcmp(menu->ItemAt(i)->Label(), model) == 0) {
					BRect frame = menu->ItemAt(i)->Frame();
					return popup->ConvertFromScreen(menu->ConvertToScreen(
						BPoint(frame.left + 10, floorf((frame.top + frame.bottom) / 2))));
				}
			}
			return BPoint(-1, -1);
		});
		ASSERT_GE(where.x, 0) << model << " is not in the menu";
		TestApp::MouseMove(popup, where);
		TestApp::MouseDown(popup, where);
		TestApp::MouseUp(popup, where);
		// The mark changes in the window's thread some time after the click. Choosing a model also
		// overwrites the name field, so this waits until that is done; a name typed too early
		// would be lost.
		ASSERT_TRUE(TestApp::WaitFor([&] { return Marked(add) == model; }));
		TestApp::WaitForIdle();
	}

	BTextControl* NameField(BWindow* add)
	{
		return Locked<BTextControl*>(add, [&] { return FindView<BTextControl>(add->ChildAt(0)); });
	}

	std::string Name(BWindow* add)
	{
		BTextControl* field = NameField(add);
		return Locked<std::string>(add, [&] { return std::string(field->Text()); });
	}

	// Clicks into the name field, selects what it holds and types over it.
	void TypeName(BWindow* add, const char* name)
	{
		BTextControl* field = NameField(add);
		BTextView* text = Locked<BTextView*>(add, [&] { return field->TextView(); });
		TestApp::ClickView(text, Locked<BPoint>(add, [&] { return Middle(text); }));
		// Selects the whole text, so that typing replaces it. Without this the new name would be
		// inserted where the click put the cursor.
		TestApp::Key(add, 'a', B_COMMAND_KEY);
		TestApp::Type(add, name);
		ASSERT_TRUE(TestApp::WaitFor([&] { return Name(add) == name; }));
	}

	// Name first, then model, in list order. Comparing two of these therefore checks the order of
	// the definitions too.
	typedef std::vector<std::pair<std::string, std::string>> Pairs;

	// Reads the manager's list without a window lock, so the tests call it after the window has
	// finished its change.
	Pairs Stored()
	{
		Pairs all;
		BList* list = manager->Definitions();
		for (int32 i = 0; i < list->CountItems(); i++) {
			camDef* definition = static_cast<camDef*>(list->ItemAt(i));
			all.emplace_back(definition->name, definition->camera);
		}
		return all;
	}

	// A second interface loads the saved definitions, which shows what a restart would find. The
	// strings are copied because the reader is destroyed on return.
	Pairs StoredOnNextStart()
	{
		ptvBDCPInterface reader;
		reader.LoadDefCams();
		Pairs all;
		BList* list = reader.Definitions();
		for (int32 i = 0; i < list->CountItems(); i++) {
			camDef* definition = static_cast<camDef*>(list->ItemAt(i));
			all.emplace_back(definition->name, definition->camera);
		}
		// The global goes back to the fixture's manager, since the configuration window can still
		// be open and is closed after this call in several tests.
		BDCPInterface = manager;
		return all;
	}

	// Closes the configuration window with its close box; returns the alert it showed, if any.
	std::string CloseConfig(BWindow* config)
	{
		TestApp::CloseBox(config);
		std::string shown;
		// Either outcome ends the wait: an alert, or the window closing without one. Waiting for
		// the alert alone would use up the whole timeout whenever nothing had changed.
		if (TestApp::WaitFor([&] { return CountAlerts() > 0 || !WindowShown(kConfigTitle); }) && CountAlerts() > 0)
			shown = AnswerAlert();
		EXPECT_TRUE(WindowGone(kConfigTitle));
		EXPECT_EQ(CountAlerts(), 0);
		return shown;
	}

	bool WindowShown(const char* title)
	{
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			BWindow* window = be_app->WindowAt(i);
			if (window != NULL && strcmp(window->Title(), title) == 0)
				return true;
		}
		return false;
	}

	// Members are destroyed in reverse order, so the test home is there before the application
	// starts and outlasts it.
	TestHome home;
	std::unique_ptr<TestApp> app;
	ptvBDCPInterface* manager = NULL;
};

}	// namespace

TEST_F(CameraWindows, AddingListsEachModelOnceAndTheChosenModelBecomesTheName)
{
	StartManager({"test_cam_alpha", "test_cam_beta"});
	BWindow* config = OpenConfig();
	ASSERT_NE(config, nullptr);
	EXPECT_TRUE(Rows(config).empty());
	EXPECT_EQ(Locked<BRect>(config, [&] { return config->Frame(); }), BRect(100, 100, 400, 400));

	PressAndSettle(config, "Add...");
	BWindow* add = WaitForWindow(kAddTitle);
	ASSERT_NE(add, nullptr);
	// Shared Model is expected once and before Beta Two, so the labels follow the order in which
	// the add-ons were loaded.
	EXPECT_EQ(MenuLabels(add), (std::vector<std::string>{"Alpha One", "Shared Model", "Beta Two"}));
	EXPECT_EQ(Marked(add), "");
	EXPECT_EQ(Name(add), "");

	// A name typed before the choice is replaced by the model's name; one typed after it stays and
	// is what gets stored.
	TypeName(add, "My camera");
	ChooseModel(add, "Beta Two");
	EXPECT_EQ(Name(add), "Beta Two");
	TypeName(add, "Travel");
	Press(add, "Ok");
	ASSERT_TRUE(WindowGone(kAddTitle));
	// The row appears through the configuration window's own thread, possibly after the add window
	// is gone, so the rows are polled.
	ASSERT_TRUE(TestApp::WaitFor([&] { return Rows(config) == std::vector<std::string>{"Travel"}; }));
	EXPECT_EQ(Stored(), (Pairs{{"Travel", "Beta Two"}}));
	EXPECT_EQ(StoredOnNextStart(), (Pairs{{"Travel", "Beta Two"}}));

	EXPECT_EQ(CloseConfig(config), std::string("Warning: ") + kRestart + " [Ok]");
}

TEST_F(CameraWindows, OkWantsAModelAndANameNoOtherDefinitionCarries)
{
	StartManager({"test_cam_alpha", "test_cam_beta"}, {{"Holiday", "Alpha One"}, {"Work", "Beta Two"}});
	BWindow* config = OpenConfig();
	ASSERT_NE(config, nullptr);
	EXPECT_EQ(Rows(config), (std::vector<std::string>{"Holiday", "Work"}));

	PressAndSettle(config, "Add...");
	BWindow* add = WaitForWindow(kAddTitle);
	ASSERT_NE(add, nullptr);
	// This name is free, so the missing model is the one reason for the refusal. The second
	// attempt has a model and a taken name, which isolates the other check.
	TypeName(add, "Spare");
	Press(add, "Ok");
	EXPECT_EQ(AnswerAlert(), std::string("Warning: ") + kChooseModel + " [Ok]");

	ChooseModel(add, "Shared Model");
	TypeName(add, "Work");
	Press(add, "Ok");
	EXPECT_EQ(AnswerAlert(), std::string("Warning: ") + kNameTaken + " [Ok]");
	EXPECT_TRUE(WindowShown(kAddTitle));
	EXPECT_EQ(Stored(), (Pairs{{"Holiday", "Alpha One"}, {"Work", "Beta Two"}}));

	PressAndSettle(add, "Cancel");
	ASSERT_TRUE(WindowGone(kAddTitle));
	EXPECT_EQ(CloseConfig(config), "") << "nothing changed, so no restart is asked for";
	EXPECT_EQ(StoredOnNextStart(), (Pairs{{"Holiday", "Alpha One"}, {"Work", "Beta Two"}}));
}

TEST_F(CameraWindows, EditingStoresTheNewModelAndMovesTheDefinitionToTheEnd)
{
	StartManager({"test_cam_alpha", "test_cam_beta"},
		{{"Holiday", "Alpha One"}, {"Work", "Beta Two"}, {"Spare", "Shared Model"}});
	BWindow* config = OpenConfig();
	ASSERT_NE(config, nullptr);
	EXPECT_FALSE(Enabled(config, "Edit"));
	EXPECT_FALSE(Enabled(config, "Remove"));

	ClickRow(config, 0);
	EXPECT_TRUE(Enabled(config, "Edit"));
	EXPECT_TRUE(Enabled(config, "Remove"));
	PressAndSettle(config, "Edit");
	BWindow* add = WaitForWindow(kAddTitle);
	ASSERT_NE(add, nullptr);
	EXPECT_EQ(Name(add), "Holiday");
	EXPECT_EQ(Marked(add), "Alpha One");
	TypeName(add, "Work");
	Press(add, "Ok");
	EXPECT_EQ(AnswerAlert(), std::string("Warning: ") + kNameTaken + " [Ok]");
	// Cancelling leaves Holiday at row 0, which the double click below relies on.
	PressAndSettle(add, "Cancel");
	ASSERT_TRUE(WindowGone(kAddTitle));

	// A double click edits too; the unchanged name is not taken by the definition itself.
	ClickRow(config, 0, 2);
	add = WaitForWindow(kAddTitle);
	ASSERT_NE(add, nullptr);
	ChooseModel(add, "Beta Two");
	// Choosing Beta Two also put that text into the name field, so the old name has to be typed
	// again to stay unchanged.
	TypeName(add, "Holiday");
	Press(add, "Ok");
	ASSERT_TRUE(WindowGone(kAddTitle));
	ASSERT_TRUE(TestApp::WaitFor(
		[&] { return Rows(config) == std::vector<std::string>{"Work", "Spare", "Holiday"}; }));
	// The edited definition leaves index 0 and is added last: Holiday, Work, Spare becomes Work,
	// Spare, Holiday.
	EXPECT_EQ(Stored(), (Pairs{{"Work", "Beta Two"}, {"Spare", "Shared Model"}, {"Holiday", "Beta Two"}}));
	EXPECT_FALSE(Enabled(config, "Edit"));

	EXPECT_EQ(CloseConfig(config), std::string("Warning: ") + kRestart + " [Ok]");
	EXPECT_EQ(StoredOnNextStart(), (Pairs{{"Work", "Beta Two"}, {"Spare", "Shared Model"}, {"Holiday", "Beta Two"}}));
}

TEST_F(CameraWindows, RemovingKeepsTheOrderAndWaitsForANewSelection)
{
	StartManager({"test_cam_alpha"}, {{"a", "Alpha One"}, {"b", "Alpha One"}, {"c", "Shared Model"}});
	BWindow* config = OpenConfig();
	ASSERT_NE(config, nullptr);
	ClickRow(config, 1);
	PressAndSettle(config, "Remove");
	ASSERT_TRUE(TestApp::WaitFor([&] { return Rows(config) == std::vector<std::string>{"a", "c"}; }));
	EXPECT_FALSE(Enabled(config, "Remove"));
	EXPECT_FALSE(Enabled(config, "Edit"));
	// Removing b cleared the selection, so this press on a disabled button has to leave both rows
	// alone.
	PressAndSettle(config, "Remove");
	EXPECT_EQ(Rows(config), (std::vector<std::string>{"a", "c"}));

	// The configuration window is still open here, so the removal has been saved without waiting
	// for it to close.
	EXPECT_EQ(StoredOnNextStart(), (Pairs{{"a", "Alpha One"}, {"c", "Shared Model"}}));
	EXPECT_EQ(CloseConfig(config), std::string("Warning: ") + kRestart + " [Ok]");
}

TEST_F(CameraWindows, WithoutAddOnsTheMenuIsEmptyAndOkAlwaysAsksForAModel)
{
	StartManager({});
	BWindow* config = OpenConfig();
	ASSERT_NE(config, nullptr);
	PressAndSettle(config, "Add...");
	BWindow* add = WaitForWindow(kAddTitle);
	ASSERT_NE(add, nullptr);
	EXPECT_TRUE(MenuLabels(add).empty());
	TypeName(add, "Anything");
	Press(add, "Ok");
	EXPECT_EQ(AnswerAlert(), std::string("Warning: ") + kChooseModel + " [Ok]");
	PressAndSettle(add, "Cancel");
	ASSERT_TRUE(WindowGone(kAddTitle));
	EXPECT_EQ(CloseConfig(config), "");
	EXPECT_TRUE(Stored().empty());
}
