/*
 * Opens a symbolic link itself as a node and reads the text it holds. Entry and directory
 * arguments are turned into a path first, and the link is then opened with O_PATH, the mode in
 * which Linux allows a descriptor on a link. ReadLink reads through that descriptor, and
 * MakeLinkedPath and IsAbsolute build on ReadLink.
 */
#include <SymLink.h>

#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include "private/StoragePrivate.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>

BSymLink::BSymLink() {}

BSymLink::BSymLink(const BSymLink& link) : BNode(link) {}

BSymLink::BSymLink(const entry_ref* ref)
{
	SetTo(ref);
}

BSymLink::BSymLink(const BEntry* entry)
{
	SetTo(entry);
}

BSymLink::BSymLink(const char* path)
{
	SetTo(path);
}

BSymLink::BSymLink(const BDirectory* dir, const char* path)
{
	SetTo(dir, path);
}

BSymLink::~BSymLink() {}

status_t BSymLink::SetTo(const entry_ref* ref)
{
	return _OpenRef(ref, O_PATH, false);
}

status_t BSymLink::SetTo(const BEntry* entry)
{
	BPath path;
	status_t status = entry != nullptr ? entry->GetPath(&path) : B_BAD_VALUE;
	if (status != B_OK) {
		// Drops the link held before, so a failed SetTo does not leave the object answering for
		// the old one.
		_Close();
		return fCStatus = status;
	}
	return SetTo(path.Path());
}

status_t BSymLink::SetTo(const char* path)
{
	return _Open(path, O_PATH, false);
}

status_t BSymLink::SetTo(const BDirectory* dir, const char* path)
{
	BEntry entry(dir, path, false);
	return SetTo(&entry);
}

ssize_t BSymLink::ReadLink(char* buffer, size_t size)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	char target[B_PATH_NAME_LENGTH * 4];
	// The empty name makes readlinkat read the link behind fFd. It adds no NUL, so one byte of the
	// buffer is kept back for it.
	ssize_t length = readlinkat(fFd, "", target, sizeof(target) - 1);
	// With an empty name, ENOENT means that the descriptor is not a symbolic link.
	if (length < 0)
		return errno == ENOENT ? B_BAD_VALUE : status_for_errno(errno);
	target[length] = '\0';
	if (size > 0) {
		// A 10-byte target in a 4-byte buffer gives 3 bytes and a NUL, and the call still returns
		// 10.
		size_t copied = static_cast<size_t>(length) < size ? static_cast<size_t>(length) : size - 1;
		memcpy(buffer, target, copied);
		buffer[copied] = '\0';
	}
	return length;
}

ssize_t BSymLink::MakeLinkedPath(const char* dirPath, BPath* path)
{
	if (dirPath == nullptr || path == nullptr)
		return B_BAD_VALUE;
	char target[B_PATH_NAME_LENGTH];
	ssize_t length = ReadLink(target, sizeof(target));
	if (length < 0)
		return length;
	status_t status = target[0] == '/' ? path->SetTo(target) : path->SetTo(dirPath, target);
	if (status != B_OK)
		return status;
	return static_cast<ssize_t>(strlen(path->Path()));
}

ssize_t BSymLink::MakeLinkedPath(const BDirectory* dir, BPath* path)
{
	if (dir == nullptr || path == nullptr)
		return B_BAD_VALUE;
	BEntry entry;
	status_t status = dir->GetEntry(&entry);
	BPath folder;
	if (status == B_OK)
		status = entry.GetPath(&folder);
	if (status != B_OK)
		return status;
	return MakeLinkedPath(folder.Path(), path);
}

bool BSymLink::IsAbsolute()
{
	char target[B_PATH_NAME_LENGTH];
	// The length test comes first, so target is not looked at when the read failed or gave
	// nothing.
	return ReadLink(target, sizeof(target)) > 0 && target[0] == '/';
}
