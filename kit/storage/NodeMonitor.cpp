// The node monitor on inotify (docs/node-monitor.md).
//
// One inotify descriptor and one reader thread serve the process. Folders are watched with inotify; every
// other kind of interest in a node (its name, stat, attributes) is served by a watch on the folder that holds
// it, filtered by name, so that the files of a folder cost one watch between them. Each watched folder keeps a
// name -> node map, read when the watch starts, to report the node of an entry that is gone.
//
// All state below belongs to the Monitor and is guarded by its one lock. Messages are sent after the lock is
// released, so that a target that is slow to accept them never stalls a caller of watch_node.
#include <NodeMonitor.h>

#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>

#include "private/NodeMonitorPrivate.h"
#include "private/StoragePrivate.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace BPrivate::Storage;

namespace {

// Sent in a directory field when the folder at that end of the event is not known, as for an entry
// that leaves every watched folder.
const int64 kUnknownDirectory = -1;
// Writes to one file within this time become one notification.
const bigtime_t kCoalesceDelay = 50000;
// How long a rename's first half waits for its second half before it counts as a move out.
const bigtime_t kMoveGrace = 20000;
// IN_ONLYDIR makes the watch fail on anything but a folder. IN_EXCL_UNLINK stops events from files
// that were unlinked but are still held open.
const uint32 kFolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY
	| IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_EXCL_UNLINK | IN_ONLYDIR;

// A target has one Listener per node; Watch merges the flags of repeated calls into it.
struct Listener {
	BMessenger target;
	uint32 flags;
};

// What B_WATCH_STAT compares. inotify says that something happened to a file but not what, so
// _Flush takes a new snapshot and looks for a difference.
struct Snapshot {
	bool valid = false;
	struct timespec mtime = {};
	off_t size = 0;
	mode_t mode = 0;
	uid_t uid = 0;
	gid_t gid = 0;
	nlink_t links = 0;

	// Uses lstat, so a symbolic link is described itself and not its target. A path that cannot be
	// read gives valid == false, which differs from any snapshot of an existing node.
	static Snapshot Of(const std::string& path)
	{
		Snapshot snapshot;
		struct stat st;
		if (lstat(path.c_str(), &st) == 0) {
			snapshot.valid = true;
			snapshot.mtime = st.st_mtim;
			snapshot.size = st.st_size;
			snapshot.mode = st.st_mode;
			snapshot.uid = st.st_uid;
			snapshot.gid = st.st_gid;
			snapshot.links = st.st_nlink;
		}
		return snapshot;
	}

	// Attribute writes change only the change time, which is left out on purpose.
	bool operator!=(const Snapshot& other) const
	{
		return valid != other.valid || mtime.tv_sec != other.mtime.tv_sec || mtime.tv_nsec != other.mtime.tv_nsec
			|| size != other.size || mode != other.mode || uid != other.uid || gid != other.gid
			|| links != other.links;
	}
};

// A node somebody watches. Each watch field that is not negative holds one user of the Folder with
// that descriptor, so setting or clearing one has to go with _AcquireFolder, _ReleaseFolder or a
// change of users.
struct WatchedNode {
	std::vector<Listener> listeners;
	int selfWatch = -1;    // the node's own folder watch, for B_WATCH_DIRECTORY
	int parentWatch = -1;  // the folder watch through which its name, stat and attributes are seen
	std::string name;      // its name in that folder
	Snapshot snapshot;
	bool dirty = false;
	// An IN_ATTRIB arrived in this window. It may mean a mode or owner change as well as an
	// attribute write; _Flush tells them apart.
	bool attribSeen = false;
	// Names known from writes made in this process, each kept once per window.
	std::vector<std::string> attributes;
	bigtime_t deadline = 0;

	uint32 Flags() const
	{
		uint32 flags = 0;
		for (const Listener& listener : listeners)
			flags |= listener.flags;
		return flags;
	}
};

// A folder with an inotify watch. Its path is updated when the folder is seen to move, while node
// and watch stay the same for the record's life.
struct Folder {
	int watch = -1;
	node_ref node;
	std::string path;
	std::unordered_map<std::string, node_ref> names;
	// Number of selfWatch and parentWatch fields that refer to this folder; at zero _ReleaseFolder
	// drops the watch. Watching three files of one folder and the folder's own contents makes four
	// users.
	int users = 0;
};

// The first half of a rename, waiting for an IN_MOVED_TO with the same cookie. If none comes
// before the deadline, _Flush passes it to _MovedOut.
struct PendingMove {
	uint32 cookie;
	node_ref from;
	std::string name;
	node_ref node;
	bigtime_t deadline;
	bool unannounced;  // its creation was still held back: watchers never heard of it
};

// A creation held back for a moment, so that an entry created and renamed or removed at once (a program saving
// through a temporary file) reaches the watchers as what it ends up being.
struct HeldCreation {
	node_ref folder;
	std::string name;
	node_ref node;
	bigtime_t deadline;
};

// A message bound to its target, complete in itself, so that it can be sent without looking at the
// monitor's state again.
struct Outgoing {
	BMessenger target;
	BMessage message;
};

// The root already ends in a slash: "/" and "etc" give "/etc", where plain joining would give
// "//etc".
std::string ChildPath(const std::string& folder, const std::string& name)
{
	return folder == "/" ? "/" + name : folder + "/" + name;
}

// Callers enter through Watch, StopWatching and AttributeChanged, the reader thread through _Run.
// These four take fLock themselves; the other private methods that touch state expect it held. An
// event goes from _Handle either straight through _Emit into fOutgoing, or first into fHeld,
// fMoves or fDirty, which _Flush empties as deadlines pass.
class Monitor {
public:
	static Monitor& Default()
	{
		static Monitor* monitor = new Monitor;  // never destroyed: its thread runs until the process ends
		return *monitor;
	}

