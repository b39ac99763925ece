/*
 * Lets the user pick a colour and sends it to another looper. The opener hands over a message, a
 * target and a starting colour; "Ok" adds the palette's value to that message and sends it. Both
 * buttons then queue a quit request, which QuitRequested grants, so the window deletes itself and
 * its destructor frees the message.
 */
#include "ColorPickerWindow.h"

#include <Button.h>
#include <ColorControl.h>
#include <Looper.h>
#include <Message.h>
#include <View.h>

#include "ptvBrowserSettings.h"

BColorPickerWindow::BColorPickerWindow()
	: BWindow(BRect(-350, -110, 0, 0), "ColorPicker", B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		  B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE),
	  background(NULL), okButton(NULL), cancelButton(NULL), palette(NULL), hasTarget(false), message(NULL)
{
	background = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	background->SetViewColor(216, 216, 216);
	AddChild(background);

	okButton = new BButton(BRect(300, 80, 340, 100), NULL, ptv_text(50, "Ok"), new BMessage(kOk),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	cancelButton = new BButton(BRect(240, 80, 290, 100), NULL, ptv_text(51, "Cancel"), new BMessage(kCancel),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(okButton);
	background->AddChild(cancelButton);

	palette = new BColorControl(BPoint(5, 5), B_CELLS_32x8, 8, NULL, NULL, true);
	background->AddChild(palette);
}

BColorPickerWindow::~BColorPickerWindow()
{
	delete message;
}

void
BColorPickerWindow::SetMessage(BMessage* newMessage)
{
	// Setting the held message again must not delete it, or the window would keep a dangling
	// pointer.
	if (newMessage == message)
		return;
	delete message;
	message = newMessage;
}

void
BColorPickerWindow::SetTarget(BLooper* looper)
{
	hasTarget = looper != NULL;
	// The looper itself, not its preferred handler (a window's focused view), as PostMessage would.
	target = looper != NULL ? BMessenger(looper, looper) : BMessenger();
}

void
BColorPickerWindow::SetColor(rgb_color color)
{
	// Red goes in the top byte: (16, 32, 48) becomes 0x10203000. The shifts are unsigned because a
	// red of 128 or more would overflow a signed int.
	palette->SetValue(static_cast<int32>(((uint32)color.red << 24) | ((uint32)color.green << 16)
		| ((uint32)color.blue << 8)));
}

void
BColorPickerWindow::MessageReceived(BMessage* received)
{
	switch (received->what) {
		case kOk:
			// Without a message or a target "Ok" just closes the window.
			if (message != NULL && hasTarget) {
				// Whatever "Color" held before (any type, any count), the result carries exactly one int32.
				message->RemoveName("Color");
				message->AddInt32("Color", palette->Value());
				target.SendMessage(message);
			}
			PostMessage(B_QUIT_REQUESTED);
			break;
		case kCancel:
			PostMessage(B_QUIT_REQUESTED);
			break;
		default:
			BWindow::MessageReceived(received);
			break;
	}
}

bool
BColorPickerWindow::QuitRequested()
{
	return true;
}
