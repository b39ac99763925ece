// The single-launch rendezvous: a Unix socket in $XDG_RUNTIME_DIR (or a private folder of /tmp) per
// signature. Only the same user's processes are listened to (SO_PEERCRED), and what they send is bounded.
// Frames: a count, then each string as a length and its bytes, little-endian: the working folder first,
// then the arguments.
#include <app/private/SingleLaunch.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace {

const uint32_t kMaxStrings = 4096;
const uint32_t kMaxBytes = 1 << 20;
const int kHandOverTimeoutMs = 5000;
const char kAccepted = 'K';

std::string RuntimeFolder()
{
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	struct stat folderStat;
	if (runtime != NULL && runtime[0] == '/' && stat(runtime, &folderStat) == 0 && S_ISDIR(folderStat.st_mode)
		&& folderStat.st_uid == getuid())
		return runtime;
	// A folder of our own in /tmp, which nobody else may have made for us.
	std::string folder = "/tmp/pictavo-runtime-" + std::to_string(getuid());
	mkdir(folder.c_str(), 0700);
	if (lstat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode) || folderStat.st_uid != getuid()
		|| (folderStat.st_mode & 077) != 0)
		return std::string();
	return folder;
}

std::string SocketPath(const char* signature)
{
	std::string folder = RuntimeFolder();
	if (folder.empty())
		return folder;
	std::string name = signature;
	for (char& c : name) {
		if (c == '/')
			c = '_';
	}
	std::string path = folder + "/" + name + ".launch";
	if (path.size() >= sizeof(sockaddr_un::sun_path)) {
		// Too long for an address: a short name of its hash in the fallback folder.
		path = "/tmp/pictavo-runtime-" + std::to_string(getuid()) + "/"
			+ std::to_string(std::hash<std::string>()(path)) + ".launch";
		if (path.size() >= sizeof(sockaddr_un::sun_path))
			return std::string();
	}
	return path;
}

bool WriteAll(int fd, const void* data, size_t size)
{
	const char* bytes = static_cast<const char*>(data);
	while (size > 0) {
		ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return false;
		bytes += written;
		size -= written;
	}
	return true;
}

bool ReadAll(int fd, void* data, size_t size)
{
	char* bytes = static_cast<char*>(data);
	while (size > 0) {
		ssize_t got = recv(fd, bytes, size, 0);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return false;
		bytes += got;
		size -= got;
	}
	return true;
}

bool WriteUint32(int fd, uint32_t value)
{
	unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
		static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
	return WriteAll(fd, bytes, 4);
}

bool ReadUint32(int fd, uint32_t* value)
{
	unsigned char bytes[4];
	if (!ReadAll(fd, bytes, 4))
		return false;
	*value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
	return true;
}

void SetTimeouts(int fd, int milliseconds)
{
	timeval timeout = {milliseconds / 1000, (milliseconds % 1000) * 1000};
	setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
	setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

sockaddr_un AddressOf(const std::string& path)
{
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, path.c_str(), path.size() + 1);
	return address;
}

// 1: the running instance took the arguments; 0: nobody listens there; -1: something listens but did not
// answer in time.
int HandOver(const std::string& path, const std::vector<std::string>& strings)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return 0;
	sockaddr_un address = AddressOf(path);
	if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		close(fd);
		return 0;
	}
	SetTimeouts(fd, kHandOverTimeoutMs);
	bool sent = WriteUint32(fd, strings.size());
	for (const std::string& s : strings)
		sent = sent && WriteUint32(fd, s.size()) && WriteAll(fd, s.data(), s.size());
	char answer = 0;
	bool answered = sent && ReadAll(fd, &answer, 1) && answer == kAccepted;
	close(fd);
	return answered ? 1 : -1;
}

bool ReadStrings(int fd, std::vector<std::string>* strings)
{
	uint32_t count;
	if (!ReadUint32(fd, &count) || count == 0 || count > kMaxStrings)
		return false;
	size_t total = 0;
	for (uint32_t i = 0; i < count; i++) {
		uint32_t length;
		if (!ReadUint32(fd, &length) || length > kMaxBytes - total)
			return false;
		total += length;
		std::string s(length, '\0');
		if (length > 0 && !ReadAll(fd, s.data(), length))
			return false;
		strings->push_back(std::move(s));
	}
	return true;
}

