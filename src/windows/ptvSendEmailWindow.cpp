/*
 * Builds the modal compose window and turns its fields into a queued mail. The constructor lays
 * out the fields and buttons, keeps its own copy of the image path and shows the window. From then
 * on the buttons' messages drive it: MessageReceived calls SendMail, which composes the mail step
 * by step and hands a failure that left nothing queued to ReportFailure. A true result posts the
 * quit request, while false leaves the window and its text in place for another try.
 */
#include "ptvSendEmailWindow.h"

#include <Alert.h>
#include <Button.h>
#include <E-mail.h>
#include <Path.h>
#include <ScrollView.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <View.h>

#include "ptvLocale.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// A field's text on one line: a CR or LF would end the header and start another (a forged "Bcc:" or a
// second recipient), so each becomes a space.
std::string OneLine(BTextControl* control)
{
	std::string text = control->Text() != NULL ? control->Text() : "";
	for (char& c : text) {
		// Characters are swapped one for one, so a pasted "Holiday\r\nBcc: x" becomes "Holiday
		// Bcc: x" on a single line. UTF-8 text survives, because no byte of a multi-byte character
		// equals CR or LF.
		if (c == '\r' || c == '\n')
			c = ' ';
	}
	return text;
}

void ShowAlert(const char* text)
{
	BAlert* alert = new BAlert(Locale->Text(21, "Warning"), text, Locale->Text(50, "Ok"), NULL, NULL,
		B_WIDTH_AS_USUAL, B_INFO_ALERT);
	// Go() without an invoker blocks the calling thread until the button is pressed, and the alert
	// then deletes itself, so it is not freed here.
	alert->Go();
}

BTextControl* AddField(BView* parent, BRect frame, const char* label)
{
	BTextControl* control = new BTextControl(frame, NULL, label, "", NULL, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE);
	// The label takes the first 50 pixels of a 290 pixel wide field and leaves 240 for the text.
	// The control has no message of its own; SendMail reads the text when a button is pressed.
	control->SetDivider(50);
	parent->AddChild(control);
	return control;
}

}

