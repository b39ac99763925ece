// BAlert::Go blocks only its caller and returns the index of the button pressed, with the mouse or the keys.
#include "Harness.h"

#include <Application.h>

#include <Alert.h>
#include <Button.h>
#include <Screen.h>
#include <ScrollView.h>
#include <TextView.h>

#include <TestHome.h>

#include <gtest/gtest.h>

#include <thread>

using namespace harness;

namespace {

// An alert is already a window between its constructor and the moment Go shows it, so hidden ones
// are passed over. Callers check the result for NULL before using it.
BAlert* OpenAlert()
{
	return dynamic_cast<BAlert*>(WaitForWindow([](BWindow* window) {
		BAlert* alert = dynamic_cast<BAlert*>(window);
		return alert != NULL && !alert->IsHidden();
	}));
}

// Presses button index with a click, or sends key when index is negative.
void Answer(BAlert* alert, int32 index, const char* key)
{
	if (index >= 0) {
		// The lock covers only the lookup. It is released before the mouse events because the
		// alert's own thread needs it to handle them.
		alert->Lock();
		BButton* button = alert->ButtonAt(index);
		alert->Unlock();
		BPoint where = CenterOf(button);
		MouseDown(alert, where);
		MouseUp(alert, where);
	} else {
		BMessage message(B_KEY_DOWN);
		message.AddString("bytes", key);
		// Takes the first byte only, which is enough for the one-byte keys used here, Enter and
		// Escape.
		message.AddInt32("raw_char", key[0]);
		message.AddInt32("modifiers", 0);
		alert->PostMessage(&message);
	}
}

// A window whose own thread runs an alert, as the main window's About box and Trash question do.
class AskingWindow : public RecordingWindow {
public:
	AskingWindow() : RecordingWindow(BRect(50, 50, 250, 150), "asking") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'ask ') {
			// Go holds up this handler until the alert is answered, so 'done' is posted only
			// afterwards and carries the index of the pressed button.
			int32 answer = (new BAlert("Question", "Do you really wish to move photo.jpg to Trash?", "Yes", "No",
				NULL, B_WIDTH_AS_USUAL, B_WARNING_ALERT))->Go();
			BMessage done('done');
			done.AddInt32("answer", answer);
			PostMessage(&done);
			return;
		}
		RecordingWindow::MessageReceived(message);
	}
};

}

TEST(AlertTest, GoReturnsTheIndexOfThePressedButton)
{
	StartApplication();
	struct Case {
		int32 press;      // button to click, or -1 to type key
		const char* key;
		int32 buttons;
		int32 expected;
	} cases[] = {
		{0, NULL, 3, 0},
		{1, NULL, 3, 1},
		{2, NULL, 3, 2},
		{-1, "\n", 3, 2},    // Enter: the default, rightmost button
		{-1, "\x1b", 1, 0},  // Escape answers a single-button alert
		{-1, "\n", 1, 0},
	};
	for (const Case& c : cases) {
		// No button has index -99, so a Go that returned nothing useful cannot pass by accident.
		int32 result = -99;
		// Go blocks its caller, so it runs on a second thread while this one plays the user. The
		// join below makes the write to result visible before it is read.
		std::thread asker([&] {
			BAlert* alert = new BAlert("Warning", "Failed to save the image on the desired format.", "Darn..",
				c.buttons > 1 ? "Retry" : NULL, c.buttons > 2 ? "Save Elsewhere" : NULL, B_WIDTH_AS_USUAL,
				B_INFO_ALERT);
			result = alert->Go();
		});
		BAlert* alert = OpenAlert();
		ASSERT_NE(nullptr, alert);
		Answer(alert, c.press, c.key);
		asker.join();
		EXPECT_EQ(c.expected, result) << "press " << c.press << " buttons " << c.buttons;
		// The next round's OpenAlert takes any visible alert, so the old one has to be gone first.
		ASSERT_TRUE(NoWindowLeft([](BWindow* window) { return dynamic_cast<BAlert*>(window) != NULL; }));
	}
}

TEST(AlertTest, GoOnAWindowThreadKeepsThatWindowResponsiveToItsAlert)
{
	StartApplication();
	AskingWindow* window = new AskingWindow();
	window->Show();
	// The window's thread runs the alert, which leaves the test's thread free to answer it.
	window->PostMessage('ask ');
	BAlert* alert = OpenAlert();
	ASSERT_NE(nullptr, alert);
	alert->Lock();
	BRect frame = alert->Frame();
	// A second button is enough to tell the two-button question from an alert that lost its "No".
	int32 buttons = alert->ButtonAt(1) != NULL ? 2 : 1;
	alert->Unlock();
	EXPECT_EQ(2, buttons);
	EXPECT_GT(frame.Width(), 200);
	Answer(alert, 0, NULL);
	BMessage done;
	ASSERT_TRUE(window->WaitFor('done', &done));
	EXPECT_EQ(0, done.GetInt32("answer", -1));
	window->Lock();
	window->Quit();
}

TEST(AlertTest, ALongTextScrollsInsideAnAlertThatStaysOnTheScreen)
{
	StartApplication();
	std::string credits = "Pictavo v0.4.5\n\n";
	// The sentence has 81 characters, so 120 copies make 9720, far more than an alert can show at
	// once.
	for (int i = 0; i < 120; i++)
		credits += "Thanks to everyone who sent photos, translations and reports of what went wrong. ";
	int32 result = -99;
	std::thread asker([&] {
		result = (new BAlert("About...", credits.c_str(), "Yeah.. right", NULL, NULL, B_WIDTH_AS_USUAL,
			B_INFO_ALERT))->Go();
	});
	BAlert* alert = OpenAlert();
	ASSERT_NE(nullptr, alert);
	alert->Lock();
	BRect frame = alert->Frame();
	// A scroll view as the text view's parent is the sign that the text was made scrollable.
	bool scrolls = dynamic_cast<BScrollView*>(alert->TextView()->Parent()) != NULL;
	alert->Unlock();
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	EXPECT_TRUE(screen.Contains(frame));
	EXPECT_TRUE(scrolls);
	Answer(alert, -1, "\n");
	asker.join();
	EXPECT_EQ(0, result);
}
