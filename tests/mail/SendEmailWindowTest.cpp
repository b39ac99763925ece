// The send-by-mail window of the running program, opened from a thumbnail's pop-up menu and driven as the
// user would: the fields it shows, the empty "To:" warning, "Send" and "Send Now" against a real SMTP
// server on loopback, and the failures it reports while keeping what the user wrote.
#include "BrowserHarness.h"
#include "MailFixtures.h"
#include "ptvSendEmailWindow.h"

#include <Alert.h>
#include <Button.h>
#include <E-mail.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <mail/private/MailDelivery.h>

using namespace browser_test;
using mail_test::FilesIn;
using mail_test::ReceivedMail;
using mail_test::SmtpServer;

namespace {

// Tells ItemPoint which entry of the thumbnail's pop-up menu OpenCompose is to click.
const int32 kSendByMail = 11;

// Each test gets its own server, account, two photos and running program from SetUp, then opens
// the window through OpenCompose. Fields are read and set under the window's lock, while buttons
// are pressed by clicks sent after the lock is released. A press ends in an alert, handled by
// AnswerAlert, or in the window going away, checked by Closed. The outbox and the server then show
// where the mail went.
class SendEmailWindow : public Browser {
protected:
	// The order matters: the server must be running before the account is written, because the
	// account holds its port, and the account is in place before the program starts. Waiting for
	// two thumbnails makes indexes 0 and 1 valid for OpenCompose.
	void SetUp() override
	{
		server = std::make_unique<SmtpServer>(home / "received");
		ASSERT_TRUE(server->IsRunning());
		mail_test::WriteAccount(home, mail_test::SmtpAccount(server->Port()));
		folder = PhotoFolder("photos", 2);
		Start();
		Open(folder);
		ASSERT_TRUE(GridShows(2));
	}

	// Stops the program that hands over mail first, then the delivery service, and destroys the
	// server last, so that no delivery is left talking to a server that is gone.
	void TearDown() override
	{
		Stop();
		mail::MailDelivery::Default().Stop();
		server.reset();
	}

	// Finds the window by its type, so a changed title does not matter, and gives the first match.
	// Without an application, or without such a window, the result is NULL, which Closed relies
	// on.
	static ptvSendEmailWindow* FindCompose()
	{
		for (int32 i = 0; be_app != NULL && i < be_app->CountWindows(); i++) {
			if (ptvSendEmailWindow* found = dynamic_cast<ptvSendEmailWindow*>(be_app->WindowAt(i)))
				return found;
		}
		return NULL;
	}

