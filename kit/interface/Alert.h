// A modal alert: an icon for its kind, a text and one to three buttons, the rightmost being the default
// (Enter). Go() shows it and blocks the calling thread, only that one, until a button is pressed, then
// returns that button's index (0 is the leftmost); Go(BInvoker*) returns at once and later sends the
// invoker's message with "which" set to the index. Either way the alert deletes itself. A window thread
// that waits in Go() keeps redrawing its own window and keeps its lock: other threads that want that window
// wait as they would for any long message. The alert runs on its own thread.
#ifndef _ALERT_H
#define _ALERT_H

#include <Window.h>

#include <memory>

class BButton;
class BInvoker;
class BTextView;

enum alert_type {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT
};

enum button_spacing {
	B_EVEN_SPACING = 0,
	B_OFFSET_SPACING
};

enum button_width {
	B_WIDTH_AS_USUAL,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL
};

class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0, const char* button1 = NULL,
		const char* button2 = NULL, button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button0, const char* button1, const char* button2,
		button_width width, button_spacing spacing, alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;

	int32 Go();
	status_t Go(BInvoker* invoker);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	BButton* ButtonAt(int32 index) const;
	BTextView* TextView() const;

	// Where an alert of that size goes: centred across the screen, in its upper third.
	static BPoint AlertPosition(float width, float height);

private:
	struct Result;

	void _Init(const char* text, const char* button0, const char* button1, const char* button2,
		button_width width, button_spacing spacing, alert_type type);
	void _Press(int32 index);

	BButton* fButtons[3];
	char fShortcuts[3];
	int32 fButtonCount;
	BTextView* fTextView;
	alert_type fType;
	std::shared_ptr<Result> fResult;
	BInvoker* fInvoker;
};

#endif
