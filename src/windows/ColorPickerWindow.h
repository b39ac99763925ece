// A small modal window around a colour palette: the user picks a colour and presses "Ok", and the window
// posts its result message, with the colour packed into the int32 "Color", to a target looper; "Cancel"
// sends nothing. Either way the window closes. It runs on its own thread; the opener sets it up (message,
// target, colour, position) before showing it.
#ifndef PTV_COLOR_PICKER_WINDOW_H
#define PTV_COLOR_PICKER_WINDOW_H

#include <GraphicsDefs.h>
#include <Messenger.h>
#include <Window.h>

class BButton;
class BColorControl;
class BLooper;
class BMessage;
class BView;

class BColorPickerWindow : public BWindow {
public:
	enum {
		kOk = 0x98000,
		kCancel = 0x98001
	};

	BColorPickerWindow();
	virtual ~BColorPickerWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	// Takes ownership of message, deleting the one held before.
	void SetMessage(BMessage* message);
	// The looper that receives the result; reached through a messenger, so a target that quits first only
	// misses the result.
	void SetTarget(BLooper* target);
	// Shows the colour on the palette; its alpha is not carried (the palette has none).
	void SetColor(rgb_color color);

	BColorControl* Palette() const { return palette; }

private:
	BView* background;
	BButton* okButton;
	BButton* cancelButton;
	BColorControl* palette;
	BMessenger target;
	bool hasTarget;
	BMessage* message;
};

#endif
