/*
 * Adds reading, writing and positioning to an opened node. The SetTo overloads lead to BNode's
 * _OpenRef or _Open, refuse folders and leave the outcome in fCStatus, which the data calls check
 * before they touch the descriptor. fMode keeps the requested mode for the access tests.
 * Constructors that take a target just call SetTo, so a caller learns of a failure from InitCheck.
 */
#include <File.h>

#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include "private/StoragePrivate.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace BPrivate::Storage;

namespace {

int OpenFlags(uint32 openMode)
{
	// Only the modes the platform defines; anything else in the word is ignored, as on the platform.
	return static_cast<int>(openMode & (O_ACCMODE | O_CREAT | O_TRUNC | O_EXCL | O_APPEND));
}

} // namespace

BFile::BFile() : fMode(0) {}

BFile::BFile(const BFile& file) : BNode(), BPositionIO(), fMode(0)
{
	*this = file;
}

BFile::BFile(const entry_ref* ref, uint32 openMode) : fMode(0)
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode) : fMode(0)
{
	SetTo(entry, openMode);
}

BFile::BFile(const char* path, uint32 openMode) : fMode(0)
{
	SetTo(path, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode) : fMode(0)
{
	SetTo(dir, path, openMode);
}

BFile::~BFile() {}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	fMode = openMode;
	status_t status = _OpenRef(ref, OpenFlags(openMode), true);
	// A read-only open of a folder succeeds, so the kind is tested afterwards. _Close resets
	// fCStatus to B_NO_INIT, hence the assignment after it.
	if (status == B_OK && IsDirectory()) {
		_Close();
		return fCStatus = B_IS_A_DIRECTORY;
	}
	return status;
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	BPath path;
	status_t status = entry != nullptr ? entry->GetPath(&path) : B_BAD_VALUE;
	if (status != B_OK) {
		_Close();
		return fCStatus = status;
	}
	return SetTo(path.Path(), openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	fMode = openMode;
	status_t status = _Open(path, OpenFlags(openMode), true);
	if (status == B_OK && IsDirectory()) {
		_Close();
		return fCStatus = B_IS_A_DIRECTORY;
	}
	if (status == B_OK) {
		// A node opened only by O_PATH (unreadable) is no file to read or write; a FIFO read through a
		// BFile blocks as a stream should.
		int flags = fcntl(fFd, F_GETFL);
		if (flags >= 0 && (flags & O_PATH) != 0) {
			_Close();
			return fCStatus = B_PERMISSION_DENIED;
		}
		if (flags >= 0 && (flags & O_NONBLOCK) != 0)
			fcntl(fFd, F_SETFL, flags & ~O_NONBLOCK);
	}
	return status;
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
	// The entry names a final link itself, but SetTo then opens its path with traverse on, so the
	// link's target is what gets opened.
	BEntry entry(dir, path, false);
	if (entry.InitCheck() != B_OK) {
		_Close();
		return fCStatus = entry.InitCheck();
	}
	return SetTo(&entry, openMode);
}

bool BFile::IsReadable() const
{
	// O_RDONLY is 0 on Linux, so the access bits must be masked out and compared; a plain bit test
	// would never find it.
	return fCStatus == B_OK && ((fMode & O_ACCMODE) == O_RDONLY || (fMode & O_ACCMODE) == O_RDWR);
}

bool BFile::IsWritable() const
{
	return fCStatus == B_OK && ((fMode & O_ACCMODE) == O_WRONLY || (fMode & O_ACCMODE) == O_RDWR);
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	ssize_t result;
	// A signal that arrives before any data was transferred gives EINTR, and the call is repeated.
	// A short count is returned as it is, and 0 means the end of the file.
	do
		result = read(fFd, buffer, size);
	while (result < 0 && errno == EINTR);
	return result >= 0 ? result : status_for_errno(errno);
}

ssize_t BFile::ReadAt(off_t location, void* buffer, size_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (location < 0)
		return B_BAD_VALUE;
	ssize_t result;
	do
		result = pread(fFd, buffer, size, location);
	while (result < 0 && errno == EINTR);
	return result >= 0 ? result : status_for_errno(errno);
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	ssize_t result;
	do
		result = write(fFd, buffer, size);
	while (result < 0 && errno == EINTR);
	return result >= 0 ? result : status_for_errno(errno);
}

// Leaves the position used by Read and Write alone. On Linux, pwrite on a file opened with
// O_APPEND adds the data at the end, whatever location says.
ssize_t BFile::WriteAt(off_t location, const void* buffer, size_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (location < 0)
		return B_BAD_VALUE;
	ssize_t result;
	do
		result = pwrite(fFd, buffer, size, location);
	while (result < 0 && errno == EINTR);
	return result >= 0 ? result : status_for_errno(errno);
}

off_t BFile::Seek(off_t offset, uint32 seekMode)
{
	if (fCStatus != B_OK)
		return fCStatus;
	off_t result = lseek(fFd, offset, static_cast<int>(seekMode));
	return result >= 0 ? result : status_for_errno(errno);
}

off_t BFile::Position() const
{
	if (fCStatus != B_OK)
		return fCStatus;
	off_t result = lseek(fFd, 0, SEEK_CUR);
	return result >= 0 ? result : status_for_errno(errno);
}

status_t BFile::SetSize(off_t size)
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (size < 0)
		return B_BAD_VALUE;
	// Growing fills the new part with zeros. The position does not move, so after shrinking it may
	// lie past the end.
	return ftruncate(fFd, size) == 0 ? B_OK : status_for_errno(errno);
}

status_t BFile::GetSize(off_t* size) const
{
	return BNode::GetSize(size);
}

// The duplicated descriptor shares one open file description with the original, so a Read or Seek
// through either object moves the position of both.
BFile& BFile::operator=(const BFile& file)
{
	if (this != &file) {
		BNode::operator=(file);
		fMode = file.fMode;
	}
	return *this;
}