bool SameUser(int fd)
{
	ucred credentials = {};
	socklen_t size = sizeof(credentials);
	return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid();
}

}	// namespace


struct SingleLaunchListener::Data {
	std::string path;
	ino_t node = 0;
	int listenFd = -1;
	int wakePipe[2] = {-1, -1};
	launch_handler handler;
	std::thread thread;

	void Serve()
	{
		pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
		while (true) {
			if (poll(fds, 2, -1) < 0) {
				if (errno == EINTR)
					continue;
				return;
			}
			if (fds[1].revents != 0)
				return;
			int fd = accept4(listenFd, NULL, NULL, SOCK_CLOEXEC);
			if (fd < 0)
				continue;
			SetTimeouts(fd, kHandOverTimeoutMs);
			std::vector<std::string> strings;
			if (SameUser(fd) && ReadStrings(fd, &strings)) {
				std::string cwd = strings.front();
				strings.erase(strings.begin());
				handler(strings, cwd);
				WriteAll(fd, &kAccepted, 1);
			}
			close(fd);
		}
	}
};


SingleLaunchListener::SingleLaunchListener(std::unique_ptr<Data> data) : fData(std::move(data))
{
	Data* d = fData.get();
	d->thread = std::thread([d] {
		pthread_setname_np(pthread_self(), "LaunchListener");
		d->Serve();
	});
}


SingleLaunchListener::~SingleLaunchListener()
{
	if (fData->wakePipe[1] >= 0) {
		char wake = 0;
		while (write(fData->wakePipe[1], &wake, 1) < 0 && errno == EINTR) {
		}
	}
	if (fData->thread.joinable())
		fData->thread.join();
	// Remove the socket only while it is still ours: a newer instance may have taken the name over.
	struct stat socketStat;
	if (lstat(fData->path.c_str(), &socketStat) == 0 && socketStat.st_ino == fData->node)
		unlink(fData->path.c_str());
	close(fData->listenFd);
	close(fData->wakePipe[0]);
	close(fData->wakePipe[1]);
}


std::unique_ptr<SingleLaunchListener>
claim_single_launch(const char* signature, const std::vector<std::string>& arguments, const std::string& cwd,
	launch_handler handler, bool* handedOver)
{
	*handedOver = false;
	std::string path = signature != NULL ? SocketPath(signature) : std::string();
	if (path.empty())
		return nullptr;

	// Two first starts at once must not both take the name: the claim runs under a lock file.
	std::string lockPath = path + ".lock";
	int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (lockFd < 0)
		return nullptr;
	flock(lockFd, LOCK_EX);
	struct Unlock {
		int fd;
		~Unlock() { close(fd); }
	} unlock{lockFd};

	std::vector<std::string> strings;
	strings.push_back(cwd);
	strings.insert(strings.end(), arguments.begin(), arguments.end());
	struct stat socketStat;
	if (lstat(path.c_str(), &socketStat) == 0) {
		// Only a socket of our own is spoken to or replaced; anything else at that name is left alone.
		if (!S_ISSOCK(socketStat.st_mode) || socketStat.st_uid != getuid())
			return nullptr;
		int result = HandOver(path, strings);
		if (result == 1) {
			*handedOver = true;
			return nullptr;
		}
		if (result < 0)
			return nullptr;
		// Nobody listens: the program that made it has died.
		unlink(path.c_str());
	}

	auto data = std::make_unique<SingleLaunchListener::Data>();
	data->path = path;
	data->handler = std::move(handler);
	data->listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (data->listenFd < 0)
		return nullptr;
	sockaddr_un address = AddressOf(path);
	mode_t mask = umask(077);
	int bound = bind(data->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	umask(mask);
	if (bound != 0 || listen(data->listenFd, 16) != 0 || lstat(path.c_str(), &socketStat) != 0
		|| pipe2(data->wakePipe, O_CLOEXEC) != 0) {
		if (bound == 0)
			unlink(path.c_str());
		close(data->listenFd);
		return nullptr;
	}
	data->node = socketStat.st_ino;
	return std::unique_ptr<SingleLaunchListener>(new SingleLaunchListener(std::move(data)));
}
