// What the mail tests share: a real SMTP server on loopback (tests/mail/smtp_server.py on aiosmtpd, one
// process per test, bounded in time) with the mails it received as Python's email package reads them, the
// account file, and the outbox and sent folders of the private home.
#ifndef MAIL_FIXTURES_H
#define MAIL_FIXTURES_H

#include <OS.h>

#include <TestHome.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace mail_test {

namespace fs = std::filesystem;

inline const std::string kScripts = MAIL_TEST_DIR;
inline const std::string kPhotos = TEST_DATA_DIR "/browser/";

// Splits at line feeds and drops them. "a\nb\n" gives two lines, an empty text gives none, and a
// carriage return stays at the end of its line.
inline std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

// Waits for a condition with a deadline, never for a fixed time.
template<typename Condition>
bool WaitUntil(Condition condition, bigtime_t timeout = 30000000)
{
	// Times are in microseconds, so the default is 30 seconds. The condition is tried before the
	// clock is looked at, so it runs at least once even with a timeout of 0.
	bigtime_t deadline = system_time() + timeout;
	while (!condition()) {
		if (system_time() > deadline)
			return false;
		snooze(5000);
	}
	return true;
}

// One mail as the server received it.
struct ReceivedMail {
	std::string raw;
	std::vector<std::string> envelope;	// sender, then each recipient
	std::vector<std::pair<std::string, std::string>> headers;
	std::string body;
	std::vector<std::string> parts;		// "type\tfile name"
	std::vector<std::string> partData;

	std::vector<std::string> HeaderNames() const
	{
		std::vector<std::string> names;
		for (auto& header : headers)
			names.push_back(header.first);
		return names;
	}
	// Returns the first header with exactly this name, upper and lower case counting. The
	// "(missing)" text makes a failed comparison readable, and Has() relies on it.
	std::string Header(const std::string& name) const
	{
		for (auto& header : headers) {
			if (header.first == name)
				return header.second;
		}
		return "(missing)";
	}
	bool Has(const std::string& name) const { return Header(name) != "(missing)"; }
};

enum ServerSecurity { kPlain, kStartTls, kTls };

// The password is passed on only together with a user, and the certificate and key only for the
// two TLS modes.
struct ServerOptions {
	ServerSecurity security = kPlain;
	std::string user;
	std::string password;
	std::string cert;
	std::string key;
};

