// The preferences window and the colour pickers as the user meets them in the running program: what the
// fields show for the stored settings, what each choice stores, what closing tells the main window, and
// what a picker sends back.
#include "WindowsHarness.h"

#include "BColorShowControl.h"
#include "ColorPickerWindow.h"
#include "ptvBigPicture.h"
#include "ptvPictureWindow.h"
#include "ptvPreferencesWindow.h"

#include <Box.h>
#include <ColorControl.h>
#include <Looper.h>
#include <TextControl.h>

#include <mutex>

using namespace windows_test;

namespace {

class Preferences : public WindowsTest {
protected:
	ptvPreferencesWindow* Open()
	{
		window->PostMessage(PTV_CMD_PREFERENCES);
		ptvPreferencesWindow* preferences = FindShown<ptvPreferencesWindow>();
		EXPECT_NE(preferences, nullptr);
		TestApp::WaitForIdle();
		return preferences;
	}

	static BMenuField* Field(ptvPreferencesWindow* preferences, int32 box, int32 child)
	{
		preferences->Lock();
		BMenuField* field = dynamic_cast<BMenuField*>(preferences->BoxAt(box)->ChildAt(child));
		preferences->Unlock();
		return field;
	}

	static int SettingInt(const char* key) { return ptv_setting_int(key, -100); }
	static std::string SettingString(const char* key) { return ptv_setting_string(key, "(missing)"); }
};

struct BehaviourField {
	int32 box;
	int32 child;
	const char* key;
	int32 items;
};

const BehaviourField kFields[] = {
	{0, 0, "ptvFileListView::selectBehaviour", 3},
	{0, 1, "ptvFileListView::invokeBehaviour", 4},
	{0, 2, "ptvFileListView::FileListViewWheelMouseBehaviour", 4},
	{1, 0, "ptvTumbnailView::leftButtonBehaviour", 5},
	{1, 1, "ptvTumbnailView::middleButtonBehaviour", 5},
	{1, 2, "ptvTumbnailView::rightButtonBehaviour", 5},
	{1, 3, "ptvTumbnailView::TumbnailViewWheelMouseBehaviour", 3},
	{1, 4, "ptvTumbnailView::doubleButtonBehaviour", 2},
};

// Receives what a colour picker sends.
class Recorder : public BLooper {
public:
	Recorder() : BLooper("recorder") {}
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(mutex);
		received.push_back(*message);
	}
	std::vector<BMessage> Received()
	{
		std::lock_guard<std::mutex> guard(mutex);
		return received;
	}

private:
	std::mutex mutex;
	std::vector<BMessage> received;
};

}

// Each behaviour field marks the stored value (a value past its items marks nothing) and stores the
// position of the item chosen.
TEST_F(Preferences, BehaviourFieldsShowAndStoreTheSettings)
{
	Start();
	for (size_t i = 0; i < std::size(kFields); i++)
		ptv_set_setting_int(kFields[i].key, i == 3 ? 9 : static_cast<int>(i % kFields[i].items));
	ptvPreferencesWindow* preferences = Open();
	ASSERT_NE(preferences, nullptr);
	for (size_t i = 0; i < std::size(kFields); i++) {
		const BehaviourField& f = kFields[i];
		BMenuField* field = Field(preferences, f.box, f.child);
		ASSERT_NE(field, nullptr) << f.key;
		preferences->Lock();
		EXPECT_EQ(field->Menu()->CountItems(), f.items) << f.key;
		preferences->Unlock();
		EXPECT_EQ(MarkedIndex(field), i == 3 ? -1 : static_cast<int32>(i % f.items)) << f.key;
	}
	SaveScreenshot(preferences, "preferences.png");

	// The last item of every field, chosen with the mouse.
	for (const BehaviourField& f : kFields) {
		ChooseItem(Field(preferences, f.box, f.child), f.items - 1);
		EXPECT_TRUE(TestApp::WaitFor([&] { return SettingInt(f.key) == f.items - 1; })) << f.key;
	}
}

