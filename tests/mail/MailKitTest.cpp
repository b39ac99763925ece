// The mail kit against a real SMTP server on loopback and a stand-in for sendmail: what arrives (headers,
// body, enclosure, envelope), what is refused, and what happens to the outbox when delivery fails.
#include "MailFixtures.h"

#include <E-mail.h>
#include <mail/private/MailDelivery.h>

#include <TestApp.h>

#include <atomic>
#include <set>
#include <thread>

using namespace mail_test;

namespace {

// Gives each test its own home folder, while the delivery object behind Default() is shared by the
// whole process. What a test does to that object has to be undone in TearDown().
class MailKit : public ::testing::Test {
protected:
	void TearDown() override
	{
		// Runs before the home member is destroyed, so the delivery is stopped while its folders
		// still exist.
		mail::MailDelivery::Default().Stop();
		// Ten minutes, so that the 100 ms rounds one test sets do not carry over into the next.
		mail::MailDelivery::Default().SetInterval(600000000);
	}

	// Copies the same picture under the wanted name, so that a test can choose the enclosure's
	// file name freely.
	std::string Photo(const std::string& name)
	{
		std::string path = home / name;
		fs::copy_file(kPhotos + "photo_a.jpg", path);
		return path;
	}

	// Mail travels with CRLF line ends while the tests write plain line feeds, so the carriage
	// returns go before comparing.
	static std::string LfLines(std::string text)
	{
		text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
		return text;
	}

	TestHome home;
};

TEST_F(MailKit, ComposesOneMimeMailAndDeliversItOverSmtp)
{
	SmtpServer server(home / "received");
	ASSERT_TRUE(server.IsRunning());
	WriteAccount(home, SmtpAccount(server.Port()));
	// The accents and the length make the file name need both encoding and folding in the part's
	// header.
	std::string image = Photo("Été à la plage, avec une très longue légende qui ne tient pas sur une ligne.jpg");
	const std::string subject = "Grüße aus Köln — 日本語の件名もあります, and a subject long enough to need folding";
	// Each line is hard to carry unchanged: a leading dot marks the end of the data in SMTP, "From
	// " is escaped by some mail software, 200 letters exceed the line limit checked below, and a
	// space at a line's end is easily lost.
	const std::string body = "Bonjour,\n\nΚαλημέρα, Привет, こんにちは.\n.a line that starts with a dot\n"
		"From the beach\n" + std::string(200, 'x') + " trailing space \n";

	BMailMessage mail;
	EXPECT_EQ(mail.AddHeaderField(B_MAIL_TO, "Zoë Ünal <zoe@example.org>, bob@example.org"), B_OK);
	EXPECT_EQ(mail.AddHeaderField(B_MAIL_SUBJECT, subject.c_str()), B_OK);
	EXPECT_EQ(mail.AddHeaderField(B_MAIL_CC, "carol@example.org"), B_OK);
	EXPECT_EQ(mail.AddHeaderField(B_MAIL_BCC, "dave@example.org"), B_OK);
	EXPECT_EQ(mail.AddHeaderField(B_MAIL_FROM, "Ève Dupont <eve@example.org>"), B_OK);
	EXPECT_EQ(mail.AddContent(body.c_str(), body.size(), B_MAIL_UTF8_CONVERSION), B_OK);
	EXPECT_EQ(mail.AddEnclosure(image.c_str()), B_OK);
	ASSERT_EQ(mail.Send(true), B_OK);
	ASSERT_TRUE(server.WaitForMails(1));

	ReceivedMail received = server.Read(1);
	EXPECT_EQ(received.envelope.front(), "eve@example.org");
	// The first entry is the sender and is skipped. A set is compared because the order of the
	// recipients does not matter.
	EXPECT_EQ(std::set<std::string>(received.envelope.begin() + 1, received.envelope.end()),
		(std::set<std::string>{"zoe@example.org", "bob@example.org", "carol@example.org", "dave@example.org"}));
	// The fields arrive in the order they were added, with Bcc taken out from between Cc and From.
	std::vector<std::string> names = received.HeaderNames();
	EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
		(std::vector<std::string>{"To", "Subject", "Cc", "From"}));
	EXPECT_FALSE(received.Has("Bcc")) << "Bcc is delivered to, never shown";
	EXPECT_EQ(received.Header("To"), "Zoë Ünal <zoe@example.org>, bob@example.org");
	EXPECT_EQ(received.Header("Subject"), subject);
	EXPECT_EQ(received.Header("From"), "Ève Dupont <eve@example.org>");
	EXPECT_TRUE(received.Has("Date"));
	EXPECT_TRUE(received.Has("Message-ID"));
	EXPECT_EQ(received.Header("MIME-Version"), "1.0");
	// Searching backwards from position 0 can match only at the start, so this asks whether the
	// value begins with the text. The boundary that follows is different each time.
	EXPECT_EQ(received.Header("Content-Type").rfind("multipart/mixed;", 0), 0u);
	EXPECT_EQ(LfLines(received.body), body);
	ASSERT_EQ(received.parts.size(), 1u);
	EXPECT_EQ(received.parts[0], "image/jpeg\t" + fs::path(image).filename().string());
	EXPECT_EQ(received.partData[0], TestHome::ReadFile(image));
	// Lines() keeps the carriage return, so 79 allows 78 characters and the CR. The encoded
	// headers, the 200 letters and the picture all have to be wrapped to pass.
	for (const std::string& line : Lines(received.raw))
		EXPECT_LE(line.size(), 79u) << line;

