// The standard fonts: the platform's sizes and Helvetica/Courier metrics, so that the program's frames hold
// their labels whole; and text drawn in the controls keeps every glyph, down to the underscore.
#include "Harness.h"

#include <Alert.h>
#include <Font.h>
#include <RadioButton.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>

#include <TestApp.h>

#include <gtest/gtest.h>

#include <math.h>

using namespace harness;

TEST(FontsTest, StandardFontsHaveThePlatformsSizesAndMetrics)
{
	StartApplication();
	EXPECT_EQ(10.0f, be_plain_font->Size());
	EXPECT_EQ(12.0f, be_bold_font->Size());
	EXPECT_EQ(12.0f, be_fixed_font->Size());
	EXPECT_TRUE(be_bold_font->Face() & B_BOLD_FACE);
	EXPECT_EQ(*be_plain_font, BFont());

	// Widths against Helvetica's (its font metrics, in thousandths of the size): the face's own advances, not
	// ones rounded to whole pixels per glyph (3-4 % wider at 10 pixels). A wider face (DejaVu Sans is 8 % wider
	// at 10 pixels, far more at 12) falls far outside.
	struct Case {
		const char* text;
		int helvetica;
	} cases[] = {
		{"180 Degrees", 5725},
		{"Subject:", 3613},
		{"Select (Single Click)", 8946},
		{"PastelHills_3200x2000.jpg", 11783},
		{"Scroll View Up/Down 1 page", 12671},
	};
	for (const Case& c : cases) {
		float expected = c.helvetica * be_plain_font->Size() / 1000;
		EXPECT_NEAR(expected, be_plain_font->StringWidth(c.text), expected * 0.01f) << c.text;
	}
	EXPECT_GT(be_bold_font->StringWidth("Subject:"), be_plain_font->StringWidth("Subject:"));

	// Courier: every glyph 0.6 of the size.
	EXPECT_TRUE(be_fixed_font->IsFixed());
	for (const char* text : {"iiiiiiiiii", "MMMMMMMMMM", "_.,:;|!lW0"})
		EXPECT_NEAR(10 * 0.6f * 12, be_fixed_font->StringWidth(text), 10) << text;

	font_height height;
	be_plain_font->GetHeight(&height);
	EXPECT_GT(height.ascent, 7);
	EXPECT_LT(ceilf(height.ascent) + ceilf(height.descent), 15);
}

// Frames of the program's windows, laid out for the platform's fonts: their labels fit whole.
TEST(FontsTest, TheProgramsFramesHoldTheirLabels)
{
	StartApplication();
	BWindow* window = new BWindow(BRect(100, 100, 399, 299), "frames", B_TITLED_WINDOW, 0);
	BView* background = new BView(window->Bounds(), NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	window->AddChild(background);
	// The rotate dialog's choices.
	BRadioButton* radios[] = {new BRadioButton(BRect(5, 5, 95, 30), NULL, "90 Degrees", NULL),
		new BRadioButton(BRect(5, 35, 95, 60), NULL, "180 Degrees", NULL),
		new BRadioButton(BRect(5, 65, 95, 90), NULL, "270 Degrees", NULL)};
	for (BRadioButton* radio : radios)
		background->AddChild(radio);
	// The e-mail window's fields, dividers at 50.
	BTextControl* subject = new BTextControl(BRect(100, 5, 295, 30), NULL, "Subject:", "", NULL);
	subject->SetDivider(50);
	background->AddChild(subject);
	window->Show();
	Settle(window);

	window->Lock();
	for (BRadioButton* radio : radios) {
		float width, height;
		radio->GetPreferredSize(&width, &height);
		EXPECT_LE(width, radio->Frame().Width() + 1) << radio->Label();
	}
	// The label's room ends 3 pixels before the divider.
	EXPECT_LE(subject->StringWidth("Subject:"), subject->Divider() - 3);
	window->Quit();
}

namespace {

// Whether any pixel of rows [top, bottom] of the view's frame, in the window's capture, is dark.
bool HasInkInRows(BWindow* window, BView* view, float top, float bottom)
{
	TestApp::WaitForIdle();
	std::unique_ptr<BBitmap> shown = TestApp::Capture(window);
	if (!shown)
		return false;
	window->Lock();
	BRect frame = view->ConvertToScreen(view->Bounds());
	BRect windowFrame = window->Frame();
	window->Unlock();
	frame.OffsetBy(-windowFrame.left, -windowFrame.top);
	for (int32 y = static_cast<int32>(frame.top + top); y <= frame.top + bottom; y++) {
		for (int32 x = static_cast<int32>(frame.left); x <= frame.right; x++) {
			rgb_color pixel = TestApp::PixelAt(shown.get(), x, y);
			if (pixel.red < 128 && pixel.green < 128 && pixel.blue < 128)
				return true;
		}
	}
	return false;
}

}

// An underscore lies below the baseline; the lines of text views, fields and labels keep it.
TEST(FontsTest, UnderscoresAreDrawnInLabelsFieldsAndTextViews)
{
	StartApplication();
	BWindow* window = new BWindow(BRect(100, 100, 399, 299), "underscores", B_TITLED_WINDOW, 0);
	BView* background = new BView(window->Bounds(), NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(216, 216, 216);
	window->AddChild(background);
	BStringView* label = new BStringView(BRect(5, 5, 150, 20), NULL, "____");
	background->AddChild(label);
	BTextControl* field = new BTextControl(BRect(5, 30, 200, 55), NULL, NULL, "____", NULL);
	background->AddChild(field);
	// As an alert shows its text: a view just as high as its lines.
	BTextView* text = new BTextView(BRect(5, 70, 200, 100), NULL, BRect(0, 0, 195, 30), B_FOLLOW_NONE,
		B_WILL_DRAW);
	text->SetText("____\n____");
	text->MakeEditable(false);
	text->SetViewColor(216, 216, 216);
	text->SetLowColor(216, 216, 216);
	background->AddChild(text);
	window->Show();
	Settle(window);

	window->Lock();
	float lines = text->TextHeight(0, text->CountLines() - 1);
	text->ResizeTo(text->Bounds().Width(), lines - 1);
	BRect labelBounds = label->Bounds();
	BRect fieldBounds = field->TextView()->Bounds();
	window->Unlock();

	EXPECT_TRUE(HasInkInRows(window, label, 0, labelBounds.Height()));
	EXPECT_TRUE(HasInkInRows(window, field->TextView(), 0, fieldBounds.Height()));
	// Both lines of the text view.
	EXPECT_TRUE(HasInkInRows(window, text, 0, lines / 2 - 1));
	EXPECT_TRUE(HasInkInRows(window, text, lines / 2, lines - 1));
	window->Lock();
	window->Quit();
}
