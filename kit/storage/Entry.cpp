/*
 * Names a place in the file system by its normalized path, which need not exist, and renames,
 * moves or removes what is there. BEntry owns that path as a C string in fPath and holds no
 * descriptor, so its operations act on whatever the path names at that moment. Setters that have a
 * usable path go through _SetToPath(), Rename() and MoveTo() through _MoveToPath(). While fCStatus
 * is B_OK, fPath is not null, and the methods that use the path check the status first.
 */
#include <Entry.h>

#include <Directory.h>
#include <Path.h>

#include "private/StoragePrivate.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

using namespace BPrivate::Storage;

BEntry::BEntry() : fPath(nullptr), fCStatus(B_NO_INIT) {}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) : fPath(nullptr), fCStatus(B_NO_INIT)
{
	SetTo(dir, path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : fPath(nullptr), fCStatus(B_NO_INIT)
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse) : fPath(nullptr), fCStatus(B_NO_INIT)
{
	SetTo(path, traverse);
}

// fPath has to be null before the assignment, which begins by freeing it.
BEntry::BEntry(const BEntry& entry) : BStatable(), fPath(nullptr), fCStatus(B_NO_INIT)
{
	*this = entry;
}

BEntry::~BEntry()
{
	free(fPath);
}

status_t BEntry::InitCheck() const
{
	return fCStatus;
}

// Looks at the entry itself without following a link, so a dangling link exists.
bool BEntry::Exists() const
{
	struct stat st;
	return fCStatus == B_OK && lstat(fPath, &st) == 0;
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (st == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return StatPath(fPath, st, false);
}

// Offers the path in place of a descriptor, which is set to -1. The pointer still belongs to this
// entry and is valid until the entry is changed or destroyed.
status_t BEntry::_StatTarget(int* fd, const char** path) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	*fd = -1;
	*path = fPath;
	return B_OK;
}

// Unset() frees fPath before path is read, so path must not point at this entry's own string.
status_t BEntry::_SetToPath(const char* path, bool traverse)
{
	Unset();
	std::string normalized;
	status_t status = NormalizeEntryPath(path, traverse, &normalized);
	if (status != B_OK)
		return fCStatus = status;
	fPath = strdup(normalized.c_str());
	if (fPath == nullptr)
		return fCStatus = B_NO_MEMORY;
	// Remember the folder for references built later from bare numbers.
	std::string folder, leaf;
	SplitPath(normalized, &folder, &leaf);
	struct stat folderStat;
	// Failures from here on do not matter to the caller: the entry may be set to a name that does
	// not exist yet, and then there is just less to remember.
	if (stat(folder.c_str(), &folderStat) == 0) {
		RememberFolder(folderStat.st_dev, folderStat.st_ino, folder);
		struct stat st;
		if (lstat(fPath, &st) == 0) {
			if (S_ISDIR(st.st_mode))
				RememberFolder(st.st_dev, st.st_ino, normalized);
			// A leaf of "." is no name inside the folder, so it is not recorded as one.
			if (leaf != ".")
				RememberEntry(st.st_dev, st.st_ino, folderStat.st_dev, folderStat.st_ino, leaf.c_str());
		}
	}
	return fCStatus = B_OK;
}

status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	if (dir == nullptr || path == nullptr)
		return fCStatus = B_BAD_VALUE;
	// An absolute path does not use dir, although dir must still not be null.
	if (path[0] == '/')
		return _SetToPath(path, traverse);
	BEntry folder;
	status_t status = dir->GetEntry(&folder);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	std::string full = JoinPath(folder.fPath, nullptr) + "/" + path;
	return _SetToPath(full.c_str(), traverse);
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	if (ref == nullptr) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	std::string path;
	status_t status = PathForRef(ref, &path);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	return _SetToPath(path.c_str(), traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	if (path == nullptr) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	return _SetToPath(path, traverse);
}

void BEntry::Unset()
{
	free(fPath);
	fPath = nullptr;
	fCStatus = B_NO_INIT;
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return RefForNormalizedPath(fPath, ref);
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return path->SetTo(fPath);
}

status_t BEntry::GetParent(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	// The root has no folder above it.
	if (strcmp(fPath, "/") == 0)
		return B_ENTRY_NOT_FOUND;
	std::string folder, leaf;
	SplitPath(fPath, &folder, &leaf);
	// By now the parent's path is independent of fPath, so entry may be this same object.
	std::string copy = folder;
	return entry->SetTo(copy.c_str());
}

status_t BEntry::GetParent(BDirectory* dir) const
{
	if (dir == nullptr)
		return B_BAD_VALUE;
	BEntry parent;
	status_t status = GetParent(&parent);
	if (status != B_OK)
		return status;
	return dir->SetTo(&parent);
}

// buffer must have room for B_FILE_NAME_LENGTH bytes. It holds an empty string after a failure.
status_t BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	buffer[0] = '\0';
	if (fCStatus != B_OK)
		return fCStatus;
	std::string folder, leaf;
	SplitPath(fPath, &folder, &leaf);
	if (strcmp(fPath, "/") == 0)
		leaf = "/";
	// A leaf of exactly B_FILE_NAME_LENGTH bytes is refused too, as its terminator would no longer
	// fit.
	if (leaf.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	strcpy(buffer, leaf.c_str());
	return B_OK;
}

// Moves what fPath names and, on success, makes this entry follow it. Nothing is copied, so a
// destination on another file system fails.
status_t BEntry::_MoveToPath(const char* destination, bool clobber)
{
	std::string target;
	// The last component is not traversed: a link at the destination is replaced itself, not the
	// file it leads to.
	status_t status = NormalizeEntryPath(destination, false, &target);
	if (status != B_OK)
		return status;
	if (target == fPath)
		return B_OK;
	// Without clobber the move must not replace anything, and must not race with a file created meanwhile.
	int result = renameat2(AT_FDCWD, fPath, AT_FDCWD, target.c_str(), clobber ? 0 : RENAME_NOREPLACE);
	// With clobber no flag was passed, so EINVAL then is a real error, such as moving a folder
	// into itself, and is returned below.
	if (result != 0 && errno == EINVAL && !clobber) {
		// File systems without RENAME_NOREPLACE: a hard link fails on an existing name, atomically; folders
		// cannot be linked and are checked first instead.
		struct stat st;
		if (lstat(fPath, &st) == 0 && !S_ISDIR(st.st_mode)) {
			result = link(fPath, target.c_str());
			// Both names exist for a moment. If unlink() fails, the error is returned and this
			// entry keeps the old name.
			if (result == 0)
				result = unlink(fPath);
		} else if (lstat(target.c_str(), &st) == 0) {
			return B_FILE_EXISTS;
		} else {
			result = rename(fPath, target.c_str());
		}
	}
	if (result != 0)
		return status_for_errno(errno);
	// Reached after a successful move; until here a failure leaves the entry naming its old place.
	// If strdup() fails, the move has still taken place.
	free(fPath);
	fPath = strdup(target.c_str());
	if (fPath == nullptr)
		return fCStatus = B_NO_MEMORY;
	return B_OK;
}

status_t BEntry::Rename(const char* path, bool clobber)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	if (path[0] == '/')
		return _MoveToPath(path, clobber);
	// A relative path counts from the folder holding this entry, not from the working directory.
	std::string folder, leaf;
	SplitPath(fPath, &folder, &leaf);
	std::string destination = JoinPath(folder, nullptr) + "/" + path;
	return _MoveToPath(destination.c_str(), clobber);
}