// The language menu lists "Default" and the languages found; a choice warns about the restart and stores
// the language's name, "Default" an empty name. Caching stores "Yes" as true.
TEST_F(Preferences, LanguageAndCaching)
{
	home.WriteFile("languages/Esperanto", "Esperanto\n#\nDosiero\n#\n");
	Start();
	Locale->LoadLanguagesFrom((home / "languages").c_str());
	ptv_set_setting_string("ptvApplication::Language", "Esperanto");
	ptvPreferencesWindow* preferences = Open();
	ASSERT_NE(preferences, nullptr);
	BMenuField* languages = preferences->LanguagesField();
	// Default, a separator, then the languages in the table's order: the program's own first, ours last.
	preferences->Lock();
	int32 esperanto = languages->Menu()->CountItems() - 1;
	std::string first = languages->Menu()->ItemAt(0)->Label();
	std::string last = esperanto >= 2 ? languages->Menu()->ItemAt(esperanto)->Label() : "";
	preferences->Unlock();
	EXPECT_EQ(first, "Default");
	ASSERT_EQ(last, "Esperanto");
	EXPECT_EQ(esperanto, Locale->CountLanguages() + 1);
	EXPECT_EQ(MarkedIndex(languages), esperanto);

	ChooseItem(languages, 0, true);
	EXPECT_EQ(AnswerAlert(), "You must restart Pictavo for modifications to take effect.");
	EXPECT_TRUE(TestApp::WaitFor([&] { return SettingString("ptvApplication::Language").empty(); }));
	EXPECT_EQ(MarkedIndex(languages), 0);
	ChooseItem(languages, esperanto, true);
	EXPECT_FALSE(AnswerAlert().empty());
	EXPECT_TRUE(TestApp::WaitFor([&] { return SettingString("ptvApplication::Language") == "Esperanto"; }));

	BMenuField* caching = Field(preferences, 2, 1);
	EXPECT_EQ(MarkedIndex(caching), 1);
	ChooseItem(caching, 0);
	EXPECT_TRUE(TestApp::WaitFor([&] { return !ptv_setting_bool("ptvApplication::TumbnailCachingEnabled", true); }));
	ChooseItem(caching, 1);
	EXPECT_TRUE(TestApp::WaitFor([&] { return ptv_setting_bool("ptvApplication::TumbnailCachingEnabled", false); }));
}

// The viewer's colour through the swatch and the real picker, twice: the last colour is stored (with the
// palette's zero low byte), the swatch shows it, and closing makes the viewer take it, rewrites the
// preferred application with the field's text and has the main window read the behaviours again.
TEST_F(Preferences, ColourAndClosing)
{
	Start();
	ptv_set_setting_string("ptvApplication::prefered_app", "gimp");
	ptvPreferencesWindow* preferences = Open();
	ASSERT_NE(preferences, nullptr);
	BColorShowControl* swatch = preferences->BackColorControl();
	preferences->Lock();
	rgb_color shown = swatch->Color();
	BRect square = swatch->SwatchFrame();
	preferences->Unlock();
	EXPECT_EQ(rgb_to(shown), static_cast<int32>(0xD8D8D8FF));
	// The text field has the focus: the picker's result still reaches the window itself.
	TestApp::ClickView(preferences->PreferedApplication(), BPoint(250, 12));
	EXPECT_TRUE(TestApp::WaitFor([&] {
		preferences->Lock();
		bool focused = preferences->CurrentFocus() != NULL;
		preferences->Unlock();
		return focused;
	}));

	for (rgb_color chosen : {make_color(10, 20, 30), make_color(200, 100, 50)}) {
		TestApp::ClickView(swatch, BPoint((square.left + square.right) / 2, (square.top + square.bottom) / 2));
		BColorPickerWindow* picker = FindShown<BColorPickerWindow>();
		ASSERT_NE(picker, nullptr);
		BMessenger pickerMessenger(picker);
		picker->Lock();
		EXPECT_EQ(picker->Palette()->Value(), static_cast<int32>(rgb_to(shown) & 0xFFFFFF00));
		picker->Palette()->SetValue(chosen);
		picker->Unlock();
		TestApp::Click(picker, BPoint(320, 90));
		ASSERT_TRUE(Gone(pickerMessenger));
		int32 packed = rgb_to(chosen) & 0xFFFFFF00;
		EXPECT_TRUE(TestApp::WaitFor([&] { return SettingInt("ptvPictureWindow::BackColor") == packed; }));
		TestApp::WaitForIdle();
		preferences->Lock();
		shown = swatch->Color();
		preferences->Unlock();
		EXPECT_EQ(rgb_to(shown), packed);
		if (chosen.red == 10)
			SaveScreenshot(preferences, "preferences-colour.png");
	}

	// Behind the window's back: the field still shows "gimp", and the store says otherwise.
	ptv_set_setting_string("ptvApplication::prefered_app", "something else");
	ptv_set_setting_int("ptvFileListView::selectBehaviour", 2);
	ptv_set_setting_int("ptvTumbnailView::TumbnailViewWheelMouseBehaviour", 0);
	BMessenger messenger(preferences);
	TestApp::CloseBox(preferences);
	ASSERT_TRUE(Gone(messenger));
	EXPECT_EQ(SettingString("ptvApplication::prefered_app"), "gimp");
	EXPECT_TRUE(TestApp::WaitFor([&] {
		return Read<int32>([&] { return window->selectBehaviour; }) == 2
			&& Read<int32>([&] { return window->tumbnailWheelBehaviour; }) == 0;
	}));
	ptvPictureWindow* viewer = window->pictureWindow;
	viewer->Lock();
	rgb_color viewerBack = viewer->PictureView()->ViewColor();
	viewer->Unlock();
	EXPECT_EQ(rgb_to(viewerBack), static_cast<int32>(0xC8643200));
}

