// Buttons, check boxes, radio buttons, sliders, text fields, scroll bars and colour controls in real windows
// on Qt's offscreen platform: what a click or a key does and what reaches the target.
#include "Harness.h"

#include <Box.h>
#include <Button.h>
#include <CheckBox.h>
#include <ColorControl.h>
#include <ListView.h>
#include <RadioButton.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Slider.h>
#include <TextControl.h>
#include <TextView.h>

#include <TestApp.h>
#include <TestHome.h>

#include <gtest/gtest.h>

#include <string.h>

using namespace harness;

namespace {

const uint32 kMsgOk = 'okay';

// Gives each test a fresh window with one background view that fills it. Tests add their controls
// to that view, call Show, then send input and look at what the window recorded.
class ControlsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		StartApplication();
		fWindow = new RecordingWindow(BRect(100, 100, 499, 399), "controls");
		fBackground = new BView(fWindow->Bounds(), "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		fBackground->SetViewColor(216, 216, 216);
		fWindow->AddChild(fBackground);
	}

	void TearDown() override
	{
		// Quit has to be called with the window locked. It also ends the window together with the
		// views attached to it, so the tests delete no controls themselves.
		if (fWindow->Lock())
			fWindow->Quit();
	}

	// From here on the window's thread is running, so the tests read and change control values
	// under the window's lock.
	void Show()
	{
		fWindow->Show();
		Settle(fWindow);
	}

	// Built with the fixture, before SetUp starts the application, so HOME already points to the
	// private folder by then; it is removed only after TearDown.
	TestHome fHome;
	RecordingWindow* fWindow;
	BView* fBackground;
};

}

TEST_F(ControlsTest, ButtonClickPostsItsMessageToItsTarget)
{
	BButton* button = new BButton(BRect(10, 10, 80, 34), "ok", "Ok", new BMessage(kMsgOk));
	fBackground->AddChild(button);
	Show();

	// Through Qt's own event queue and the display server first, as a user's click comes.
	ASSERT_TRUE(TestApp::WaitForIdle());
	TestApp::Click(fWindow, CenterOf(button));
	BMessage message;
	ASSERT_TRUE(fWindow->WaitFor(kMsgOk, &message));
	void* source = NULL;
	EXPECT_EQ(B_OK, message.FindPointer("source", &source));
	EXPECT_EQ(button, source);
	EXPECT_TRUE(message.HasInt64("when"));

	// Pressed, then released outside: nothing.
	MouseDown(fWindow, CenterOf(button));
	// The button ends at x 80 and y 34, so this point is well outside it.
	MouseMoved(fWindow, BPoint(300, 200), B_PRIMARY_MOUSE_BUTTON);
	MouseUp(fWindow, BPoint(300, 200));
	// A check that nothing came must first let the window handle its events, or zero would only
	// mean "not yet". Zero also counts on WaitFor having taken the first click's message out of
	// the record.
	Settle(fWindow);
	EXPECT_EQ(0, fWindow->Count(kMsgOk));

	// Disabled: nothing either.
	fWindow->Lock();
	button->SetEnabled(false);
	fWindow->Unlock();
	Click(fWindow, CenterOf(button));
	EXPECT_EQ(0, fWindow->Count(kMsgOk));

	// Another target gets it instead of the window; Enter reaches the default button.
	RecordingWindow* other = new RecordingWindow(BRect(500, 100, 600, 200), "other");
	other->Show();
	fWindow->Lock();
	button->SetEnabled(true);
	button->SetTarget(other);
	button->MakeDefault(true);
	fWindow->Unlock();
	Key(fWindow, "\n");
	EXPECT_TRUE(other->WaitFor(kMsgOk));
	EXPECT_EQ(0, fWindow->Count(kMsgOk));
	other->Lock();
	other->Quit();
}

