/*
 * Turns paths into a normal form, builds references from them and finds the path of a reference
 * again. Normalising resolves the folder and leaves the leaf alone; RefForNormalizedPath then
 * records the folder's numbers and remembers its path in a process-wide registry, which PathForRef
 * consults later. What the registry returns is only a hint, since folders move, so PathForRef
 * stats it against the reference's numbers before using it. One lock guards both registry maps and
 * is released before any file system call.
 */
#include "StoragePrivate.h"

#include <StorageDefs.h>

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace BPrivate::Storage {

namespace {

// An inode number is unique only within its file system, so the device belongs to the key.
struct NodeKey {
	dev_t device;
	ino_t node;
	bool operator==(const NodeKey& other) const { return device == other.device && node == other.node; }
};

struct NodeKeyHash {
	size_t operator()(const NodeKey& key) const
	{
		// The multiplication binds before the xor: it spreads neighbouring inode numbers over the
		// whole word, then the device is mixed in.
		return std::hash<uint64_t>()(static_cast<uint64_t>(key.node) * 0x9E3779B97F4A7C15ull ^ key.device);
	}
};

struct EntryPlace {
	NodeKey folder;
	std::string name;
};

// Bounds keep a long session that lists huge trees from growing without end; a forgotten folder only means
// that a bare reference into it cannot be opened until the kit meets the folder again.
const size_t kMaxFolders = 262144;
const size_t kMaxEntries = 262144;

struct Registry {
	std::mutex lock;
	std::unordered_map<NodeKey, std::string, NodeKeyHash> folders;
	std::unordered_map<NodeKey, EntryPlace, NodeKeyHash> entries;
};

Registry& TheRegistry()
{
	static Registry* registry = new Registry;  // never destroyed: threads may use it during exit
	return *registry;
}

bool IsDotOrDotDot(const std::string& leaf)
{
	return leaf == "." || leaf == "..";
}

// realpath() of an existing folder, with its stat. realpath costs a call per component; a folder path found
// to be physical already (no links, no dots) is remembered with its node, and one stat that still reaches that
// node confirms it the next time.
status_t RealFolder(const std::string& folder, std::string* out, struct stat* st)
{
	static std::mutex lock;
	static std::unordered_map<std::string, NodeKey> physical;
	// Runs even when the path is remembered, because callers use st and the cached node must be
	// compared with the present one.
	if (stat(folder.c_str(), st) != 0)
		return status_for_errno(errno);
	{
		std::lock_guard<std::mutex> guard(lock);
		auto found = physical.find(folder);
		// The path alone is not enough: if another folder now sits there, its numbers differ and
		// realpath runs again.
		if (found != physical.end() && found->second == NodeKey{st->st_dev, st->st_ino}) {
			*out = folder;
			return B_OK;
		}
	}
	char resolved[PATH_MAX];
	if (realpath(folder.c_str(), resolved) == nullptr)
		return status_for_errno(errno);
	*out = resolved;
	// Only a path that realpath leaves unchanged is stored, so one that goes through a link is
	// resolved every time.
	if (*out == folder && S_ISDIR(st->st_mode)) {
		std::lock_guard<std::mutex> guard(lock);
		if (physical.size() >= 4096)
			physical.clear();
		physical[folder] = NodeKey{st->st_dev, st->st_ino};
	}
	return B_OK;
}

status_t NormalizeOnce(const std::string& absolute, std::string* out)
{
	// Drop trailing slashes, then split off the leaf.
	std::string path = absolute;
	// Stops at one character, so "/" and "///" both end as "/".
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	if (path == "/") {
		*out = "/";
		return B_OK;
	}
	size_t slash = path.rfind('/');
	std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
	std::string leaf = path.substr(slash + 1);
	if (leaf.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	struct stat st;
	// A dot leaf names a folder and not an entry in one, so the whole path is resolved: "/a/b/.."
	// gives "/a" when b is a plain folder.
	if (IsDotOrDotDot(leaf))
		return RealFolder(path, out, &st);
	std::string realFolder;
	status_t status = RealFolder(folder, &realFolder, &st);
	if (status != B_OK)
		return status;
	// RealFolder also accepts a regular file, so "/a/file/x" is turned away here.
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	*out = JoinPath(realFolder, leaf.c_str());
	return B_OK;
}

} // namespace

// A null or empty leaf also gives the folder unchanged, which NormalizeEntryPath relies on when it
// appends a slash itself.
std::string JoinPath(const std::string& folder, const char* leaf)
{
	if (leaf == nullptr || strcmp(leaf, ".") == 0 || leaf[0] == '\0')
		return folder;
	if (folder == "/")
		return "/" + std::string(leaf);
	return folder + "/" + leaf;
}

// Expects an absolute path without a trailing slash; "/a" gives "/" and "a".
void SplitPath(const std::string& path, std::string* folder, std::string* leaf)
{
	if (path == "/") {
		*folder = "/";
		*leaf = ".";
		return;
	}
	size_t slash = path.rfind('/');
	*folder = slash == 0 ? std::string("/") : path.substr(0, slash);
	*leaf = path.substr(slash + 1);
}

status_t StatPath(const char* path, struct stat* st, bool follow)
{
	int result = follow ? stat(path, st) : lstat(path, st);
	return result == 0 ? B_OK : status_for_errno(errno);
}

status_t NormalizeEntryPath(const char* path, bool traverse, std::string* out)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (path[0] == '\0')
		return B_ENTRY_NOT_FOUND;
	if (strlen(path) >= B_PATH_NAME_LENGTH * 4)
		return B_NAME_TOO_LONG;
	std::string absolute;
	if (path[0] == '/') {
		absolute = path;
	} else {
		char cwd[PATH_MAX];
		if (getcwd(cwd, sizeof(cwd)) == nullptr)
			return status_for_errno(errno);
		// In the root folder this gives "//x"; NormalizeOnce splits at the last slash and still
		// gets folder "/" and leaf "x".
		absolute = JoinPath(cwd, nullptr) + "/" + path;
	}
	status_t status = NormalizeOnce(absolute, out);
	if (status != B_OK || !traverse)
		return status;
	// Each round follows one link and normalises the result, since the target may bring new links
	// or dots into the folder part. A link cycle runs out of rounds and ends in B_LINK_LIMIT.
	for (int depth = 0; depth < B_MAX_SYMLINKS; depth++) {
		struct stat st;
		// A missing entry also ends the walk with success, so a dangling link yields the path it
		// points to, provided that folder exists.
		if (lstat(out->c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
			return B_OK;
		char target[PATH_MAX];
		// readlink does not terminate its result; one byte is held back for the zero added below.
		ssize_t length = readlink(out->c_str(), target, sizeof(target) - 1);
		if (length < 0)
			return status_for_errno(errno);
		target[length] = '\0';
		std::string folder, leaf;
		SplitPath(*out, &folder, &leaf);
		// A relative target counts from the link's own folder: "../b" read from /a/l becomes
		// "/a/../b", which normalises to "/b".
		std::string next = target[0] == '/' ? std::string(target) : JoinPath(folder, nullptr) + "/" + target;
		status = NormalizeOnce(next, out);
		if (status != B_OK)
			return status;
	}
	return B_LINK_LIMIT;
}

status_t RefForNormalizedPath(const std::string& path, entry_ref* ref)
{
	std::string folder, leaf;
	SplitPath(path, &folder, &leaf);
	struct stat st;
	// The folder is statted, not the entry, so a reference can be made for an entry that does not
	// exist yet.
	status_t status = StatPath(folder.c_str(), &st, true);
	if (status != B_OK)
		return status;
	ref->device = st.st_dev;
	ref->directory = st.st_ino;
	if (ref->set_name(leaf.c_str()) != B_OK)
		return B_NO_MEMORY;
	ref->_SetPath(path.c_str());
	RememberFolder(st.st_dev, st.st_ino, folder);
	return B_OK;
}

status_t PathForRef(const entry_ref* ref, std::string* path)
{
	if (ref == nullptr || ref->name == nullptr || ref->name[0] == '\0')
		return B_BAD_VALUE;
	// The name must be a single leaf; a slash in it would lead out of the folder that the numbers
	// identify.
	if (strchr(ref->name, '/') != nullptr)
		return B_BAD_VALUE;
	auto matches = [ref](const std::string& folder) {
		struct stat st;
		return stat(folder.c_str(), &st) == 0 && st.st_dev == ref->device && st.st_ino == ref->directory;
	};
	std::string folder;
	// The registry is asked first, as it may know a newer path than the one the reference carries.
	// A failed check falls through to the reference's own path.
	if (LookUpFolder(ref->device, ref->directory, &folder) && matches(folder)) {
		*path = JoinPath(folder, ref->name);
		return B_OK;
	}
	if (ref->_Path() != nullptr) {
		std::string leaf;
		SplitPath(ref->_Path(), &folder, &leaf);
		if (matches(folder)) {
			// Replaces the missing or stale registry path, so the next lookup succeeds at the
			// first step.
			RememberFolder(ref->device, ref->directory, folder);
			*path = JoinPath(folder, ref->name);
			return B_OK;
		}
	}
	return B_ENTRY_NOT_FOUND;
}

// The latest path wins, so a folder met again after a move replaces its old path.
void RememberFolder(dev_t device, ino_t node, const std::string& path)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.folders.find(NodeKey{device, node});
	if (found != registry.folders.end()) {
		if (found->second != path)
			found->second = path;
		return;
	}
	// At the limit the whole map is emptied instead of picking a victim; an update of a known
	// folder returns above and never causes this.
	if (registry.folders.size() >= kMaxFolders)
		registry.folders.clear();
	registry.folders.emplace(NodeKey{device, node}, path);
}

bool LookUpFolder(dev_t device, ino_t node, std::string* path)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.folders.find(NodeKey{device, node});
	if (found == registry.folders.end())
		return false;
	*path = found->second;
	return true;
}

// A node has one place here: for a file with several hard links, the name met last replaces the
// others.
void RememberEntry(dev_t device, ino_t node, dev_t folderDevice, ino_t folder, const char* name)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.entries.find(NodeKey{device, node});
	if (found != registry.entries.end()) {
		if (!(found->second.folder == NodeKey{folderDevice, folder}) || found->second.name != name)
			found->second = EntryPlace{NodeKey{folderDevice, folder}, name};
		return;
	}
	if (registry.entries.size() >= kMaxEntries)
		registry.entries.clear();
	registry.entries.emplace(NodeKey{device, node}, EntryPlace{NodeKey{folderDevice, folder}, name});
}

// Copies the place out under the lock and leaves the outputs untouched on a miss. The place is not
// checked against the disk, so it may be out of date.
bool LookUpEntry(dev_t device, ino_t node, dev_t* folderDevice, ino_t* folder, std::string* name)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.lock);
	auto found = registry.entries.find(NodeKey{device, node});
	if (found == registry.entries.end())
		return false;
	*folderDevice = found->second.folder.device;
	*folder = found->second.folder.node;
	*name = found->second.name;
	return true;
}

} // namespace BPrivate::Storage
