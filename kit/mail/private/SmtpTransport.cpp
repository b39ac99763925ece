// SMTP through libcurl. The password comes from the user's ~/.netrc entry for the server and login, is
// handed to curl and wiped once the session ends; it is never logged (the session is never verbose).
// Credentials go only over TLS, or to a server on this machine.
#include "MailTransport.h"

#include "MailAccount.h"
#include "Outbox.h"

#include <E-mail.h>

#include <curl/curl.h>

#include <fcntl.h>
#include <mutex>
#include <string.h>
#include <unistd.h>

namespace mail {

namespace {

// What ReadData() needs between calls. The descriptor must already stand at the body, because the
// header comes from memory.
struct Upload {
	const QueuedMail* mail;
	int fd = -1;
	size_t headerSent = 0;
	bool failed = false;
};

// curl's read callback: hands out the header first, then the file from its current offset. A call
// may return less than the room offered, so header and body are never mixed in one; a 3000-byte
// header with 16384 bytes of room returns 3000. Zero, at the end of the file, ends the upload.
size_t ReadData(char* buffer, size_t size, size_t count, void* context)
{
	Upload* upload = static_cast<Upload*>(context);
	size_t room = size * count;
	const std::string& header = upload->mail->header;
	if (upload->headerSent < header.size()) {
		size_t n = std::min(room, header.size() - upload->headerSent);
		memcpy(buffer, header.data() + upload->headerSent, n);
		upload->headerSent += n;
		return n;
	}
	ssize_t got = read(upload->fd, buffer, room);
	if (got < 0) {
		// curl reports this abort as CURLE_ABORTED_BY_CALLBACK, just like a stop request; the flag
		// lets SendBySmtp() tell them apart.
		upload->failed = true;
		return CURL_READFUNC_ABORT;
	}
	return static_cast<size_t>(got);
}

// A nonzero result makes curl end the transfer, which StatusFor() turns into B_INTERRUPTED.
int Progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
	return static_cast<const std::atomic<bool>*>(context)->load() ? 1 : 0;
}

// Claims all bytes as handled, since a smaller count would be a write error to curl. Without this
// callback curl writes to standard output.
size_t Discard(char*, size_t size, size_t count, void*)
{
	return size * count;
}

bool IsLoopback(const std::string& server)
{
	return server == "localhost" || server == "[::1]" || server.compare(0, 4, "127.") == 0;
}

// Specific curl errors win; the server's last reply is looked at only for the others. A 550 gives
// B_MAIL_UNKNOWN_USER, a 554 B_MAIL_ACCESS_ERROR.
status_t StatusFor(CURLcode code, long response)
{
	switch (code) {
		case CURLE_OK:
			return B_OK;
		case CURLE_COULDNT_RESOLVE_HOST:
			return B_MAIL_UNKNOWN_HOST;
		case CURLE_LOGIN_DENIED:
			return B_MAIL_WRONG_PASSWORD;
		case CURLE_ABORTED_BY_CALLBACK:
			return B_INTERRUPTED;
		case CURLE_OPERATION_TIMEDOUT:
			return B_TIMED_OUT;
		default:
			break;
	}
	// A refused sender or recipient ends the dialogue with a 55x reply.
	if (response >= 550 && response <= 553)
		return B_MAIL_UNKNOWN_USER;
	return B_MAIL_ACCESS_ERROR;
}

}

status_t SendBySmtp(const MailAccount& account, const QueuedMail& mail, const std::atomic<bool>& stop)
{
	// curl's global setup must come before its other calls and run once, even when several threads
	// send their first mail together.
	static std::once_flag sInit;
	std::call_once(sInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

	if (!account.user.empty() && account.security == MailAccount::kNone && !IsLoopback(account.server))
		return B_NOT_ALLOWED;

	Upload upload;
	upload.mail = &mail;
	upload.fd = open(mail.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (upload.fd < 0 || lseek(upload.fd, mail.bodyOffset, SEEK_SET) != mail.bodyOffset) {
		if (upload.fd >= 0)
			close(upload.fd);
		return B_MAIL_INVALID_MAIL;
	}

	CURL* curl = curl_easy_init();
	if (curl == nullptr) {
		close(upload.fd);
		return B_NO_MEMORY;
	}
	// "smtps" speaks TLS from the first byte. STARTTLS begins as "smtp", and CURLUSESSL_ALL below
	// makes the session fail if the upgrade does.
	std::string url = (account.security == MailAccount::kTls ? "smtps://" : "smtp://") + account.server + ":"
		+ std::to_string(account.port);
	curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
	// Keeps curl from using signals for timeouts, which would disturb other threads.
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	if (account.security == MailAccount::kStartTls)
		curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
	if (!account.caFile.empty())
		curl_easy_setopt(curl, CURLOPT_CAINFO, account.caFile.c_str());
	std::string password;
	if (!account.user.empty()) {
		curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
		if (MailAccount::NetrcPassword(account.server, account.user, &password))
			curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
	}
	// An empty sender becomes "<>", the null return path of SMTP.
	std::string from = "<" + mail.sender + ">";
	curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
	struct curl_slist* recipients = nullptr;
	// curl copies each string but not the list, which must therefore live until the transfer is
	// over.
	for (const std::string& recipient : mail.recipients)
		recipients = curl_slist_append(recipients, ("<" + recipient + ">").c_str());
	curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
	curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
	curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadData);
	curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
	// The size of what is really sent: a 400-byte header and a 10000-byte file whose body starts
	// at 450 give 9950.
	curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
		static_cast<curl_off_t>(mail.header.size() + (mail.size - mail.bodyOffset)));
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
	// curl calls Progress() only when progress reporting is switched on.
	curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
	curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
	curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&stop));
	// A server that does not answer, or stops answering, ends the attempt; the mail stays queued.
	curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
	// Less than one byte a second for 60 seconds ends in CURLE_OPERATION_TIMEDOUT, returned as
	// B_TIMED_OUT.
	curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
	curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);

	CURLcode code = curl_easy_perform(curl);
	long response = 0;
	curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
	curl_slist_free_all(recipients);
	curl_easy_cleanup(curl);
	// Unlike a plain memset(), this is not optimized away although the string is about to die.
	if (!password.empty())
		explicit_bzero(&password[0], password.size());
	close(upload.fd);
	if (upload.failed)
		return B_IO_ERROR;
	return StatusFor(code, response);
}

}
