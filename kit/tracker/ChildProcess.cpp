/*
 * Runs another program to completion under one time limit and looks programs up on PATH.
 * run_program resolves the name through find_program, spawns the child, drains its output through
 * a pipe, and then hands over to WaitForChild, which reaps it or kills it. Reading and waiting
 * share a single deadline on the monotonic clock, so a change of the wall clock does not affect
 * the limit. No state is kept between calls.
 */
#include <tracker/private/ChildProcess.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace BPrivate {

namespace {

const size_t kMaxOutput = 1 << 20;

bigtime_t Now()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Rounds up, so that 0 means only that the deadline has passed: 1500 microseconds left give 2 ms,
// and 1 microsecond gives 1 ms rather than a poll that returns at once.
int RemainingMilliseconds(bigtime_t deadline)
{
	bigtime_t left = deadline - Now();
	if (left <= 0)
		return 0;
	return static_cast<int>((left + 999) / 1000);
}

// Waits for the child until the deadline; kills it when the deadline passes. True when it exited by itself.
bool WaitForChild(pid_t child, bigtime_t deadline, int* exitStatus)
{
#ifdef SYS_pidfd_open
	// A pidfd becomes readable when the child exits, so poll can sleep for the whole time left. On
	// a kernel without the call the result is -1, which selects the sliced sleep below.
	int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
#else
	int pidfd = -1;
#endif
	for (;;) {
		// Asked before the deadline is looked at, so a child that has already exited is reaped and
		// reported even when no time is left.
		pid_t done = waitpid(child, exitStatus, WNOHANG);
		if (done == child) {
			if (pidfd >= 0)
				close(pidfd);
			return true;
		}
		if (done < 0 && errno != EINTR) {
			if (pidfd >= 0)
				close(pidfd);
			return false;
		}
		int left = RemainingMilliseconds(deadline);
		if (left == 0)
			break;
		if (pidfd >= 0) {
			struct pollfd wait = {pidfd, POLLIN, 0};
			poll(&wait, 1, left);
		} else {
			// Without pidfds (old kernels) the child is looked at every few milliseconds.
			struct timespec slice = {0, 5 * 1000 * 1000};
			nanosleep(&slice, NULL);
		}
	}
	if (pidfd >= 0)
		close(pidfd);
	kill(child, SIGKILL);
	// SIGKILL does not reap the child; this blocking wait does, and no zombie stays behind.
	while (waitpid(child, exitStatus, 0) < 0 && errno == EINTR) {
	}
	return false;
}

}

status_t run_program(const std::vector<std::string>& arguments, bigtime_t timeout, std::string* output)
{
	if (arguments.empty())
		return B_BAD_VALUE;
	std::string program;
	if (!find_program(arguments[0].c_str(), &program))
		return B_ENTRY_NOT_FOUND;
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	// The pointers borrow from arguments, which outlives the spawn, and posix_spawn finds the end
	// of the list by this NULL.
	argv.push_back(NULL);

	int pipeFds[2] = {-1, -1};
	if (output != NULL && pipe2(pipeFds, O_CLOEXEC) != 0)
		return B_ERROR;

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	if (output != NULL)
		posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
	else
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t child = -1;
	int error = posix_spawn(&child, program.c_str(), &actions, NULL, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// The parent's copy of the write end has to go before reading starts: while it is open, read
	// would never report end of file.
	if (output != NULL)
		close(pipeFds[1]);
	if (error != 0) {
		if (output != NULL)
			close(pipeFds[0]);
		return B_ENTRY_NOT_FOUND;
	}

	bigtime_t deadline = Now() + timeout;
	if (output != NULL) {
		output->clear();
		char buffer[4096];
		for (;;) {
			struct pollfd readable = {pipeFds[0], POLLIN, 0};
			int left = RemainingMilliseconds(deadline);
			if (left == 0 || poll(&readable, 1, left) == 0)
				break;
			ssize_t got = read(pipeFds[0], buffer, sizeof(buffer));
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0)
				break;
			// Beyond the limit the output is still read but dropped, since a child facing a full
			// pipe would block until the deadline.
			if (output->size() < kMaxOutput)
				output->append(buffer, static_cast<size_t>(got));
		}
		close(pipeFds[0]);
	}
	int exitStatus = 0;
	if (!WaitForChild(child, deadline, &exitStatus))
		return B_TIMED_OUT;
	return WIFEXITED(exitStatus) && WEXITSTATUS(exitStatus) == 0 ? B_OK : B_ERROR;
}

bool find_program(const char* name, std::string* path)
{
	if (name == NULL || name[0] == '\0')
		return false;
	// Folders can carry the execute permission too, hence the test for a regular file.
	auto executable = [](const std::string& candidate) {
		struct stat info;
		return stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0;
	};
	if (strchr(name, '/') != NULL) {
		if (!executable(name))
			return false;
		if (path != NULL)
			*path = name;
		return true;
	}
	const char* search = getenv("PATH");
	std::string folders = search != NULL ? search : "/usr/local/bin:/usr/bin:/bin";
	size_t start = 0;
	while (start <= folders.size()) {
		size_t end = folders.find(':', start);
		if (end == std::string::npos)
			end = folders.size();
		std::string folder = folders.substr(start, end - start);
		// An empty PATH element means the working folder, which a library must not trust.
		if (!folder.empty() && folder[0] == '/') {
			std::string candidate = folder + "/" + name;
			if (executable(candidate)) {
				if (path != NULL)
					*path = candidate;
				return true;
			}
		}
		start = end + 1;
	}
	return false;
}

}
