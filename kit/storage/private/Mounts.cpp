/*
 * Reads the kernel's mount table and answers which mount stands for a device, which mounts a user
 * should see and what a file system is called. The parsed table is kept behind a lock and handed
 * out as a shared, constant snapshot, so callers can walk it without the lock. FindMount takes
 * that snapshot, while the visibility and label checks work on a single record a caller already
 * has.
 */
#include "Mounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace BPrivate::Storage {

namespace {

// mountinfo escapes space, tab, newline and backslash as octal \NNN; by-label names use \xNN.
std::string Unescape(const std::string& text)
{
	std::string result;
	for (size_t i = 0; i < text.size(); i++) {
		// An escape needs three characters after the backslash; a shorter tail is copied as it
		// stands. "My\x20Disk" becomes "My Disk".
		if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
			result += static_cast<char>(strtol(text.substr(i + 2, 2).c_str(), nullptr, 16));
			i += 3;
		} else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
			// The first digit is limited to 0 to 3, so the value fits in one byte: \040 is 32, a
			// space, and \377 is 255.
			result += static_cast<char>(strtol(text.substr(i + 1, 3).c_str(), nullptr, 8));
			i += 3;
		} else {
			result += text[i];
		}
	}
	return result;
}

const std::set<std::string>& PseudoTypes()
{
	static const std::set<std::string> types = {"proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs",
		"mqueue", "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs",
		"autofs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs", "tmpfs", "ramfs", "squashfs",
		"fuse.gvfsd-fuse", "fuse.portal", "fuse.snapfuse", "overlay", "nfsd", "ptyfs"};
	return types;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
	return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

namespace {

std::vector<MountInfo> ParseMounts()
{
	std::vector<MountInfo> mounts;
	std::ifstream file("/proc/self/mountinfo");
	std::string line;
	while (std::getline(file, line)) {
		// id parent major:minor root mountpoint options [optional...] - type source superoptions
		std::istringstream fields(line);
		std::string id, parent, numbers, root, mountPoint, options;
		if (!(fields >> id >> parent >> numbers >> root >> mountPoint >> options))
			continue;
		std::string field;
		// The number of optional fields varies from line to line, so the lone "-" is the only
		// reliable mark of where the type begins.
		while (fields >> field && field != "-") {
		}
		std::string type, source, superOptions;
		if (!(fields >> type >> source))
			continue;
		fields >> superOptions;
		unsigned major = 0, minor = 0;
		if (sscanf(numbers.c_str(), "%u:%u", &major, &minor) != 2)
			continue;
		MountInfo mount;
		mount.device = makedev(major, minor);
		mount.root = Unescape(root);
		mount.mountPoint = Unescape(mountPoint);
		mount.type = type;
		mount.source = Unescape(source);
		// Read-only holds if either the mount or the file system beneath it says so. The match is
		// on "ro" as the first option, so "ro,nosuid" counts and "rw,relatime" does not.
		mount.readOnly = options == "ro" || StartsWith(options, "ro,") || superOptions == "ro"
			|| StartsWith(superOptions, "ro,");
		mounts.push_back(mount);
	}
	return mounts;
}

} // namespace

std::shared_ptr<const std::vector<MountInfo>> ReadMounts()
{
	// The table is asked for on every thumbnail (the volume of each image); it is parsed again only when the
	// kernel says it changed: /proc/self/mountinfo polls with POLLPRI after a mount or an unmount.
	static std::mutex lock;
	static int watch = -1;
	static bool parsed = false;
	static std::shared_ptr<const std::vector<MountInfo>> cached;
	std::lock_guard<std::mutex> guard(lock);
	if (watch < 0)
		watch = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
	// Without a descriptor to poll there is no way to hear of changes, so each call then parses
	// the table afresh.
	bool changed = !parsed || watch < 0;
	if (watch >= 0) {
		// The timeout of 0 makes this a check, not a wait.
		struct pollfd fd = {watch, POLLPRI, 0};
		if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLPRI | POLLERR)) != 0) {
			changed = true;
			// Reading the file to its end acknowledges the change.
			char buffer[4096];
			lseek(watch, 0, SEEK_SET);
			while (read(watch, buffer, sizeof(buffer)) > 0) {
			}
		}
	}
	if (changed) {
		// The descriptor is read out before parsing, not after, so a mount that arrives during the
		// parse still shows up in a later poll.
		if (!parsed && watch >= 0) {
			char buffer[4096];
			while (read(watch, buffer, sizeof(buffer)) > 0) {
			}
		}
		// Builds a new vector instead of changing the old one; callers that still hold the
		// previous snapshot keep it intact.
		cached = std::make_shared<const std::vector<MountInfo>>(ParseMounts());
		parsed = true;
	}
	return cached;
}

// Writes to mount only when the device is found.
bool FindMount(dev_t device, MountInfo* mount)
{
	bool found = false;
	std::shared_ptr<const std::vector<MountInfo>> mounts = ReadMounts();
	for (const MountInfo& candidate : *mounts) {
		if (candidate.device != device)
			continue;
		// Testing found first keeps the later terms from reading a mount that is not filled in
		// yet. A mount of root "/" at /mnt/data beats root "/@home" at /home despite its longer
		// path; between equal roots the shorter mount point wins, and a tie keeps the earlier one.
		bool better = !found || (candidate.root == "/" && mount->root != "/")
			|| (candidate.root == mount->root && candidate.mountPoint.size() < mount->mountPoint.size());
		if (better) {
			*mount = candidate;
			found = true;
		}
	}
	return found;
}

bool IsUserVisible(const MountInfo& mount)
{
	// Comes before the type test, so the root stays visible even when it is an overlay or tmpfs.
	if (mount.mountPoint == "/")
		return true;
	if (PseudoTypes().count(mount.type) != 0)
		return false;
	const char* home = getenv("HOME");
	// The added slash makes the prefix end at a folder name: a HOME of /home/al must not match
	// /home/alice/disk.
	std::string homePrefix = home != nullptr && home[0] == '/' ? std::string(home) + "/" : std::string();
	return StartsWith(mount.mountPoint, "/media/") || StartsWith(mount.mountPoint, "/run/media/")
		|| StartsWith(mount.mountPoint, "/mnt/") || (!homePrefix.empty() && StartsWith(mount.mountPoint, homePrefix));
}

std::string LabelFor(const MountInfo& mount)
{
	// Sources such as "tmpfs" or a network share are not device files and cannot appear among the
	// label links.
	if (!StartsWith(mount.source, "/dev/"))
		return std::string();
	char source[PATH_MAX];
	// Both sides are resolved to the real device file, since the source may itself be a link, as
	// names under /dev/mapper often are.
	if (realpath(mount.source.c_str(), source) == nullptr)
		return std::string();
	DIR* labels = opendir("/dev/disk/by-label");
	if (labels == nullptr)
		return std::string();
	std::string label;
	while (struct dirent64* entry = readdir64(labels)) {
		if (entry->d_name[0] == '.')
			continue;
		std::string link = std::string("/dev/disk/by-label/") + entry->d_name;
		char target[PATH_MAX];
		if (realpath(link.c_str(), target) != nullptr && strcmp(target, source) == 0) {
			label = Unescape(entry->d_name);
			break;
		}
	}
	closedir(labels);
	return label;
}

} // namespace BPrivate::Storage
