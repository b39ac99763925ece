// The program's own language files in the windows with the most labels (preferences, desktop background,
// mail): every label, every choice of a pop-up field and every box title fits its control in each language,
// so that nothing shows cut with an ellipsis or clipped at a frame's edge. (Some built-in texts of the
// preferences' fields are longer than their fields; they stay as they are.)
#include "WindowsHarness.h"

#include "BColorShowControl.h"
#include "ptvPreferencesWindow.h"
#include "ptvSendEmailWindow.h"
#include "ptvSetBackgroundWindow.h"

#include <Box.h>
#include <Entry.h>
#include <MenuBar.h>
#include <StringView.h>

#include <sstream>

using namespace windows_test;

namespace {

class FitTest : public WindowsTest {
protected:
	// Draws every choice of every pop-up field in turn, then reports what was cut while the window showed,
	// and the box titles and string views wider than their frames.
	static std::string Problems(BWindow* target)
	{
		std::vector<BView*> views;
		target->Lock();
		std::function<void(BView*)> collect = [&](BView* view) {
			views.push_back(view);
			for (int32 i = 0; i < view->CountChildren(); i++)
				collect(view->ChildAt(i));
		};
		for (int32 i = 0; i < target->CountChildren(); i++)
			collect(target->ChildAt(i));
		target->Unlock();

		std::ostringstream problems;
		for (BView* view : views) {
			BMenuField* field = dynamic_cast<BMenuField*>(view);
			if (field == NULL)
				continue;
			target->Lock();
			BMenu* menu = field->Menu();
			int32 count = menu->CountItems();
			BMenuItem* marked = menu->FindMarked();
			target->Unlock();
			for (int32 i = 0; i <= count; i++) {
				target->Lock();
				// Each choice as the field shows it, the one marked before last.
				BMenuItem* item = i < count ? menu->ItemAt(i) : marked;
				if (item != NULL && item->Label() != NULL && item->Label()[0] != '\0')
					item->SetMarked(true);
				field->Invalidate();
				field->MenuBar()->Invalidate();
				target->Unlock();
				TestApp::WaitForIdle();
			}
		}
		TestApp::WaitForIdle();
		for (const auto& cut : TestApp::TakeCutLabels())
			problems << "\"" << cut.first << "\" is cut to fit " << cut.second << " pixels\n";

		target->Lock();
		for (BView* view : views) {
			if (BBox* box = dynamic_cast<BBox*>(view)) {
				// The title starts 11 pixels in and its gap in the border ends 5 pixels after it.
				float room = box->Bounds().Width() - 11 - 5;
				if (box->Label() != NULL && box->StringWidth(box->Label()) > room)
					problems << "box title \"" << box->Label() << "\" is wider than " << room << " pixels\n";
			} else if (BColorShowControl* colour = dynamic_cast<BColorShowControl*>(view)) {
				// The label starts 5 pixels in and must end clear of the swatch.
				float room = colour->SwatchFrame().left - 4 - 5;
				if (colour->Label() != NULL && colour->StringWidth(colour->Label()) > room)
					problems << "\"" << colour->Label() << "\" runs into its swatch (" << room << " pixels)\n";
			} else if (BStringView* string = dynamic_cast<BStringView*>(view)) {
				float room = string->Bounds().Width() + 1;
				if (string->Text() != NULL && string->StringWidth(string->Text()) > room)
					problems << "\"" << string->Text() << "\" is wider than " << room << " pixels\n";
			}
		}
		target->Unlock();
		return problems.str();
	}

	static void Close(BWindow* target)
	{
		BMessenger messenger(target);
		messenger.SendMessage(B_QUIT_REQUESTED);
		EXPECT_TRUE(Gone(messenger));
	}
};

class LanguageFit : public FitTest, public ::testing::WithParamInterface<const char*> {
protected:
	void SetUp() override
	{
		Start();
		// The files beside the program, as it found them at start.
		Locale->SetLanguage(GetParam());
		ASSERT_STRNE(Locale->Text(2, "Preferences"), "Preferences") << GetParam() << " is not loaded";
		TestApp::TakeCutLabels();
	}
};

class BuiltInTextsFit : public FitTest {
protected:
	void SetUp() override
	{
		Start();
		TestApp::TakeCutLabels();
	}
};

}

// The built-in texts in the preferences' 150-pixel pop-up buttons: with the platform's font metrics the
// wheel choices fit whole; only the three choices wider than the button itself in Helvetica are shortened.
TEST_F(BuiltInTextsFit, PreferencesWindow)
{
	window->PostMessage(PTV_CMD_PREFERENCES);
	ptvPreferencesWindow* preferences = FindShown<ptvPreferencesWindow>();
	ASSERT_NE(preferences, nullptr);
	TestApp::WaitForIdle();
	std::string problems = Problems(preferences);
	for (const char* tooWide : {"Open Image and don't Open Folder", "Open Folder and don't Open Image",
			 "Scroll View Up/Down 1 item and select it"}) {
		std::string line = std::string("\"") + tooWide + "\" is cut";
		size_t at;
		while ((at = problems.find(line)) != std::string::npos)
			problems.erase(at, problems.find('\n', at) + 1 - at);
	}
	EXPECT_EQ(problems, "");
	Close(preferences);
}

TEST_P(LanguageFit, PreferencesWindow)
{
	window->PostMessage(PTV_CMD_PREFERENCES);
	ptvPreferencesWindow* preferences = FindShown<ptvPreferencesWindow>();
	ASSERT_NE(preferences, nullptr);
	TestApp::WaitForIdle();
	SaveScreenshot(preferences, (std::string("preferences-") + GetParam() + ".png").c_str());
	EXPECT_EQ(Problems(preferences), "");
	Close(preferences);
}

TEST_P(LanguageFit, BackgroundWindow)
{
	ptvSetBackgroundWindow* background = new ptvSetBackgroundWindow();
	background->Show();
	BEntry entry(Copy("photo_a.jpg", home / "photo.jpg").c_str());
	background->ShowWith(&entry);
	ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeVisible(background); }));
	TestApp::WaitForIdle();
	SaveScreenshot(background, (std::string("background-") + GetParam() + ".png").c_str());
	EXPECT_EQ(Problems(background), "");
	Close(background);
}

TEST_P(LanguageFit, MailWindow)
{
	std::string photo = Copy("photo_a.jpg", home / "photo.jpg");
	ptvSendEmailWindow* mail = new ptvSendEmailWindow(photo.c_str());
	ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeVisible(mail); }));
	TestApp::WaitForIdle();
	SaveScreenshot(mail, (std::string("mail-") + GetParam() + ".png").c_str());
	EXPECT_EQ(Problems(mail), "");
	Close(mail);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageFit, ::testing::Values("Deutsch", "Français", "Español"),
	[](const ::testing::TestParamInfo<const char*>& info) {
		std::string name = info.param;
		// Test names are ASCII.
		return name == "Français" ? std::string("Francais") : name == "Español" ? std::string("Espanol") : name;
	});
