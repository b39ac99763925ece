// The window that sends one image by e-mail: fields for the addresses and the subject, a body, and the
// image file (the path it was created with) as the enclosure, handed to the mail kit's BMailMessage.
// "Send Now" delivers at once, "Send" leaves the mail in the outbox for the next regular delivery.
//
// Lives on its own thread; it keeps no pointer to the window that created it. A mail that cannot be queued
// (no account, an address that is not one, an unreadable image) is reported and the window stays open
// with everything entered; a queued mail whose delivery fails stays in the outbox, and the user is told.
#ifndef PTV_SEND_EMAIL_WINDOW_H
#define PTV_SEND_EMAIL_WINDOW_H

#include <SupportDefs.h>
#include <Window.h>

class BButton;
class BMailMessage;
class BStringView;
class BTextControl;
class BTextView;

enum {
	PTV_SEND_EMAIL_SEND_NOW = 0x10048,
	PTV_SEND_EMAIL_SEND = 0x10034,
	PTV_SEND_EMAIL_CANCEL = 0x10035
};

class ptvSendEmailWindow : public BWindow {
public:
	ptvSendEmailWindow(const char* imagePath);
	virtual ~ptvSendEmailWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	// True when the mail was handed to the mail service, false when it was not (an empty "To:" field, or a
	// failure the user has been told about).
	bool SendMail(bool sendNow);

private:
	void ReportFailure(status_t status);

	BMailMessage* mail;
	BTextControl* from;
	BTextControl* to;
	BTextControl* subject;
	BTextControl* cc;
	BTextControl* bcc;
	BButton* cancelButton;
	BButton* sendButton;
	BButton* sendNowButton;
	BTextView* body;
	BStringView* messageLabel;
	char* enclosurePath;
};

#endif
