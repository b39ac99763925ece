// BMailMessage: collects fields, text parts and enclosures, and on Send() writes one MIME message (RFC 5322,
// 2045-2047, 2231) whole into the outbox before the delivery thread sees it.
#include <E-mail.h>

#include "private/Charsets.h"
#include "private/MailAccount.h"
#include "private/MailAddress.h"
#include "private/MailDelivery.h"
#include "private/MimeEncoding.h"
#include "private/Outbox.h"

#include <AtomicFile.h>
#include <Entry.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <StorageDefs.h>

#include <fcntl.h>
#include <string.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace mail;

namespace {

// isAddress decides which members count: an address field fills addresses, any other field fills
// value and charset.
struct Field {
	std::string name;
	bool isAddress = false;
	std::vector<MailAddress> addresses;
	std::string value;		// in charset
	std::string charset = "UTF-8";
};

struct TextPart {
	std::string text;		// in charset
	std::string charset;
};

// An empty path marks data held in memory, which goes out without a file name. mimeType is kept as
// given and checked only in EnclosureHeader().
struct Enclosure {
	std::string path;		// empty for data given in memory
	std::string data;
	std::string mimeType;
};

bool Is(const std::string& name, const char* other)
{
	return strcasecmp(name.c_str(), other) == 0;
}

// Decides whether AddHeaderField() parses a value as addresses or converts it as text. Each name
// here must also be in IsSingleField(): that makes a second To join the first instead of starting
// another line.
bool IsAddressField(const std::string& name)
{
	for (const char* address : {"To", "Cc", "Bcc", "From", "Reply-To", "Sender"}) {
		if (Is(name, address))
			return true;
	}
	return false;
}

// Fields a mail carries once at most (RFC 5322, 3.6).
bool IsSingleField(const std::string& name)
{
	for (const char* single : {"To", "Cc", "Bcc", "From", "Reply-To", "Sender", "Subject", "Date", "Message-ID",
			 "In-Reply-To", "References"}) {
		if (Is(name, single))
			return true;
	}
	return false;
}

// "To: ", "To:" or "To" all name the field To; a name is printable ASCII without colon or space.
bool FieldName(const char* given, std::string* name)
{
	if (given == nullptr)
		return false;
	std::string text = given;
	// "Subject: " loses its space, then one colon. Only one colon goes, so "To::" and "To :" still
	// hold a forbidden character and fail the loop below.
	while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
		text.pop_back();
	if (!text.empty() && text.back() == ':')
		text.pop_back();
	if (text.empty() || text.size() > 76)
		return false;
	for (unsigned char c : text) {
		if (c <= ' ' || c >= 0x7f || c == ':')
			return false;
	}
	*name = text;
	return true;
}

// A token in the sense of RFC 2045. Character set names and media types are written into
// Content-Type as they stand, so this test keeps a ";" or a line break from altering the header.
bool IsToken(const std::string& text)
{
	if (text.empty())
		return false;
	for (unsigned char c : text) {
		if (c <= ' ' || c >= 0x7f || strchr("()<>@,;:\\\"/[]?=", c) != nullptr)
			return false;
	}
	return true;
}

bool ValidMimeType(const std::string& type)
{
	// The split is at the first slash; a second one, as in "a/b/c", lands in the subtype and fails
	// IsToken().
	size_t slash = type.find('/');
	return slash != std::string::npos && IsToken(type.substr(0, slash)) && IsToken(type.substr(slash + 1));
}

std::string RandomHex(size_t bytes)
{
	std::vector<unsigned char> buffer(bytes);
	if (getrandom(buffer.data(), bytes, 0) != static_cast<ssize_t>(bytes)) {
		for (size_t i = 0; i < bytes; i++)
			buffer[i] = static_cast<unsigned char>(rand());
	}
	static const char kHex[] = "0123456789abcdef";
	std::string out;
	for (unsigned char c : buffer) {
		out += kHex[c >> 4];
		out += kHex[c & 15];
	}
	return out;
}

// An RFC 5322 date in local time, with English names whatever the locale.
std::string DateText()
{
	static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
	static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
		"Nov", "Dec"};
	time_t now = time(nullptr);
	struct tm local;
	localtime_r(&now, &local);
	// tm_gmtoff counts seconds east of UTC, offset minutes. The sign is printed apart from the
	// digits, as dividing would lose it for offsets under an hour: -12600 becomes -210 and prints
	// as "-0330".
	long offset = local.tm_gmtoff / 60;
	char text[64];
	snprintf(text, sizeof(text), "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday], local.tm_mday,
		kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
		offset < 0 ? '-' : '+', labs(offset) / 60, labs(offset) % 60);
	return text;
}

