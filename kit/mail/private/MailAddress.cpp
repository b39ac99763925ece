#include "MailAddress.h"

#include "MimeEncoding.h"

#include <QString>
#include <QUrl>

namespace mail {

namespace {

std::string Trim(const std::string& text)
{
	size_t start = text.find_first_not_of(" \t");
	if (start == std::string::npos)
		return std::string();
	size_t end = text.find_last_not_of(" \t");
	return text.substr(start, end - start + 1);
}

// Splits at separators outside quotes, comments and angle brackets; a group's "name:" and closing ";" go
// away, its members stay.
std::vector<std::string> SplitItems(const std::string& text, bool* balanced)
{
	std::vector<std::string> items;
	std::string current;
	bool quoted = false;
	int comment = 0;
	bool angle = false;
	*balanced = true;
	for (size_t i = 0; i < text.size(); i++) {
		char c = text[i];
		if (quoted) {
			current += c;
			if (c == '\\' && i + 1 < text.size())
				current += text[++i];
			else if (c == '"')
				quoted = false;
			continue;
		}
		if (comment > 0) {
			current += c;
			if (c == '\\' && i + 1 < text.size())
				current += text[++i];
			else if (c == '(')
				comment++;
			else if (c == ')')
				comment--;
			continue;
		}
		switch (c) {
			case '"':
				quoted = true;
				current += c;
				break;
			case '(':
				comment = 1;
				current += c;
				break;
			case '<':
				if (angle)
					*balanced = false;
				angle = true;
				current += c;
				break;
			case '>':
				if (!angle)
					*balanced = false;
				angle = false;
				current += c;
				break;
			case ',':
			case ';':
				if (angle) {
					current += c;
					break;
				}
				items.push_back(current);
				current.clear();
				break;
			case ':':
				if (angle) {
					current += c;
					break;
				}
				// A group's display name is a phrase: drop it. Text with an address in it is no phrase (it is
				// what "a@x.org Bcc: b@y.org" becomes once a line break has been taken out).
				if (current.find_first_of("@<>") != std::string::npos)
					*balanced = false;
				current.clear();
				break;
			default:
				current += c;
		}
	}
	if (quoted || comment > 0 || angle)
		*balanced = false;
	items.push_back(current);
	return items;
}

// Removes comments, keeping the last one's text as a possible display name.
std::string StripComments(const std::string& text, std::string* lastComment)
{
	std::string out;
	bool quoted = false;
	int depth = 0;
	std::string comment;
	for (size_t i = 0; i < text.size(); i++) {
		char c = text[i];
		if (depth > 0) {
			if (c == '\\' && i + 1 < text.size()) {
				comment += text[++i];
			} else if (c == '(') {
				depth++;
				comment += c;
			} else if (c == ')') {
				if (--depth == 0)
					*lastComment = Trim(comment);
				else
					comment += c;
			} else {
				comment += c;
			}
			continue;
		}
		if (!quoted && c == '(') {
			depth = 1;
			comment.clear();
			continue;
		}
		if (c == '"')
			quoted = !quoted;
		else if (quoted && c == '\\' && i + 1 < text.size()) {
			out += c;
			c = text[++i];
		}
		out += c;
	}
	return out;
}

std::string Unquote(const std::string& text)
{
	std::string out;
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '"')
			continue;
		if (text[i] == '\\' && i + 1 < text.size())
			i++;
		out += text[i];
	}
	return Trim(out);
}

// local@domain with a plain local part (or a quoted one) and a domain of labels; the domain is turned into
// its ASCII form so that servers without international domain support take it.
bool CheckAddress(const std::string& text, std::string* address)
{
	size_t at = text.rfind('@');
	if (at == std::string::npos || at == 0 || at + 1 == text.size())
		return false;
	std::string local = text.substr(0, at);
	std::string domain = text.substr(at + 1);
	for (unsigned char c : text) {
		if (c <= ' ' || c == 0x7f)
			return false;
	}
	if (local.front() == '"') {
		// A quoted local part may hold almost anything, but a comma or an angle bracket would let the local
		// sendmail (which splits its arguments at commas) or a server's path see a second recipient.
		if (local.size() < 2 || local.back() != '"' || local.find_first_of("<>,") != std::string::npos)
			return false;
	} else {
		if (local.find_first_of("()<>[]:;@\\,\"") != std::string::npos || local.front() == '.'
			|| local.back() == '.' || local.find("..") != std::string::npos)
			return false;
	}
	if (domain.find_first_of("()<>:;@\\,\"") != std::string::npos)
		return false;
	if (domain.front() != '[') {
		QByteArray ace = QUrl::toAce(QString::fromUtf8(domain.data(), static_cast<int>(domain.size())));
		if (ace.isEmpty())
			return false;
		domain = ace.toStdString();
		if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string::npos)
			return false;
	}
	*address = local + "@" + domain;
	return true;
}

bool NeedsQuoting(const std::string& name)
{
	return name.find_first_of("()<>[]:;@\\,.\"") != std::string::npos;
}

std::string Phrase(const std::string& name)
{
	if (!IsPlainAscii(name) || name.find("=?") != std::string::npos)
		return EncodedWords(name);
	if (!NeedsQuoting(name))
		return name;
	std::string quoted = "\"";
	for (char c : name) {
		if (c == '"' || c == '\\')
			quoted += '\\';
		quoted += c;
	}
	return quoted + "\"";
}

}

status_t ParseAddressList(const std::string& text, std::vector<MailAddress>* addresses)
{
	if (HasLineBreak(text))
		return B_BAD_VALUE;
	bool balanced = true;
	std::vector<std::string> items = SplitItems(text, &balanced);
	if (!balanced)
		return B_BAD_VALUE;
	std::vector<MailAddress> found;
	for (const std::string& raw : items) {
		std::string comment;
		std::string item = Trim(StripComments(raw, &comment));
		if (item.empty())
			continue;
		MailAddress address;
		size_t open = item.find('<');
		if (open != std::string::npos) {
			size_t close = item.find('>', open);
			if (close == std::string::npos || !Trim(item.substr(close + 1)).empty())
				return B_BAD_VALUE;
			if (!CheckAddress(Trim(item.substr(open + 1, close - open - 1)), &address.address))
				return B_BAD_VALUE;
			address.name = Unquote(item.substr(0, open));
		} else {
			if (!CheckAddress(item, &address.address))
				return B_BAD_VALUE;
			address.name = comment;
		}
		found.push_back(address);
	}
	addresses->insert(addresses->end(), found.begin(), found.end());
	return B_OK;
}

std::string AddressField(const std::string& name, const std::vector<MailAddress>& addresses)
{
	std::string out = name + ":";
	size_t used = out.size();
	for (size_t i = 0; i < addresses.size(); i++) {
		const MailAddress& address = addresses[i];
		std::string item = address.name.empty() ? address.address
			: Phrase(address.name) + " <" + address.address + ">";
		if (i + 1 < addresses.size())
			item += ",";
		if (i > 0 && used + 1 + item.size() > 78) {
			out += "\r\n";
			used = 0;
		}
		out += " " + item;
		used += 1 + item.size();
	}
	return out + "\r\n";
}

}
