// The mail kit: BMailMessage composes one outgoing mail (header fields, text, enclosures) and hands it to the
// mail service, which keeps every mail in an outbox until a transport has delivered it.
//
// On Linux the service lives inside the program. Send() writes the whole mail as an RFC 5322 file into
// $XDG_DATA_HOME/Pictavo/mail/outbox/ before anything else happens; delivered mail moves to .../mail/sent/.
// Delivery runs on a thread of its own: at once for Send(true) (the caller waits for the outcome), when the
// application starts, and every ten minutes while it runs. The account (SMTP server or the local sendmail)
// is read from $XDG_CONFIG_HOME/Pictavo-mail.conf at each delivery; the SMTP password comes only from the
// user's ~/.netrc. The format of mail.conf is described in the README.
//
// A BMailMessage belongs to one thread at a time.
#ifndef _E_MAIL_H
#define _E_MAIL_H

#include <SupportDefs.h>
#include <UTF8.h>

class BPath;
struct entry_ref;

enum mail_flags {
	B_MAIL_PENDING = 1,
	B_MAIL_SENT = 2,
	B_MAIL_SAVE = 4
};

#define B_MAIL_TYPE "text/x-email"

// Attributes of a mail file.
#define B_MAIL_ATTR_NAME "MAIL:name"
#define B_MAIL_ATTR_STATUS "MAIL:status"
#define B_MAIL_ATTR_PRIORITY "MAIL:priority"
#define B_MAIL_ATTR_TO "MAIL:to"
#define B_MAIL_ATTR_CC "MAIL:cc"
#define B_MAIL_ATTR_FROM "MAIL:from"
#define B_MAIL_ATTR_SUBJECT "MAIL:subject"
#define B_MAIL_ATTR_REPLY "MAIL:reply"
#define B_MAIL_ATTR_WHEN "MAIL:when"
#define B_MAIL_ATTR_FLAGS "MAIL:flags"
#define B_MAIL_ATTR_RECIPIENTS "MAIL:recipients"
#define B_MAIL_ATTR_MIME "MAIL:mime"
#define B_MAIL_ATTR_HEADER "MAIL:header_length"
#define B_MAIL_ATTR_CONTENT "MAIL:content_length"

// Header field names as AddHeaderField takes them: the name, its colon and one space.
#define B_MAIL_TO "To: "
#define B_MAIL_CC "Cc: "
#define B_MAIL_BCC "Bcc: "
#define B_MAIL_FROM "From: "
#define B_MAIL_DATE "Date: "
#define B_MAIL_REPLY "Reply-To: "
#define B_MAIL_SUBJECT "Subject: "
#define B_MAIL_PRIORITY "Priority: "

// The mail error codes (B_MAIL_NO_DAEMON: no account is set up; B_MAIL_UNKNOWN_USER: the server refused a
// sender or recipient; B_MAIL_ACCESS_ERROR: the server or the sendmail program could not be used ...) are
// those of Errors.h.

// Kit extension: text that goes out in UTF-8 as it stands, so that every language arrives intact. The
// B_*_CONVERSION codes convert the UTF-8 text into that character set first (what it cannot hold becomes
// "?").
#define B_MAIL_UTF8_CONVERSION ((uint32)-2)

// Delivers every mail of the outbox now and waits for the outcome: B_OK when every one has left, else the
// first failure (the mails that failed stay queued).
status_t send_queued_mail(void);

// Kit extension: the account file (mail.conf), whether or not it exists yet.
status_t get_mail_account_path(BPath* path);

class BMailMessage {
public:
	BMailMessage();
	~BMailMessage();

	// text is UTF-8; encoding says which character set the part goes out in. clobber replaces the text
	// added so far; otherwise the text becomes one more text part.
	status_t AddContent(const char* text, int32 length, uint32 encoding = B_ISO1_CONVERSION,
		bool clobber = false);
	// The same with the character set named as in MIME ("UTF-8", "ISO-8859-2" ...).
	status_t AddContent(const char* text, int32 length, const char* encoding, bool clobber = false);

	// A file, sent base64-encoded with its MIME type and name. The file is read when the mail is sent;
	// clobber removes the enclosures added so far.
	status_t AddEnclosure(entry_ref* ref, bool clobber = false);
	status_t AddEnclosure(const char* path, bool clobber = false);
	status_t AddEnclosure(const char* mimeType, void* data, int32 length, bool clobber = false);

	// fieldName is "To: ", "Subject: " and the like (B_MAIL_TO ...). A value holding CR or LF, or an address
	// field that is not a list of addresses, is refused with B_BAD_VALUE. clobber replaces the field's
	// earlier value; otherwise an address field gains the new addresses and any other field keeps its
	// first value. The value goes out in UTF-8 (RFC 2047 where it is not plain ASCII), or in the character
	// set the encoding names.
	status_t AddHeaderField(uint32 encoding, const char* fieldName, const char* text, bool clobber = false);
	status_t AddHeaderField(const char* fieldName, const char* text, bool clobber = false);

	// Writes the mail into the outbox, then delivers it at once when sendNow is true (waiting for the
	// outcome), or leaves it for the next regular delivery. Nothing is queued when no account is set up
	// (B_MAIL_NO_DAEMON), when there is no recipient (B_MAIL_NO_RECIPIENT) or when the mail cannot be
	// written whole. removeWhenDone deletes the mail once delivered instead of keeping it in sent/.
	status_t Send(bool sendNow = false, bool removeWhenDone = false);

	// Kit extension: whether the last Send() put the mail into the outbox (a failed delivery leaves it
	// there for the next one).
	bool IsQueued() const;

private:
	BMailMessage(const BMailMessage&) = delete;
	BMailMessage& operator=(const BMailMessage&) = delete;

	struct Data;
	Data* fData;
};

#endif