	// Chooses "Send this image by E-Mail..." on a thumbnail and waits for the window it opens.
	ptvSendEmailWindow* OpenCompose(int index)
	{
		// Activation is a request to the window system, so the click waits until it has been
		// granted and the application has settled.
		Locked([&] { window->Activate(); });
		EXPECT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeActive(window); }));
		EXPECT_TRUE(TestApp::WaitForIdle());
		TestApp::Click(window, CellCentre(index), B_SECONDARY_MOUSE_BUTTON);
		BWindow* menuWindow = MenuWindow();
		EXPECT_NE(menuWindow, nullptr);
		// ASSERT macros cannot be used in a function that returns a value, so the failure is
		// recorded by EXPECT and the early return keeps ItemPoint from getting a null window.
		if (menuWindow == NULL)
			return NULL;
		BPoint item = ItemPoint(menuWindow, kSendByMail);
		TestApp::MouseMove(menuWindow, item);
		TestApp::Click(menuWindow, item);
		ptvSendEmailWindow* compose = NULL;
		// The assignment inside the condition keeps the window that was found. After a timeout
		// compose is still NULL, and the calling test stops at its own ASSERT_NE.
		EXPECT_TRUE(TestApp::WaitFor([&] { return (compose = FindCompose()) != NULL; }));
		EXPECT_TRUE(TestApp::WaitForIdle());
		return compose;
	}

	// Looks at the direct children of the window's first view and wants both the type and the
	// whole label to match, so "Send" does not find "Send Now". Gives NULL when nothing matches.
	// The caller holds the window's lock.
	template<typename T>
	static T* ChildLabelled(BWindow* compose, const char* label)
	{
		BView* background = compose->ChildAt(0);
		for (int32 i = 0; background != NULL && i < background->CountChildren(); i++) {
			T* child = dynamic_cast<T*>(background->ChildAt(i));
			if (child != NULL && child->Label() != NULL && strcmp(child->Label(), label) == 0)
				return child;
		}
		return NULL;
	}

	// The body has no label to search for, so it is found as a text view one level below a child
	// of the background. The caller holds the window's lock.
	static BTextView* Body(BWindow* compose)
	{
		BView* background = compose->ChildAt(0);
		for (int32 i = 0; background != NULL && i < background->CountChildren(); i++) {
			// A BTextControl has a text view of its own inside it. Without this test the search
			// would return the inside of a field such as "From:" instead of the body.
			if (BView* scroll = background->ChildAt(i); dynamic_cast<BTextControl*>(scroll) == NULL) {
				for (int32 k = 0; k < scroll->CountChildren(); k++) {
					if (BTextView* body = dynamic_cast<BTextView*>(scroll->ChildAt(k)))
						return body;
				}
			}
		}
		return NULL;
	}

	// Sets the text directly instead of typing it, which also lets a test put line breaks into a
	// one-line field. The label must be one that the window has, since the result of the search is
	// used at once.
	static void SetField(BWindow* compose, const char* label, const char* text)
	{
		compose->Lock();
		ChildLabelled<BTextControl>(compose, label)->SetText(text);
		compose->Unlock();
	}

	// Copies the text while the window is locked, so the result stays valid whatever the window
	// does afterwards.
	static std::string Field(BWindow* compose, const char* label)
	{
		compose->Lock();
		std::string text = ChildLabelled<BTextControl>(compose, label)->Text();
		compose->Unlock();
		return text;
	}

	// Turns the button's centre into window coordinates by way of the screen, so it works however
	// deep the button lies. "Send Now" is 80 wide and 25 high, so its centre is (40, 12.5) in the
	// button and (255, 387.5) in the view that holds it. The lock is released before the click so
	// that the window's thread can handle it.
	static void Press(BWindow* compose, const char* label)
	{
		compose->Lock();
		BButton* button = ChildLabelled<BButton>(compose, label);
		BPoint centre = compose->ConvertFromScreen(
			button->ConvertToScreen(BPoint(button->Bounds().Width() / 2, button->Bounds().Height() / 2)));
		compose->Unlock();
		TestApp::Click(compose, centre);
	}

	// Waits for an alert, answers it with its only button, and returns its text.
	static std::string AnswerAlert()
	{
		BAlert* alert = NULL;
		// An alert counts once it is no longer hidden. The search leaves it in the outer variable
		// for the steps below.
		bool shown = TestApp::WaitFor([&] {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				if ((alert = dynamic_cast<BAlert*>(be_app->WindowAt(i))) != NULL && !alert->IsHidden())
					return true;
			}
			return false;
		});
		EXPECT_TRUE(shown) << "an alert";
		if (!shown)
			return "";
		// The window that asked waits in Go(), so the application is never idle meanwhile.
		alert->Lock();
		// The text has to be copied before the click, because an alert deletes itself once it has
		// been answered.
		std::string text = alert->TextView()->Text();
		BButton* button = alert->ButtonAt(0);
		BPoint centre = alert->ConvertFromScreen(
			button->ConvertToScreen(BPoint(button->Bounds().Width() / 2, button->Bounds().Height() / 2)));
		alert->Unlock();
		TestApp::Click(alert, centre);
		// Returns after the alert is gone, so that the caller's next click or window search does
		// not meet it.
		EXPECT_TRUE(TestApp::WaitFor([&] {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				if (dynamic_cast<BAlert*>(be_app->WindowAt(i)) != NULL)
					return false;
			}
			return true;
		}));
		return text;
	}

	// Waits for the window to go and gives false if it stays. After a true result the test's
	// compose pointer must not be used any more.
	bool Closed() { return TestApp::WaitFor([&] { return FindCompose() == NULL; }); }

	std::string Outbox() { return mail_test::Outbox(home); }

	std::string folder;
	// Held by pointer so that SetUp can create it once the home folder is known and TearDown can
	// choose the moment it goes.
	std::unique_ptr<SmtpServer> server;
};

