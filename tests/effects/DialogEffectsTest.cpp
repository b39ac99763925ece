// The effects with a dialog, driven as a user would: the effect thread blocks in ProcessImage while the test
// sets the dialog's control and presses "Ok", or closes the dialog with its close box.
#include <Application.h>
#include <Bitmap.h>
#include <Button.h>
#include <RadioButton.h>
#include <Slider.h>
#include <Window.h>
#include <image.h>

#include <ptvPlugin.h>

#include "EffectHarness.h"
#include "TestApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace effect_test;

std::string PluginFile(const char* file)
{
	return std::string(BIN_DIR) + "/plugins/" + file;
}

// Waits for the first window with this title that is really visible, then for the application to
// go idle, so that the dialog can be used at once. If none turns up in time the result is null,
// which callers check. Titles repeat from run to run, so one run must be finished before the next
// dialog is waited for.
BWindow* WaitForWindow(const char* title)
{
	BWindow* found = nullptr;
	TestApp::WaitFor([&] {
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			BWindow* window = be_app->WindowAt(i);
			if (window != nullptr && strcmp(window->Title(), title) == 0 && TestApp::NativeVisible(window)) {
				found = window;
				return true;
			}
		}
		return false;
	});
	TestApp::WaitForIdle();
	return found;
}

// Searches only the direct children of the window's first child and returns the first match. A
// null label accepts any control of the type, and the test for it comes first so that strcmp never
// gets a null label to compare with.
template <class Control>
Control* FindControl(BWindow* window, const char* label)
{
	BView* background = window->ChildAt(0);
	for (int32 i = 0; background != nullptr && i < background->CountChildren(); i++) {
		Control* control = dynamic_cast<Control*>(background->ChildAt(i));
		if (control != nullptr && (label == nullptr || strcmp(control->Label(), label) == 0))
			return control;
	}
	return nullptr;
}

// A failed ASSERT leaves only this helper, not the test that called it. The centre is in the
// button's own coordinates, and the lock is released before the click so that the window can
// handle it.
void PressOk(BWindow* window)
{
	BButton* ok = FindControl<BButton>(window, "Ok");
	ASSERT_NE(ok, nullptr);
	BPoint centre;
	window->Lock();
	centre = BPoint(ok->Bounds().Width() / 2, ok->Bounds().Height() / 2);
	window->Unlock();
	TestApp::ClickView(ok, centre);
}

// Gives each pixel its own value as long as the width is at most 1000, so a misplaced pixel shows
// up. At 300 by 200 the largest is 199299, which stays below the top byte, so that byte is 0x80
// everywhere. It writes whole 32-bit words, so the colour space must have four bytes a pixel.
std::unique_ptr<BBitmap> Gradient(int32 width, int32 height, color_space space = B_RGBA32)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), space);
	for (int32 y = 0; y < height; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow());
		for (int32 x = 0; x < width; x++)
			row[x] = static_cast<uint32>(y * 1000 + x) | 0x80000000u;
	}
	return bitmap;
}

// Compares all four bytes at once, the fourth included; the row is found through BytesPerRow, as
// rows may be padded.
uint32 Word(const BBitmap* bitmap, int32 x, int32 y)
{
	return reinterpret_cast<const uint32*>(static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow())[x];
}

class DialogEffects : public testing::Test {
protected:
	// Made anew for each test and destroyed after its body, so the plug-ins and runs a test
	// declares are gone before it.
	TestApp app;
};

}

