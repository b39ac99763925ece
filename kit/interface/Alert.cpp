/*
 * Lays out and runs a modal alert. Both constructors pass through _Init(), which builds the icon,
 * the text and the buttons, then sizes and places the window. Clicks arrive in MessageReceived()
 * and keys in DispatchMessage(), and both end in _Press(), which records the answer, tells the
 * invoker or wakes the waiter, and quits the window. The waiting thread and the alert share a
 * reference-counted Result, because the window may be gone before the waiter reads the answer.
 */
#include <Alert.h>

#include <Button.h>
#include <Invoker.h>
#include <Message.h>
#include <Screen.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <TextView.h>

#include "controls/ControlLook.h"

#include <ctype.h>
#include <math.h>

using namespace control_look;

namespace {

const uint32 kMsgButton = '_ALB';
const float kWidth = 330;
const float kStripe = 30;
const float kIconColumn = 58;
const float kButtonHeight = 24;
const rgb_color kStripeColor = {200, 200, 200, 255};

// The stripe at the left of an alert with the icon of its kind, drawn in simple shapes.
class AlertIconView : public BView {
public:
	AlertIconView(BRect frame, alert_type type)
		: BView(frame, "_icon_", B_FOLLOW_TOP_BOTTOM | B_FOLLOW_LEFT, B_WILL_DRAW), fType(type)
	{
		SetViewColor(kStripeColor);
	}

	virtual void Draw(BRect updateRect)
	{
		// A darker stripe down the left edge, the icon half over it.
		SetHighColor(kPanel);
		FillRect(BRect(kStripe, Bounds().top, Bounds().right, Bounds().bottom));
		// The icon has a fixed place whatever the height of the view. Its centre (29.5, 25.5) is
		// rounded down to (29, 25), so the shapes built around c start on whole pixels.
		BRect icon(14, 10, 45, 41);
		BPoint c(floorf((icon.left + icon.right) / 2), floorf((icon.top + icon.bottom) / 2));
		switch (fType) {
			case B_INFO_ALERT:
				SetHighColor(48, 96, 200);
				FillEllipse(icon);
				SetHighColor(255, 255, 255);
				FillRect(BRect(c.x - 2, c.y - 3, c.x + 2, c.y + 9));
				FillEllipse(BRect(c.x - 3, c.y - 11, c.x + 3, c.y - 5));
				break;
			case B_IDEA_ALERT:
				SetHighColor(250, 212, 48);
				FillEllipse(BRect(icon.left + 4, icon.top, icon.right - 4, icon.bottom - 8));
				SetHighColor(150, 120, 20);
				StrokeEllipse(BRect(icon.left + 4, icon.top, icon.right - 4, icon.bottom - 8));
				SetHighColor(120, 120, 120);
				FillRect(BRect(c.x - 5, icon.bottom - 8, c.x + 5, icon.bottom - 1));
				SetHighColor(80, 80, 80);
				StrokeLine(BPoint(c.x - 5, icon.bottom - 5), BPoint(c.x + 5, icon.bottom - 5));
				break;
			case B_WARNING_ALERT: {
				BPoint top(c.x, icon.top), left(icon.left, icon.bottom), right(icon.right, icon.bottom);
				SetHighColor(250, 200, 40);
				FillTriangle(top, left, right);
				SetHighColor(150, 110, 10);
				StrokeTriangle(top, left, right);
				SetHighColor(0, 0, 0);
				FillRect(BRect(c.x - 2, icon.top + 10, c.x + 1, icon.bottom - 11));
				FillRect(BRect(c.x - 2, icon.bottom - 7, c.x + 1, icon.bottom - 4));
				break;
			}
			case B_STOP_ALERT: {
				BPoint octagon[8];
				// The corners lie at distance r from the centre along one axis and s along the
				// other. With r = 16 and s = 6.6, about 16 times the tangent of 22.5 degrees, all
				// eight sides come out nearly equal.
				float r = 16, s = 6.6f;
				BPoint o(c.x + 0.5f, c.y + 0.5f);
				octagon[0] = BPoint(o.x - s, o.y - r);
				octagon[1] = BPoint(o.x + s, o.y - r);
				octagon[2] = BPoint(o.x + r, o.y - s);
				octagon[3] = BPoint(o.x + r, o.y + s);
				octagon[4] = BPoint(o.x + s, o.y + r);
				octagon[5] = BPoint(o.x - s, o.y + r);
				octagon[6] = BPoint(o.x - r, o.y + s);
				octagon[7] = BPoint(o.x - r, o.y - s);
				SetHighColor(210, 40, 40);
				FillPolygon(octagon, 8);
				SetHighColor(130, 20, 20);
				StrokePolygon(octagon, 8);
				SetHighColor(255, 255, 255);
				FillRect(BRect(c.x - 2, c.y - 10, c.x + 1, c.y + 3));
				FillRect(BRect(c.x - 2, c.y + 6, c.x + 1, c.y + 9));
				break;
			}
			default:
				break;
		}
	}

private:
	alert_type fType;
};

}