	status_t Watch(const node_ref& node, uint32 flags, const BMessenger& target);
	status_t StopWatching(const BMessenger& target);
	void AttributeChanged(const node_ref& node, const char* name);

private:
	status_t _Start();
	void _Run();
	void _Wake();

	status_t _Reconcile(const node_ref& node);
	status_t _Locate(const node_ref& node, std::string* path);
	int _AcquireFolder(const std::string& path, status_t* status);
	void _ReleaseFolder(int watch);
	void _Scan(Folder& folder);
	void _Index(Folder& folder, const std::string& name, const node_ref& child);
	void _Unindex(Folder& folder, const std::string& name);
	void _MovePaths(const std::string& oldPath, const std::string& newPath);

	void _Handle(const struct inotify_event* event, bigtime_t now);
	void _HandleSelf(Folder& folder, uint32 mask, bigtime_t now);
	void _Moved(const node_ref& from, const std::string& oldName, Folder& to, const std::string& name,
		node_ref node);
	void _MovedOut(const PendingMove& move);
	void _Announce(const HeldCreation& creation);
	bool _TakeHeld(const node_ref& folder, const std::string& name, HeldCreation* creation);
	void _Replaced(Folder& folder, const std::string& name, const node_ref& incoming);
	void _Rescan();
	void _MarkDirty(const node_ref& node, bool attrib, const char* attribute, bigtime_t now);
	void _Flush(bigtime_t now, bigtime_t* next);

	// Queues message for every target watching folder with B_WATCH_DIRECTORY or node with nodeFlag, once each.
	void _Emit(BMessage& message, std::initializer_list<const node_ref*> folders, const node_ref* node,
		uint32 nodeFlag, int throughWatch = -1);
	static BMessage _Message(int32 opcode, const node_ref& node);

	std::mutex fLock;
	bool fStarted = false;
	int fInotify = -1;
	int fWake = -1;
	std::map<node_ref, WatchedNode> fNodes;
	// Keyed by inotify watch descriptor; fFolderByNode is the way back from a folder's node to
	// that key, and the two are filled and emptied together.
	std::unordered_map<int, Folder> fFolders;
	std::map<node_ref, int> fFolderByNode;
	// Where a node was last seen: the watch of its folder and its name there. A node with several
	// hard links has only the latest one here.
	std::map<node_ref, std::pair<int, std::string>> fIndex;
	std::set<node_ref> fDirty;  // nodes with changes waiting for their window to end
	std::vector<HeldCreation> fHeld;
	std::vector<PendingMove> fMoves;
	std::vector<Outgoing> fOutgoing;
};

// Kit callback for attribute writes made in this process.
void OnAttributeChanged(dev_t device, ino_t node, const char* name)
{
	Monitor::Default().AttributeChanged(node_ref(device, node), name);
}

// Runs under the lock on the first Watch and does nothing once it has succeeded. After a failure
// both descriptors are closed or unset, so the next call can try again.
status_t Monitor::_Start()
{
	if (fStarted)
		return B_OK;
	fInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if (fInotify < 0)
		return status_for_errno(errno);
	fWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	if (fWake < 0) {
		status_t status = status_for_errno(errno);
		close(fInotify);
		fInotify = -1;
		return status;
	}
	// Both descriptors are set before the thread starts, because _Run polls them without taking
	// the lock.
	std::thread([this] { _Run(); }).detach();
	SetAttributeChangeListener(OnAttributeChanged);
	fStarted = true;
	return B_OK;
}

// Ends the thread's poll early. Needed when a deadline is set from outside the thread, which may
// be sleeping with no timeout at all.
void Monitor::_Wake()
{
	uint64 one = 1;
	if (write(fWake, &one, sizeof(one)) < 0) {
		// The counter is full: the thread is awake anyway.
	}
}

// Adds flags to what the target already watches on the node, or with B_STOP_WATCHING removes the
// target from it. Listeners are changed first and _Reconcile then brings the inotify watches in
// line with them.
status_t Monitor::Watch(const node_ref& node, uint32 flags, const BMessenger& target)
{
	std::lock_guard<std::mutex> guard(fLock);
	status_t status = _Start();
	if (status != B_OK)
		return status;
	auto found = fNodes.find(node);
	if (flags == B_STOP_WATCHING) {
		if (found == fNodes.end())
			return B_OK;
		auto& listeners = found->second.listeners;
		listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
							[&](const Listener& l) { return l.target == target; }),
			listeners.end());
		_Reconcile(node);
		return B_OK;
	}
	WatchedNode& watched = fNodes[node];
	// Remembered so that a failed call can take back just the flags it added and leave the
	// target's earlier interest as it was.
	uint32 oldFlags = 0;
	bool known = false;
	for (Listener& listener : watched.listeners) {
		if (listener.target == target) {
			oldFlags = listener.flags;
			listener.flags |= flags;
			known = true;
		}
	}
	if (!known)
		watched.listeners.push_back(Listener{target, flags});
	status = _Reconcile(node);
	// Looked up again because _Reconcile may have erased the node, which would leave the earlier
	// reference dangling.
	auto again = fNodes.find(node);
	bool holdsSomething = again != fNodes.end() && (again->second.selfWatch >= 0 || again->second.parentWatch >= 0);
	if (status != B_OK && !holdsSomething) {
		// Nothing could be watched: leave things as they were. (A watch that got part of what it asked for,
		// say a folder's name but not its contents past the inotify limit, keeps that part.)
		if (again != fNodes.end()) {
			auto& listeners = again->second.listeners;
			for (auto it = listeners.begin(); it != listeners.end(); ++it) {
				if (it->target == target) {
					if (known)
						it->flags = oldFlags;
					else
						listeners.erase(it);
					break;
				}
			}
			_Reconcile(node);
		}
	}
	return status;
}