TEST_F(DialogEffects, BrightnessScalesAndClampsColourBytes)
{
	LoadedPlugin brightness(PluginFile("brightness.effect"));
	ASSERT_NE(brightness.plugin, nullptr);
	EXPECT_STREQ(brightness.plugin->PluginName(), "Brightness Plugin");

	// The value is a percentage: 50 of 255 is 127.5, cut to 127, while 200 of 128 is 256, held at
	// 255. Zero gives black and 100 leaves the byte as it was.
	struct Case {
		int32 value;
		uint8 source;
		uint8 expected;
	} cases[] = {{100, 77, 77}, {0, 255, 0}, {200, 100, 200}, {200, 128, 255}, {200, 255, 255}, {50, 255, 127}};
	for (const Case& c : cases) {
		BBitmap in(BRect(0, 0, 3, 2), B_RGBA32);
		uint8* bits = static_cast<uint8*>(in.Bits());
		// The fourth byte gets 33, which no case uses as source or result, so an alpha that was
		// scaled or overwritten is noticed.
		for (int32 i = 0; i < in.BitsLength(); i++)
			bits[i] = (i % 4 == 3) ? 33 : c.source;
		// Each case starts a new run with a new dialog, which is why the slider has to be back at
		// 100 each time.
		EffectRun run(brightness.plugin, &in);
		BWindow* dialog = WaitForWindow("Brightness Plugin");
		ASSERT_NE(dialog, nullptr);
		BSlider* slider = FindControl<BSlider>(dialog, "Brightness");
		ASSERT_NE(slider, nullptr);
		dialog->Lock();
		EXPECT_EQ(slider->Value(), 100);  // every dialog starts at 100 %
		slider->SetValue(c.value);
		// PressOk takes the lock itself and then needs the window's thread to act on the click, so
		// it is let go here.
		dialog->Unlock();
		PressOk(dialog);
		// Result and output are looked at only once the run has finished.
		ASSERT_TRUE(run.Finish());
		EXPECT_EQ(run.Result(), B_OK);
		ASSERT_NE(run.Out(), nullptr);
		const uint8* out = static_cast<const uint8*>(run.Out()->Bits());
		EXPECT_EQ(out[0], c.expected) << "value " << c.value << " source " << int(c.source);
		EXPECT_EQ(out[2], c.expected);
		// Every pixel keeps the input's fourth byte (its alpha), whatever the slider says.
		for (int32 i = 3; i < run.Out()->BitsLength(); i += 4)
			ASSERT_EQ(out[i], 33) << "value " << c.value << " byte " << i;
	}
}

// Cancelling is not an error: the result is B_OK and only the missing output tells it from a
// finished effect. A caller that looks at the status alone would go on with a null bitmap.
TEST_F(DialogEffects, ClosingTheDialogCancels)
{
	for (const char* file : {"brightness.effect", "rotate.effect"}) {
		LoadedPlugin effect(PluginFile(file));
		ASSERT_NE(effect.plugin, nullptr);
		// Declared before the run, so the input outlives the thread that reads it.
		auto in = Gradient(6, 4);
		EffectRun run(effect.plugin, in.get());
		BWindow* dialog = WaitForWindow(effect.plugin->PluginName());
		ASSERT_NE(dialog, nullptr) << file;
		TestApp::CloseBox(dialog);
		ASSERT_TRUE(run.Finish());
		EXPECT_EQ(run.Result(), B_OK) << file;
		EXPECT_EQ(run.Out(), nullptr) << file;
	}
}