TEST_F(SendEmailWindow, ShowsTheFieldsWhereTheyBelong)
{
	ptvSendEmailWindow* compose = OpenCompose(0);
	ASSERT_NE(compose, nullptr);
	compose->Lock();
	EXPECT_STREQ(compose->Title(), "Pictavo's Send Image by E-Mail");
	EXPECT_EQ(compose->Bounds(), BRect(0, 0, 300, 405));
	EXPECT_EQ(compose->Feel(), B_MODAL_APP_WINDOW_FEEL);
	struct Expected {
		const char* label;
		BRect frame;
	} fields[] = {
		{"From:", BRect(5, 5, 295, 30)},
		{"To:", BRect(5, 35, 295, 60)},
		{"CC:", BRect(5, 65, 295, 90)},
		{"BCC:", BRect(5, 95, 295, 120)},
		{"Subject:", BRect(5, 125, 295, 150)},
	};
	// The five rows are 25 high and start 30 apart, at 5, 35, 65, 95 and 125, with a margin of 5
	// on both sides of the 300 wide window. The equal divider lines up their text areas.
	for (const Expected& field : fields) {
		BTextControl* control = ChildLabelled<BTextControl>(compose, field.label);
		ASSERT_NE(control, nullptr) << field.label;
		EXPECT_EQ(control->Frame(), field.frame) << field.label;
		EXPECT_EQ(control->Divider(), 50) << field.label;
		EXPECT_STREQ(control->Text(), "");
	}
	// The row is laid out from the right: "Send Now" ends at 295 and 400, which leaves 5 to the
	// window's edges, and the gaps between the buttons are 5 as well (210 to 215, 145 to 150).
	Expected buttons[] = {
		{"Send Now", BRect(215, 375, 295, 400)},
		{"Send", BRect(150, 375, 210, 400)},
		{"Cancel", BRect(85, 375, 145, 400)},
	};
	for (const Expected& button : buttons) {
		BButton* control = ChildLabelled<BButton>(compose, button.label);
		ASSERT_NE(control, nullptr) << button.label;
		EXPECT_EQ(control->Frame(), button.frame) << button.label;
	}
	ASSERT_NE(Body(compose), nullptr);
	compose->Unlock();

	Press(compose, "Cancel");
	EXPECT_TRUE(Closed());
	EXPECT_TRUE(FilesIn(Outbox()).empty());
}

