// The mail account of $XDG_CONFIG_HOME/Pictavo-mail.conf: lines of "key = value", "#" starts a comment.
//   transport  smtp (default) or sendmail
//   server     the SMTP server's host name or address     port  its port (25, 587 or 465 by security)
//   security   none, starttls (default) or tls              user  the login, when the server wants one
//   from       the sender when the mail names none          sendmail  the program (/usr/sbin/sendmail)
//   ca_file    certificates to trust instead of the system's (a server with its own certificate)
// The password is never read from this file: it comes from the user's ~/.netrc entry for the server.
#ifndef _MAIL_MAIL_ACCOUNT_H
#define _MAIL_MAIL_ACCOUNT_H

#include <SupportDefs.h>

#include <string>

namespace mail {

struct MailAccount {
	enum Transport { kSmtp, kSendmail };
	enum Security { kNone, kStartTls, kTls };

	Transport transport = kSmtp;
	std::string server;
	int port = 0;
	Security security = kStartTls;
	std::string user;
	std::string from;
	std::string sendmail = "/usr/sbin/sendmail";
	std::string caFile;

	// B_OK for a usable account; B_MAIL_NO_DAEMON when the file is missing or does not describe one.
	static status_t Load(MailAccount* account);
	static std::string Path();
	// ~/.netrc
	static std::string NetrcPath();
	// The password of ~/.netrc's entry for server and user ("machine", else "default"); false when there is
	// none. The caller wipes it once used.
	static bool NetrcPassword(const std::string& server, const std::string& user, std::string* password);
};

}

#endif