// Takes the first sender's domain, else the host name, else "localhost". For an address without
// "@", npos + 1 wraps to 0 and the whole address is taken.
std::string MessageIdDomain(const std::vector<MailAddress>& from)
{
	std::string domain;
	if (!from.empty())
		domain = from.front().address.substr(from.front().address.rfind('@') + 1);
	if (domain.empty() || domain.front() == '[') {
		char host[256] = "";
		gethostname(host, sizeof(host) - 1);
		domain = host;
	}
	if (domain.empty() || domain.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
			!= std::string::npos)
		domain = "localhost";
	return domain;
}

std::string LeafOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The headers and body of one text part.
std::string TextPartText(const TextPart& part)
{
	// 7bit allows ASCII only; tab, CR and LF are the control characters let through. ISO-2022-JP
	// text holds escape bytes (0x1b) and so goes out quoted-printable.
	bool plain = true;
	for (unsigned char c : part.text) {
		if (c >= 0x7f || (c < 0x20 && c != '\t' && c != '\r' && c != '\n'))
			plain = false;
	}
	// RFC 5322 caps a line at 998 characters. A line reaching 901 here sends the part to
	// quoted-printable, which has soft line breaks.
	bool shortLines = true;
	size_t column = 0;
	for (char c : part.text) {
		column = c == '\n' || c == '\r' ? 0 : column + 1;
		if (column > 900)
			shortLines = false;
	}
	std::string out = "Content-Type: text/plain; charset=" + part.charset + "\r\n";
	// UTF-16BE has a zero byte in each ASCII character and two-byte line ends, so it cannot be
	// treated as lines of text; base64 carries the bytes unchanged.
	if (part.charset == "UTF-16BE") {
		out += "Content-Transfer-Encoding: base64\r\n\r\n";
		out += Base64Lines(reinterpret_cast<const uint8*>(part.text.data()), part.text.size());
	} else if (plain && shortLines) {
		out += "Content-Transfer-Encoding: 7bit\r\n\r\n";
		out += CrlfLines(part.text);
	} else {
		out += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
		out += QuotedPrintable(part.text);
	}
	return out;
}

// A missing or malformed type becomes application/octet-stream. The name is given in both headers
// because mail readers differ in which one they use.
std::string EnclosureHeader(const Enclosure& enclosure)
{
	std::string type = ValidMimeType(enclosure.mimeType) ? enclosure.mimeType : "application/octet-stream";
	std::string out = "Content-Type: " + type;
	size_t used = out.size();
	std::string name = enclosure.path.empty() ? std::string() : LeafOf(enclosure.path);
	if (!name.empty())
		out += ParameterText("name", name, used);
	out += "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment";
	used = strlen("Content-Disposition: attachment");
	if (!name.empty())
		out += ParameterText("filename", name, used);
	return out + "\r\n\r\n";
}

status_t WriteAll(BDataIO* file, const std::string& text)
{
	return file->WriteExactly(text.data(), text.size());
}