// The main window's colour commands open a picker titled for its colour and preset with it; "Ok" stores
// the colour in that colour's setting and gives it to the grid.
TEST_F(Preferences, MainWindowColourPickers)
{
	Start();
	struct Case {
		uint32 command;
		const char* title;
		const char* key;
		std::function<rgb_color()> current;
	};
	const Case cases[] = {
		{PTV_CMD_PICK_VIEW_COLOR, "ColorPicker: TumbnailView's Background", "ptvTumbnailView::ViewColor",
			[&] { return window->tumbnailView->ViewColor(); }},
		{PTV_CMD_PICK_TUMBNAIL_BACKGROUND, "ColorPicker: Tumbnail's Background",
			"ptvTumbnailView::TumbnailBackground", [&] { return window->tumbnailView->TumbnailBackgroundColor(); }},
		{PTV_CMD_PICK_TUMBNAIL_HOVER, "ColorPicker: Tumbnail's onMouseOver Color", "ptvTumbnailView::TumbnailHover",
			[&] { return window->tumbnailView->TumbnailHoverColor(); }},
	};
	int shade = 0;
	for (const Case& c : cases) {
		int32 before = Read<int32>([&] { return rgb_to(c.current()); });
		window->PostMessage(c.command);
		BColorPickerWindow* picker = FindShown<BColorPickerWindow>();
		ASSERT_NE(picker, nullptr) << c.title;
		BMessenger pickerMessenger(picker);
		picker->Lock();
		EXPECT_STREQ(picker->Title(), c.title);
		EXPECT_EQ(picker->Palette()->Value(), before & static_cast<int32>(0xFFFFFF00)) << c.title;
		EXPECT_EQ(picker->Frame().LeftTop(), BPoint(200, 200));
		rgb_color chosen = make_color(40 + shade, 80, 120 + shade);
		picker->Palette()->SetValue(chosen);
		picker->Unlock();
		if (shade == 0)
			SaveScreenshot(picker, "color-picker.png");
		TestApp::Click(picker, BPoint(320, 90));
		ASSERT_TRUE(Gone(pickerMessenger));
		int32 packed = rgb_to(chosen) & static_cast<int32>(0xFFFFFF00);
		EXPECT_TRUE(TestApp::WaitFor([&] { return ptv_setting_int(c.key, 0) == packed; })) << c.title;
		EXPECT_EQ(Read<int32>([&] { return rgb_to(c.current()); }), packed) << c.title;
		shade += 30;
	}
}

// What a picker sends: nothing without a result message or a target, nothing on "Cancel", and otherwise
// its message with exactly one int32 "Color", whatever "Color" held before.
TEST_F(Preferences, PickerResult)
{
	Start();
	Recorder* recorder = new Recorder;
	recorder->Run();
	struct Case {
		bool message;
		bool target;
		bool ok;
		bool sends;
	};
	const Case cases[] = {
		{false, true, true, false},
		{true, false, true, false},
		{true, true, false, false},
		{true, true, true, true},
	};
	for (const Case& c : cases) {
		size_t before = recorder->Received().size();
		BColorPickerWindow* picker = new BColorPickerWindow();
		if (c.message) {
			BMessage* result = new BMessage('rslt');
			result->AddString("Color", "not a colour");
			result->AddString("Color", "twice");
			picker->SetMessage(result);
		}
		if (c.target)
			picker->SetTarget(recorder);
		picker->SetColor(make_color(1, 2, 3, 99));
		picker->MoveTo(200, 200);
		BMessenger messenger(picker);
		picker->Show();
		ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeVisible(picker); }));
		TestApp::Click(picker, c.ok ? BPoint(320, 90) : BPoint(265, 90));
		ASSERT_TRUE(Gone(messenger));
		TestApp::WaitForIdle();
		std::vector<BMessage> received = recorder->Received();
		ASSERT_EQ(received.size(), before + (c.sends ? 1 : 0));
		if (c.sends) {
			const BMessage& result = received.back();
			EXPECT_EQ(result.what, uint32('rslt'));
			type_code type = 0;
			int32 count = 0;
			ASSERT_EQ(result.GetInfo("Color", &type, &count), B_OK);
			EXPECT_EQ(type, static_cast<type_code>(B_INT32_TYPE));
			EXPECT_EQ(count, 1);
			EXPECT_EQ(result.GetInt32("Color", 0), 0x01020300);
		}
	}
	recorder->Lock();
	recorder->Quit();
}

// Quitting the program with the window open keeps what was typed as the preferred application: the settings
// file is written before the windows close.
TEST_F(Preferences, QuittingKeepsTheTypedApplication)
{
	Start();
	ptvPreferencesWindow* preferences = Open();
	ASSERT_NE(preferences, nullptr);
	TestApp::ClickView(preferences->PreferedApplication(), BPoint(250, 12));
	TestApp::Key(preferences, B_END);
	TestApp::Type(preferences, "-x");
	EXPECT_TRUE(TestApp::WaitFor(
		[&] { return SettingString("ptvApplication::prefered_app") == "application/x-sum-becasso-x"; }));
	Stop();
	BMessage saved;
	ASSERT_EQ(SettingsStore_Read(&saved), B_OK);
	EXPECT_STREQ(saved.GetString("ptvApplication::prefered_app", ""), "application/x-sum-becasso-x");
}