TEST_F(ControlsTest, RadioButtonsInOneParentExcludeEachOther)
{
	BBox* boxes[2];
	BRadioButton* radios[2][3];
	for (int b = 0; b < 2; b++) {
		boxes[b] = new BBox(BRect(10 + b * 150, 10, 150 + b * 150, 120), NULL);
		fBackground->AddChild(boxes[b]);
		for (int r = 0; r < 3; r++) {
			// Each radio gets a code of its own by counting up the last character: box 1, radio 2
			// is '0' + 5, which gives 'rad5'.
			BMessage* message = new BMessage('rad0' + b * 3 + r);
			radios[b][r] = new BRadioButton(BRect(5, 15 + r * 30, 125, 40 + r * 30), NULL, "Choice", message);
			boxes[b]->AddChild(radios[b][r]);
		}
	}
	fWindow->Lock();
	// One radio in each box starts switched on, matching the initial expected values {0, 0}.
	radios[0][0]->SetValue(B_CONTROL_ON);
	radios[1][0]->SetValue(B_CONTROL_ON);
	fWindow->Unlock();
	Show();

	struct Case {
		int box, radio;
	} cases[] = {{0, 1}, {1, 2}, {0, 2}, {0, 0}};
	// Holds the radio that should be on in each box. A click changes only its own box's entry:
	// after {0, 1} and {1, 2} it is {1, 2}, and {0, 2} then makes it {2, 2}.
	int expected[2] = {0, 0};
	for (const Case& c : cases) {
		Click(fWindow, CenterOf(radios[c.box][c.radio]));
		expected[c.box] = c.radio;
		BMessage message;
		ASSERT_TRUE(fWindow->WaitFor('rad0' + c.box * 3 + c.radio, &message));
		EXPECT_EQ(B_CONTROL_ON, message.GetInt32("be:value", -1));
		fWindow->Lock();
		// Checks all six radios after each click, so a click that switched off a radio in the
		// other box would show up.
		for (int b = 0; b < 2; b++) {
			for (int r = 0; r < 3; r++)
				EXPECT_EQ(r == expected[b] ? B_CONTROL_ON : B_CONTROL_OFF, radios[b][r]->Value())
					<< "box " << b << " radio " << r << " after clicking " << c.box << "/" << c.radio;
		}
		fWindow->Unlock();
	}
}

TEST_F(ControlsTest, CheckBoxTogglesAndInvokes)
{
	BCheckBox* box = new BCheckBox(BRect(10, 10, 300, 25), NULL, "Copy image first", new BMessage('chek'));
	fBackground->AddChild(box);
	Show();
	// The box starts off, so the first click must report on and the second off.
	for (int32 expected : {B_CONTROL_ON, B_CONTROL_OFF}) {
		Click(fWindow, PointIn(box, BPoint(6, 7)));
		BMessage message;
		ASSERT_TRUE(fWindow->WaitFor('chek', &message));
		EXPECT_EQ(expected, message.GetInt32("be:value", -1));
	}
}

TEST_F(ControlsTest, TextControlEditsWithCaretSelectionAndClipboard)
{
	BTextControl* control = new BTextControl(BRect(5, 35, 295, 60), NULL, "Name", "abc", new BMessage('name'));
	fBackground->AddChild(control);
	Show();

	// A click past the end of the text puts the caret there.
	Click(fWindow, PointIn(control->TextView(), BPoint(120, 8)));
	// The text goes from "abc" to "abcd", back to "abc" with Backspace, then to "abcx"; Enter
	// makes the control send its message.
	Key(fWindow, "d");
	Key(fWindow, "\x08");
	Key(fWindow, "x");
	Key(fWindow, "\n");
	BMessage message;
	ASSERT_TRUE(fWindow->WaitFor('name', &message));
	fWindow->Lock();
	EXPECT_STREQ("abcx", control->Text());
	fWindow->Unlock();

	// Select all, copy, move to the end and paste: the text doubles. Left with Shift selects backwards.
	Key(fWindow, "a", B_COMMAND_KEY);
	Key(fWindow, "c", B_COMMAND_KEY);
	Key(fWindow, "\x04");
	Key(fWindow, "v", B_COMMAND_KEY);
	Key(fWindow, "\x1c", B_SHIFT_KEY);
	Key(fWindow, "\x1c", B_SHIFT_KEY);
	fWindow->Lock();
	EXPECT_STREQ("abcxabcx", control->Text());
	int32 start = -1, end = -1;
	control->TextView()->GetSelection(&start, &end);
	// The caret stood at 8, the end of the doubled text, and two steps left reach 6. The selection
	// is reported in ascending order although it was made backwards.
	EXPECT_EQ(6, start);
	EXPECT_EQ(8, end);
	fWindow->Unlock();
	// Typing replaces the selected "cx", at offsets 6 to 8, so "abcxab" is left and gains the "Z".
	Key(fWindow, "Z");
	fWindow->Lock();
	EXPECT_STREQ("abcxabZ", control->Text());
	fWindow->Unlock();

	// Undo takes back the last edit (typing over the selection), and undoing again redoes it.
	Key(fWindow, "z", B_COMMAND_KEY);
	fWindow->Lock();
	EXPECT_STREQ("abcxabcx", control->Text());
	fWindow->Unlock();
	Key(fWindow, "z", B_COMMAND_KEY);
	fWindow->Lock();
	EXPECT_STREQ("abcxabZ", control->Text());
	fWindow->Unlock();
}