// Holds the answer for a thread waiting in Go(). A done of -1 means that nobody waits on a
// semaphore, and index counts only once pressed is true.
struct BAlert::Result {
	sem_id done = -1;
	int32 index = -1;
	bool pressed = false;
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, alert_type type)
	: BWindow(BRect(0, 0, kWidth - 1, 100), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		  B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_ASYNCHRONOUS_CONTROLS)
{
	_Init(text, button0, button1, button2, width, B_EVEN_SPACING, type);
}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, button_spacing spacing, alert_type type)
	: BWindow(BRect(0, 0, kWidth - 1, 100), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		  B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_ASYNCHRONOUS_CONTROLS)
{
	_Init(text, button0, button1, button2, width, spacing, type);
}

void BAlert::_Init(const char* text, const char* button0, const char* button1, const char* button2,
	button_width width, button_spacing spacing, alert_type type)
{
	fType = type;
	fInvoker = NULL;
	fResult = std::make_shared<Result>();
	fButtonCount = 0;
	for (int i = 0; i < 3; i++) {
		fButtons[i] = NULL;
		fShortcuts[i] = 0;
	}

	// The background follows all sides of the window, so the ResizeTo() below stretches it and,
	// through it, the icon stripe to the final height.
	BView* background = new BView(Bounds(), "_background_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(kPanel);
	AddChild(background);

	float textLeft = 12;
	if (type != B_EMPTY_ALERT) {
		background->AddChild(new AlertIconView(BRect(0, 0, kIconColumn - 1, Bounds().bottom), type));
		textLeft = kIconColumn + 6;
	}
	BRect textFrame(textLeft, 12, kWidth - 13, 40);
	fTextView = new BTextView(textFrame, "_tv_", BRect(0, 0, textFrame.Width(), 1000), B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW);
	fTextView->SetViewColor(kPanel);
	fTextView->SetLowColor(kPanel);
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);
	fTextView->SetWordWrap(true);
	background->AddChild(fTextView);
	fTextView->SetText(text != NULL ? text : "");
	// The text is measured after wrapping at the full width. With an icon it runs from x = 64 to
	// 317.
	float textHeight = fTextView->TextHeight(0, fTextView->CountLines() - 1);
	// A text taller than most of the screen scrolls inside the alert, which stays on the screen.
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	// On a screen 768 pixels high the limit is 460 (768 * 0.6, rounded down). It never falls below
	// 100.
	float maxTextHeight = max_c(100.0f, floorf((screen.Height() + 1) * 0.6f));
	if (textHeight > maxTextHeight) {
		// The scroll view becomes the parent of the text view, so the text view must leave the
		// background first. It also gets narrower, to make room for the scroll bar and the border,
		// and its text rectangle is set again so the lines wrap at the new width.
		background->RemoveChild(fTextView);
		float width = textFrame.Width() - B_V_SCROLL_BAR_WIDTH - 4;
		fTextView->ResizeTo(width, maxTextHeight);
		fTextView->SetTextRect(BRect(0, 0, width, 1000));
		fTextView->MoveTo(textFrame.left + 2, textFrame.top + 2);
		BScrollView* scroll = new BScrollView("_scroll_", fTextView, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true,
			B_FANCY_BORDER);
		background->AddChild(scroll);
		// From here on the layout counts the height of the whole scroll view, border included,
		// instead of that of the text.
		textHeight = scroll->Frame().Height();
	} else {
		fTextView->ResizeTo(textFrame.Width(), textHeight);
		fTextView->SetTextRect(BRect(0, 0, textFrame.Width(), textHeight));
	}

	// Buttons right-aligned in a row under the text, the last one the default.
	// An alert always has a button to answer it with.
	const char* labels[3] = {button0 != NULL ? button0 : "OK", button0 != NULL ? button1 : NULL,
		button0 != NULL ? button2 : NULL};
	float widths[3] = {0, 0, 0};
	float widest = 0;
	// Counting stops at the first NULL label, so a third label after a NULL second one is ignored.
	// With a NULL first label only "OK" remains.
	for (int i = 0; i < 3 && labels[i] != NULL; i++) {
		fButtonCount = i + 1;
		// Each button is its label plus 24 pixels. A label 40 wide gives 64, which
		// B_WIDTH_AS_USUAL raises to 75, B_WIDTH_FROM_WIDEST replaces by the widest of the row and
		// B_WIDTH_FROM_LABEL keeps.
		widths[i] = ceilf(background->StringWidth(labels[i]) + 24);
		if (width == B_WIDTH_AS_USUAL && widths[i] < 75)
			widths[i] = 75;
		widest = max_c(widest, widths[i]);
	}
	if (width == B_WIDTH_FROM_WIDEST) {
		for (int i = 0; i < fButtonCount; i++)
			widths[i] = widest;
	}
	// The icon reaches down to y = 41, so a short text still counts as ending at 44. The buttons
	// then start at 58 and the window is 58 + 24 + 10 = 92 pixels high.
	float textBottom = textFrame.top + textHeight;
	if (type != B_EMPTY_ALERT)
		textBottom = max_c(textBottom, 44.0f);
	float top = textBottom + 14;
	// Size the window first: the buttons follow its right and bottom edges.
	float height = top + kButtonHeight + 10;
	ResizeTo(kWidth - 1, height - 1);
	float right = kWidth - 11;
	// Buttons are placed from right to left. A last button 75 wide covers x = 245 to 319, and the
	// next one ends at 237, or at 219 with B_OFFSET_SPACING, which widens only the gap beside the
	// default button.
	for (int i = fButtonCount - 1; i >= 0; i--) {
		BMessage* message = new BMessage(kMsgButton);
		message->AddInt32("which", i);
		BRect frame(right - widths[i] + 1, top, right, top + kButtonHeight - 1);
		fButtons[i] = new BButton(frame, "_b_", labels[i], message, B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		background->AddChild(fButtons[i]);
		right = frame.left - (spacing == B_OFFSET_SPACING && i == fButtonCount - 1 ? 26 : 8);
	}
	if (fButtonCount > 0)
		fButtons[fButtonCount - 1]->MakeDefault(true);
	// With a single button there is nothing to choose between, so Escape answers too.
	// SetShortcut(0, ...) replaces this key.
	if (fButtonCount == 1)
		fShortcuts[0] = B_ESCAPE;

	BPoint where = AlertPosition(kWidth, height);
	MoveTo(where);
}

// When a button was pressed, _Press() has already released the semaphore and the waiter may have
// deleted it, so it must not be touched again. The invoker given to Go() belongs to the alert and
// goes with it.
BAlert::~BAlert()
{
	// An alert that goes away unanswered still wakes whoever waits for it.
	if (fResult->done >= 0 && !fResult->pressed)
		release_sem(fResult->done);
	delete fInvoker;
}

// Width() is one less than the pixel count, hence the + 1. An alert of 330 x 92 on a 1024 x 768
// screen lands at (347, 225). One larger than the screen is held to the left and top edges, so its
// beginning stays visible.
BPoint BAlert::AlertPosition(float width, float height)
{
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	float x = floorf(screen.left + (screen.Width() + 1 - width) / 2);
	float y = floorf(screen.top + (screen.Height() + 1 - height) / 3);
	return BPoint(max_c(screen.left, x), max_c(screen.top, y));
}

// An index without a button is ignored. A key of 0 removes the shortcut, since DispatchMessage()
// skips zero entries.
void BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < fButtonCount)
		fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fShortcuts[index] : 0;
}