ptvSendEmailWindow::ptvSendEmailWindow(const char* imagePath)
	: BWindow(BRect(100, 100, 400, 505), Locale->Text(97, "Pictavo's Send Image by E-Mail"),
		  B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	  mail(new BMailMessage()), enclosurePath(NULL)
{
	BView* background = new BView(Bounds(), NULL, B_FOLLOW_ALL_SIDES, 0);
	background->SetViewColor(216, 216, 216);
	AddChild(background);

	from = AddField(background, BRect(5, 5, 295, 30), Locale->Text(99, "From:"));
	to = AddField(background, BRect(5, 35, 295, 60), Locale->Text(100, "To:"));
	cc = AddField(background, BRect(5, 65, 295, 90), Locale->Text(101, "CC:"));
	bcc = AddField(background, BRect(5, 95, 295, 120), Locale->Text(102, "BCC:"));
	subject = AddField(background, BRect(5, 125, 295, 150), Locale->Text(103, "Subject:"));

	messageLabel = new BStringView(BRect(5, 155, 295, 165), NULL, Locale->Text(106, "Message:"),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	background->AddChild(messageLabel);

	body = new BTextView(BRect(5, 170, 281, 370), NULL, BRect(0, 0, 276, 200), B_FOLLOW_NONE,
		B_WILL_DRAW | B_PULSE_NEEDED);
	background->AddChild(new BScrollView(NULL, body, B_FOLLOW_NONE, 0, false, true, B_FANCY_BORDER));

	// No target is set for the buttons, so once attached they send their messages to this window.
	sendNowButton = new BButton(BRect(215, 375, 295, 400), NULL, Locale->Text(104, "Send Now"),
		new BMessage(PTV_SEND_EMAIL_SEND_NOW), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	sendButton = new BButton(BRect(150, 375, 210, 400), NULL, Locale->Text(105, "Send"),
		new BMessage(PTV_SEND_EMAIL_SEND), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	cancelButton = new BButton(BRect(85, 375, 145, 400), NULL, Locale->Text(51, "Cancel"),
		new BMessage(PTV_SEND_EMAIL_CANCEL), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	background->AddChild(sendNowButton);
	background->AddChild(sendButton);
	background->AddChild(cancelButton);

	// The path is copied because the caller's string need not outlive the constructor. This has to
	// come before Show(), which starts the window's thread and lets button messages in.
	enclosurePath = strdup(imagePath != NULL ? imagePath : "");
	Show();
}

ptvSendEmailWindow::~ptvSendEmailWindow()
{
	// Only the mail and the copied path are freed here; the views belong to the window they were
	// added to.
	delete mail;
	free(enclosurePath);
}

void ptvSendEmailWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case PTV_SEND_EMAIL_SEND_NOW:
			if (SendMail(true))
				PostMessage(B_QUIT_REQUESTED);
			break;
		case PTV_SEND_EMAIL_SEND:
			if (SendMail(false))
				PostMessage(B_QUIT_REQUESTED);
			break;
		case PTV_SEND_EMAIL_CANCEL:
			PostMessage(B_QUIT_REQUESTED);
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

bool ptvSendEmailWindow::QuitRequested()
{
	PostMessage(B_QUIT_REQUESTED);
	return true;
}

// Composes the mail as a chain on status: each step runs only while the earlier ones returned
// B_OK, so the first error skips the rest, Send() included, and is the one reported. CC, BCC and
// From are left out when empty instead of adding a blank header.
bool ptvSendEmailWindow::SendMail(bool sendNow)
{
	if (to->Text() == NULL || to->Text()[0] == '\0') {
		BAlert* alert = new BAlert(Locale->Text(21, "Warning"), Locale->Text(98, "You must fill the To field."),
			Locale->Text(50, "Ok"), NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
		alert->Go();
		return false;
	}

	// Every attempt composes a fresh mail, so that one refused earlier never doubles the headers.
	delete mail;
	mail = new BMailMessage();
	status_t status = mail->AddHeaderField(B_MAIL_TO, OneLine(to).c_str(), false);
	if (status == B_OK)
		status = mail->AddHeaderField(B_MAIL_SUBJECT, OneLine(subject).c_str(), false);
	if (status == B_OK && cc->Text()[0] != '\0')
		status = mail->AddHeaderField(B_MAIL_CC, OneLine(cc).c_str(), false);
	if (status == B_OK && bcc->Text()[0] != '\0')
		status = mail->AddHeaderField(B_MAIL_BCC, OneLine(bcc).c_str(), false);
	if (status == B_OK && from->Text()[0] != '\0')
		status = mail->AddHeaderField(B_MAIL_FROM, OneLine(from).c_str(), false);
	// The body view holds UTF-8: it goes out as such, so that every language arrives intact.
	if (status == B_OK)
		status = mail->AddContent(body->Text(), body->TextLength(), B_MAIL_UTF8_CONVERSION, false);
	if (status == B_OK)
		status = mail->AddEnclosure(enclosurePath, false);
	if (status == B_OK)
		status = mail->Send(sendNow, false);
	if (status == B_OK)
		return true;
	// Here an error came back although the mail is already in the outbox. Returning true closes
	// the window, since pressing the button again would queue the same mail twice.
	if (mail->IsQueued()) {
		ShowAlert(Locale->Text(141,
			"The mail could not be delivered now. It waits in the outbox and will be sent again later."));
		return true;
	}
	ReportFailure(status);
	return false;
}

void ptvSendEmailWindow::ReportFailure(status_t status)
{
	if (status == B_MAIL_NO_DAEMON) {
		BPath account;
		get_mail_account_path(&account);
		// The text names the file where it says %s; a translation is text, never a format.
		std::string text = Locale->Text(140,
			"No mail account is set up. Describe yours in %s, then send again; what you wrote stays here.");
		// The path goes in by plain replacement of the two characters "%s". A text without them
		// gets it at the end, for example " (mail.conf)" when the account path is unknown.
		size_t at = text.find("%s");
		std::string file = account.Path() != NULL ? account.Path() : "mail.conf";
		if (at != std::string::npos)
			text.replace(at, 2, file);
		else
			text += " (" + file + ")";
		ShowAlert(text.c_str());
	} else if (status == B_BAD_VALUE || status == B_MAIL_NO_RECIPIENT) {
		ShowAlert(Locale->Text(142,
			"An address could not be read. Write addresses as name@example.org, separated by commas."));
	} else {
		ShowAlert(Locale->Text(143, "The mail could not be prepared: the image cannot be read, or the disk is full."));
	}
}