TEST_F(ControlsTest, TabMovesTheFocusThroughTheNavigableControls)
{
	BTextControl* from = new BTextControl(BRect(5, 5, 295, 30), NULL, "From:", "", NULL);
	BTextControl* to = new BTextControl(BRect(5, 35, 295, 60), NULL, "To:", "", NULL);
	BButton* send = new BButton(BRect(215, 75, 295, 100), NULL, "Send Now", new BMessage(kMsgOk));
	fBackground->AddChild(from);
	fBackground->AddChild(to);
	fBackground->AddChild(send);
	Show();
	fWindow->Lock();
	// The focus ends up on a text control's inner text view, not on the control, which is why the
	// checks below ask TextView().
	from->MakeFocus(true);
	fWindow->Unlock();
	Key(fWindow, "\t");
	fWindow->Lock();
	EXPECT_TRUE(to->TextView()->IsFocus());
	fWindow->Unlock();
	Key(fWindow, "\t");
	fWindow->Lock();
	EXPECT_TRUE(send->IsFocus());
	fWindow->Unlock();
	// Space presses the focused button; Shift-Tab goes back.
	Key(fWindow, " ");
	EXPECT_TRUE(fWindow->WaitFor(kMsgOk));
	Key(fWindow, "\t", B_SHIFT_KEY);
	fWindow->Lock();
	EXPECT_TRUE(to->TextView()->IsFocus());
	fWindow->Unlock();
}

TEST_F(ControlsTest, AFieldThatLosesTheFocusToAnotherLetsGoOfItAndReportsItsChange)
{
	BTextControl* from = new BTextControl(BRect(5, 5, 295, 30), NULL, "From:", "", new BMessage('from'));
	BTextControl* to = new BTextControl(BRect(5, 35, 295, 60), NULL, "To:", "", new BMessage('to  '));
	fBackground->AddChild(from);
	fBackground->AddChild(to);
	Show();
	Click(fWindow, PointIn(from->TextView(), BPoint(20, 8)));
	// Enter is never pressed, so the 'from' message awaited below can only come from losing the
	// focus.
	Key(fWindow, "a");
	// Clicking into the other field moves the focus: the first one is told, reports its edit and draws
	// itself unfocused again (no caret left behind in two fields at once).
	Click(fWindow, PointIn(to->TextView(), BPoint(20, 8)));
	EXPECT_TRUE(fWindow->WaitFor('from'));
	fWindow->Lock();
	EXPECT_FALSE(from->TextView()->IsFocus());
	EXPECT_TRUE(to->TextView()->IsFocus());
	int32 start = -1, end = -1;
	from->TextView()->GetSelection(&start, &end);
	// An empty selection at 1 is the caret just behind the typed "a": losing the focus neither
	// moved it nor selected the text.
	EXPECT_EQ(1, start);
	EXPECT_EQ(1, end);
	fWindow->Unlock();
}