	// A delivered mail leaves the outbox, and one copy appears in the sent folder.
	EXPECT_TRUE(FilesIn(Outbox(home)).empty());
	std::vector<std::string> sent = FilesIn(Sent(home));
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_NE(TestHome::ReadFile(sent[0]).find("Bcc: dave@example.org\r\n"), std::string::npos)
		<< "the copy kept in sent/ remembers whom it went to";
}

TEST_F(MailKit, RefusesWhatWouldBreakTheHeader)
{
	SmtpServer server(home / "received");
	ASSERT_TRUE(server.IsRunning());
	WriteAccount(home, SmtpAccount(server.Port()));
	// One message takes all the refused fields and is then sent, so the test also shows that a
	// refused field leaves nothing behind in it.
	BMailMessage mail;
	struct Case {
		const char* field;
		const char* value;
		status_t expected;
	} cases[] = {
		{B_MAIL_TO, "a@example.org\r\nBcc: evil@example.org", B_BAD_VALUE},
		{B_MAIL_SUBJECT, "Hi\nBcc: evil@example.org", B_BAD_VALUE},
		{B_MAIL_CC, "c@example.org\r", B_BAD_VALUE},
		{"X-Note: ", "one\rtwo", B_BAD_VALUE},
		{"Bad Name: ", "x", B_BAD_VALUE},
		{"Content-Type: ", "text/html", B_MAIL_UNKNOWN_FIELD},
		{B_MAIL_TO, "not an address", B_BAD_VALUE},
		{B_MAIL_TO, "a@", B_BAD_VALUE},
		{B_MAIL_TO, "Ann <ann@example.org", B_BAD_VALUE},
		// A line break taken out of "a@x\r\nBcc: evil@y" leaves this: no group name holds an address.
		{B_MAIL_TO, "a@example.org Bcc: evil@example.org", B_BAD_VALUE},
		// The local sendmail splits its arguments at commas: a quoted local part must not hold one.
		{B_MAIL_TO, "\"ann,evil@example.org\"@example.org", B_BAD_VALUE},
		{B_MAIL_TO, "\"a>b\"@example.org", B_BAD_VALUE},
	};
	for (const Case& c : cases)
		EXPECT_EQ(mail.AddHeaderField(c.field, c.value), c.expected) << c.field << c.value;

	// After the refusals the same message still accepts a good address and goes out.
	ASSERT_EQ(mail.AddHeaderField(B_MAIL_TO, "a@example.org"), B_OK);
	ASSERT_EQ(mail.Send(true), B_OK);
	ASSERT_TRUE(server.WaitForMails(1));
	ReceivedMail received = server.Read(1);
	// A single recipient proves that none of the refused addresses got into the envelope. The
	// sender comes from the account, since no From field was added.
	EXPECT_EQ(received.envelope, (std::vector<std::string>{"tester@example.org", "a@example.org"}));
	EXPECT_EQ(received.raw.find("evil"), std::string::npos);
	EXPECT_EQ(received.Header("From"), "Pictavo Tester <tester@example.org>") << "the account's sender";
}

