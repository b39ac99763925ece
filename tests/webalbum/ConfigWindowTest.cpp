// The plug-in as the image list window meets it: its name and kind, one configuration window however often
// it is handed a list, the warning for a missing file name, the alert for a page that cannot be created, and a
// gallery written from "Ok", with the window's progress text.
#include "GalleryFixture.h"
#include "ptvHTMLConfig.h"
#include "ptvHTMLGentPlugin.h"

#include <Alert.h>
#include <Application.h>
#include <Button.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <Bitmap.h>

#include <TestApp.h>

#include <memory>

using namespace gallery_test;

namespace {

class ConfigWindow : public Gallery {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(app->IsRunning());
		plugin = std::make_unique<ptvHTMLGentPlugin>(1);
	}

	void TearDown() override
	{
		plugin.reset();
		app.reset();
	}

	template<typename T>
	static std::vector<T*> Windows()
	{
		std::vector<T*> found;
		for (int32 i = 0; be_app != NULL && i < be_app->CountWindows(); i++) {
			if (T* window = dynamic_cast<T*>(be_app->WindowAt(i)))
				found.push_back(window);
		}
		return found;
	}

	// The alert on screen: its text, after which it is closed with its button.
	static std::string TakeAlert()
	{
		BAlert* alert = NULL;
		if (!TestApp::WaitFor([&] {
				std::vector<BAlert*> alerts = Windows<BAlert>();
				alert = alerts.empty() ? NULL : alerts[0];
				return alert != NULL && !alert->IsHidden();
			}))
			return "";
		alert->Lock();
		std::string text = std::string(alert->TextView()->Text()) + " [" + alert->ButtonAt(0)->Label() + "]";
		alert->Unlock();
		TestApp::Key(alert, B_ENTER);
		EXPECT_TRUE(TestApp::WaitFor([] { return Windows<BAlert>().empty(); }));
		return text;
	}

	void Press(ptvHTMLConfig* window, uint32 what, const std::string& file)
	{
		window->Lock();
		window->FileControl()->SetText(file.c_str());
		window->Unlock();
		window->PostMessage(what);
	}

	std::unique_ptr<ptvHTMLGentPlugin> plugin;
};

}	// namespace

TEST_F(ConfigWindow, TheImageListKindByName)
{
	EXPECT_STREQ(plugin->PluginName(), "Tumbnail list webalbum Plugin");
	EXPECT_EQ(plugin->PluginType(), 4);
	EXPECT_EQ(plugin->PluginVersion(), 0x10000);
	BBitmap* out = NULL;
	EXPECT_EQ(plugin->ProcessImage(NULL, &out), B_ERROR);
	EXPECT_EQ(out, nullptr);
}

TEST_F(ConfigWindow, ASecondListWhileTheWindowIsOpenShowsNoSecondWindow)
{
	std::string first = Copy("photo_a.jpg", "first.jpg");
	EXPECT_EQ(plugin->ProcessRefs(ListOf({first})), B_OK);
	EXPECT_EQ(plugin->ProcessRefs(ListOf({Copy("photo_b.jpg", "second.jpg")})), B_OK);
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::vector<ptvHTMLConfig*> windows = Windows<ptvHTMLConfig>();
	ASSERT_EQ(windows.size(), 1u);
	ptvHTMLConfig* window = windows[0];
	EXPECT_EQ(plugin->Window(), window);
	window->Lock();
	EXPECT_STREQ(window->Title(), "Pictavo webalbum Plugin");
	EXPECT_EQ(window->Frame(), BRect(100, 100, 400, 165));
	window->Unlock();

	// The gallery holds the first list, and "Ok" closes the window once it is written.
	std::string out = home.MakeFolder("gallery");
	Press(window, ptvHTMLConfig::kOk, out + "/index.html");
	ASSERT_TRUE(TestApp::WaitFor([&] { return Windows<ptvHTMLConfig>().empty(); }));
	EXPECT_EQ(plugin->Window(), nullptr);
	EXPECT_EQ(TestHome::ReadFile(out + "/index.html"), ExpectedPage({first}, out));

	// With the window gone, a new list opens a new one; "Cancel" closes it without writing.
	plugin->ProcessRefs(ListOf({first}));
	ASSERT_TRUE(TestApp::WaitFor([&] { return Windows<ptvHTMLConfig>().size() == 1; }));
	Press(Windows<ptvHTMLConfig>()[0], ptvHTMLConfig::kCancel, out + "/other.html");
	ASSERT_TRUE(TestApp::WaitFor([&] { return Windows<ptvHTMLConfig>().empty(); }));
	EXPECT_FALSE(fs::exists(out + "/other.html"));
}

TEST_F(ConfigWindow, MissingOrUnwritablePagesAreToldAndTheWindowStays)
{
	plugin->ProcessRefs(ListOf({Copy("photo_a.jpg", "a.jpg")}));
	ASSERT_TRUE(TestApp::WaitFor([&] { return Windows<ptvHTMLConfig>().size() == 1; }));
	ptvHTMLConfig* window = Windows<ptvHTMLConfig>()[0];

	Press(window, ptvHTMLConfig::kOk, "");
	EXPECT_EQ(TakeAlert(), "You should specify the HTML file you want to write to. [Ok..]");
	Press(window, ptvHTMLConfig::kOk, home / "no/such/folder/index.html");
	EXPECT_EQ(TakeAlert(), "Failed to open and create the file you specified. [Darn..]");
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(Windows<ptvHTMLConfig>().size(), 1u);
	EXPECT_FALSE(fs::exists(home / "no"));
}

TEST_F(ConfigWindow, ProgressShowsImagesDoneOfAll)
{
	plugin->ProcessRefs(new BMessage(static_cast<uint32>(0)));
	ASSERT_TRUE(TestApp::WaitFor([&] { return Windows<ptvHTMLConfig>().size() == 1; }));
	ptvHTMLConfig* window = Windows<ptvHTMLConfig>()[0];
	window->Lock();
	window->ShowProgress(12, 200);
	BStringView* progress = NULL;
	for (int32 i = 0; window->ChildAt(0) != NULL && i < window->ChildAt(0)->CountChildren(); i++) {
		if (BStringView* view = dynamic_cast<BStringView*>(window->ChildAt(0)->ChildAt(i)))
			progress = view;
	}
	ASSERT_NE(progress, nullptr);
	EXPECT_STREQ(progress->Text(), "12 of 200 images");
	BRect frame = window->ConvertFromScreen(progress->ConvertToScreen(progress->Bounds()));
	window->Unlock();
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::unique_ptr<BBitmap> shot = TestApp::Capture(window);
	ASSERT_NE(shot, nullptr);
	// The text is drawn, dark, inside the progress line.
	EXPECT_GT(TestApp::CountPixels(shot.get(), frame, [](rgb_color c) { return c.red + c.green + c.blue < 300; }),
		60);
	fs::create_directories(BIN_DIR "/../screenshots");
	TestApp::SavePng(shot.get(), BIN_DIR "/../screenshots/webalbum.png");
}
