// The LibImageManip bridge driven as a user would: the effect thread blocks in ProcessImage while the test
// picks a manipulator in the dialog, uses it (button or double click), opens its configuration window, or
// closes the dialog. Then the version check and the missing library, each in a process of its own, since a
// process keeps the first libimagemanip.so it loads.
#include <Alert.h>
#include <Application.h>
#include <Bitmap.h>
#include <Button.h>
#include <Messenger.h>
#include <ListItem.h>
#include <ListView.h>
#include <Slider.h>
#include <TextView.h>
#include <TranslationUtils.h>
#include <Window.h>
#include <image.h>

#include <ptvPlugin.h>
#include <ptvPluginInterface.h>

#include "EffectHarness.h"
#include "TestApp.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The process's environment, which RunInChild copies and extends for the child.
extern char** environ;

namespace {

using namespace effect_test;

namespace fs = std::filesystem;

// Compares the whole title and gives the first match, or null. The application must exist.
BWindow* FindWindow(const char* title)
{
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		if (window != nullptr && strcmp(window->Title(), title) == 0)
			return window;
	}
	return nullptr;
}

// Gives null if the window never appeared. The result of the wait is dropped, so callers have to
// check the pointer.
BWindow* WaitForWindow(const char* title)
{
	BWindow* found = nullptr;
	// A window is in the application's list before the window system shows it, and clicks need it
	// on the screen.
	TestApp::WaitFor([&] {
		found = FindWindow(title);
		return found != nullptr && TestApp::NativeVisible(found);
	});
	TestApp::WaitForIdle();
	return found;
}

// Searches depth first, starting with the root itself, and returns the first view of the type that
// the condition accepts. An empty condition accepts any view of that type. The caller holds the
// window's lock.
template <class View>
View* FindView(BView* root, const std::function<bool(View*)>& wanted = nullptr)
{
	if (root == nullptr)
		return nullptr;
	View* view = dynamic_cast<View*>(root);
	if (view != nullptr && (!wanted || wanted(view)))
		return view;
	for (int32 i = 0; i < root->CountChildren(); i++) {
		if (View* found = FindView<View>(root->ChildAt(i), wanted))
			return found;
	}
	return nullptr;
}

// The bridge's dialog, as the test sees it.
struct Dialog {
	// Looks up the controls once, under the lock. A null window leaves them null, so Complete() is
	// false, and a test must check that before it uses the other methods.
	explicit Dialog(BWindow* w) : window(w)
	{
		if (window == nullptr)
			return;
		window->Lock();
		list = FindView<BListView>(window->ChildAt(0));
		use = FindView<BButton>(window->ChildAt(0), [](BButton* b) { return strcmp(b->Label(), "Use") == 0; });
		config = FindView<BButton>(window->ChildAt(0), [](BButton* b) { return strcmp(b->Label(), "Config") == 0; });
		window->Unlock();
	}
	bool Complete() const { return window != nullptr && list != nullptr && use != nullptr && config != nullptr; }