TEST_F(MailKit, SendQueuesAndTheNextDeliveryTakesIt)
{
	SmtpServer server(home / "received");
	ASSERT_TRUE(server.IsRunning());
	WriteAccount(home, SmtpAccount(server.Port()));
	// The mail to be kept is queued first, so it is expected first in the sorted outbox and first
	// at the server.
	for (bool removeWhenDone : {false, true}) {
		BMailMessage mail;
		mail.AddHeaderField(B_MAIL_TO, "ann@example.org");
		mail.AddHeaderField(B_MAIL_SUBJECT, removeWhenDone ? "removed" : "kept");
		ASSERT_EQ(mail.Send(false, removeWhenDone), B_OK);
		EXPECT_TRUE(mail.IsQueued());
	}
	// Both message objects are gone by now, so what is delivered below comes from the files in the
	// outbox alone.
	std::vector<std::string> queued = FilesIn(Outbox(home));
	ASSERT_EQ(queued.size(), 2u);
	EXPECT_NE(TestHome::ReadFile(queued[0]).find("Subject: kept\r\n"), std::string::npos);
	EXPECT_EQ(server.Count(), 0) << "\"Send\" leaves the mail for the next delivery";

	EXPECT_EQ(send_queued_mail(), B_OK);
	ASSERT_TRUE(server.WaitForMails(2));
	EXPECT_EQ(server.Read(1).Header("Subject"), "kept") << "oldest first";
	EXPECT_TRUE(FilesIn(Outbox(home)).empty());
	std::vector<std::string> sent = FilesIn(Sent(home));
	// Both mails were delivered, but only the one sent without removeWhenDone has a copy.
	ASSERT_EQ(sent.size(), 1u) << "removeWhenDone leaves no copy";
	EXPECT_NE(TestHome::ReadFile(sent[0]).find("Subject: kept"), std::string::npos);
}

TEST_F(MailKit, QueuedMailGoesAtStartUpAndEveryRound)
{
	SmtpServer server(home / "received");
	ASSERT_TRUE(server.IsRunning());
	WriteAccount(home, SmtpAccount(server.Port()));
	{
		BMailMessage mail;
		mail.AddHeaderField(B_MAIL_TO, "ann@example.org");
		ASSERT_EQ(mail.Send(false), B_OK);
		// Stops the delivery before the application starts, so that its start is what sends the
		// waiting mail.
		mail::MailDelivery::Default().Stop();
	}
	{
		TestApp app;
		ASSERT_TRUE(app.IsRunning());
		EXPECT_TRUE(server.WaitForMails(1)) << "an application that starts delivers what waits";
		// The server has the mail a moment before the kit hears its answer.
		EXPECT_TRUE(WaitUntil([&] { return FilesIn(Outbox(home)).empty(); }));
	}

	// Regular rounds, made short here; nobody asks for this one.
	mail::MailDelivery::Default().SetInterval(100000);
	// Sent without asking for delivery and with no call to send_queued_mail(), so the 100 ms round
	// set above has to pick it up.
	BMailMessage later;
	later.AddHeaderField(B_MAIL_TO, "bob@example.org");
	ASSERT_EQ(later.Send(false), B_OK);
	// The server's folder still holds the first mail, so the second one makes the count 2.
	EXPECT_TRUE(server.WaitForMails(2));
	EXPECT_TRUE(WaitUntil([&] { return FilesIn(Outbox(home)).empty(); }));
}

