/*
 * Opens a node and keeps its descriptor for stat, locking, syncing and attributes. A successful
 * SetTo goes through _Open, which closes the previous node first and records the result in
 * fCStatus; calls such as GetStat and Lock return that status while it is not B_OK. Descriptor,
 * status and attribute listing are reset together in _Close, so a failed SetTo leaves no old node
 * behind. Assignment duplicates the descriptor and does not reopen a path.
 */
#include <Node.h>

#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <String.h>
#include <TypeConstants.h>

#include "private/StoragePrivate.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

using namespace BPrivate::Storage;

BNode::BNode() : fFd(-1), fCStatus(B_NO_INIT), fAttrIndex(0), fAttrsListed(false) {}

// Delegating sets fFd to -1 before SetTo runs; _Close would otherwise read an unset number and
// could close a descriptor that belongs to other code.
BNode::BNode(const entry_ref* ref) : BNode()
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry) : BNode()
{
	SetTo(entry);
}

BNode::BNode(const char* path) : BNode()
{
	SetTo(path);
}

BNode::BNode(const BDirectory* dir, const char* path) : BNode()
{
	SetTo(dir, path);
}

BNode::BNode(const BNode& node) : BNode()
{
	*this = node;
}

BNode::~BNode()
{
	_Close();
}

status_t BNode::InitCheck() const
{
	return fCStatus;
}

status_t BNode::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return fstat(fFd, st) == 0 ? B_OK : status_for_errno(errno);
}

status_t BNode::_StatTarget(int* fd, const char** path) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	*fd = fFd;
	*path = nullptr;
	return B_OK;
}

void BNode::_Close()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fCStatus = B_NO_INIT;
	// The names belong to the node just closed, so the next GetNextAttrName has to list again.
	fAttrNames.clear();
	fAttrIndex = 0;
	fAttrsListed = false;
}

status_t BNode::_Open(const char* path, int flags, bool traverse)
{
	_Close();
	if (path == nullptr)
		return fCStatus = B_BAD_VALUE;
	if (path[0] == '\0')
		return fCStatus = B_ENTRY_NOT_FOUND;
	// Non-blocking, so that opening a FIFO or a device for its attributes never waits (BFile clears it again).
	int openFlags = flags | O_CLOEXEC | O_NOCTTY;
	if ((flags & O_ACCMODE) == O_RDONLY && (flags & O_CREAT) == 0)
		openFlags |= O_NONBLOCK;
	if (!traverse)
		openFlags |= O_NOFOLLOW;
	// 0666 matters only with O_CREAT and is cut down by the process's umask.
	int fd = open(path, openFlags, 0666);
	// ELOOP is what O_NOFOLLOW gives for a final link. Only plain read-only opens may fall back,
	// since an O_PATH descriptor can neither write nor create.
	if (fd < 0 && (errno == EACCES || errno == ELOOP) && (flags & (O_ACCMODE | O_CREAT | O_TRUNC)) == O_RDONLY) {
		// Unreadable nodes and links themselves still have a stat and attributes.
		fd = open(path, O_PATH | O_CLOEXEC | (traverse ? 0 : O_NOFOLLOW));
	}
	if (fd < 0)
		return fCStatus = status_for_errno(errno);
	fFd = fd;
	fCStatus = B_OK;
	// Folders are remembered for references built later from bare numbers; files need no path.
	struct stat st;
	if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
		std::string normalized;
		if (NormalizeEntryPath(path, traverse, &normalized) == B_OK)
			RememberFolder(st.st_dev, st.st_ino, normalized);
	}
	return B_OK;
}

status_t BNode::_OpenRef(const entry_ref* ref, int flags, bool traverse)
{
	if (ref == nullptr) {
		_Close();
		return fCStatus = B_BAD_VALUE;
	}
	std::string path;
	status_t status = PathForRef(ref, &path);
	if (status != B_OK) {
		_Close();
		return fCStatus = status;
	}
	return _Open(path.c_str(), flags, traverse);
}

status_t BNode::SetTo(const entry_ref* ref)
{
	return _OpenRef(ref, O_RDONLY, true);
}