TEST_F(ControlsTest, TextViewWrapsInItsTextRectAndScrollsWithItsBar)
{
	// Rectangle edges are inclusive, so a text rectangle from 0 to 276 is 277 pixels wide, the
	// limit checked for each line below.
	BTextView* text = new BTextView(BRect(5, 5, 281, 105), NULL, BRect(0, 0, 276, 100), B_FOLLOW_NONE,
		B_WILL_DRAW);
	BScrollView* scroll = new BScrollView(NULL, text, B_FOLLOW_NONE, 0, false, true, B_FANCY_BORDER);
	fBackground->AddChild(scroll);
	fWindow->Lock();
	std::string body;
	for (int i = 0; i < 40; i++)
		body += "word ";
	body += "\nsecond\nthird\nfourth\nfifth\nsixth\nseventh\neighth\nninth";
	text->SetText(body.c_str());
	EXPECT_EQ(static_cast<int32>(body.size()), text->TextLength());
	// The long first paragraph wraps inside the text rectangle.
	EXPECT_GT(text->CountLines(), 10);
	for (int32 line = 0; line < text->CountLines(); line++)
		EXPECT_LE(text->LineWidth(line), 277) << "line " << line;
	fWindow->Unlock();
	Show();

	fWindow->Lock();
	float min = 0, max = 0;
	scroll->ScrollBar(B_VERTICAL)->GetRange(&min, &max);
	EXPECT_GT(max, 0);
	text->ScrollToOffset(text->TextLength());
	// The top of the view's bounds is its scroll offset; the bar must show the same number,
	// whichever of the two caused the scrolling.
	float bottom = text->Bounds().top;
	EXPECT_GT(bottom, 0);
	EXPECT_EQ(bottom, scroll->ScrollBar(B_VERTICAL)->Value());
	fWindow->Unlock();

	// A click on the bar's up arrow scrolls the text back by one line.
	BScrollBar* bar = scroll->ScrollBar(B_VERTICAL);
	Click(fWindow, PointIn(bar, BPoint(6, 5)));
	fWindow->Lock();
	EXPECT_EQ(bottom - text->LineHeight(), text->Bounds().top);
	EXPECT_EQ(text->Bounds().top, bar->Value());
	fWindow->Unlock();
}

TEST_F(ControlsTest, SliderFollowsThePointerAndKeys)
{
	BSlider* slider = new BSlider(BRect(5, 5, 295, 30), NULL, "Brightness", new BMessage('brgt'), 0, 200,
		B_BLOCK_THUMB, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
	slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
	slider->SetHashMarkCount(3);
	// Halfway through the range 0 to 200 is 100, and this holds before the slider is in a window.
	slider->SetPosition(0.5f);
	EXPECT_EQ(100, slider->Value());
	fBackground->AddChild(slider);
	Show();

	fWindow->Lock();
	BRect bar = slider->BarFrame();
	fWindow->Unlock();
	// The right end of the bar stands for the maximum, so this click must give 200.
	Click(fWindow, PointIn(slider, BPoint(bar.right, (bar.top + bar.bottom) / 2)));
	BMessage message;
	ASSERT_TRUE(fWindow->WaitFor('brgt', &message));
	EXPECT_EQ(200, message.GetInt32("be:value", -1));
	// Left arrow lowers the value by one step, to 199. The key reaches the slider only if the
	// click gave it the focus.
	Key(fWindow, "\x1c");
	ASSERT_TRUE(fWindow->WaitFor('brgt', &message));
	EXPECT_EQ(199, message.GetInt32("be:value", -1));
	fWindow->Lock();
	EXPECT_FLOAT_EQ(199.0f / 200.0f, slider->Position());
	fWindow->Unlock();
}

TEST_F(ControlsTest, ColorControlPacksRedGreenBlueWithoutAlpha)
{
	BColorControl* colors = new BColorControl(BPoint(5, 5), B_CELLS_32x8, 8, NULL, new BMessage('colr'));
	fBackground->AddChild(colors);
	fWindow->Lock();
	colors->SetValue(make_color(10, 20, 30, 99));
	// 10, 20 and 30 are 0x0a, 0x14 and 0x1e, packed from the top byte down. The alpha of 99 is
	// dropped and the lowest byte stays 0.
	EXPECT_EQ(0x0a141e00, colors->Value());
	fWindow->Unlock();
	Show();

	// Aims at the middle of the cell in column 20, row 3: with 8-pixel cells that start at 1, the
	// point is (165, 29).
	Click(fWindow, PointIn(colors, BPoint(1 + 8 * 20 + 4, 1 + 8 * 3 + 4)));
	BMessage message;
	ASSERT_TRUE(fWindow->WaitFor('colr', &message));
	int32 value = message.GetInt32("be:value", 0);
	EXPECT_EQ(0, value & 0xff);
	// Palette entries run down the columns, eight to each, so column 20, row 3 is entry 163.
	rgb_color cell = BColorControl::_PaletteColor(20 * 8 + 3);
	// The channels are widened to uint32 before shifting, because a red of 128 or more shifted by
	// 24 does not fit a signed int.
	EXPECT_EQ(static_cast<int32>((uint32(cell.red) << 24) | (uint32(cell.green) << 16) | (uint32(cell.blue) << 8)),
		value);
}
