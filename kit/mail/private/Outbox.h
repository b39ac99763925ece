// The outbox ($XDG_DATA_HOME/Pictavo/mail/outbox/) and the sent folder beside it. Every queued mail is one
// RFC 5322 file "<time>-<process>-<n>.eml" (".once.eml" when it is removed after delivery), written whole
// before it gets that name; names sort in queue order. Hidden files are temporaries of a write in progress.
#ifndef _MAIL_OUTBOX_H
#define _MAIL_OUTBOX_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace mail {

struct MailAccount;

namespace outbox {

std::string Folder();
std::string SentFolder();
// Creates the outbox (and its parents) for the user alone.
status_t MakeFolder();
std::string NewName(bool removeWhenDone);
// Queued mail, oldest first.
std::vector<std::string> List();
bool HasMail();

}

// A queued mail read back for delivery: the envelope from its address fields and what goes over the wire,
// which is the file without its Bcc field.
struct QueuedMail {
	std::string path;
	std::string sender;
	std::vector<std::string> recipients;
	std::string header;		// the header block without Bcc, ending in the empty line
	off_t bodyOffset = 0;
	off_t size = 0;
	bool removeWhenDone = false;

	// B_MAIL_INVALID_MAIL for a file that is not a mail; B_MAIL_NO_RECIPIENT when it has no recipient.
	static status_t Read(const std::string& path, QueuedMail* mail);
	// Moves the delivered file to sent/ (or removes it).
	status_t Delivered() const;
};

}

#endif
