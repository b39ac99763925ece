/*
 * Keeps the mail queue as files in one folder: names them, lists them in order, parses one for
 * sending and files it away afterwards. Read() turns the header into an envelope and notes where
 * the body begins, so that a transport can stream the body from the file itself. Delivered() acts
 * on the path that Read() stored, so it belongs after a successful send. The folder is the queue;
 * the only state held in memory between calls is the counter in NewName().
 */
#include "Outbox.h"

#include "MailAddress.h"

#include <FindDirectory.h>
#include <Path.h>

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace mail {

namespace {

// A header block larger than this is not one we wrote.
constexpr size_t kMaxHeader = 1 << 20;

std::string MailFolder()
{
	BPath path;
	if (find_directory(B_USER_DATA_DIRECTORY, &path) != B_OK)
		return std::string();
	return std::string(path.Path()) + "/Pictavo/mail";
}

status_t MakeFolders(const std::string& path)
{
	// The search starts at 1 to skip the leading slash: "/a/b" makes "/a", then "/a/b".
	for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
		std::string part = slash == std::string::npos ? path : path.substr(0, slash);
		if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
			return status_for_errno(errno);
		if (slash == std::string::npos)
			break;
	}
	// mkdir() also reports EEXIST for a plain file, so the final path is checked to be a folder.
	struct stat info;
	if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
		return B_NOT_A_DIRECTORY;
	return B_OK;
}

bool EndsWith(const std::string& text, const char* suffix)
{
	size_t n = strlen(suffix);
	return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

}

namespace outbox {

std::string Folder()
{
	return MailFolder() + "/outbox";
}

std::string SentFolder()
{
	return MailFolder() + "/sent";
}

status_t MakeFolder()
{
	// When the data directory cannot be found MailFolder() is empty, and Folder() would be
	// "/outbox" at the root; stop before creating that.
	if (MailFolder().size() <= 5)
		return B_ENTRY_NOT_FOUND;
	return MakeFolders(Folder());
}

std::string NewName(bool removeWhenDone)
{
	static std::atomic<uint32> counter(0);
	struct timeval now;
	gettimeofday(&now, nullptr);
	char name[96];
	// Zero padding makes text order equal time order: 1700000000 s and 42 us give
	// "01700000000000042". Process id and counter keep names apart within one microsecond.
	snprintf(name, sizeof(name), "%011lld%06ld-%d-%u%s", static_cast<long long>(now.tv_sec),
		static_cast<long>(now.tv_usec), static_cast<int>(getpid()), counter.fetch_add(1),
		removeWhenDone ? ".once.eml" : ".eml");
	return name;
}

std::vector<std::string> List()
{
	std::vector<std::string> names;
	DIR* folder = opendir(Folder().c_str());
	// A folder that cannot be opened looks the same as an empty queue.
	if (folder == nullptr)
		return names;
	while (struct dirent* entry = readdir(folder)) {
		std::string name = entry->d_name;
		if (name[0] != '.' && EndsWith(name, ".eml"))
			names.push_back(name);
	}
	closedir(folder);
	std::sort(names.begin(), names.end());
	return names;
}

bool HasMail()
{
	return !List().empty();
}

}

status_t QueuedMail::Read(const std::string& path, QueuedMail* mail)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
		return status_for_errno(errno);
	struct stat info;
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
		close(fd);
		return B_MAIL_INVALID_MAIL;
	}
	std::string head;
	size_t end = std::string::npos;
	char buffer[8192];
	while (head.size() < kMaxHeader) {
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got <= 0)
			break;
		head.append(buffer, static_cast<size_t>(got));
		// Searching from the start each time finds an empty line that is split between two reads.
		end = head.find("\r\n\r\n");
		if (end != std::string::npos)
			break;
	}
	close(fd);
	if (end == std::string::npos)
		return B_MAIL_INVALID_MAIL;
	// Keep the last field's line end but not the empty line. For "To: a@b\r\n\r\nHi" end is 7, so
	// head keeps 9 bytes and the body starts at 11.
	head.resize(end + 2);

	// Filled locally and copied at the end, so a failure leaves the caller's object untouched.
	QueuedMail read;
	read.path = path;
	read.size = info.st_size;
	read.bodyOffset = static_cast<off_t>(end + 4);
	read.removeWhenDone = EndsWith(path, ".once.eml");
	std::vector<MailAddress> senders;
	std::vector<MailAddress> recipients;
	// Walk the fields, each with its continuation lines.
	size_t at = 0;
	while (at < head.size()) {
		size_t next = at;
		do {
			next = head.find("\r\n", next);
			if (next == std::string::npos)
				return B_MAIL_INVALID_MAIL;
			next += 2;
		} while (next < head.size() && (head[next] == ' ' || head[next] == '\t'));
		std::string field = head.substr(at, next - at);
		size_t colon = field.find(':');
		if (colon == std::string::npos)
			return B_MAIL_INVALID_MAIL;
		std::string name = field.substr(0, colon);
		std::string value = field.substr(colon + 1);
		// Unfolds the value for the address parser; field itself keeps its line ends for the
		// header that is sent.
		value.erase(std::remove(value.begin(), value.end(), '\r'), value.end());
		std::replace(value.begin(), value.end(), '\n', ' ');
		// Bcc addresses join the envelope, but the field is left out of the header, so recipients
		// do not see it.
		bool bcc = strcasecmp(name.c_str(), "Bcc") == 0;
		if (bcc || strcasecmp(name.c_str(), "To") == 0 || strcasecmp(name.c_str(), "Cc") == 0) {
			if (ParseAddressList(value, &recipients) != B_OK)
				return B_MAIL_INVALID_MAIL;
		} else if (strcasecmp(name.c_str(), "From") == 0) {
			if (ParseAddressList(value, &senders) != B_OK)
				return B_MAIL_INVALID_MAIL;
		}
		if (!bcc)
			read.header += field;
		at = next;
	}
	read.header += "\r\n";
	if (!senders.empty())
		read.sender = senders.front().address;
	for (const MailAddress& recipient : recipients) {
		// An address named in both To and Cc gets the mail once, at its first position; the
		// comparison is exact.
		if (std::find(read.recipients.begin(), read.recipients.end(), recipient.address) == read.recipients.end())
			read.recipients.push_back(recipient.address);
	}
	if (read.recipients.empty())
		return B_MAIL_NO_RECIPIENT;
	*mail = read;
	return B_OK;
}

status_t QueuedMail::Delivered() const
{
	if (removeWhenDone)
		return unlink(path.c_str()) == 0 ? B_OK : status_for_errno(errno);
	status_t status = MakeFolders(outbox::SentFolder());
	if (status != B_OK)
		return status;
	std::string leaf = path.substr(path.rfind('/') + 1);
	std::string target = outbox::SentFolder() + "/" + leaf;
	if (rename(path.c_str(), target.c_str()) != 0)
		return status_for_errno(errno);
	// Flushes the rename to disk as far as possible. The mail has already moved, so a failure here
	// is not reported.
	int folder = open(outbox::SentFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (folder >= 0) {
		fsync(folder);
		close(folder);
	}
	return B_OK;
}

}