status_t Monitor::StopWatching(const BMessenger& target)
{
	std::lock_guard<std::mutex> guard(fLock);
	// Collected first and reconciled afterwards: _Reconcile can erase from fNodes, which must not
	// happen under the loop above.
	std::vector<node_ref> touched;
	for (auto& [node, watched] : fNodes) {
		size_t before = watched.listeners.size();
		watched.listeners.erase(std::remove_if(watched.listeners.begin(), watched.listeners.end(),
									[&](const Listener& l) { return l.target == target; }),
			watched.listeners.end());
		if (watched.listeners.size() != before)
			touched.push_back(node);
	}
	for (const node_ref& node : touched)
		_Reconcile(node);
	return B_OK;
}

// Supplies the attribute's name, which inotify does not report. The inotify event for the same
// write falls into the same window when it arrives before the window ends, and then gives no
// second message. Takes fLock, so it must not be called with the lock held.
void Monitor::AttributeChanged(const node_ref& node, const char* name)
{
	std::lock_guard<std::mutex> guard(fLock);
	auto found = fNodes.find(node);
	if (found == fNodes.end())
		return;
	// Only the change that opens a window sets a new deadline, so later ones in that window need
	// not wake the thread.
	bool wasDirty = found->second.dirty;
	_MarkDirty(node, false, name, system_time());
	if (!wasDirty && found->second.dirty)
		_Wake();
}

// Finds a path for a node, trying the folder table, the watched folders' index and the entry table
// in turn. Each is only a hint that a rename may have outdated, so a candidate counts only if
// lstat still finds the same device and node there.
status_t Monitor::_Locate(const node_ref& node, std::string* path)
{
	auto matches = [&](const std::string& candidate) {
		struct stat st;
		return lstat(candidate.c_str(), &st) == 0 && st.st_dev == node.device && st.st_ino == node.node;
	};
	std::string candidate;
	if (LookUpFolder(node.device, node.node, &candidate) && matches(candidate)) {
		*path = candidate;
		return B_OK;
	}
	auto indexed = fIndex.find(node);
	if (indexed != fIndex.end()) {
		auto folder = fFolders.find(indexed->second.first);
		if (folder != fFolders.end()) {
			candidate = ChildPath(folder->second.path, indexed->second.second);
			if (matches(candidate)) {
				*path = candidate;
				return B_OK;
			}
		}
	}
	dev_t folderDevice;
	ino_t folderNode;
	std::string name, folderPath;
	if (LookUpEntry(node.device, node.node, &folderDevice, &folderNode, &name)
		&& LookUpFolder(folderDevice, folderNode, &folderPath)) {
		candidate = ChildPath(folderPath, name);
		if (matches(candidate)) {
			*path = candidate;
			return B_OK;
		}
	}
	return B_ENTRY_NOT_FOUND;
}

// Compares the flags the node's listeners ask for with the watches it holds, acquires what is
// lacking and releases what is no longer wanted. Call it after each change to the listeners. It
// may erase the node, so references and iterators to it are not to be used afterwards.
status_t Monitor::_Reconcile(const node_ref& node)
{
	auto found = fNodes.find(node);
	if (found == fNodes.end())
		return B_OK;
	WatchedNode& watched = found->second;
	uint32 flags = watched.Flags();
	bool needSelf = (flags & B_WATCH_DIRECTORY) != 0;
	bool needParent = (flags & (B_WATCH_NAME | B_WATCH_STAT | B_WATCH_ATTR)) != 0;
	status_t status = B_OK;
	std::string path;
	bool located = false;
	// The path is needed only to acquire a watch; releasing one works even when the node can no
	// longer be found.
	if ((needSelf && watched.selfWatch < 0) || (needParent && watched.parentWatch < 0)) {
		status = _Locate(node, &path);
		located = status == B_OK;
	}
	if (needSelf && watched.selfWatch < 0 && located) {
		struct stat st;
		if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
			watched.selfWatch = _AcquireFolder(path, &status);
		// B_WATCH_DIRECTORY on a file asks for nothing that could happen.
	}
	if (!needSelf && watched.selfWatch >= 0) {
		_ReleaseFolder(watched.selfWatch);
		watched.selfWatch = -1;
	}
	// The root has no folder above it, so it gets no parent watch.
	if (needParent && watched.parentWatch < 0 && located && path != "/") {
		std::string folder, leaf;
		SplitPath(path, &folder, &leaf);
		// Kept apart from status, so that success here does not hide an earlier failure to watch
		// the folder itself.
		status_t parentStatus;
		watched.parentWatch = _AcquireFolder(folder, &parentStatus);
		if (watched.parentWatch >= 0) {
			watched.name = leaf;
			// The baseline for _Flush: only differences from this moment on count as stat changes.
			watched.snapshot = Snapshot::Of(path);
		} else {
			status = parentStatus;
		}
	}
	if (!needParent && watched.parentWatch >= 0) {
		_ReleaseFolder(watched.parentWatch);
		watched.parentWatch = -1;
	}
	// A node without listeners is forgotten once it holds no watch. One with listeners stays even
	// without watches, and a later call can try again.
	if (watched.listeners.empty() && watched.selfWatch < 0 && watched.parentWatch < 0)
		fNodes.erase(found);
	return status;
}

