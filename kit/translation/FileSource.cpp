/*
 * Presents a regular file as a read-only stream with positions. The constructor opens and checks
 * the file and keeps the outcome in fStatus, which ReadAt and GetSize return for as long as it is
 * not B_OK. ReadAt takes its offset from the caller and leaves fPosition alone; Seek moves it.
 */
#include "translation/private/FileSource.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

FileSource::FileSource(const char* path) : fFD(-1), fStatus(B_NO_INIT), fPosition(0)
{
	if (path == nullptr) {
		fStatus = B_BAD_VALUE;
		return;
	}
	// O_NONBLOCK keeps a FIFO or device named like an image from blocking the open; only regular files count.
	fFD = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
	if (fFD < 0) {
		fStatus = status_for_errno(errno);
		return;
	}
	// The check runs on the open descriptor, not the path, so the file tested is the one read
	// later. After a refusal fFD stays open until the destructor closes it.
	struct stat st;
	if (fstat(fFD, &st) != 0) {
		fStatus = status_for_errno(errno);
		return;
	}
	if (!S_ISREG(st.st_mode)) {
		fStatus = S_ISDIR(st.st_mode) ? status_t(B_IS_A_DIRECTORY) : status_t(B_BAD_TYPE);
		return;
	}
	posix_fadvise(fFD, 0, 0, POSIX_FADV_SEQUENTIAL);
	fStatus = B_OK;
}

FileSource::~FileSource()
{
	if (fFD >= 0)
		close(fFD);
}

ssize_t FileSource::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	// Tries again when a signal interrupts the call. At the end of the file the result is 0, and a
	// short count goes back as it is.
	for (;;) {
		ssize_t read = pread(fFD, buffer, size, position);
		if (read >= 0)
			return read;
		if (errno != EINTR)
			return status_for_errno(errno);
	}
}

ssize_t FileSource::WriteAt(off_t, const void*, size_t)
{
	return B_NOT_ALLOWED;
}

off_t FileSource::Seek(off_t position, uint32 seekMode)
{
	// With fPosition at 10, SEEK_CUR and -4 give 6, while -11 gives B_BAD_VALUE and leaves 10 in
	// place.
	off_t base = 0;
	if (seekMode == SEEK_CUR) {
		base = fPosition;
	} else if (seekMode == SEEK_END) {
		off_t size;
		status_t status = GetSize(&size);
		if (status != B_OK)
			return status;
		base = size;
	}
	if (base + position < 0)
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}

off_t FileSource::Position() const
{
	return fPosition;
}

status_t FileSource::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	if (fStatus != B_OK)
		return fStatus;
	if (fstat(fFD, &st) != 0)
		return status_for_errno(errno);
	*size = st.st_size;
	return B_OK;
}

} // namespace BPrivate
