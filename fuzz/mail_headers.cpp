// What people type into a mail's fields is outside input. Whatever the bytes, the mail kit must either refuse
// them or write header text that stays within its field: every line ends in CRLF, holds no other CR or LF,
// continues with white space, and encoded words keep to their length. Parsed addresses are plain
// local@domain strings that cannot smuggle a second recipient or an option into an SMTP or sendmail command.
#include <mail/private/MailAddress.h>
#include <mail/private/MimeEncoding.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

void CheckField(const std::string& field)
{
	if (field.size() < 2 || field.compare(field.size() - 2, 2, "\r\n") != 0)
		abort();
	size_t start = 0;
	bool first = true;
	while (start < field.size()) {
		size_t end = field.find("\r\n", start);
		if (end == std::string::npos)
			abort();
		std::string line = field.substr(start, end - start);
		if (line.find_first_of("\r\n") != std::string::npos)
			abort();
		if (!first && (line.empty() || (line[0] != ' ' && line[0] != '\t')))
			abort();
		first = false;
		start = end + 2;
	}
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::string text(reinterpret_cast<const char*>(data), size);

	CheckField(mail::UnstructuredField("Subject", text));
	std::string words = mail::EncodedWords(text);
	for (size_t start = 0; start < words.size();) {
		size_t end = words.find(' ', start);
		if (end == std::string::npos)
			end = words.size();
		if (end - start > 75 || words.find_first_of("\r\n") != std::string::npos)
			abort();
		start = end + 1;
	}
	size_t used = 40;
	CheckField("Content-Disposition: attachment" + mail::ParameterText("filename", text, used) + "\r\n");

	std::vector<mail::MailAddress> addresses;
	status_t parsed = mail::ParseAddressList(text, &addresses);
	if (parsed == B_OK && mail::HasLineBreak(text))
		abort();
	if (parsed == B_OK) {
		for (const mail::MailAddress& address : addresses) {
			if (address.address.find('@') == std::string::npos
				|| address.address.find_first_of(" \t\r\n<>,") != std::string::npos
				|| address.name.find_first_of("\r\n") != std::string::npos)
				abort();
		}
		CheckField(mail::AddressField("To", addresses));
	}
	return 0;
}
