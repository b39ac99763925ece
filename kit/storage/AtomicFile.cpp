#include <AtomicFile.h>

#include <Errors.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>

namespace {

// Where a write to path must land: path itself when it names nothing yet or a regular file, the end of its
// link chain when that is a regular file; anything else is refused.
status_t ResolveTarget(const char* path, std::string* target)
{
	struct stat linkStat;
	if (lstat(path, &linkStat) != 0) {
		if (errno != ENOENT)
			return status_for_errno(errno);
		*target = path;
		return B_OK;
	}
	if (S_ISREG(linkStat.st_mode)) {
		*target = path;
		return B_OK;
	}
	if (!S_ISLNK(linkStat.st_mode))
		return B_NOT_ALLOWED;
	char resolved[PATH_MAX];
	struct stat finalStat;
	if (realpath(path, resolved) == NULL || stat(resolved, &finalStat) != 0 || !S_ISREG(finalStat.st_mode))
		return B_NOT_ALLOWED;
	*target = resolved;
	return B_OK;
}

std::string FolderOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LeafOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(const std::string& folder)
{
	int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd >= 0) {
		fsync(fd);
		close(fd);
	}
}

}	// namespace


BAtomicFile::BAtomicFile(const char* path, mode_t newFileMode)
	:
	fStatus(B_NO_INIT),
	fWriteStatus(B_OK),
	fFd(-1),
	fPosition(0)
{
	if (path == NULL || path[0] == '\0') {
		fStatus = B_BAD_VALUE;
		return;
	}
	fStatus = ResolveTarget(path, &fTarget);
	if (fStatus != B_OK)
		return;

	// A hidden name of our own beside the target, so that the rename stays on one file system.
	fTemporary = FolderOf(fTarget) + "/." + LeafOf(fTarget) + ".tmp-XXXXXX";
	fFd = mkostemp(fTemporary.data(), O_CLOEXEC);
	if (fFd < 0) {
		fStatus = status_for_errno(errno);
		fTemporary.clear();
		return;
	}
	struct stat targetStat;
	mode_t mode;
	if (stat(fTarget.c_str(), &targetStat) == 0) {
		mode = targetStat.st_mode & 07777;
	} else {
		mode_t mask = umask(0);
		umask(mask);
		mode = newFileMode & ~mask & 07777;
	}
	fchmod(fFd, mode);
	fStatus = B_OK;
}


BAtomicFile::~BAtomicFile()
{
	Discard();
}


status_t
BAtomicFile::InitCheck() const
{
	return fStatus;
}


const char*
BAtomicFile::TargetPath() const
{
	return fTarget.c_str();
}


ssize_t
BAtomicFile::Read(void* buffer, size_t size)
{
	ssize_t result = ReadAt(fPosition, buffer, size);
	if (result > 0)
		fPosition += result;
	return result;
}


ssize_t
BAtomicFile::Write(const void* buffer, size_t size)
{
	ssize_t result = WriteAt(fPosition, buffer, size);
	if (result > 0)
		fPosition += result;
	return result;
}


ssize_t
BAtomicFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	ssize_t result;
	do
		result = pread(fFd, buffer, size, position);
	while (result < 0 && errno == EINTR);
	return result < 0 ? status_for_errno(errno) : result;
}


ssize_t
BAtomicFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	const char* bytes = static_cast<const char*>(buffer);
	size_t written = 0;
	// Short writes are retried here, so that a caller's one Write() is whole or an error that Commit() sees.
	while (written < size) {
		ssize_t result = pwrite(fFd, bytes + written, size - written, position + written);
		if (result < 0 && errno == EINTR)
			continue;
		if (result <= 0) {
			fWriteStatus = result < 0 ? status_for_errno(errno) : B_IO_ERROR;
			return fWriteStatus;
		}
		written += result;
	}
	return written;
}


off_t
BAtomicFile::Seek(off_t position, uint32 seekMode)
{
	off_t base = 0;
	switch (seekMode) {
		case SEEK_SET:
			break;
		case SEEK_CUR:
			base = fPosition;
			break;
		case SEEK_END:
			if (GetSize(&base) != B_OK)
				return B_ERROR;
			break;
		default:
			return B_BAD_VALUE;
	}
	if (base + position < 0)
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}


