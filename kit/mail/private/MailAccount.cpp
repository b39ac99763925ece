/*
 * Turns two files in the user's directories into what a delivery needs: the settings file into an
 * account, and ~/.netrc into the password for that account's server. Load() parses key by key into
 * a local account, then checks the result as a whole, so the order of lines does not matter and a
 * refused file changes nothing for the caller. NetrcPassword() works separately: it cuts the text
 * into tokens, then walks them entry by entry. The path functions return an empty string when the
 * directory cannot be found, and the readers then fail as they do for a missing file.
 */
#include "MailAccount.h"

#include <E-mail.h>
#include <FindDirectory.h>
#include <Path.h>

#include <fstream>
#include <sstream>
#include <string.h>
#include <vector>

namespace mail {

namespace {

std::string Trim(const std::string& text)
{
	// The carriage return counts as blank so that files with CRLF line ends parse like those with
	// LF.
	size_t start = text.find_first_not_of(" \t\r");
	if (start == std::string::npos)
		return std::string();
	size_t end = text.find_last_not_of(" \t\r");
	return text.substr(start, end - start + 1);
}

// A host name or an address literal: nothing that could change the meaning of the URL it goes into.
bool ValidServer(const std::string& server)
{
	if (server.empty() || server.size() > 253)
		return false;
	// Colons are allowed only inside the brackets: "[::1]" passes, while "host:25" fails the name
	// test below, so a port cannot slip in with the server.
	if (server.front() == '[')
		return server.back() == ']' && server.find_first_not_of("[]0123456789abcdefABCDEF:.") == std::string::npos;
	return server.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
		== std::string::npos && server.front() != '-' && server.front() != '.';
}

}

std::string MailAccount::Path()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK)
		return std::string();
	// Beside the settings file, which is itself named Pictavo: a folder of that name could not be made.
	return std::string(path.Path()) + "/Pictavo-mail.conf";
}

std::string MailAccount::NetrcPath()
{
	BPath path;
	if (find_directory(B_USER_DIRECTORY, &path) != B_OK)
		return std::string();
	return std::string(path.Path()) + "/.netrc";
}

status_t MailAccount::Load(MailAccount* account)
{
	std::string path = Path();
	std::ifstream file(path);
	if (path.empty() || !file)
		return B_MAIL_NO_DAEMON;
	MailAccount read;
	bool portGiven = false;
	std::string line;
	int lines = 0;
	// At most 9999 lines are parsed; what follows them is ignored without an error.
	while (std::getline(file, line) && ++lines < 10000) {
		// A "#" cuts the line wherever it stands, so no value can contain one.
		size_t hash = line.find('#');
		if (hash != std::string::npos)
			line.erase(hash);
		size_t equals = line.find('=');
		if (equals == std::string::npos) {
			if (!Trim(line).empty())
				return B_MAIL_NO_DAEMON;
			continue;
		}
		// Only the first "=" separates: "user = a=b" gives the value "a=b".
		std::string key = Trim(line.substr(0, equals));
		std::string value = Trim(line.substr(equals + 1));
		if (key == "transport") {
			if (value == "smtp")
				read.transport = kSmtp;
			else if (value == "sendmail")
				read.transport = kSendmail;
			else
				return B_MAIL_NO_DAEMON;
		} else if (key == "server") {
			read.server = value;
		} else if (key == "port") {
			char* end = nullptr;
			long port = strtol(value.c_str(), &end, 10);
			// The whole value must be a number in range: "25x" stops at the "x" and "70000" is too
			// large, and both refuse the file.
			if (value.empty() || *end != '\0' || port <= 0 || port > 65535)
				return B_MAIL_NO_DAEMON;
			read.port = static_cast<int>(port);
			portGiven = true;
		} else if (key == "security") {
			if (value == "none")
				read.security = kNone;
			else if (value == "starttls")
				read.security = kStartTls;
			else if (value == "tls")
				read.security = kTls;
			else
				return B_MAIL_NO_DAEMON;
		} else if (key == "user") {
			read.user = value;
		} else if (key == "from") {
			read.from = value;
		} else if (key == "sendmail") {
			read.sendmail = value;
		} else if (key == "ca_file") {
			read.caFile = value;
		}
		// Other keys (a "password" among them) are ignored: secrets do not belong in this file.
	}
	if (read.transport == kSmtp) {
		if (!ValidServer(read.server))
			return B_MAIL_NO_DAEMON;
		// Chosen after the loop because "security" may come after "port" or be left at its
		// default; a port given in the file wins.
		if (!portGiven)
			read.port = read.security == kTls ? 465 : read.security == kStartTls ? 587 : 25;
	} else if (read.sendmail.empty() || read.sendmail.front() != '/') {
		// The program needs an absolute path, so "sendmail = sendmail" is refused, and so is an
		// empty value.
		return B_MAIL_NO_DAEMON;
	}
	*account = read;
	return B_OK;
}

bool MailAccount::NetrcPassword(const std::string& server, const std::string& user, std::string* password)
{
	std::ifstream file(NetrcPath());
	if (!file)
		return false;
	std::stringstream contents;
	contents << file.rdbuf();
	std::string text = contents.str();

	// Tokens are separated by white space; a token may be quoted. A macdef runs to the next empty line.
	std::vector<std::string> tokens;
	for (size_t i = 0; i < text.size() && tokens.size() < 100000;) {
		if (isspace(static_cast<unsigned char>(text[i]))) {
			i++;
			continue;
		}
		std::string token;
		if (text[i] == '"') {
			// A backslash takes the next character literally, so a quoted token can hold quotes
			// and spaces. Without a closing quote the token runs to the end of the text.
			for (i++; i < text.size() && text[i] != '"'; i++) {
				if (text[i] == '\\' && i + 1 < text.size())
					i++;
				token += text[i];
			}
			i++;
		} else {
			while (i < text.size() && !isspace(static_cast<unsigned char>(text[i])))
				token += text[i++];
		}
		if (token == "macdef") {
			size_t end = text.find("\n\n", i);
			i = end == std::string::npos ? text.size() : end + 2;
			continue;
		}
		tokens.push_back(token);
	}
	bool found = false;
	bool inEntry = false;
	// Starts as true so that an entry without a "login" fits whichever user is asked for.
	bool loginMatches = true;
	std::string candidate;
	// Judges an entry once it is complete, because "login" may follow "password". The caller's
	// password is written only on a match.
	auto finish = [&] {
		if (inEntry && loginMatches && !candidate.empty() && !found) {
			*password = candidate;
			found = true;
		}
		explicit_bzero(&candidate[0], candidate.size());
		candidate.clear();
	};
	for (size_t i = 0; i < tokens.size() && !found; i++) {
		const std::string& token = tokens[i];
		if (token == "machine" || token == "default") {
			finish();
			// The first fitting entry wins, so a "default" placed before the server's "machine"
			// entry is taken instead of it.
			inEntry = token == "default" || (i + 1 < tokens.size() && tokens[i + 1] == server);
			loginMatches = true;
			if (token == "machine")
				i++;
		} else if (token == "login" && i + 1 < tokens.size()) {
			loginMatches = tokens[++i] == user;
		} else if (token == "password" && i + 1 < tokens.size()) {
			candidate = tokens[++i];
		} else if (token == "account" && i + 1 < tokens.size()) {
			// Skips the value, which would otherwise be taken for a keyword if it read "password"
			// or "machine".
			i++;
		}
	}
	// The last entry has no "machine" or "default" after it to close it.
	finish();
	for (std::string& token : tokens)
		explicit_bzero(&token[0], token.size());
	explicit_bzero(&text[0], text.size());
	return found;
}

}