// The file's bytes as base64 lines, read in blocks so that a large image never sits in memory whole.
status_t WriteEnclosureData(BDataIO* file, const Enclosure& enclosure)
{
	if (enclosure.path.empty())
		return WriteAll(file, Base64Lines(reinterpret_cast<const uint8*>(enclosure.data.data()), enclosure.data.size()));
	int fd = open(enclosure.path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return status_for_errno(errno);
	// 57 bytes make one base64 line of 76 characters and, being a multiple of 3, need no padding.
	// Blocks can thus be encoded separately and joined; a size not divisible by 3 would put "="
	// inside the data.
	std::vector<uint8> block(57 * 4096);
	status_t status = B_OK;
	for (;;) {
		size_t filled = 0;
		// read() may return less than asked for, so the block is filled before encoding; only the
		// last block of the file may be short.
		while (filled < block.size()) {
			ssize_t got = read(fd, block.data() + filled, block.size() - filled);
			if (got < 0 && errno == EINTR)
				continue;
			if (got < 0) {
				status = status_for_errno(errno);
				break;
			}
			if (got == 0)
				break;
			filled += static_cast<size_t>(got);
		}
		// A read error left only the inner loop, so status is tested here and the partial block
		// dropped. filled is 0 for an empty file, or after one that is an exact multiple of the
		// block.
		if (status != B_OK || filled == 0)
			break;
		status = WriteAll(file, Base64Lines(block.data(), filled));
		if (status != B_OK || filled < block.size())
			break;
	}
	close(fd);
	return status;
}

}

struct BMailMessage::Data {
	std::vector<Field> fields;
	std::vector<TextPart> texts;
	std::vector<Enclosure> enclosures;
	// Set by Send() once the file is committed, whatever delivery then does.
	bool queued = false;

	// The pointer goes into the vector, so it holds only until the next push_back() on fields.
	Field* Find(const std::string& name)
	{
		for (Field& field : fields) {
			if (Is(field.name, name.c_str()))
				return &field;
		}
		return nullptr;
	}

	status_t Compose(BDataIO* file, const std::vector<MailAddress>& defaultFrom);
};

// Gathers the headers in one string, then writes a single text part or a multipart/mixed body. The
// caller's fields come first; From, Date and Message-ID are added only where missing.
status_t BMailMessage::Data::Compose(BDataIO* file, const std::vector<MailAddress>& defaultFrom)
{
	std::string head;
	for (const Field& field : fields) {
		if (field.isAddress) {
			if (!field.addresses.empty())
				head += AddressField(field.name, field.addresses);
		} else {
			head += UnstructuredField(field.name, field.value, field.charset.c_str());
		}
	}
	Field* from = Find("From");
	// sender serves only the Message-ID domain. With no From field and no default, which the
	// sendmail transport permits, no From line is written.
	std::vector<MailAddress> sender = from != nullptr && !from->addresses.empty() ? from->addresses : defaultFrom;
	if ((from == nullptr || from->addresses.empty()) && !defaultFrom.empty())
		head += AddressField("From", defaultFrom);
	if (Find("Date") == nullptr)
		head += "Date: " + DateText() + "\r\n";
	if (Find("Message-ID") == nullptr)
		head += "Message-ID: <" + RandomHex(12) + "." + std::to_string(time(nullptr)) + "@" + MessageIdDomain(sender)
			+ ">\r\n";
	head += "MIME-Version: 1.0\r\n";

	if (enclosures.empty() && texts.size() <= 1) {
		TextPart empty{std::string(), "UTF-8"};
		head += TextPartText(texts.empty() ? empty : texts.front());
		return WriteAll(file, head);
	}

	// The boundary starts with "=_", which neither base64 nor quoted-printable can produce; a 7bit text
	// part is checked.
	std::string boundary;
	bool clash = true;
	while (clash) {
		boundary = "=_Part_" + RandomHex(12);
		clash = false;
		for (const TextPart& part : texts)
			clash = clash || part.text.find(boundary) != std::string::npos;
	}
	head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
	head += "This is a multi-part message in MIME format.\r\n";
	status_t status = WriteAll(file, head);
	// The CRLF before each "--" belongs to the delimiter, not to the preceding part (RFC 2046).
	// After a failed write, status makes the later steps do nothing and is returned unchanged.
	for (const TextPart& part : texts) {
		if (status == B_OK)
			status = WriteAll(file, "\r\n--" + boundary + "\r\n" + TextPartText(part));
	}
	for (const Enclosure& enclosure : enclosures) {
		if (status == B_OK)
			status = WriteAll(file, "\r\n--" + boundary + "\r\n" + EnclosureHeader(enclosure));
		if (status == B_OK)
			status = WriteEnclosureData(file, enclosure);
	}
	if (status == B_OK)
		status = WriteAll(file, "\r\n--" + boundary + "--\r\n");
	return status;
}