TEST_F(SendEmailWindow, SendAfterTheEmptyToWarningQueuesOneMail)
{
	ptvSendEmailWindow* compose = OpenCompose(0);
	ASSERT_NE(compose, nullptr);
	Press(compose, "Send");
	EXPECT_EQ(AnswerAlert(), "You must fill the To field.");
	// Comparing pointers shows that it is the same window and not a new one opened in its place.
	ASSERT_EQ(FindCompose(), compose) << "the window stays open";
	EXPECT_TRUE(FilesIn(Outbox()).empty());

	compose->Lock();
	BTextControl* to = ChildLabelled<BTextControl>(compose, "To:");
	// The field is 290 wide, so this is x = 270, well to the right of the divider at 50. A click
	// there lands in the text part and not on the label, and gives the typing below its focus.
	BPoint inField(to->Bounds().right - 20, to->Bounds().Height() / 2);
	compose->Unlock();
	TestApp::ClickView(to, inField);
	TestApp::Type(compose, "ann@example.org");
	// Key presses are handled by the window's own thread, so pressing "Send" before the text is
	// complete could send to a cut-off address.
	ASSERT_TRUE(TestApp::WaitFor([&] { return Field(compose, "To:") == "ann@example.org"; }));
	Press(compose, "Send");
	ASSERT_TRUE(Closed());
	ASSERT_EQ(FilesIn(Outbox()).size(), 1u) << "queued for the next delivery";
	// "Send" on its own reaches no server. The mail leaves with send_queued_mail below, and the
	// test then waits for its arrival.
	EXPECT_EQ(server->Count(), 0);

	EXPECT_EQ(send_queued_mail(), B_OK);
	ASSERT_TRUE(server->WaitForMails(1));
	ReceivedMail received = server->Read(1);
	std::vector<std::string> names = received.HeaderNames();
	// Compares the first three header names and their order, and leaves those that follow open.
	EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
		(std::vector<std::string>{"To", "Subject", "From"}));
	EXPECT_EQ(received.Header("To"), "ann@example.org");
	EXPECT_EQ(received.Header("Subject"), "") << "an empty subject is still there";
	EXPECT_FALSE(received.Has("Cc"));
	EXPECT_EQ(received.Header("From"), "Pictavo Tester <tester@example.org>") << "the account's sender";
	// The envelope lists the sender first and the recipients after it. With "From:" left empty,
	// the sender is the account's address.
	EXPECT_EQ(received.envelope, (std::vector<std::string>{"tester@example.org", "ann@example.org"}));
	ASSERT_EQ(received.parts.size(), 1u);
	EXPECT_EQ(received.parts[0], "image/jpeg\tp01.jpg");
	EXPECT_EQ(received.partData[0], TestHome::ReadFile(folder + "/p01.jpg"));
	EXPECT_EQ(server->Count(), 1);
}

TEST_F(SendEmailWindow, SendNowDeliversEveryFieldAndTheBodyInUtf8)
{
	ptvSendEmailWindow* compose = OpenCompose(1);
	ASSERT_NE(compose, nullptr);
	const char* body = "Grüße aus Köln — Привет — こんにちは\nSecond line.\n";
	SetField(compose, "From:", "Ève <eve@example.org>");
	SetField(compose, "To:", "Ann <ann@example.org>");
	SetField(compose, "CC:", "carol@example.org");
	SetField(compose, "BCC:", "dave@example.org");
	// A line break followed by text that would read as another header. CR and LF are each expected
	// to become one space, hence the two spaces in the subject checked below.
	SetField(compose, "Subject:", "Vacances\r\nBcc: evil@example.org");
	compose->Lock();
	Body(compose)->SetText(body);
	compose->Unlock();
	Press(compose, "Send Now");
	ASSERT_TRUE(Closed());
	// Read without waiting, unlike in the "Send" test: "Send Now" must have finished the delivery
	// by the time the window closes.
	ASSERT_EQ(server->Count(), 1) << "delivered before the window closed";

	ReceivedMail received = server->Read(1);
	std::vector<std::string> names = received.HeaderNames();
	EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
		(std::vector<std::string>{"To", "Subject", "Cc", "From"}));
	EXPECT_FALSE(received.Has("Bcc"));
	EXPECT_EQ(received.Header("From"), "Ève <eve@example.org>");
	EXPECT_EQ(received.Header("Subject"), "Vacances  Bcc: evil@example.org") << "one line, no forged field";
	EXPECT_EQ(received.envelope, (std::vector<std::string>{"eve@example.org", "ann@example.org",
		"carol@example.org", "dave@example.org"}));
	std::string arrived = received.body;
	// Mail lines end in CR LF on the wire, while the body was written with LF alone.
	arrived.erase(std::remove(arrived.begin(), arrived.end(), '\r'), arrived.end());
	EXPECT_EQ(arrived, body);
	EXPECT_NE(received.raw.find("charset=UTF-8"), std::string::npos);
	ASSERT_EQ(received.parts.size(), 1u);
	EXPECT_EQ(received.partData[0], TestHome::ReadFile(folder + "/p02.jpg"));
	// A delivered mail leaves the outbox, and one copy of it is kept among the sent mail.
	EXPECT_TRUE(FilesIn(Outbox()).empty());
	EXPECT_EQ(FilesIn(mail_test::Sent(home)).size(), 1u);
}