TEST_F(MailKit, AServerThatIsDownKeepsTheMailForALaterDelivery)
{
	WriteAccount(home, SmtpAccount(ClosedPort()));
	BMailMessage mail;
	mail.AddHeaderField(B_MAIL_TO, "ann@example.org");
	mail.AddHeaderField(B_MAIL_SUBJECT, "patience");
	// The failure is reported, yet the mail counts as queued: an error from Send() does not mean
	// that the mail is lost.
	EXPECT_NE(mail.Send(true), B_OK);
	EXPECT_TRUE(mail.IsQueued());
	std::vector<std::string> queued = FilesIn(Outbox(home));
	ASSERT_EQ(queued.size(), 1u);
	// Keeps the exact bytes from the outbox for the comparison at the end.
	std::string kept = TestHome::ReadFile(queued[0]);

	SmtpServer server(home / "received");
	ASSERT_TRUE(server.IsRunning());
	// The account now names the running server's port. The queued mail reaches it, so the account
	// is looked up at delivery and not fixed when the mail was queued.
	WriteAccount(home, SmtpAccount(server.Port()));
	EXPECT_EQ(send_queued_mail(), B_OK);
	ASSERT_TRUE(server.WaitForMails(1));
	EXPECT_EQ(server.Read(1).Header("Subject"), "patience");
	EXPECT_TRUE(FilesIn(Outbox(home)).empty());
	ASSERT_EQ(FilesIn(Sent(home)).size(), 1u);
	// The copy equals the first queued file byte for byte, so a later delivery sends the stored
	// mail as it is and does not compose it anew.
	EXPECT_EQ(TestHome::ReadFile(FilesIn(Sent(home))[0]), kept);
}

TEST_F(MailKit, StoppingInterruptsADeliveryThatHangs)
{
	// A server that takes the connection and never says a word.
	int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	struct sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
	ASSERT_EQ(listen(listener, 4), 0);
	getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
	WriteAccount(home, SmtpAccount(ntohs(address.sin_port)));

	BMailMessage mail;
	mail.AddHeaderField(B_MAIL_TO, "ann@example.org");
	ASSERT_EQ(mail.Send(false), B_OK);
	// Starts at 1, which is neither B_OK nor an error code, so a result that was never stored
	// can't pass for B_INTERRUPTED.
	std::atomic<status_t> delivered(1);
	// Delivery blocks on the silent server, so it needs a thread of its own.
	std::thread sender([&] { delivered = send_queued_mail(); });
	// Returns once the delivery has connected, so Stop() below meets a delivery that is under way
	// and not one yet to begin.
	int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
	EXPECT_GE(connection, 0);

	std::atomic<bool> stopped(false);
	// Stop() runs on its own thread so that the test can time it and report after 20 seconds if it
	// has not returned.
	std::thread stopper([&] {
		mail::MailDelivery::Default().Stop();
		stopped = true;
	});
	EXPECT_TRUE(WaitUntil([&] { return stopped.load(); }, 20000000)) << "the delivery thread ends on request";
	stopper.join();
	sender.join();
	EXPECT_EQ(delivered.load(), B_INTERRUPTED);
	EXPECT_EQ(FilesIn(Outbox(home)).size(), 1u) << "the mail waits for the next run";
	// The connection stays open until here. Closing it earlier would end the delivery by itself
	// and prove nothing about Stop().
	close(connection);
	close(listener);
}

TEST_F(MailKit, WithoutAUsableAccountNothingIsQueued)
{
	// Each entry lacks or spoils one thing: no file, an unknown transport, no server, a space or a
	// path in the host name, port 0, no sender, a sendmail without a full path, and lines that are
	// no settings. The null entry has to be first, because an account file stays in the home once
	// it is written.
	const char* accounts[] = {
		nullptr,
		"transport = pigeon\n",
		"transport = smtp\nfrom = a@example.org\n",
		"server = mail example.org\nfrom = a@example.org\n",
		"server = example.org/evil?x=1\nfrom = a@example.org\n",
		"server = example.org\nport = 0\nfrom = a@example.org\n",
		"server = example.org\n",		// nobody to send as
		"transport = sendmail\nsendmail = sendmail\n",
		"just some words\n",
	};
	for (const char* account : accounts) {
		if (account != nullptr)
			WriteAccount(home, account);
		BMailMessage mail;
		mail.AddHeaderField(B_MAIL_TO, "ann@example.org");
		EXPECT_EQ(mail.Send(true), B_MAIL_NO_DAEMON) << (account != nullptr ? account : "no file");
		// Unlike a server that is down, an account that can't be used keeps the mail out of the
		// outbox altogether.
		EXPECT_FALSE(mail.IsQueued());
	}
	// This account is valid but its port is closed, so B_MAIL_NO_RECIPIENT shows that the
	// recipients are checked before any connection is tried.
	WriteAccount(home, SmtpAccount(ClosedPort()));
	BMailMessage nobody;
	nobody.AddHeaderField(B_MAIL_SUBJECT, "to nobody");
	EXPECT_EQ(nobody.Send(true), B_MAIL_NO_RECIPIENT);
	EXPECT_TRUE(FilesIn(Outbox(home)).empty());
}