status_t BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	if (dir == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	if (path != nullptr && path[0] == '/')
		return _MoveToPath(path, clobber);
	BEntry folder;
	status_t status = dir->GetEntry(&folder);
	if (status != B_OK)
		return status;
	std::string name;
	if (path != nullptr) {
		name = path;
	} else {
		std::string ignored;
		// Without a path the entry keeps its present leaf name in the new folder.
		SplitPath(fPath, &ignored, &name);
	}
	std::string destination = JoinPath(folder.fPath, nullptr) + "/" + name;
	return _MoveToPath(destination.c_str(), clobber);
}

status_t BEntry::Remove()
{
	if (fCStatus != B_OK)
		return fCStatus;
	struct stat st;
	if (lstat(fPath, &st) != 0)
		return status_for_errno(errno);
	// A link is removed itself, not its target, and rmdir() refuses a folder that is not empty.
	// The entry keeps its path afterwards, so Exists() turns false while InitCheck() stays B_OK.
	int result = S_ISDIR(st.st_mode) ? rmdir(fPath) : unlink(fPath);
	return result == 0 ? B_OK : status_for_errno(errno);
}

// Compares path text, so two hard links to one file differ. Two entries without a valid path are
// equal, whatever their error codes.
bool BEntry::operator==(const BEntry& item) const
{
	if (fCStatus != B_OK || item.fCStatus != B_OK)
		return fCStatus != B_OK && item.fCStatus != B_OK;
	return strcmp(fPath, item.fPath) == 0;
}

bool BEntry::operator!=(const BEntry& item) const
{
	return !(*this == item);
}

BEntry& BEntry::operator=(const BEntry& item)
{
	if (this == &item)
		return *this;
	Unset();
	// An error status is copied as well, so a failed entry yields a copy that reports the same
	// error.
	fCStatus = item.fCStatus;
	if (item.fPath != nullptr) {
		fPath = strdup(item.fPath);
		if (fPath == nullptr)
			fCStatus = B_NO_MEMORY;
	}
	return *this;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == nullptr || ref == nullptr)
		return B_BAD_VALUE;
	std::string normalized;
	// Not traversed, so for a link the reference names the link, not its target.
	status_t status = NormalizeEntryPath(path, false, &normalized);
	if (status != B_OK)
		return status;
	return RefForNormalizedPath(normalized, ref);
}

// Orders by device, then folder, then name bytes. A null name sorts before any other, and two null
// names count as equal, which keeps the ordering valid for sorted containers.
bool operator<(const entry_ref& a, const entry_ref& b)
{
	if (a.device != b.device)
		return a.device < b.device;
	if (a.directory != b.directory)
		return a.directory < b.directory;
	if (a.name == nullptr || b.name == nullptr)
		return a.name == nullptr && b.name != nullptr;
	return strcmp(a.name, b.name) < 0;
}