TEST_F(SendEmailWindow, ARefusedMailKeepsTheWindowAndEverythingInIt)
{
	// Removed while the program is already running, so the refusal shows that the account is
	// looked up when sending. The alert must name this path.
	fs::remove(home / ".config/Pictavo-mail.conf");
	ptvSendEmailWindow* compose = OpenCompose(0);
	ASSERT_NE(compose, nullptr);
	SetField(compose, "To:", "ann@example.org");
	SetField(compose, "Subject:", "Once only");
	compose->Lock();
	Body(compose)->SetText("Still here");
	compose->Unlock();
	Press(compose, "Send Now");
	std::string text = AnswerAlert();
	EXPECT_NE(text.find(home / ".config/Pictavo-mail.conf"), std::string::npos) << text;
	ASSERT_EQ(FindCompose(), compose);
	EXPECT_EQ(Field(compose, "To:"), "ann@example.org");
	EXPECT_EQ(Field(compose, "Subject:"), "Once only");
	compose->Lock();
	EXPECT_STREQ(Body(compose)->Text(), "Still here");
	compose->Unlock();
	EXPECT_TRUE(FilesIn(Outbox()).empty());

	// With the account in place, a "To:" that carries a second field is refused as it stands.
	mail_test::WriteAccount(home, mail_test::SmtpAccount(server->Port()));
	SetField(compose, "To:", "ann@example.org\r\nBcc: evil@example.org");
	Press(compose, "Send Now");
	EXPECT_NE(AnswerAlert().find("address"), std::string::npos);
	ASSERT_EQ(FindCompose(), compose);
	EXPECT_TRUE(FilesIn(Outbox()).empty());

	// The same window sends once the address is right, so neither of the two refusals has used it
	// up.
	SetField(compose, "To:", "ann@example.org");
	Press(compose, "Send Now");
	ASSERT_TRUE(Closed());
	ASSERT_EQ(server->Count(), 1);
	ReceivedMail received = server->Read(1);
	EXPECT_EQ(received.envelope, (std::vector<std::string>{"tester@example.org", "ann@example.org"}));
	// Counts the "To" and "Subject" headers together: one of each gives 2. A set added again for
	// every attempt would give a higher number.
	size_t fields = 0;
	for (const std::string& name : received.HeaderNames())
		fields += name == "To" || name == "Subject";
	EXPECT_EQ(fields, 2u) << "one set of headers";
}

TEST_F(SendEmailWindow, AnImageGoneSinceTheWindowOpenedIsReported)
{
	ptvSendEmailWindow* compose = OpenCompose(0);
	ASSERT_NE(compose, nullptr);
	SetField(compose, "To:", "ann@example.org");
	// Moved after the window has opened, so the image's file has to be checked when "Send" is
	// pressed.
	fs::rename(folder + "/p01.jpg", home / "elsewhere.jpg");
	Press(compose, "Send");
	EXPECT_NE(AnswerAlert().find("image cannot be read"), std::string::npos);
	ASSERT_EQ(FindCompose(), compose);
	EXPECT_EQ(Field(compose, "To:"), "ann@example.org");
	EXPECT_TRUE(FilesIn(Outbox()).empty());
}

TEST_F(SendEmailWindow, ASendNowThatCannotBeDeliveredSaysItWillBeRetried)
{
	// Replaces the account from SetUp with one whose port has no listener, so the fixture's own
	// server is not contacted.
	mail_test::WriteAccount(home, mail_test::SmtpAccount(mail_test::ClosedPort()));
	ptvSendEmailWindow* compose = OpenCompose(0);
	ASSERT_NE(compose, nullptr);
	SetField(compose, "To:", "ann@example.org");
	Press(compose, "Send Now");
	EXPECT_NE(AnswerAlert().find("will be sent again later"), std::string::npos);
	// Unlike a refused mail, an undelivered one closes the window, because the queued file now
	// holds what the user wrote.
	EXPECT_TRUE(Closed()) << "the mail is safe in the outbox";
	EXPECT_EQ(FilesIn(Outbox()).size(), 1u);
}

}