	// Returns copies, so the list may change after the lock is released. The cast needs every row
	// to be a BStringItem.
	std::vector<std::string> Names() const
	{
		std::vector<std::string> names;
		window->Lock();
		for (int32 i = 0; i < list->CountItems(); i++)
			names.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
		window->Unlock();
		return names;
	}
	int32 Row(const char* name) const
	{
		std::vector<std::string> names = Names();
		for (size_t i = 0; i < names.size(); i++) {
			if (names[i] == name)
				return static_cast<int32>(i);
		}
		return -1;
	}
	// Selects a row with one click and double-clicks it with two. The ASSERT leaves this method
	// but not the test that called it.
	void ClickRow(const char* name, int32 clicks = 1) const
	{
		int32 row = Row(name);
		ASSERT_GE(row, 0) << name;
		window->Lock();
		BRect frame = list->ItemFrame(row);
		// The lock is given up before the click, since the window's thread needs it to handle the
		// event.
		window->Unlock();
		TestApp::ClickView(list, BPoint(frame.left + 20, (frame.top + frame.bottom) / 2), B_PRIMARY_MOUSE_BUTTON,
			clicks);
		TestApp::WaitForIdle();
	}
	// Clicks 3 above the bottom edge of the list, which is empty space as long as the rows do not
	// fill the view.
	void ClickBelowRows() const
	{
		window->Lock();
		BRect bounds = list->Bounds();
		window->Unlock();
		TestApp::ClickView(list, BPoint(20, bounds.bottom - 3));
		TestApp::WaitForIdle();
	}
	// Does not wait for idle afterwards, because "Use" ends the dialog. Callers that go on with
	// the dialog wait themselves.
	void Press(BButton* button) const
	{
		window->Lock();
		BPoint centre(button->Bounds().Width() / 2, button->Bounds().Height() / 2);
		window->Unlock();
		TestApp::ClickView(button, centre);
	}
	// "Use" comes first and "Config" second, both read under one lock so that they belong to the
	// same moment.
	std::pair<bool, bool> Enabled() const
	{
		window->Lock();
		std::pair<bool, bool> enabled(use->IsEnabled(), config->IsEnabled());
		window->Unlock();
		return enabled;
	}

	// This and the three views belong to the application and are not freed here. They must not be
	// used after the dialog has closed.
	BWindow* window;
	BListView* list = nullptr;
	BButton* use = nullptr;
	BButton* config = nullptr;
};

// Copies the decoded picture into B_RGBA32, because the tests walk the pixels in steps of four
// bytes. Each call decodes the file again, so a second call gives an untouched copy to compare
// with.
std::unique_ptr<BBitmap> Photo()
{
	std::unique_ptr<BBitmap> decoded(BTranslationUtils::GetBitmap(TEST_DATA_DIR "/browser/photo_a.jpg"));
	if (!decoded)
		return nullptr;
	auto photo = std::make_unique<BBitmap>(decoded->Bounds(), B_RGBA32);
	photo->ImportBits(decoded.get());
	return photo;
}

// Bounds and lengths are compared first, so memcmp stays within both bitmaps. A null bitmap equals
// nothing, not even another null, so two failed runs do not pass as the same result.
bool SamePixels(const BBitmap* a, const BBitmap* b)
{
	return a != nullptr && b != nullptr && a->Bounds() == b->Bounds() && a->BitsLength() == b->BitsLength()
		&& memcmp(a->Bits(), b->Bits(), a->BitsLength()) == 0;
}

class ManipBridge : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_NE(bridge.plugin, nullptr);
		photo = Photo();
		ASSERT_TRUE(photo);
	}

	// Members are destroyed in reverse order: the photo, then the plug-in, then the application.
	// The plug-in is therefore unloaded while the application still exists.
	TestApp app;
	LoadedPlugin bridge{std::string(BIN_DIR) + "/plugins/manipbridge.effect"};
	std::unique_ptr<BBitmap> photo;
};

// In the order of the dialog's rows, since the tests compare the whole list.
const std::vector<std::string> kNames = {"Grey Scale", "Sepia", "Sharpen", "Gaussian Blur", "Emboss",
	"Edge Detection", "Auto Levels", "Posterize", "Mirror", "Pixelate"};

}

TEST_F(ManipBridge, NamesItself)
{
	EXPECT_STREQ(bridge.plugin->PluginName(), "LibImageManip Plugin");
	EXPECT_EQ(bridge.plugin->PluginType(), 2);
	EXPECT_EQ(bridge.plugin->PluginVersion(), 0x10000);
	EXPECT_EQ(bridge.plugin->ProcessRefs(nullptr), B_ERROR);
}