BMailMessage::BMailMessage() : fData(new Data) {}

BMailMessage::~BMailMessage()
{
	delete fData;
}

status_t BMailMessage::AddContent(const char* text, int32 length, uint32 encoding, bool clobber)
{
	return AddContent(text, length, CharsetFor(encoding), clobber);
}

status_t BMailMessage::AddContent(const char* text, int32 length, const char* encoding, bool clobber)
{
	if ((text == nullptr && length > 0) || encoding == nullptr || !IsToken(encoding))
		return B_BAD_VALUE;
	// A negative length means text runs to its terminating zero; NULL text with no positive length
	// gives an empty part.
	std::string utf8 = text == nullptr ? std::string() : length < 0 ? std::string(text) : std::string(text, length);
	TextPart part;
	part.charset = encoding;
	if (strcasecmp(encoding, "UTF-8") == 0)
		part.charset = "UTF-8";
	// Conversion comes before clobber takes effect, so a refused character set leaves the earlier
	// text parts in place.
	status_t status = ConvertFromUtf8(utf8, part.charset.c_str(), &part.text);
	if (status != B_OK)
		return status;
	if (clobber)
		fData->texts.clear();
	fData->texts.push_back(part);
	return B_OK;
}

status_t BMailMessage::AddEnclosure(entry_ref* ref, bool clobber)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	BPath path(ref);
	if (path.InitCheck() != B_OK)
		return path.InitCheck();
	return AddEnclosure(path.Path(), clobber);
}

status_t BMailMessage::AddEnclosure(const char* path, bool clobber)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	// stat() follows symbolic links, so a link to a regular file is accepted, while folders, pipes
	// and devices are refused. A file removed after this check makes Send() fail.
	struct stat info;
	if (stat(path, &info) != 0)
		return status_for_errno(errno);
	if (!S_ISREG(info.st_mode))
		return B_NOT_ALLOWED;
	if (access(path, R_OK) != 0)
		return status_for_errno(errno);
	Enclosure enclosure;
	enclosure.path = path;
	BNode node(path);
	BNodeInfo nodeInfo(&node);
	char type[B_MIME_TYPE_LENGTH] = "";
	if (node.InitCheck() == B_OK && nodeInfo.GetType(type) == B_OK)
		enclosure.mimeType = type;
	if (clobber)
		fData->enclosures.clear();
	fData->enclosures.push_back(enclosure);
	return B_OK;
}

status_t BMailMessage::AddEnclosure(const char* mimeType, void* data, int32 length, bool clobber)
{
	if ((data == nullptr && length > 0) || length < 0)
		return B_BAD_VALUE;
	Enclosure enclosure;
	enclosure.mimeType = mimeType != nullptr ? mimeType : "";
	// The bytes are copied, so the caller may free data after the call.
	if (length > 0)
		enclosure.data.assign(static_cast<const char*>(data), static_cast<size_t>(length));
	if (clobber)
		fData->enclosures.clear();
	fData->enclosures.push_back(enclosure);
	return B_OK;
}

status_t BMailMessage::AddHeaderField(const char* fieldName, const char* text, bool clobber)
{
	return AddHeaderField(B_MAIL_UTF8_CONVERSION, fieldName, text, clobber);
}