// Returns the watch descriptor for the folder and counts one more user, or returns -1 with the
// reason in status. Each success has to be matched by one _ReleaseFolder.
int Monitor::_AcquireFolder(const std::string& path, status_t* status)
{
	// stat follows a symbolic link, as inotify_add_watch does, so both speak of the same folder.
	struct stat st;
	if (stat(path.c_str(), &st) != 0) {
		*status = status_for_errno(errno);
		return -1;
	}
	node_ref node(st.st_dev, st.st_ino);
	auto known = fFolderByNode.find(node);
	if (known != fFolderByNode.end()) {
		fFolders[known->second].users++;
		*status = B_OK;
		return known->second;
	}
	int watch = inotify_add_watch(fInotify, path.c_str(), kFolderMask);
	if (watch < 0) {
		// ENOSPC: the user's inotify watch limit (fs.inotify.max_user_watches) is reached.
		*status = status_for_errno(errno);
		return -1;
	}
	// inotify returns the existing descriptor for a folder it already watches. A record with users
	// is therefore shared and must not be set up afresh.
	Folder& folder = fFolders[watch];
	if (folder.users > 0) {
		folder.users++;
		*status = B_OK;
		return watch;
	}
	folder.watch = watch;
	folder.node = node;
	folder.path = path;
	folder.users = 1;
	fFolderByNode[node] = watch;
	RememberFolder(node.device, node.node, path);
	// Scanning follows the start of the watch, so an entry made in between is not missed: the
	// scan, an event or both will show it. The other order would leave a gap.
	_Scan(folder);
	*status = B_OK;
	return watch;
}

// Gives back one use. The last one ends the inotify watch and erases the record, so a Folder
// reference held by the caller may be dead afterwards.
void Monitor::_ReleaseFolder(int watch)
{
	auto found = fFolders.find(watch);
	if (found == fFolders.end())
		return;
	if (--found->second.users > 0)
		return;
	inotify_rm_watch(fInotify, watch);
	for (auto& [name, child] : found->second.names) {
		// A child may meanwhile be indexed through another watched folder, by a move or a hard
		// link; that entry has to stay.
		auto indexed = fIndex.find(child);
		if (indexed != fIndex.end() && indexed->second.first == watch)
			fIndex.erase(indexed);
	}
	fFolderByNode.erase(found->second.node);
	fFolders.erase(found);
}

// Records a name in the folder and the node's way back to it. An existing entry of that name is
// overwritten, so a replaced node has to be dealt with by _Replaced beforehand.
void Monitor::_Index(Folder& folder, const std::string& name, const node_ref& child)
{
	folder.names[name] = child;
	// Node 0 marks an entry whose number could not be read. The name is kept, but many entries
	// could share that number, so it never enters the index.
	if (child.node == 0)
		return;
	fIndex[child] = std::make_pair(folder.watch, name);
	RememberEntry(child.device, child.node, folder.node.device, folder.node.node, name.c_str());
}

void Monitor::_Unindex(Folder& folder, const std::string& name)
{
	auto found = folder.names.find(name);
	if (found == folder.names.end())
		return;
	// The name is compared too: if "a" and "b" link to one node and the index says "b", removing
	// "a" must leave it alone.
	auto indexed = fIndex.find(found->second);
	if (indexed != fIndex.end() && indexed->second.first == folder.watch && indexed->second.second == name)
		fIndex.erase(indexed);
	folder.names.erase(found);
}