TEST_F(DialogEffects, RotateTurnsQuarterAndHalf)
{
	LoadedPlugin rotate(PluginFile("rotate.effect"));
	ASSERT_NE(rotate.plugin, nullptr);
	EXPECT_STREQ(rotate.plugin->PluginName(), "Rotate Plugin");
	// The sides differ, so a turn that fails to swap width and height is caught by the bounds.
	auto in = Gradient(300, 200, B_RGB32);

	// Does one whole run and returns a copy of the output, because the run ends with the lambda.
	// It uses EXPECT with an explicit return, as ASSERT cannot be used in a function that returns
	// a value.
	auto turn = [&](BBitmap* source, const char* choice) -> std::unique_ptr<BBitmap> {
		EffectRun run(rotate.plugin, source);
		BWindow* dialog = WaitForWindow("Rotate Plugin");
		EXPECT_NE(dialog, nullptr);
		if (dialog == nullptr)
			return nullptr;
		BRadioButton* radio = FindControl<BRadioButton>(dialog, choice);
		EXPECT_NE(radio, nullptr);
		// "90 Degrees" is not clicked, so that turn also checks that the dialog opens with it
		// selected.
		if (strcmp(choice, "90 Degrees") != 0) {
			dialog->Lock();
			BPoint point(5, radio->Bounds().Height() / 2);
			dialog->Unlock();
			TestApp::ClickView(radio, point);
			TestApp::WaitForIdle();
		}
		PressOk(dialog);
		EXPECT_TRUE(run.Finish());
		EXPECT_EQ(run.Result(), B_OK);
		BBitmap* out = run.Out();
		return out != nullptr ? std::make_unique<BBitmap>(*out) : nullptr;
	};

	auto quarter = turn(in.get(), "90 Degrees");
	ASSERT_TRUE(quarter);
	EXPECT_EQ(quarter->Bounds(), BRect(0, 0, 199, 299));
	EXPECT_EQ(quarter->ColorSpace(), B_RGBA32);
	// A quarter turn sends (x, y) to (199 - y, x): (0, 0) goes to (199, 0) and (299, 199) to (0,
	// 299).
	EXPECT_EQ(Word(quarter.get(), 199, 0), Word(in.get(), 0, 0));  // top left lands top right
	EXPECT_EQ(Word(quarter.get(), 0, 299), Word(in.get(), 299, 199));

	// Turning the quarter by another 270 degrees makes a full circle, so the input must come back.
	// The steps of 7 and 11 sample 29 rows by 28 columns.
	auto back = turn(quarter.get(), "270 Degrees");
	ASSERT_TRUE(back);
	ASSERT_EQ(back->Bounds(), in->Bounds());
	for (int32 y = 0; y < 200; y += 7) {
		for (int32 x = 0; x < 300; x += 11)
			ASSERT_EQ(Word(back.get(), x, y), Word(in.get(), x, y)) << x << "," << y;
	}

	// A half turn, as the user asks for: both rows and columns reversed.
	auto half = turn(in.get(), "180 Degrees");
	ASSERT_TRUE(half);
	EXPECT_EQ(half->Bounds(), in->Bounds());
	// Two corners are needed: a flip in one direction only would bring a different corner to (0,
	// 0).
	EXPECT_EQ(Word(half.get(), 0, 0), Word(in.get(), 299, 199));
	EXPECT_EQ(Word(half.get(), 299, 0), Word(in.get(), 0, 199));
}

// Every label of a dialog fits its control: nothing drawn shortened with an ellipsis, and the slider's
// labels (drawn as they are) within its frame.
TEST_F(DialogEffects, LabelsFitTheirControls)
{
	// Called only to empty the record, so that labels cut earlier are not blamed on these dialogs.
	TestApp::TakeCutLabels();
	for (const char* file : {"brightness.effect", "rotate.effect"}) {
		LoadedPlugin effect(PluginFile(file));
		ASSERT_NE(effect.plugin, nullptr);
		auto in = Gradient(6, 4);
		EffectRun run(effect.plugin, in.get());
		BWindow* dialog = WaitForWindow(effect.plugin->PluginName());
		ASSERT_NE(dialog, nullptr) << file;
		for (const auto& cut : TestApp::TakeCutLabels())
			ADD_FAILURE() << file << ": \"" << cut.first << "\" is cut to fit " << cut.second << " pixels";
		// A dialog without a slider skips this part.
		if (BSlider* slider = FindControl<BSlider>(dialog, nullptr)) {
			dialog->Lock();
			float room = slider->Bounds().Width() - 1;
			// A slider without limit labels returns null for them, hence the check below.
			for (const char* label : {slider->Label(), slider->MinLimitLabel(), slider->MaxLimitLabel()}) {
				if (label != nullptr) {
					EXPECT_LE(slider->StringWidth(label), room) << file << ": \"" << label << "\"";
				}
			}
			dialog->Unlock();
		}
		// Closing the dialog ends the blocked ProcessImage, so the run can finish before the input
		// and plug-in go out of scope.
		TestApp::CloseBox(dialog);
		ASSERT_TRUE(run.Finish());
	}
}
