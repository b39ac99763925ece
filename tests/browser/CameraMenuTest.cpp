// The main window's part in the camera support: the manager it builds at start (the user's add-on folder, then
// the program's, with the gphoto2 add-on that ships), the stored definitions matched to add-ons, and
// "Cameras..." in the File menu opening the configuration window over libgphoto2's models.
#include "BrowserHarness.h"

#include "ptvBDCP.h"
#include "ptvBDCPInterface.h"

#include <Button.h>
#include <ListItem.h>
#include <ListView.h>
#include <MenuBar.h>
#include <MenuField.h>

using namespace browser_test;

namespace {

// Searches depth first, testing a view before its own children, so the first match in tree order
// wins. The parent itself is not tested, and a NULL parent gives NULL. Callers hold the window's
// lock during the walk.
template<typename Kind>
Kind* FindChild(BView* parent, const std::function<bool(Kind*)>& accept = nullptr)
{
	for (int32 i = 0; parent != NULL && i < parent->CountChildren(); i++) {
		Kind* found = dynamic_cast<Kind*>(parent->ChildAt(i));
		if (found != NULL && (accept == nullptr || accept(found)))
			return found;
		if (Kind* deeper = FindChild<Kind>(parent->ChildAt(i), accept))
			return deeper;
	}
	return NULL;
}

// Polls until a window with exactly this title is on screen. When the wait runs out the result is
// still NULL, so callers assert on it before use.
BWindow* ShownWindow(const char* title)
{
	BWindow* found = NULL;
	TestApp::WaitFor([&] {
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			BWindow* candidate = be_app->WindowAt(i);
			if (candidate != NULL && strcmp(candidate->Title(), title) == 0 && TestApp::NativeVisible(candidate)) {
				found = candidate;
				return true;
			}
		}
		return false;
	});
	return found;
}

// Counts hidden windows too, unlike ShownWindow(), so false means that the window is gone and not
// merely out of sight.
bool HasWindow(const char* title)
{
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		if (window != NULL && strcmp(window->Title(), title) == 0)
			return true;
	}
	return false;
}

// The button is found and measured under the lock, which is given up before the click because the
// window's own thread needs it to handle the mouse messages.
void ClickButton(BWindow* window, const char* label)
{
	window->Lock();
	BButton* button = FindChild<BButton>(window->ChildAt(0), [&](BButton* b) { return strcmp(b->Label(), label) == 0; });
	BPoint middle(button->Bounds().Width() / 2, button->Bounds().Height() / 2);
	window->Unlock();
	TestApp::ClickView(button, middle);
}

}	// namespace

TEST_F(Browser, CamerasInTheFileMenuOpensTheConfigurationOverTheShippedAddOnsModels)
{
	{
		// Both definitions must be stored before Start(), where the program's own manager is
		// built; the inner scope makes sure the writer is gone by then.
		ptvBDCPInterface writer;
		writer.AddCamDef("Studio", "Canon EOS R5");
		writer.AddCamDef("Old", "A Model Nobody Lists");
	}
	Start();

	std::vector<std::string> definitions;
	size_t models = 0;
	Locked([&] {
		ASSERT_NE(BDCPInterface, nullptr);
		BList* paths = BDCPInterface->SearchPaths();
		ASSERT_EQ(paths->CountItems(), 2);
		EXPECT_EQ(std::string(static_cast<const char*>(paths->ItemAt(0))), home / ".local/share/Pictavo/camera-add-ons/");
		EXPECT_EQ(fs::path(static_cast<const char*>(paths->ItemAt(1))), fs::path(BIN_DIR "/camera-add-ons/"));
		ASSERT_EQ(BDCPInterface->AddOns()->CountItems(), 1) << "the gphoto2 add-on beside the program";
		models = static_cast<ptvBDCP*>(BDCPInterface->AddOns()->ItemAt(0))->SupportedCameras()->CountItems();
		BList* list = BDCPInterface->Definitions();
		for (int32 i = 0; i < list->CountItems(); i++) {
			camDef* definition = static_cast<camDef*>(list->ItemAt(i));
			definitions.push_back(std::string(definition->name) + ":" + std::to_string(definition->addOn));
		}
	});
	// With one add-on loaded, 0 is the index of the add-on that lists the Canon model, and -1
	// marks a definition whose model no add-on lists. Such a definition is kept, not dropped.
	EXPECT_EQ(definitions, (std::vector<std::string>{"Studio:0", "Old:-1"}));
	EXPECT_GT(models, 1000u);

	// "Cameras..." follows "Preferences" in the File menu and opens the configuration window.
	BPoint fileTitle;
	int32 camerasIndex = -1;
	Locked([&] {
		BMenu* file = window->MenuBar()->SubmenuAt(0);
		BMenuItem* preferences = file->FindItem(PTV_CMD_PREFERENCES);
		// The position is taken now, under the lock, because the main window stays locked while
		// its menu is open and could not be asked then.
		camerasIndex = file->IndexOf(preferences) + 1;
		ASSERT_NE(file->ItemAt(camerasIndex), nullptr);
		EXPECT_STREQ(file->ItemAt(camerasIndex)->Label(), "Cameras...");
		EXPECT_EQ(file->ItemAt(camerasIndex)->Command(), 0x10053u);
		BRect title = window->MenuBar()->ItemAt(0)->Frame();
		// The title's centre is in the menu bar's coordinates, while Click() takes the window's,
		// so it goes by way of the screen.
		fileTitle = window->ConvertFromScreen(window->MenuBar()->ConvertToScreen(
			BPoint((title.left + title.right) / 2, (title.top + title.bottom) / 2)));
	});
	TestApp::Click(window, fileTitle);
	BWindow* menuWindow = MenuWindow();
	ASSERT_NE(menuWindow, nullptr);
	BPoint cameras = ItemPoint(menuWindow, camerasIndex);
	TestApp::MouseMove(menuWindow, cameras);
	TestApp::Click(menuWindow, cameras);

	BWindow* config = ShownWindow("Pictavo Camera Config");
	ASSERT_NE(config, nullptr);
	ASSERT_TRUE(TestApp::WaitForIdle());
	config->Lock();
	BListView* list = FindChild<BListView>(config->ChildAt(0));
	// Both stored definitions have a row, including "Old", which has no add-on.
	ASSERT_EQ(list->CountItems(), 2);
	EXPECT_STREQ(static_cast<BStringItem*>(list->ItemAt(0))->Text(), "Studio");
	config->Unlock();

	ClickButton(config, "Add...");
	BWindow* add = ShownWindow("Add Camera ...");
	ASSERT_NE(add, nullptr);
	ASSERT_TRUE(TestApp::WaitForIdle());
	add->Lock();
	BMenu* menu = FindChild<BMenuField>(add->ChildAt(0))->Menu();
	EXPECT_EQ(size_t(menu->CountItems()), models);
	bool listed = false;
	for (int32 i = 0; i < menu->CountItems(); i++)
		listed = listed || strcmp(menu->ItemAt(i)->Label(), "Canon EOS R5") == 0;
	EXPECT_TRUE(listed);
	add->Unlock();

	ClickButton(add, "Cancel");
	// The dialog closes on its own thread some time after the click, so its end is polled for
	// before the configuration window is closed in turn.
	ASSERT_TRUE(TestApp::WaitFor([&] { return !HasWindow("Add Camera ..."); }));
	TestApp::CloseBox(config);
	ASSERT_TRUE(TestApp::WaitFor([&] { return !HasWindow("Pictavo Camera Config"); }));
}
