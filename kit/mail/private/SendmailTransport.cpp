// The local sendmail program, started with an argument list (no shell ever sees an address):
//   sendmail -i [-f sender] -- recipient ...
// The mail goes to its standard input with local line ends, over a socket so that a program that quits
// early gives an error here instead of a SIGPIPE for the whole process.
#include "MailTransport.h"

#include "MailAccount.h"
#include "Outbox.h"

#include <E-mail.h>
#include <OS.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace mail {

namespace {

// How long sendmail may take to read the mail and finish.
constexpr bigtime_t kTimeLimit = 120000000;

bool SendAll(int fd, const char* data, size_t size, bigtime_t deadline, const std::atomic<bool>& stop)
{
	while (size > 0) {
		if (stop.load() || system_time() > deadline)
			return false;
		struct pollfd poller = {fd, POLLOUT, 0};
		if (poll(&poller, 1, 200) < 0 && errno != EINTR)
			return false;
		if (!(poller.revents & (POLLOUT | POLLERR | POLLHUP)))
			continue;
		ssize_t sent = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
		if (sent < 0) {
			if (errno == EAGAIN || errno == EINTR)
				continue;
			return false;
		}
		data += sent;
		size -= static_cast<size_t>(sent);
	}
	return true;
}

// CRLF becomes LF, as a local program expects; a CR at a buffer's end waits for the next buffer.
std::string LocalLines(const std::string& data, bool* pendingCr)
{
	std::string out;
	out.reserve(data.size() + 1);
	if (*pendingCr && (data.empty() || data[0] != '\n'))
		out += '\r';
	*pendingCr = false;
	for (size_t i = 0; i < data.size(); i++) {
		if (data[i] == '\r') {
			if (i + 1 == data.size()) {
				*pendingCr = true;
				break;
			}
			if (data[i + 1] == '\n')
				continue;
		}
		out += data[i];
	}
	return out;
}

bool Feed(int socket, const QueuedMail& mail, bigtime_t deadline, const std::atomic<bool>& stop)
{
	bool pendingCr = false;
	std::string header = LocalLines(mail.header, &pendingCr);
	if (!SendAll(socket, header.data(), header.size(), deadline, stop))
		return false;
	int fd = open(mail.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
		return false;
	bool ok = lseek(fd, mail.bodyOffset, SEEK_SET) == mail.bodyOffset;
	char buffer[65536];
	while (ok) {
		ssize_t got = read(fd, buffer, sizeof(buffer));
		if (got < 0) {
			ok = false;
			break;
		}
		if (got == 0)
			break;
		std::string lines = LocalLines(std::string(buffer, static_cast<size_t>(got)), &pendingCr);
		ok = SendAll(socket, lines.data(), lines.size(), deadline, stop);
	}
	close(fd);
	return ok;
}

// Waits for the program to end; one that outlives the limit or a stop request is ended.
int WaitFor(pid_t child, bigtime_t deadline, const std::atomic<bool>& stop)
{
	for (;;) {
		int status = 0;
		pid_t done = waitpid(child, &status, WNOHANG);
		if (done == child)
			return status;
		if (done < 0)
			return -1;
		if (stop.load() || system_time() > deadline) {
			kill(child, SIGTERM);
			snooze(200000);
			if (waitpid(child, &status, WNOHANG) != child) {
				kill(child, SIGKILL);
				waitpid(child, &status, 0);
			}
			return -1;
		}
		snooze(20000);
	}
}

}

status_t SendBySendmail(const MailAccount& account, const QueuedMail& mail, const std::atomic<bool>& stop)
{
	std::vector<std::string> arguments = {account.sendmail, "-i"};
	if (!mail.sender.empty()) {
		arguments.push_back("-f");
		arguments.push_back(mail.sender);
	}
	arguments.push_back("--");
	for (const std::string& recipient : mail.recipients)
		arguments.push_back(recipient);
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(&argument[0]);
	argv.push_back(nullptr);

	int sockets[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
		return status_for_errno(errno);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t child = -1;
	int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(sockets[1]);
	if (spawned != 0) {
		close(sockets[0]);
		return B_MAIL_ACCESS_ERROR;
	}
	bigtime_t deadline = system_time() + kTimeLimit;
	bool fed = Feed(sockets[0], mail, deadline, stop);
	shutdown(sockets[0], SHUT_WR);
	int status = WaitFor(child, deadline, stop);
	close(sockets[0]);
	if (stop.load())
		return B_INTERRUPTED;
	if (!fed || status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
		return B_MAIL_ACCESS_ERROR;
	return B_OK;
}

}