// Rebuilds the folder's map from disk without sending anything; _Rescan does its own comparison.
// If the folder cannot be opened, the map is left empty.
void Monitor::_Scan(Folder& folder)
{
	for (auto& [name, child] : folder.names) {
		auto indexed = fIndex.find(child);
		if (indexed != fIndex.end() && indexed->second.first == folder.watch)
			fIndex.erase(indexed);
	}
	folder.names.clear();
	int fd = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return;
	struct RawDirent {
		uint64_t d_ino;
		int64_t d_off;
		unsigned short d_reclen;
		unsigned char d_type;
		char d_name[];
	};
	std::vector<char> buffer(32768);
	long read;
	// Each call fills the buffer with as many whole records as fit; 0 marks the end of the folder
	// and a negative value an error, and both end the loop.
	while ((read = syscall(SYS_getdents64, fd, buffer.data(), buffer.size())) > 0) {
		for (long position = 0; position < read;) {
			const RawDirent* raw = reinterpret_cast<const RawDirent*>(buffer.data() + position);
			// Advanced before the test below, so that skipping "." and ".." still moves on to the
			// next record.
			position += raw->d_reclen;
			if (strcmp(raw->d_name, ".") == 0 || strcmp(raw->d_name, "..") == 0)
				continue;
			node_ref child(folder.node.device, static_cast<ino_t>(raw->d_ino));
			// Folders may be mount points: their node is what stat says.
			if (raw->d_type == 4 /* DT_DIR */ || raw->d_type == 0 /* DT_UNKNOWN */) {
				struct stat st;
				if (fstatat(fd, raw->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
					child = node_ref(st.st_dev, st.st_ino);
			}
			_Index(folder, raw->d_name, child);
		}
	}
	close(fd);
}

void Monitor::_MovePaths(const std::string& oldPath, const std::string& newPath)
{
	for (auto& [watch, folder] : fFolders) {
		// The added slash keeps siblings apart: "/a/bc" begins with "/a/b" but not with "/a/b/".
		if (folder.path == oldPath || folder.path.compare(0, oldPath.size() + 1, oldPath + "/") == 0) {
			folder.path = newPath + folder.path.substr(oldPath.size());
			RememberFolder(folder.node.device, folder.node.node, folder.path);
		}
	}
}

BMessage Monitor::_Message(int32 opcode, const node_ref& node)
{
	BMessage message(B_NODE_MONITOR);
	message.AddInt32("opcode", opcode);
	message.AddInt32("device", static_cast<int32>(node.device));
	message.AddInt64("node", static_cast<int64>(node.node));
	return message;
}

// Folder watchers are gathered first, then the node's own, and a target found in both gets one
// message. Null folder pointers and nodes nobody watches add nobody.
void Monitor::_Emit(BMessage& message, std::initializer_list<const node_ref*> folders, const node_ref* node,
	uint32 nodeFlag, int throughWatch)
{
	std::vector<BMessenger> targets;
	auto add = [&](const BMessenger& target) {
		if (std::find(targets.begin(), targets.end(), target) == targets.end())
			targets.push_back(target);
	};
	for (const node_ref* folder : folders) {
		auto found = folder != nullptr ? fNodes.find(*folder) : fNodes.end();
		if (found != fNodes.end() && found->second.selfWatch >= 0) {
			for (const Listener& listener : found->second.listeners) {
				if ((listener.flags & B_WATCH_DIRECTORY) != 0)
					add(listener.target);
			}
		}
	}
	if (node != nullptr && nodeFlag != 0) {
		auto found = fNodes.find(*node);
		// With a watch given, the node's listeners are told only if the node is seen through that
		// folder. A file linked in folders A and B and watched through A is thus not reported as
		// removed when its link in B goes. A negative throughWatch lifts this test.
		if (found != fNodes.end() && (throughWatch < 0 || found->second.parentWatch == throughWatch)) {
			for (const Listener& listener : found->second.listeners) {
				if ((listener.flags & nodeFlag) != 0)
					add(listener.target);
			}
		}
	}
	for (const BMessenger& target : targets)
		fOutgoing.push_back(Outgoing{target, message});
}

// Opens or joins a node's window of changes; nothing is sent until _Flush finds the window over.
// Nodes watched for neither stat nor attributes are ignored.
void Monitor::_MarkDirty(const node_ref& node, bool attrib, const char* attribute, bigtime_t now)
{
	auto found = fNodes.find(node);
	if (found == fNodes.end())
		return;
	WatchedNode& watched = found->second;
	if ((watched.Flags() & (B_WATCH_STAT | B_WATCH_ATTR)) == 0)
		return;
	// The deadline is set by the first change and not pushed back by later ones. Writes at 0,
	// 20000 and 40000 are judged together after 50000; a file written without pause still gets
	// regular notices.
	if (!watched.dirty) {
		watched.dirty = true;
		watched.deadline = now + kCoalesceDelay;
		fDirty.insert(node);
	}
	if (attrib)
		watched.attribSeen = true;
	if (attribute != nullptr
		&& std::find(watched.attributes.begin(), watched.attributes.end(), attribute) == watched.attributes.end()) {
		watched.attributes.push_back(attribute);
	}
}

// Sends what has come due and lowers next to the earliest deadline still open. The caller sets
// next to B_INFINITE_TIMEOUT beforehand, so that value remains when nothing is waiting.
void Monitor::_Flush(bigtime_t now, bigtime_t* next)
{
	for (size_t i = 0; i < fHeld.size();) {
		if (fHeld[i].deadline <= now) {
			// Copied before the erase, which destroys the element. The index stays put, since the
			// next element slides into its place.
			HeldCreation creation = fHeld[i];
			fHeld.erase(fHeld.begin() + static_cast<long>(i));
			_Announce(creation);
		} else {
			*next = std::min(*next, fHeld[i].deadline);
			i++;
		}
	}
	for (size_t i = 0; i < fMoves.size();) {
		if (fMoves[i].deadline <= now) {
			PendingMove move = fMoves[i];
			fMoves.erase(fMoves.begin() + static_cast<long>(i));
			_MovedOut(move);
		} else {
			*next = std::min(*next, fMoves[i].deadline);
			i++;
		}
	}
	for (auto dirty = fDirty.begin(); dirty != fDirty.end();) {
		auto found = fNodes.find(*dirty);
		// Stale entries are dropped here: removal and moving out only clear the dirty flag, and
		// _Reconcile may have erased the node altogether.
		if (found == fNodes.end() || !found->second.dirty) {
			dirty = fDirty.erase(dirty);
			continue;
		}
		const node_ref& node = found->first;
		WatchedNode& watched = found->second;
		if (watched.deadline > now) {
			*next = std::min(*next, watched.deadline);
			++dirty;
			continue;
		}
		dirty = fDirty.erase(dirty);
		std::string path;
		// The folder's current path and the node's name are the direct way. A node without a
		// parent watch, marked through its own folder watch or by AttributeChanged, has to be
		// located.
		auto folder = fFolders.find(watched.parentWatch);
		if (folder != fFolders.end())
			path = ChildPath(folder->second.path, watched.name);
		else if (_Locate(node, &path) != B_OK)
			path.clear();
		// Without a path the old snapshot is compared with itself, so no stat change is reported
		// for a node that cannot be found.
		Snapshot current = path.empty() ? watched.snapshot : Snapshot::Of(path);
		bool statChanged = current != watched.snapshot;
		// A chmod raises IN_ATTRIB and changes mode, so it counts as a stat change only. An
		// attribute write raises IN_ATTRIB with the snapshot unchanged, so it counts as an
		// attribute change. A name given by AttributeChanged settles the matter by itself.
		bool attrChanged = !watched.attributes.empty() || (watched.attribSeen && !statChanged);
		uint32 flags = watched.Flags();
		if (statChanged && (flags & B_WATCH_STAT) != 0) {
			BMessage message = _Message(B_STAT_CHANGED, node);
			_Emit(message, {}, &node, B_WATCH_STAT);
		}
		if (attrChanged && (flags & B_WATCH_ATTR) != 0) {
			BMessage message = _Message(B_ATTR_CHANGED, node);
			for (const std::string& name : watched.attributes)
				message.AddString("attr", name.c_str());
			_Emit(message, {}, &node, B_WATCH_ATTR);
		}
		watched.snapshot = current;
		watched.dirty = false;
		watched.attribSeen = false;
		watched.attributes.clear();
	}
}

// Finishes a rename whose two halves were both seen. The old name has left its folder's map by
// now, at IN_MOVED_FROM; here the new one is entered, the watchers are told and the watched node
// is tied to its new folder.
void Monitor::_Moved(const node_ref& from, const std::string& oldName, Folder& to, const std::string& name,
	node_ref node)
{
	std::string newPath = ChildPath(to.path, name);
	// A watched folder that moved keeps its watch; its path (and those below it) follow.
	auto watchedFolder = fFolderByNode.find(node);
	if (watchedFolder != fFolderByNode.end())
		_MovePaths(fFolders[watchedFolder->second].path, newPath);
	struct stat st;
	bool exists = lstat(newPath.c_str(), &st) == 0;
	// An entry created and renamed at once (a program saving through a temporary file) had no node yet.
	if (exists && node.node == 0)
		node = node_ref(st.st_dev, st.st_ino);
	if (exists && S_ISDIR(st.st_mode))
		RememberFolder(node.device, node.node, newPath);
	_Index(to, name, node);

	BMessage message = _Message(B_ENTRY_MOVED, node);
	message.AddInt64("from directory", static_cast<int64>(from.node));
	message.AddInt64("to directory", static_cast<int64>(to.node.node));
	message.AddString("name", name.c_str());
	// The message is queued before parentWatch changes below, because _Emit compares that field
	// with the old folder's watch to find the node's listeners.
	auto fromFolder = fFolderByNode.find(from);
	_Emit(message, {&from, &to.node}, &node, B_WATCH_NAME, fromFolder != fFolderByNode.end() ? fromFolder->second : -2);

	// A watched node that moved is now seen through its new folder.
	auto watched = fNodes.find(node);
	if (watched != fNodes.end() && watched->second.parentWatch >= 0) {
		auto oldFolder = fFolderByNode.find(from);
		if (oldFolder != fFolderByNode.end() && watched->second.parentWatch == oldFolder->second) {
			// A rename within one folder changes only the name. Between folders the node's use
			// passes from the old to the new one, and the old folder's watch ends if this was its
			// last.
			if (oldFolder->second != to.watch) {
				int oldWatch = oldFolder->second;
				to.users++;
				watched->second.parentWatch = to.watch;
				_ReleaseFolder(oldWatch);
			}
			watched->second.name = name;
		}
	}
}

void Monitor::_Announce(const HeldCreation& creation)
{
	BMessage message = _Message(B_ENTRY_CREATED, creation.node);
	message.AddInt64("directory", static_cast<int64>(creation.folder.node));
	message.AddString("name", creation.name.c_str());
	_Emit(message, {&creation.folder}, nullptr, 0);
}

// Removes a held creation and hands it out. A true result means that watchers have not heard of
// the entry yet, so its removal or move need not be reported as such.
bool Monitor::_TakeHeld(const node_ref& folder, const std::string& name, HeldCreation* creation)
{
	for (auto held = fHeld.begin(); held != fHeld.end(); ++held) {
		if (held->folder == folder && held->name == name) {
			*creation = *held;
			fHeld.erase(held);
			return true;
		}
	}
	return false;
}

// A rename onto an existing name replaces that entry without inotify saying so: report its removal.
void Monitor::_Replaced(Folder& folder, const std::string& name, const node_ref& incoming)
{
	// Nothing to report if the name was free, its node unknown, or both names were links to the
	// same node.
	auto known = folder.names.find(name);
	if (known == folder.names.end() || known->second.node == 0 || known->second == incoming)
		return;
	node_ref old = known->second;
	_Unindex(folder, name);
	// The replaced entry was itself still held back, so its creation is dropped and no removal is
	// sent.
	HeldCreation held;
	if (_TakeHeld(folder.node, name, &held))
		return;
	BMessage message = _Message(B_ENTRY_REMOVED, old);
	message.AddInt64("directory", static_cast<int64>(folder.node.node));
	message.AddString("name", name.c_str());
	_Emit(message, {&folder.node}, &old, B_WATCH_NAME, folder.watch);
}

// The grace period ended without a second half: the entry went to a folder that is not watched,
// and the move is reported with an unknown destination.
void Monitor::_MovedOut(const PendingMove& move)
{
	if (move.unannounced)
		return;  // made and moved away before anyone was told
	BMessage message = _Message(B_ENTRY_MOVED, move.node);
	message.AddInt64("from directory", static_cast<int64>(move.from.node));
	message.AddInt64("to directory", kUnknownDirectory);
	message.AddString("name", move.name.c_str());
	auto watched = fNodes.find(move.node);
	auto folder = fFolderByNode.find(move.from);
	int throughWatch = folder != fFolderByNode.end() ? folder->second : -2;
	_Emit(message, {&move.from}, &move.node, B_WATCH_NAME, throughWatch);
	// Where it went is unknown: the node can no longer be followed through that folder.
	if (watched != fNodes.end() && watched->second.parentWatch >= 0 && watched->second.parentWatch == throughWatch) {
		_ReleaseFolder(watched->second.parentWatch);
		watched->second.parentWatch = -1;
		watched->second.dirty = false;
	}
}

// Handles events about the watched folder itself, which inotify sends without a name.
void Monitor::_HandleSelf(Folder& folder, uint32 mask, bigtime_t now)
{
	node_ref node = folder.node;
	if ((mask & IN_ATTRIB) != 0)
		_MarkDirty(node, true, nullptr, now);
	auto watched = fNodes.find(node);
	// Through its parent's watch, a folder's removal or move is reported there already.
	if (watched == fNodes.end() || watched->second.parentWatch >= 0)
		return;
	// The folder's last known path supplies the name, because the event has none and the folder
	// may already be gone.
	std::string parent, leaf;
	SplitPath(folder.path, &parent, &leaf);
	if ((mask & IN_DELETE_SELF) != 0) {
		BMessage message = _Message(B_ENTRY_REMOVED, node);
		message.AddInt64("directory", kUnknownDirectory);
		message.AddString("name", leaf.c_str());
		_Emit(message, {}, &node, B_WATCH_NAME);
	} else if ((mask & IN_MOVE_SELF) != 0) {
		struct stat st;
		int64 from = stat(parent.c_str(), &st) == 0 ? static_cast<int64>(st.st_ino) : kUnknownDirectory;
		BMessage message = _Message(B_ENTRY_MOVED, node);
		message.AddInt64("from directory", from);
		message.AddInt64("to directory", kUnknownDirectory);
		message.AddString("name", leaf.c_str());
		_Emit(message, {}, &node, B_WATCH_NAME);
	}
}

void Monitor::_Rescan()
{
	// Events were lost: compare every watched folder with what is on disk now.
	for (auto& [watch, folder] : fFolders) {
		// A copy, since _Scan clears the map. A name that now belongs to another node is reported
		// as removed and then as created, and a lost rename likewise shows up as a removal and a
		// creation.
		std::unordered_map<std::string, node_ref> before = folder.names;
		_Scan(folder);
		for (auto& [name, child] : before) {
			auto now = folder.names.find(name);
			if (now != folder.names.end() && now->second == child)
				continue;
			BMessage message = _Message(B_ENTRY_REMOVED, child);
			message.AddInt64("directory", static_cast<int64>(folder.node.node));
			message.AddString("name", name.c_str());
			_Emit(message, {&folder.node}, &child, B_WATCH_NAME, watch);
		}
		for (auto& [name, child] : folder.names) {
			auto was = before.find(name);
			if (was != before.end() && was->second == child)
				continue;
			BMessage message = _Message(B_ENTRY_CREATED, child);
			message.AddInt64("directory", static_cast<int64>(folder.node.node));
			message.AddString("name", name.c_str());
			_Emit(message, {&folder.node}, nullptr, 0);
		}
	}
	// Attributes have no snapshot to compare, so each node is marked as if IN_ATTRIB had come. A
	// B_WATCH_ATTR listener gets a notice without names when the stat data is unchanged.
	for (auto& [node, watched] : fNodes)
		_MarkDirty(node, true, nullptr, system_time());
}

// Turns one inotify event into changes of the maps and into messages. Overflow comes first because
// it belongs to no folder; then lost watches, events on the folder itself, and events on an entry
// in it.
void Monitor::_Handle(const struct inotify_event* event, bigtime_t now)
{
	if ((event->mask & IN_Q_OVERFLOW) != 0) {
		_Rescan();
		return;
	}
	// Events still queued for a watch that _ReleaseFolder has ended, its closing IN_IGNORED
	// included, find no folder and are dropped.
	auto found = fFolders.find(event->wd);
	if (found == fFolders.end())
		return;
	Folder& folder = found->second;
	if ((event->mask & IN_IGNORED) != 0) {
		// The folder is gone (deleted, or its file system unmounted): forget it.
		int watch = folder.watch;
		// The kernel has already ended the watch, so the fields are cleared directly and not
		// through _ReleaseFolder. The listeners stay registered.
		for (auto& [node, watched] : fNodes) {
			if (watched.selfWatch == watch)
				watched.selfWatch = -1;
			if (watched.parentWatch == watch)
				watched.parentWatch = -1;
		}
		for (auto& [name, child] : folder.names) {
			auto indexed = fIndex.find(child);
			if (indexed != fIndex.end() && indexed->second.first == watch)
				fIndex.erase(indexed);
		}
		fFolderByNode.erase(folder.node);
		fFolders.erase(found);
		return;
	}
	if (event->len == 0 || event->name[0] == '\0') {
		_HandleSelf(folder, event->mask, now);
		return;
	}
	std::string name = event->name;
	std::string path = ChildPath(folder.path, name);
	// Taken before the maps change: after a removal or a move away, this is the only source for
	// the node the name stood for.
	auto known = folder.names.find(name);
	node_ref child = known != folder.names.end() ? known->second : node_ref(folder.node.device, 0);

	if ((event->mask & IN_CREATE) != 0) {
		// inotify gives no node numbers; an entry that is already gone again is reported with node 0.
		struct stat st;
		child = node_ref(folder.node.device, 0);
		if (lstat(path.c_str(), &st) == 0) {
			child = node_ref(st.st_dev, st.st_ino);
			if (S_ISDIR(st.st_mode))
				RememberFolder(st.st_dev, st.st_ino, path);
		}
		_Index(folder, name, child);
		fHeld.push_back(HeldCreation{folder.node, name, child, now + kCoalesceDelay});
	} else if ((event->mask & IN_DELETE) != 0) {
		// The name goes even when no message follows, or a later entry of that name would look
		// like a replacement.
		_Unindex(folder, name);
		HeldCreation held;
		if (_TakeHeld(folder.node, name, &held))
			return;  // created and removed before anyone was told: nothing happened
		BMessage message = _Message(B_ENTRY_REMOVED, child);
		message.AddInt64("directory", static_cast<int64>(folder.node.node));
		message.AddString("name", name.c_str());
		_Emit(message, {&folder.node}, &child, B_WATCH_NAME, folder.watch);
		auto watched = fNodes.find(child);
		// Clearing dirty keeps _Flush from comparing the snapshot with a missing file and
		// reporting a stat change after the removal.
		if (watched != fNodes.end() && watched->second.parentWatch == folder.watch) {
			watched->second.dirty = false;
			watched->second.parentWatch = -1;
			_ReleaseFolder(folder.watch);  // may erase folder: not used below
		}
	} else if ((event->mask & IN_MOVED_FROM) != 0) {
		_Unindex(folder, name);
		HeldCreation held;
		bool unannounced = _TakeHeld(folder.node, name, &held);
		if (unannounced && child.node == 0)
			child = held.node;
		// The message waits, as this half alone does not tell a rename from a move out.
		fMoves.push_back(PendingMove{event->cookie, folder.node, name, child, now + kMoveGrace, unannounced});
	} else if ((event->mask & IN_MOVED_TO) != 0) {
		for (auto move = fMoves.begin(); move != fMoves.end(); ++move) {
			if (move->cookie == event->cookie) {
				// A copy, because the erase destroys the element while _Replaced and _Moved still
				// need its contents.
				PendingMove paired = *move;
				fMoves.erase(move);
				// Must precede the indexing of the new entry, which overwrites the old node under
				// this name. Saving over "a" by way of "a.tmp" thus gives a removal of the old
				// "a", then a creation of the new one once its hold ends, and "a.tmp" is never
				// mentioned.
				_Replaced(folder, name, paired.node);
				if (paired.unannounced) {
					// Never announced where it was made: it is a creation where it arrived.
					node_ref node = paired.node;
					struct stat st;
					if (lstat(path.c_str(), &st) == 0)
						node = node_ref(st.st_dev, st.st_ino);
					_Index(folder, name, node);
					fHeld.push_back(HeldCreation{folder.node, name, node, now + kCoalesceDelay});
					return;
				}
				_Moved(paired.from, paired.name, folder, name, paired.node);
				return;
			}
		}
		// In from a folder nobody watches.
		struct stat st;
		child = node_ref(folder.node.device, 0);
		if (lstat(path.c_str(), &st) == 0)
			_Replaced(folder, name, node_ref(st.st_dev, st.st_ino));
		if (lstat(path.c_str(), &st) == 0) {
			child = node_ref(st.st_dev, st.st_ino);
			if (S_ISDIR(st.st_mode))
				RememberFolder(st.st_dev, st.st_ino, path);
		}
		_Index(folder, name, child);
		BMessage message = _Message(B_ENTRY_MOVED, child);
		message.AddInt64("from directory", kUnknownDirectory);
		message.AddInt64("to directory", static_cast<int64>(folder.node.node));
		message.AddString("name", name.c_str());
		_Emit(message, {&folder.node}, nullptr, 0);
	} else if ((event->mask & (IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE)) != 0) {
		if (known == folder.names.end())
			return;
		// As with removals, the event counts only if the node is seen through this folder.
		auto watched = fNodes.find(child);
		if (watched != fNodes.end() && watched->second.parentWatch == folder.watch)
			_MarkDirty(child, (event->mask & IN_ATTRIB) != 0, nullptr, now);
	}
}

// Loop of the reader thread: sleep until an event, a wake or the next deadline, then handle and
// flush under the lock, and send without it.
void Monitor::_Run()
{
	pthread_setname_np(pthread_self(), "node monitor");
	alignas(struct inotify_event) char buffer[65536];
	bigtime_t next = B_INFINITE_TIMEOUT;
	while (true) {
		int timeout = -1;
		if (next != B_INFINITE_TIMEOUT) {
			// Microseconds are rounded up to poll's milliseconds: 1500 left becomes 2. Rounding
			// down would wake the thread just before the deadline and make it spin until then.
			bigtime_t wait = next - system_time();
			timeout = wait <= 0 ? 0 : static_cast<int>((wait + 999) / 1000);
		}
		struct pollfd fds[2] = {{fInotify, POLLIN, 0}, {fWake, POLLIN, 0}};
		if (poll(fds, 2, timeout) < 0 && errno != EINTR)
			continue;
		if ((fds[1].revents & POLLIN) != 0) {
			uint64 count;
			if (read(fWake, &count, sizeof(count)) < 0) {
				// Nothing to drain.
			}
		}
		std::vector<Outgoing> outgoing;
		{
			std::lock_guard<std::mutex> guard(fLock);
			// The descriptor does not block, so this reads until the queue is empty. A second half
			// of a rename that is already queued is then paired before _Flush can declare the move
			// expired.
			while (true) {
				ssize_t length = read(fInotify, buffer, sizeof(buffer));
				if (length <= 0)
					break;
				bigtime_t now = system_time();
				for (char* at = buffer; at < buffer + length;) {
					const struct inotify_event* event = reinterpret_cast<const struct inotify_event*>(at);
					_Handle(event, now);
					// len counts the null bytes that pad the name, so this lands on the next
					// event.
					at += sizeof(struct inotify_event) + event->len;
				}
			}
			next = B_INFINITE_TIMEOUT;
			_Flush(system_time(), &next);
			outgoing.swap(fOutgoing);
		}
		// StopWatching takes fLock, which is not recursive, so vanished targets are dealt with
		// only after the block above has released it.
		std::vector<BMessenger> gone;
		for (Outgoing& item : outgoing) {
			status_t status = item.target.SendMessage(&item.message);
			// Only a missing port counts as gone. After any other failure the message is dropped
			// but the target keeps its watches.
			if (status == B_BAD_PORT_ID && std::find(gone.begin(), gone.end(), item.target) == gone.end())
				gone.push_back(item.target);
		}
		// Targets that no longer exist stop watching, so their watches do not pile up.
		for (const BMessenger& target : gone)
			StopWatching(target);
	}
}

} // namespace

status_t watch_node(const node_ref* node, uint32 flags, BMessenger target)
{
	if (node == nullptr)
		return B_BAD_VALUE;
	// Stopping is allowed for an invalid target, so that watches can still be taken from one whose
	// looper has ended.
	if (flags != B_STOP_WATCHING && !target.IsValid())
		return B_BAD_VALUE;
	return Monitor::Default().Watch(*node, flags, target);
}

status_t watch_node(const node_ref* node, uint32 flags, const BHandler* handler, const BLooper* looper)
{
	status_t status;
	// The constructor reports through status whether handler and looper make a usable target;
	// without one the monitor is not touched.
	BMessenger target(handler, looper, &status);
	if (status != B_OK)
		return status;
	return watch_node(node, flags, target);
}

status_t stop_watching(BMessenger target)
{
	return Monitor::Default().StopWatching(target);
}

status_t stop_watching(const BHandler* handler, const BLooper* looper)
{
	status_t status;
	BMessenger target(handler, looper, &status);
	if (status != B_OK)
		return status;
	return stop_watching(target);
}