TEST_F(ManipBridge, ButtonsFollowTheSelectionAndTheCloseBoxCancels)
{
	EffectRun run(bridge.plugin, photo.get());
	Dialog dialog(WaitForWindow("LibImageManip Plugin"));
	ASSERT_TRUE(dialog.Complete());
	EXPECT_EQ(dialog.Names(), kNames);
	EXPECT_EQ(dialog.Enabled(), std::make_pair(false, false));

	dialog.ClickRow("Sepia");
	EXPECT_EQ(dialog.Enabled(), std::make_pair(true, true));
	dialog.ClickBelowRows();  // clears the selection
	EXPECT_EQ(dialog.Enabled(), std::make_pair(false, false));
	// A disabled "Use" does nothing: the dialog stays.
	dialog.Press(dialog.use);
	TestApp::WaitForIdle();
	EXPECT_NE(FindWindow("LibImageManip Plugin"), nullptr);

	dialog.ClickRow("Sepia");
	TestApp::CloseBox(dialog.window);
	ASSERT_TRUE(run.Finish());
	// Cancelling is no error: the result is B_OK without a bitmap. A failure, as in ExpectAlert,
	// gives B_ERROR.
	EXPECT_EQ(run.Result(), B_OK);
	EXPECT_EQ(run.Out(), nullptr);
	auto original = Photo();
	EXPECT_TRUE(SamePixels(photo.get(), original.get()));
}

TEST_F(ManipBridge, UseAndDoubleClickApplyTheSelectedManipulator)
{
	// Runs the effect once from start to end, by button or by double click, so that the two
	// results can be compared.
	auto apply = [&](bool doubleClick) -> std::unique_ptr<BBitmap> {
		EffectRun run(bridge.plugin, photo.get());
		Dialog dialog(WaitForWindow("LibImageManip Plugin"));
		EXPECT_TRUE(dialog.Complete());
		if (!dialog.Complete())
			return nullptr;
		if (doubleClick) {
			dialog.ClickRow("Grey Scale", 2);
		} else {
			dialog.ClickRow("Grey Scale");
			dialog.Press(dialog.use);
		}
		EXPECT_TRUE(run.Finish());
		EXPECT_EQ(run.Result(), B_OK);
		// The run ends with this function, so its bitmap is copied for the caller.
		return run.Out() != nullptr ? std::make_unique<BBitmap>(*run.Out()) : nullptr;
	};
	auto used = apply(false);
	ASSERT_TRUE(used);
	EXPECT_EQ(used->Bounds(), photo->Bounds());
	int32 coloured = 0;
	// Each pixel is blue, green, red and alpha, so three equal leading bytes mean grey. Byte 40,
	// for example, belongs to pixel 10. The second pointer counts the pixels that were coloured
	// before.
	for (int32 i = 0; i < used->BitsLength(); i += 4) {
		const uint8* p = static_cast<const uint8*>(used->Bits()) + i;
		const uint8* q = static_cast<const uint8*>(photo->Bits()) + i;
		ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "pixel " << i / 4;
		coloured += q[0] != q[1] || q[1] != q[2];
	}
	EXPECT_GT(coloured, 0);  // the photo had colour to lose
	auto original = Photo();
	EXPECT_TRUE(SamePixels(photo.get(), original.get()));  // the host's bitmap is only read

	auto doubleClicked = apply(true);
	EXPECT_TRUE(SamePixels(doubleClicked.get(), used.get()));
}