status_t BNode::SetTo(const BEntry* entry)
{
	if (entry == nullptr || entry->InitCheck() != B_OK) {
		_Close();
		return fCStatus = entry == nullptr ? B_BAD_VALUE : entry->InitCheck();
	}
	BPath path;
	status_t status = entry->GetPath(&path);
	if (status != B_OK) {
		_Close();
		return fCStatus = status;
	}
	return _Open(path.Path(), O_RDONLY, true);
}

status_t BNode::SetTo(const char* path)
{
	return _Open(path, O_RDONLY, true);
}

status_t BNode::SetTo(const BDirectory* dir, const char* path)
{
	// The entry keeps a final link unresolved; the open then follows it, because SetTo passes
	// traverse as true.
	BEntry entry(dir, path, false);
	return SetTo(&entry);
}

void BNode::Unset()
{
	_Close();
}

status_t BNode::Lock()
{
	if (fCStatus != B_OK)
		return fCStatus;
	// LOCK_NB makes a lock held elsewhere return B_BUSY at once. flock ties the lock to the open
	// file description, so copies made by operator= or Dup share it, and unlocking through one
	// releases it for the others.
	return flock(fFd, LOCK_EX | LOCK_NB) == 0 ? B_OK : (errno == EWOULDBLOCK ? B_BUSY : status_for_errno(errno));
}

status_t BNode::Unlock()
{
	if (fCStatus != B_OK)
		return fCStatus;
	return flock(fFd, LOCK_UN) == 0 ? B_OK : status_for_errno(errno);
}

status_t BNode::Sync()
{
	if (fCStatus != B_OK)
		return fCStatus;
	// fsync gives EBADF on an O_PATH descriptor and EINVAL on a node that does not support
	// syncing; both are reported as success.
	return fsync(fFd) == 0 || errno == EBADF || errno == EINVAL ? B_OK : status_for_errno(errno);
}

status_t BNode::WriteAttrString(const char* name, const BString* data)
{
	if (name == nullptr || data == nullptr)
		return B_BAD_VALUE;
	// The final null is stored too: "abc" is written as 4 bytes.
	ssize_t length = data->Length() + 1;
	ssize_t written = WriteAttr(name, B_STRING_TYPE, 0, data->String(), static_cast<size_t>(length));
	if (written < 0)
		return static_cast<status_t>(written);
	return written == length ? B_OK : B_ERROR;
}

status_t BNode::ReadAttrString(const char* name, BString* result) const
{
	if (name == nullptr || result == nullptr)
		return B_BAD_VALUE;
	attr_info info;
	status_t status = GetAttrInfo(name, &info);
	if (status != B_OK)
		return status;
	std::string buffer(static_cast<size_t>(info.size), '\0');
	ssize_t read = ReadAttr(name, B_STRING_TYPE, 0, buffer.data(), buffer.size());
	if (read < 0)
		return static_cast<status_t>(read);
	// Cuts at the first null within the bytes read, so a value stored without a null, or with more
	// bytes after one, still gives a proper string.
	buffer.resize(strnlen(buffer.data(), static_cast<size_t>(read)));
	result->SetTo(buffer.c_str());
	return B_OK;
}

int BNode::Dup()
{
	if (fCStatus != B_OK)
		return -1;
	// The duplicate stays open after this node is closed, so the caller has to close it. It shares
	// the file position with fFd.
	return fcntl(fFd, F_DUPFD_CLOEXEC, 0);
}

bool BNode::operator==(const BNode& node) const
{
	// Two nodes that are not open are equal whatever their errors; an open node never equals one
	// that is not.
	if (fCStatus != B_OK || node.fCStatus != B_OK)
		return fCStatus != B_OK && node.fCStatus != B_OK;
	node_ref mine, theirs;
	return GetNodeRef(&mine) == B_OK && node.GetNodeRef(&theirs) == B_OK && mine == theirs;
}

bool BNode::operator!=(const BNode& node) const
{
	return !(*this == node);
}

BNode& BNode::operator=(const BNode& node)
{
	if (this == &node)
		return *this;
	_Close();
	// The attribute listing is not copied, so the new object starts its own from the first name.
	// When the source is not open, its error is taken over.
	if (node.fCStatus == B_OK) {
		fFd = fcntl(node.fFd, F_DUPFD_CLOEXEC, 0);
		fCStatus = fFd >= 0 ? B_OK : status_for_errno(errno);
	} else {
		fCStatus = node.fCStatus;
	}
	return *this;
}