int32 BAlert::Go()
{
	// Keep an own reference: once shown, the alert may delete itself at any moment, so no member
	// may be used after Show().
	std::shared_ptr<Result> result = fResult;
	result->done = create_sem(0, "alert");
	if (result->done < 0) {
		Quit();
		return -1;
	}
	Show();
	// The calling thread waits here, only it. A window thread keeps its own window drawn meanwhile.
	BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(NULL)));
	// A window thread wakes every 50 ms to redraw, while any other thread sleeps until the
	// release. Timeouts and interruptions go round again, and any other error ends the wait with
	// -1 unless a press was recorded.
	while (true) {
		status_t status = caller != NULL ? acquire_sem_etc(result->done, 1, B_RELATIVE_TIMEOUT, 50000)
			: acquire_sem(result->done);
		if (status == B_OK)
			break;
		if (status != B_TIMED_OUT && status != B_INTERRUPTED)
			break;
		if (caller != NULL)
			caller->UpdateIfNeeded();
	}
	delete_sem(result->done);
	return result->pressed ? result->index : -1;
}

// No semaphore is created here, so done stays -1 and neither _Press() nor the destructor tries to
// release one.
status_t BAlert::Go(BInvoker* invoker)
{
	fInvoker = invoker;
	Show();
	return B_OK;
}