// Runs the Python server as a child process for as long as the object lives. A failed start throws
// nothing: the port stays 0, so callers check IsRunning() before they use the server.
class SmtpServer {
public:
	explicit SmtpServer(const std::string& folder, const ServerOptions& options = ServerOptions()) : fFolder(folder)
	{
		fs::create_directories(folder);
		std::vector<std::string> arguments = {"/usr/bin/python3", kScripts + "/smtp_server.py", folder};
		if (!options.user.empty())
			arguments.insert(arguments.end(), {"--user", options.user, "--password", options.password});
		if (options.security == kStartTls)
			arguments.insert(arguments.end(), {"--starttls", options.cert, options.key});
		if (options.security == kTls)
			arguments.insert(arguments.end(), {"--tls", options.cert, options.key});
		std::vector<char*> argv;
		// These pointers lead into the strings of arguments, which must not change or go away
		// before the spawn.
		for (std::string& argument : arguments)
			argv.push_back(&argument[0]);
		argv.push_back(nullptr);

		int input[2], output[2];
		// Close-on-exec keeps the child from inheriting its own copy of the pipe's write end,
		// which would stop it from ever reading end of file on its input. The dup2 actions below
		// still give it descriptors 0 and 1.
		if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
			return;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, input[0], 0);
		posix_spawn_file_actions_adddup2(&actions, output[1], 1);
		if (posix_spawn(&fChild, argv[0], &actions, nullptr, argv.data(), environ) != 0)
			fChild = -1;
		posix_spawn_file_actions_destroy(&actions);
		close(input[0]);
		// With the parent's write end closed, read() returns 0 if the server dies before it says
		// its port.
		close(output[1]);
		fInput = input[1];
		// The server says its port once it listens.
		std::string line;
		bigtime_t deadline = system_time() + 30000000;
		// The line may come in pieces, so they are gathered until a line feed. Polling for 100 ms
		// at a time lets the loop notice the deadline while the server is silent.
		while (fChild > 0 && line.find('\n') == std::string::npos && system_time() < deadline) {
			struct pollfd poller = {output[0], POLLIN, 0};
			if (poll(&poller, 1, 100) <= 0)
				continue;
			char buffer[64];
			ssize_t got = read(output[0], buffer, sizeof(buffer));
			if (got <= 0)
				break;
			line.append(buffer, static_cast<size_t>(got));
		}
		close(output[0]);
		// An empty or unreadable line gives 0, which IsRunning() takes as not running.
		fPort = atoi(line.c_str());
	}

	~SmtpServer()
	{
		// The child sees end of file on its input first and has 10 seconds to leave. After that it
		// is killed and waited for, so that no zombie stays behind.
		if (fInput >= 0)
			close(fInput);
		if (fChild <= 0)
			return;
		int status;
		if (!WaitUntil([&] { return waitpid(fChild, &status, WNOHANG) == fChild; }, 10000000)) {
			kill(fChild, SIGKILL);
			waitpid(fChild, &status, 0);
		}
	}

	int Port() const { return fPort; }
	bool IsRunning() const { return fPort > 0; }

	// Counts the ".done" files, not the mails' own files. The number covers the folder's whole
	// life, so a test that has seen one mail waits for 2 to see the next.
	int Count() const
	{
		int count = 0;
		for (auto& entry : fs::directory_iterator(fFolder))
			count += entry.path().extension() == ".done";
		return count;
	}
	bool WaitForMails(int count) const
	{
		return WaitUntil([&] { return Count() >= count; });
	}

	// Mails are numbered from 1, and each is spread over files that share the number: 1.eml,
	// 1.envelope, 1.headers and so on.
	ReceivedMail Read(int n) const
	{
		std::string base = fFolder + "/" + std::to_string(n);
		ReceivedMail mail;
		mail.raw = TestHome::ReadFile(base + ".eml");
		mail.envelope = Lines(TestHome::ReadFile(base + ".envelope"));
		for (const std::string& line : Lines(TestHome::ReadFile(base + ".headers"))) {
			// Cuts at the first ": " so that a value may hold another: "Subject: Re: hi" gives
			// "Subject" and "Re: hi". Lines without one are skipped.
			size_t colon = line.find(": ");
			if (colon != std::string::npos)
				mail.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
		}
		mail.body = TestHome::ReadFile(base + ".body");
		mail.parts = Lines(TestHome::ReadFile(base + ".parts"));
		// Part files count from 1 and the vectors from 0, so partData[0] comes from ".part-1" and
		// belongs to parts[0].
		for (size_t k = 1; k <= mail.parts.size(); k++)
			mail.partData.push_back(TestHome::ReadFile(base + ".part-" + std::to_string(k)));
		return mail;
	}

private:
	std::string fFolder;
	pid_t fChild = -1;
	int fInput = -1;
	int fPort = 0;
};

// A port on loopback where nobody listens: connecting is refused at once.
inline int ClosedPort()
{
	int s = socket(AF_INET, SOCK_STREAM, 0);
	struct sockaddr_in address = {};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	// The address leaves the port at 0, so the system picks a free one, and getsockname() reads
	// which. The socket never listens and is closed before the number is used.
	bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
	close(s);
	return ntohs(address.sin_port);
}

inline void WriteAccount(const TestHome& home, const std::string& text)
{
	home.WriteFile(".config/Pictavo-mail.conf", text);
}

// Anything in extra is added after the last setting, so it has to be whole lines of its own.
inline std::string SmtpAccount(int port, const std::string& extra = "")
{
	return "# the test server\ntransport = smtp\nserver = 127.0.0.1\nport = " + std::to_string(port)
		+ "\nsecurity = none\nfrom = Pictavo Tester <tester@example.org>\n" + extra;
}

inline std::vector<std::string> FilesIn(const std::string& folder)
{
	std::vector<std::string> names;
	std::error_code ignored;
	// With the error code, a folder that does not exist yet gives an empty list where the other
	// overload would throw.
	for (auto& entry : fs::directory_iterator(folder, ignored)) {
		std::string name = entry.path().filename();
		// Names that start with a dot are left out, so hidden files do not count as mails.
		if (name[0] != '.')
			names.push_back(entry.path().string());
	}
	// Directory order is unspecified. Sorting gives the tests a stable first file.
	std::sort(names.begin(), names.end());
	return names;
}

inline std::string Outbox(const TestHome& home)
{
	return home / ".local/share/Pictavo/mail/outbox";
}

inline std::string Sent(const TestHome& home)
{
	return home / ".local/share/Pictavo/mail/sent";
}

}

#endif