TEST_F(ManipBridge, ConfigurationChangesTheNextResult)
{
	EffectRun run(bridge.plugin, photo.get());
	Dialog dialog(WaitForWindow("LibImageManip Plugin"));
	ASSERT_TRUE(dialog.Complete());

	// A manipulator without settings opens nothing.
	dialog.ClickRow("Grey Scale");
	dialog.Press(dialog.config);
	TestApp::WaitForIdle();

	dialog.ClickRow("Posterize");
	// Also proves that "Config" on "Grey Scale" opened nothing, since the application had gone
	// idle after that press.
	EXPECT_EQ(FindWindow("Configuration"), nullptr);
	dialog.Press(dialog.config);
	BWindow* configuration = WaitForWindow("Configuration");
	ASSERT_NE(configuration, nullptr);
	configuration->Lock();
	BView* view = configuration->ChildAt(0);
	// Missing views are replaced by default values here, so the lock is released before an ASSERT
	// can leave the test.
	BSlider* slider = FindView<BSlider>(view);
	BRect viewBounds = view != nullptr ? view->Bounds() : BRect();
	BRect windowBounds = configuration->Bounds();
	BRect frame = configuration->Frame();
	BRect bar = slider != nullptr ? slider->BarFrame() : BRect();
	int32 before = slider != nullptr ? slider->Value() : -1;
	configuration->Unlock();
	ASSERT_NE(slider, nullptr);
	// The configuration window is expected to be exactly as large as the manipulator's view.
	EXPECT_EQ(windowBounds.Width(), viewBounds.Width());
	EXPECT_EQ(windowBounds.Height(), viewBounds.Height());
	EXPECT_EQ(frame.LeftTop(), BPoint(100, 100));
	EXPECT_EQ(before, 4);

	// The user takes the slider to its left end: two levels.
	TestApp::ClickView(slider, BPoint(bar.left, (bar.top + bar.bottom) / 2));
	TestApp::WaitForIdle();
	configuration->Lock();
	EXPECT_EQ(slider->Value(), 2);
	configuration->Unlock();
	TestApp::CloseBox(configuration);
	// The configuration window closes on its own thread, so the test lets it go before it presses
	// "Use".
	TestApp::WaitFor([] { return FindWindow("Configuration") == nullptr; });

	dialog.Press(dialog.use);
	ASSERT_TRUE(run.Finish());
	ASSERT_NE(run.Out(), nullptr);
	const uint8* bits = static_cast<const uint8*>(run.Out()->Bits());
	// With two levels a colour byte is either 0 or 255. Every fourth byte is alpha and is skipped,
	// such as bytes 3 and 7.
	for (int32 i = 0; i < run.Out()->BitsLength(); i++) {
		if (i % 4 != 3) {
			ASSERT_TRUE(bits[i] == 0 || bits[i] == 255) << "byte " << i << " is " << int(bits[i]);
		}
	}
}

TEST_F(ManipBridge, UnloadingClosesOpenWindows)
{
	// The host deletes the plug-in before it unloads the add-on; a dialog and a configuration window still
	// open then run code of both. They are closed first, the dialog as cancelled.
	auto run = std::make_unique<EffectRun>(bridge.plugin, photo.get());
	Dialog dialog(WaitForWindow("LibImageManip Plugin"));
	ASSERT_TRUE(dialog.Complete());
	dialog.ClickRow("Gaussian Blur");
	dialog.Press(dialog.config);
	ASSERT_NE(WaitForWindow("Configuration"), nullptr);
	// The test plays the host here, and clears the pointer so that the fixture does not keep the
	// address of a deleted plug-in.
	delete bridge.plugin;
	bridge.plugin = nullptr;
	// Checked without waiting: the window must be gone by the time the delete returns.
	EXPECT_EQ(FindWindow("Configuration"), nullptr);
	ASSERT_TRUE(run->Finish());
	EXPECT_EQ(run->Result(), B_OK);
	EXPECT_EQ(run->Out(), nullptr);
}

TEST(ManipBridgeQuit, QuittingWithTheDialogOpenCancelsIt)
{
	// The program quits while the effect thread waits in the dialog (with a configuration window open): every
	// window is asked to quit, the dialog as its close box would, and the effect thread comes back.
	LoadedPlugin bridge(std::string(BIN_DIR) + "/plugins/manipbridge.effect");
	ASSERT_NE(bridge.plugin, nullptr);
	auto photo = Photo();
	ASSERT_TRUE(photo);
	// Created on the heap and not taken from the fixture, so that the test can end the application
	// while the effect still runs.
	auto app = std::make_unique<TestApp>();
	BBitmap* out = nullptr;
	// Starts at 1 to mean "not back yet". B_OK is 0 and the error codes are negative, so no real
	// result is mistaken for it.
	std::atomic<status_t> result{1};
	std::thread effect([&] { result = bridge.plugin->ProcessImage(photo.get(), &out); });
	Dialog dialog(WaitForWindow("LibImageManip Plugin"));
	ASSERT_TRUE(dialog.Complete());
	dialog.ClickRow("Pixelate");
	dialog.Press(dialog.config);
	ASSERT_NE(WaitForWindow("Configuration"), nullptr);
	app.reset();
	bool returned = TestApp::WaitFor([&] { return result != 1; });
	// Joining would hang with the effect, and destroying a thread that is neither joined nor
	// detached ends the whole process, so the thread is let go before the failure is reported.
	if (!returned) {
		effect.detach();
		FAIL() << "the effect thread still waits after the program quit";
	}
	// The bitmap pointer is a plain variable written by the other thread, so it may be read only
	// after the join.
	effect.join();
	EXPECT_EQ(result, B_OK);
	EXPECT_EQ(out, nullptr);
}