// Every answer passes through here. The pressed flag lets only the first one count, so a second
// click or key already queued neither invokes nor releases again.
void BAlert::_Press(int32 index)
{
	if (index < 0 || index >= fButtonCount || fResult->pressed)
		return;
	fResult->index = index;
	fResult->pressed = true;
	if (fInvoker != NULL && fInvoker->Message() != NULL) {
		// The index goes into a copy, which leaves the invoker's own message as the caller made
		// it.
		BMessage copy(*fInvoker->Message());
		copy.AddInt32("which", index);
		fInvoker->Invoke(&copy);
	}
	if (fResult->done >= 0)
		release_sem(fResult->done);
	// Quitting comes last because it destroys the alert and its members.
	Quit();
}

// Keys are looked at before any view gets them, so shortcuts work whichever view has the focus.
// Only single-byte keys count, without regard to case, and shortcuts are skipped while Command is
// down. Because they are tested first, a shortcut set to Enter or Space wins over the handling of
// those keys below.
void BAlert::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_KEY_DOWN) {
		const char* bytes = NULL;
		if (message->FindString("bytes", &bytes) == B_OK && bytes != NULL && bytes[0] != '\0' && bytes[1] == '\0') {
			int32 modifiers = message->GetInt32("modifiers", 0);
			char key = bytes[0];
			if ((modifiers & B_COMMAND_KEY) == 0) {
				for (int32 i = 0; i < fButtonCount; i++) {
					if (fShortcuts[i] != 0 && tolower(fShortcuts[i]) == tolower(key)) {
						_Press(i);
						return;
					}
				}
			}
			if (key == B_ENTER || key == B_SPACE) {
				// Enter presses the focused button, else the default one; Space only the focused one.
				for (int32 i = 0; i < fButtonCount; i++) {
					if (fButtons[i]->IsFocus()) {
						_Press(i);
						return;
					}
				}
				if (key == B_ENTER && fButtonCount > 0) {
					_Press(fButtonCount - 1);
					return;
				}
			}
		}
	}
	BWindow::DispatchMessage(message, handler);
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what == kMsgButton) {
		// A message without "which" yields -1, which _Press() ignores.
		_Press(message->GetInt32("which", -1));
		return;
	}
	BWindow::MessageReceived(message);
}

bool BAlert::QuitRequested()
{
	// Closed from outside (the application quits): waiters learn that no button was pressed.
	return true;
}

BButton* BAlert::ButtonAt(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fButtons[index] : NULL;
}

BTextView* BAlert::TextView() const
{
	return fTextView;
}