status_t BMailMessage::AddHeaderField(uint32 encoding, const char* fieldName, const char* text, bool clobber)
{
	// The field is built whole before fData is touched, so a refused value changes nothing. A line
	// break would end the header line and turn the rest of the value into further headers.
	Field field;
	if (!FieldName(fieldName, &field.name) || text == nullptr || HasLineBreak(text))
		return B_BAD_VALUE;
	// The structure of the message is the kit's to write.
	if (Is(field.name, "MIME-Version") || strncasecmp(field.name.c_str(), "Content-", 8) == 0)
		return B_MAIL_UNKNOWN_FIELD;
	field.isAddress = IsAddressField(field.name);
	if (field.isAddress) {
		status_t status = ParseAddressList(text, &field.addresses);
		if (status != B_OK)
			return status;
	} else {
		const char* charset = CharsetFor(encoding);
		if (charset == nullptr)
			return B_BAD_VALUE;
		field.charset = charset;
		status_t status = ConvertFromUtf8(text, charset, &field.value);
		if (status != B_OK)
			return status;
	}

	// Fields outside the single list, such as "X-" ones, may occur several times, so existing
	// stays NULL and the field is appended.
	Field* existing = IsSingleField(field.name) ? fData->Find(field.name) : nullptr;
	if (existing == nullptr) {
		fData->fields.push_back(field);
	} else if (clobber) {
		existing->addresses = field.addresses;
		existing->value = field.value;
		existing->charset = field.charset;
	} else if (field.isAddress) {
		// To "a" and then To "b" without clobber gives one field with both. A second Subject
		// without clobber reaches no branch: the first stays and B_OK is returned.
		existing->addresses.insert(existing->addresses.end(), field.addresses.begin(), field.addresses.end());
	}
	return B_OK;
}

status_t BMailMessage::Send(bool sendNow, bool removeWhenDone)
{
	// Reset first, so that IsQueued() does not report an earlier call when this one returns early.
	fData->queued = false;
	MailAccount account;
	if (MailAccount::Load(&account) != B_OK)
		return B_MAIL_NO_DAEMON;

	bool hasRecipient = false;
	for (const Field& field : fData->fields) {
		if (field.isAddress && !field.addresses.empty()
			&& (Is(field.name, "To") || Is(field.name, "Cc") || Is(field.name, "Bcc")))
			hasRecipient = true;
	}
	if (!hasRecipient)
		return B_MAIL_NO_RECIPIENT;
	std::vector<MailAddress> defaultFrom;
	Field* from = fData->Find("From");
	if (from == nullptr || from->addresses.empty()) {
		if (!account.from.empty() && ParseAddressList(account.from, &defaultFrom) != B_OK)
			return B_MAIL_NO_DAEMON;
		// An SMTP server needs a sender; the local sendmail knows the user itself.
		if (defaultFrom.empty() && account.transport == MailAccount::kSmtp)
			return B_MAIL_NO_DAEMON;
	}

	status_t status = outbox::MakeFolder();
	if (status != B_OK)
		return status;
	std::string name = outbox::NewName(removeWhenDone);
	{
		// Mode 0600 limits the file to its owner. Commit() is reached only after Compose()
		// succeeded, and the block ends the file object before delivery is told of the mail.
		BAtomicFile file((outbox::Folder() + "/" + name).c_str(), 0600);
		status = file.InitCheck();
		if (status == B_OK)
			status = fData->Compose(&file, defaultFrom);
		if (status == B_OK)
			status = file.Commit();
	}
	if (status != B_OK)
		return status;
	// Set before delivery, so that IsQueued() is true even when DeliverNow() fails.
	fData->queued = true;
	if (!sendNow) {
		MailDelivery::Default().Queued();
		return B_OK;
	}
	return MailDelivery::Default().DeliverNow(name);
}

bool BMailMessage::IsQueued() const
{
	return fData->queued;
}

status_t send_queued_mail(void)
{
	return MailDelivery::Default().DeliverNow(std::string());
}

status_t get_mail_account_path(BPath* path)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	std::string file = MailAccount::Path();
	if (file.empty())
		return B_ENTRY_NOT_FOUND;
	return path->SetTo(file.c_str());
}
