// The two ways a queued mail leaves the machine: an SMTP server through libcurl, or the local sendmail
// program. Both run on the delivery thread, give up when stop becomes true, and are bounded in time (a
// server that stops answering ends the attempt). The result is B_OK once the mail has been accepted.
#ifndef _MAIL_MAIL_TRANSPORT_H
#define _MAIL_MAIL_TRANSPORT_H

#include <SupportDefs.h>

#include <atomic>

namespace mail {

struct MailAccount;
struct QueuedMail;

status_t SendBySmtp(const MailAccount& account, const QueuedMail& mail, const std::atomic<bool>& stop);
status_t SendBySendmail(const MailAccount& account, const QueuedMail& mail, const std::atomic<bool>& stop);

}

#endif
