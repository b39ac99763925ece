// Kit extension: writes a whole new version of a file beside it and puts it in place only when complete, so
// that a crash, a full disk or a failed write never leaves half a file where the user had a whole one.
// A link is followed only when it ends at a regular file (that file is replaced, the link stays); a target
// that is anything else (a device, a folder, a dangling link) is refused and left alone. Not thread-safe:
// one writer owns one BAtomicFile.
#ifndef _ATOMIC_FILE_H
#define _ATOMIC_FILE_H

#include <DataIO.h>

#include <string>
#include <sys/types.h>

class BAtomicFile : public BPositionIO {
public:
	// newFileMode is used, less the umask, when the target does not exist yet; an existing target's
	// permissions are kept.
	BAtomicFile(const char* path, mode_t newFileMode = 0644);
	virtual ~BAtomicFile();

	status_t InitCheck() const;
	// The resolved path that Commit() replaces.
	const char* TargetPath() const;

	virtual ssize_t Read(void* buffer, size_t size);
	virtual ssize_t Write(const void* buffer, size_t size);
	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);
	virtual off_t Seek(off_t position, uint32 seekMode);
	virtual off_t Position() const;
	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;

	// The permissions the file has once in place (by default those of the file it replaces).
	status_t SetPermissions(mode_t permissions);

	// Syncs the new file, renames it over the target and syncs the folder. Any earlier write error makes it
	// fail; on failure the temporary file is removed and the target is as it was.
	status_t Commit();
	// Removes the temporary file; the destructor does this when Commit() did not succeed.
	void Discard();

private:
	BAtomicFile(const BAtomicFile&) = delete;
	BAtomicFile& operator=(const BAtomicFile&) = delete;

	status_t fStatus;
	status_t fWriteStatus;
	int fFd;
	off_t fPosition;
	std::string fTarget;
	std::string fTemporary;
};

// Replaces path with exactly these bytes, atomically.
status_t write_file_atomically(const char* path, const void* data, size_t size, mode_t newFileMode = 0644);
// Copies a regular file's data in large blocks into a new file beside destination and renames it into place
// once every byte has arrived; the copy keeps the source's permissions. On failure destination is as it was.
status_t copy_file_atomically(const char* source, const char* destination);

#endif