namespace {

// A library build reports its version numbers once it is loaded, and a process keeps the first one it loads:
// each of these tests runs again in a child process of its own.
bool InChild()
{
	// The variable's presence is what counts, not its value.
	return getenv("PTV_MANIPBRIDGE_CHILD") != nullptr;
}

// Starts this same program with a filter for the current test and returns its exit code, 0 if the
// test passed. A child that cannot be started or is killed by a signal gives -1, so a crash counts
// as a failure.
int RunInChild()
{
	const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
	std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
	// Gives the program's real path, whatever the working directory is.
	std::string self = fs::read_symlink("/proc/self/exe").string();
	std::vector<char*> arguments = {self.data(), filter.data(), nullptr};
	std::vector<std::string> variables;
	for (char** v = environ; *v != nullptr; v++)
		variables.push_back(*v);
	// Added before any pointers are taken below, because growing the vector can move the strings
	// and leave earlier pointers dangling.
	variables.push_back("PTV_MANIPBRIDGE_CHILD=1");
	std::vector<char*> environment;
	for (std::string& v : variables)
		environment.push_back(v.data());
	environment.push_back(nullptr);
	pid_t child;
	if (posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments.data(), environment.data()) != 0)
		return -1;
	int status = 0;
	waitpid(child, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Has to be the first statement of a test. In the parent it runs the child, checks the exit code
// and returns from the test, which is why it is a macro. In the child it does nothing, so the body
// runs there and no further process is started.
#define IN_OWN_PROCESS()                    \
	if (!InChild()) {                       \
		EXPECT_EQ(RunInChild(), 0);         \
		return;                             \
	}

// A private plug-ins folder with the bridge and the negative effect, and the given library build beside it
// (none for an empty variant).
std::string PluginsWith(const TestHome& home, const std::string& variant)
{
	// The plug-ins go into "program/plugins" and the library one level up into "program". The
	// variant "v60_110", for example, supplies the libimagemanip.so from the folder of that name.
	std::string plugins = home.MakeFolder("program/plugins");
	fs::copy_file(std::string(BIN_DIR) + "/plugins/manipbridge.effect", plugins + "/manipbridge.effect");
	fs::copy_file(std::string(BIN_DIR) + "/plugins/negative.effect", plugins + "/negative.effect");
	if (!variant.empty())
		fs::copy_file(std::string(VARIANTS_DIR) + "/" + variant + "/libimagemanip.so", home / "program/libimagemanip.so");
	return plugins;
}

// Searches the loaded plug-ins by the name they report and gives null if there is none. The
// plug-in stays the loader's.
ptvPlugin* Find(ptvPluginInterfaceManager& loader, const char* name)
{
	BList* list = loader.PluginList();
	for (int32 i = 0; i < list->CountItems(); i++) {
		ptvPluginInterface* record = static_cast<ptvPluginInterface*>(list->ItemAt(i));
		if (strcmp(record->plugin->PluginName(), name) == 0)
			return record->plugin;
	}
	return nullptr;
}

}

TEST(ManipBridgeLibrary, MissingLibraryLeavesTheBridgeOut)
{
	IN_OWN_PROCESS();
	TestHome home;
	ptvPluginInterfaceManager loader;
	loader.LoadPlugins(PluginsWith(home, "").c_str());
	// The negative effect is the one that remains, which shows that a plug-in that cannot be
	// loaded does not stop the others.
	EXPECT_EQ(loader.PluginList()->CountItems(), 1);
	EXPECT_NE(Find(loader, "Negative Plugin"), nullptr);
	EXPECT_EQ(Find(loader, "LibImageManip Plugin"), nullptr);
}

TEST(ManipBridgeLibrary, VersionsThatFitOpenTheDialog)
{
	IN_OWN_PROCESS();
	TestHome home;
	TestApp app;
	auto photo = Photo();
	ASSERT_TRUE(photo);
	// Declared after the application and before the run, so at the end the run goes first, then
	// the loader, and the application last.
	ptvPluginInterfaceManager loader;
	loader.LoadPlugins(PluginsWith(home, "v60_110").c_str());
	ptvPlugin* bridge = Find(loader, "LibImageManip Plugin");
	ASSERT_NE(bridge, nullptr);
	EffectRun run(bridge, photo.get());
	Dialog dialog(WaitForWindow("LibImageManip Plugin"));
	ASSERT_TRUE(dialog.Complete());
	EXPECT_EQ(dialog.Names(), kNames);
	dialog.ClickRow("Mirror", 2);
	ASSERT_TRUE(run.Finish());
	EXPECT_EQ(run.Result(), B_OK);
	EXPECT_NE(run.Out(), nullptr);
}

namespace {

// Expects the bridge to load with this library build but to answer ProcessImage with an alert
// instead of its dialog. Choosing the alert's one button must end the run with B_ERROR and no
// bitmap.
void ExpectAlert(const char* variant)
{
	TestHome home;
	TestApp app;
	auto photo = Photo();
	ASSERT_TRUE(photo);
	ptvPluginInterfaceManager loader;
	loader.LoadPlugins(PluginsWith(home, variant).c_str());
	ptvPlugin* bridge = Find(loader, "LibImageManip Plugin");
	ASSERT_NE(bridge, nullptr) << "the bridge loads and explains itself when chosen";
	EffectRun run(bridge, photo.get());
	// The cast gives null both when no window titled "Error" appears and when one appears that is
	// not an alert.
	BAlert* alert = dynamic_cast<BAlert*>(WaitForWindow("Error"));
	ASSERT_NE(alert, nullptr);
	alert->Lock();
	std::string text = alert->TextView()->Text();
	BButton* button = alert->ButtonAt(0);
	std::string label = button != nullptr ? button->Label() : "";
	bool second = alert->ButtonAt(1) != nullptr;
	alert->Unlock();
	EXPECT_EQ(text,
		"Couldn't load libimagemanip.so! This means that or you don't have LibImageManip correctly instaled or you "
		"don't have LibImageManip at all or you have a old version of libimagemanip.so");
	EXPECT_EQ(label, "Hm..");
	EXPECT_FALSE(second);
	EXPECT_EQ(FindWindow("LibImageManip Plugin"), nullptr);
	alert->Lock();
	BPoint centre(button->Bounds().Width() / 2, button->Bounds().Height() / 2);
	alert->Unlock();
	TestApp::ClickView(button, centre);
	ASSERT_TRUE(run.Finish());
	EXPECT_EQ(run.Result(), B_ERROR);
	EXPECT_EQ(run.Out(), nullptr);
}

}

TEST(ManipBridgeLibrary, TooOldAVersionShowsTheAlert)
{
	IN_OWN_PROCESS();
	// Differs from the accepted "v60_110" in the first number alone, so that number is what the
	// bridge turns down.
	ExpectAlert("v59_110");
}

TEST(ManipBridgeLibrary, TooNewAnInterfaceShowsTheAlert)
{
	IN_OWN_PROCESS();
	// Here the first number fits and the second is one higher than in the accepted build.
	ExpectAlert("v60_111");
}