TEST_F(MailKit, SendmailGetsAnArgumentListAndTheMailWithoutBcc)
{
	std::string folder = home.MakeFolder("sendmail");
	std::string program = folder + "/sendmail";
	fs::copy_file(kScripts + "/sendmail_standin.sh", program);
	WriteAccount(home, "transport = sendmail\nsendmail = " + program + "\nfrom = tester@example.org\n");

	BMailMessage mail;
	// The dollar sign and backquotes would be expanded by a shell. They have to arrive unchanged,
	// which shows that the program is started with an argument list.
	mail.AddHeaderField(B_MAIL_TO, "o'neil$HOME`id`@example.org");
	// This address looks like an option. The "--" expected before the recipients makes sendmail
	// read it as an address.
	mail.AddHeaderField(B_MAIL_BCC, "-oQ/tmp@example.org");
	mail.AddHeaderField(B_MAIL_SUBJECT, "local");
	// 8 is the length of the text: two words of three letters and two line feeds.
	mail.AddContent("one\ntwo\n", 8, B_MAIL_UTF8_CONVERSION);
	ASSERT_EQ(mail.Send(true), B_OK);
	EXPECT_EQ(Lines(TestHome::ReadFile(folder + "/1.args")),
		(std::vector<std::string>{"-i", "-f", "tester@example.org", "--", "o'neil$HOME`id`@example.org",
			"-oQ/tmp@example.org"}));
	std::string piped = TestHome::ReadFile(folder + "/1.mail");
	EXPECT_EQ(piped.find('\r'), std::string::npos) << "local line ends";
	// The Bcc address was among the arguments above, but the piped text must not name it.
	EXPECT_EQ(piped.find("Bcc"), std::string::npos);
	EXPECT_NE(piped.find("Subject: local\n"), std::string::npos);
	// The empty line ends the header, so this finds the body right behind it.
	EXPECT_NE(piped.find("\n\none\ntwo\n"), std::string::npos);
	EXPECT_EQ(FilesIn(Sent(home)).size(), 1u);

	// A sendmail that fails keeps the mail for the next delivery.
	home.WriteFile("sendmail/fail", "");
	BMailMessage second;
	second.AddHeaderField(B_MAIL_TO, "ann@example.org");
	EXPECT_EQ(second.Send(true), B_MAIL_ACCESS_ERROR);
	EXPECT_TRUE(second.IsQueued());
	EXPECT_EQ(FilesIn(Outbox(home)).size(), 1u);
	fs::remove(folder + "/fail");
	EXPECT_EQ(send_queued_mail(), B_OK);
	EXPECT_TRUE(FilesIn(Outbox(home)).empty());
	// The failed run counted as the second, so the retry is recorded as the third.
	EXPECT_EQ(Lines(TestHome::ReadFile(folder + "/3.args")).back(), "ann@example.org");
}