off_t
BAtomicFile::Position() const
{
	return fPosition;
}


status_t
BAtomicFile::SetSize(off_t size)
{
	if (fFd < 0)
		return B_NO_INIT;
	if (ftruncate(fFd, size) != 0) {
		fWriteStatus = status_for_errno(errno);
		return fWriteStatus;
	}
	return B_OK;
}


status_t
BAtomicFile::GetSize(off_t* size) const
{
	struct stat fileStat;
	if (fFd < 0)
		return B_NO_INIT;
	if (fstat(fFd, &fileStat) != 0)
		return status_for_errno(errno);
	*size = fileStat.st_size;
	return B_OK;
}


status_t
BAtomicFile::SetPermissions(mode_t permissions)
{
	if (fFd < 0)
		return B_NO_INIT;
	return fchmod(fFd, permissions & 07777) == 0 ? B_OK : status_for_errno(errno);
}


status_t
BAtomicFile::Commit()
{
	if (fFd < 0)
		return fStatus != B_OK ? fStatus : B_NO_INIT;
	status_t status = fWriteStatus;
	if (status == B_OK && fsync(fFd) != 0)
		status = status_for_errno(errno);
	// close() can report a delayed write error (NFS, quota): it counts too.
	if (close(fFd) != 0 && status == B_OK)
		status = status_for_errno(errno);
	fFd = -1;
	if (status == B_OK && rename(fTemporary.c_str(), fTarget.c_str()) != 0)
		status = status_for_errno(errno);
	if (status != B_OK) {
		Discard();
		return status;
	}
	fTemporary.clear();
	// Make the rename itself durable, so that a crash right after does not bring back the old file.
	SyncFolder(FolderOf(fTarget));
	fStatus = B_NO_INIT;
	return B_OK;
}


void
BAtomicFile::Discard()
{
	if (fFd >= 0) {
		close(fFd);
		fFd = -1;
	}
	if (!fTemporary.empty()) {
		unlink(fTemporary.c_str());
		fTemporary.clear();
	}
	if (fStatus == B_OK)
		fStatus = B_NO_INIT;
}


status_t
write_file_atomically(const char* path, const void* data, size_t size, mode_t newFileMode)
{
	BAtomicFile file(path, newFileMode);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	if (size > 0) {
		ssize_t written = file.Write(data, size);
		if (written < 0)
			return written;
	}
	return file.Commit();
}


status_t
copy_file_atomically(const char* source, const char* destination)
{
	if (source == NULL || destination == NULL)
		return B_BAD_VALUE;
	int in = open(source, O_RDONLY | O_CLOEXEC);
	if (in < 0)
		return status_for_errno(errno);
	struct stat sourceStat;
	if (fstat(in, &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode)) {
		close(in);
		return B_NOT_ALLOWED;
	}

	BAtomicFile out(destination);
	status_t status = out.InitCheck();
	// Large blocks: a byte or a page at a time makes a copy of a big photo take seconds.
	const size_t kBlockSize = 1 << 20;
	std::unique_ptr<char[]> buffer(status == B_OK ? new(std::nothrow) char[kBlockSize] : nullptr);
	if (status == B_OK && !buffer)
		status = B_NO_MEMORY;
	off_t copied = 0;
	while (status == B_OK) {
		ssize_t got = read(in, buffer.get(), kBlockSize);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			status = status_for_errno(errno);
			break;
		}
		if (got == 0)
			break;
		ssize_t written = out.Write(buffer.get(), got);
		if (written < 0)
			status = written;
		copied += got;
	}
	close(in);
	// A source that shrank or grew while it was read is not a faithful copy.
	if (status == B_OK && copied != sourceStat.st_size)
		status = B_IO_ERROR;
	if (status == B_OK)
		status = out.SetPermissions(sourceStat.st_mode);
	if (status != B_OK)
		return status;
	return out.Commit();
}