TEST_F(MailKit, TlsWithThePasswordFromNetrc)
{
	std::string cert = home / "cert.pem";
	std::string key = home / "key.pem";
	std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
		" -addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
	ASSERT_EQ(system(command.c_str()), 0);

	struct Case {
		ServerSecurity security;
		const char* name;
	} cases[] = {{kStartTls, "starttls"}, {kTls, "tls"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ServerOptions options;
		options.security = c.security;
		options.user = "ann";
		options.password = "s3cret-pw";
		options.cert = cert;
		options.key = key;
		// Each mode gets a folder of its own, so the count of received mails starts from 0 both
		// times.
		SmtpServer server(home / ("received-" + std::string(c.name)), options);
		ASSERT_TRUE(server.IsRunning());
		// The case's name doubles as the value of the security setting. No transport is given, and
		// the mail still goes out over SMTP.
		WriteAccount(home, "server = 127.0.0.1\nport = " + std::to_string(server.Port()) + "\nsecurity = "
			+ c.name + "\nuser = ann\nfrom = ann@example.org\nca_file = " + cert + "\n");

		home.WriteFile(".netrc", "machine 127.0.0.1 login ann password wrong-pw\n");
		BMailMessage refused;
		refused.AddHeaderField(B_MAIL_TO, "bob@example.org");
		// A refused login leaves the mail in the outbox, where the delivery below finds it.
		EXPECT_EQ(refused.Send(true), B_MAIL_WRONG_PASSWORD);
		EXPECT_EQ(FilesIn(Outbox(home)).size(), 1u);

		// The first entry has the same login but another machine, so the lookup has to go by
		// machine and pass over it.
		home.WriteFile(".netrc", "machine other.example.org login ann password nope\n"
			"machine 127.0.0.1 login ann password s3cret-pw\n");
		// Only .netrc has changed since the refusal, so the delivery must read it again and not
		// hold on to the old entry.
		EXPECT_EQ(send_queued_mail(), B_OK);
		EXPECT_TRUE(server.WaitForMails(1));
		EXPECT_TRUE(FilesIn(Outbox(home)).empty());
	}
	// The password lives in ~/.netrc alone.
	for (auto& entry : fs::recursive_directory_iterator(home.Path())) {
		if (entry.is_regular_file() && entry.path().filename() != ".netrc") {
			EXPECT_EQ(TestHome::ReadFile(entry.path()).find("s3cret"), std::string::npos) << entry.path();
		}
	}

	// Credentials never travel in the clear to another machine; refused before any connection.
	WriteAccount(home, "server = mail.example.invalid\nsecurity = none\nuser = ann\nfrom = ann@example.org\n");
	BMailMessage clear;
	clear.AddHeaderField(B_MAIL_TO, "bob@example.org");
	// The .invalid domain never resolves, so a delivery that tried to connect would fail with some
	// other error.
	EXPECT_EQ(clear.Send(true), B_NOT_ALLOWED);
	// The mail was accepted before delivery was refused, so it stays in the outbox.
	EXPECT_TRUE(clear.IsQueued());
}

TEST_F(MailKit, TheBodyGoesOutInTheCharsetItsConversionNames)
{
	SmtpServer server(home / "received");
	ASSERT_TRUE(server.IsRunning());
	WriteAccount(home, SmtpAccount(server.Port()));
	// The text is given in UTF-8, and arrives is what is left after the trip through the charset.
	// ISO-8859-1 has no euro sign, so it turns into a question mark, while ISO-8859-15 has one and
	// keeps it.
	struct Case {
		uint32 conversion;
		const char* text;
		const char* charset;
		const char* arrives;
	} cases[] = {
		{B_ISO1_CONVERSION, "Café à 5 €", "ISO-8859-1", "Café à 5 ?"},
		{B_KOI8R_CONVERSION, "Привет", "KOI8-R", "Привет"},
		{B_ISO15_CONVERSION, "5 €", "ISO-8859-15", "5 €"},
		{B_MAIL_UTF8_CONVERSION, "日本語, Ελληνικά, €", "UTF-8", "日本語, Ελληνικά, €"},
	};
	// One server takes the mails of all the cases, so n is both the count to wait for and the
	// number of the mail to read.
	int n = 0;
	for (const Case& c : cases) {
		BMailMessage mail;
		mail.AddHeaderField(B_MAIL_TO, "ann@example.org");
		ASSERT_EQ(mail.AddContent(c.text, strlen(c.text), c.conversion), B_OK);
		ASSERT_EQ(mail.Send(true), B_OK);
		ASSERT_TRUE(server.WaitForMails(++n));
		ReceivedMail received = server.Read(n);
		// The texts have no line end of their own, and the mail arrives with one added.
		EXPECT_EQ(LfLines(received.body), std::string(c.arrives) + "\n") << received.raw;
		// The header has to name the charset that was used, or a reader would decode the body
		// wrongly.
		EXPECT_NE(received.Header("Content-Type").find(std::string("charset=") + c.charset), std::string::npos)
			<< received.Header("Content-Type");
	}
}

}
