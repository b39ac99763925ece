/*
 * Reads and changes the metadata of a node, leaving it to GetStat() and _StatTarget() to say how
 * that node is reached. Most getters make one GetStat() call and pick a field from the result; the
 * creation time needs statx() instead, since struct stat has no birth time. The setters get a
 * descriptor or a path from _StatTarget() and pass it with a small lambda to ChangeNode(), which
 * makes the call and translates errno.
 */
#include <Statable.h>

#include <Volume.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path that reaches an open descriptor, even an O_PATH one, for the calls that take only paths.
void DescriptorPath(int fd, char* buffer, size_t size)
{
	// Descriptor 7 gives "/proc/self/fd/7". This needs /proc to be mounted, and the text is good
	// only while the descriptor stays open.
	snprintf(buffer, size, "/proc/self/fd/%d", fd);
}

} // namespace

BStatable::~BStatable() {}

bool BStatable::IsFile() const
{
	// A failed GetStat() also answers false here and in the two tests below, so false does not
	// prove that the node is of another kind.
	struct stat st;
	return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BStatable::IsDirectory() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BStatable::IsSymLink() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BStatable::GetNodeRef(node_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status != B_OK)
		return status;
	// Inode numbers are unique only within one device, so both values are needed to identify a
	// node.
	ref->device = st.st_dev;
	ref->node = st.st_ino;
	return B_OK;
}

status_t BStatable::GetOwner(uid_t* owner) const
{
	struct stat st;
	// A null pointer becomes B_BAD_VALUE without a stat call, and the output is written only on
	// success. The getters below follow the same pattern.
	status_t status = owner != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*owner = st.st_uid;
	return status;
}

status_t BStatable::GetGroup(gid_t* group) const
{
	struct stat st;
	status_t status = group != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*group = st.st_gid;
	return status;
}

status_t BStatable::GetPermissions(mode_t* permissions) const
{
	struct stat st;
	status_t status = permissions != nullptr ? GetStat(&st) : B_BAD_VALUE;
	// Removes the file type bits and keeps the rest: a regular file's 0100644 is returned as 0644.
	if (status == B_OK)
		*permissions = st.st_mode & ~S_IFMT;
	return status;
}

status_t BStatable::GetSize(off_t* size) const
{
	struct stat st;
	status_t status = size != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*size = st.st_size;
	return status;
}

status_t BStatable::GetModificationTime(time_t* mtime) const
{
	struct stat st;
	status_t status = mtime != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*mtime = st.st_mtime;
	return status;
}

status_t BStatable::GetAccessTime(time_t* atime) const
{
	struct stat st;
	status_t status = atime != nullptr ? GetStat(&st) : B_BAD_VALUE;
	if (status == B_OK)
		*atime = st.st_atime;
	return status;
}

status_t BStatable::GetCreationTime(time_t* ctime) const
{
	if (ctime == nullptr)
		return B_BAD_VALUE;
	int fd;
	const char* path;
	status_t status = _StatTarget(&fd, &path);
	if (status != B_OK)
		return status;
	struct statx stx;
	// A descriptor takes precedence over the path. AT_EMPTY_PATH with "" makes statx() describe
	// the descriptor itself, and AT_SYMLINK_NOFOLLOW makes the path form describe a link rather
	// than its target. The modification time is requested too, so that the fallback below needs no
	// second call.
	int result = fd >= 0 ? statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &stx)
						 : statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &stx);
	if (result != 0)
		return status_for_errno(errno);
	// Not every file system records a birth time; the modification time is the nearest honest answer.
	*ctime = (stx.stx_mask & STATX_BTIME) != 0 ? stx.stx_btime.tv_sec : stx.stx_mtime.tv_sec;
	return B_OK;
}

status_t BStatable::GetVolume(BVolume* volume) const
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	status_t status = GetStat(&st);
	if (status != B_OK)
		return status;
	return volume->SetTo(st.st_dev);
}

namespace {

// Takes the status of _StatTarget() so that the setters need not test it themselves; fd and path
// are not looked at unless it is B_OK. The change must return 0 on success and otherwise set
// errno, as the system calls do.
template<typename Change>
status_t ChangeNode(const BStatable* statable, status_t targetStatus, int fd, const char* path, Change change)
{
	if (targetStatus != B_OK)
		return targetStatus;
	char buffer[64];
	if (fd >= 0) {
		DescriptorPath(fd, buffer, sizeof(buffer));
		// From here path points into the local buffer, so the change must not keep the pointer
		// after it returns.
		path = buffer;
	}
	return change(path) == 0 ? B_OK : status_for_errno(errno);
}

} // namespace

status_t BStatable::SetOwner(uid_t owner)
{
	int fd;
	const char* path;
	status_t status = _StatTarget(&fd, &path);
	// An id of -1 tells lchown() to leave that id alone; here it stands for the group, in
	// SetGroup() for the owner.
	return ChangeNode(this, status, fd, path, [&](const char* p) { return lchown(p, owner, static_cast<gid_t>(-1)); });
}

status_t BStatable::SetGroup(gid_t group)
{
	int fd;
	const char* path;
	status_t status = _StatTarget(&fd, &path);
	return ChangeNode(this, status, fd, path, [&](const char* p) { return lchown(p, static_cast<uid_t>(-1), group); });
}

status_t BStatable::SetPermissions(mode_t permissions)
{
	int fd;
	const char* path;
	status_t status = _StatTarget(&fd, &path);
	// The mask keeps the permission, set-id and sticky bits and drops the file type, so a whole
	// st_mode such as 0100644 may be passed and is applied as 0644.
	return ChangeNode(this, status, fd, path, [&](const char* p) { return chmod(p, permissions & 07777); });
}

status_t BStatable::SetModificationTime(time_t mtime)
{
	int fd;
	const char* path;
	status_t status = _StatTarget(&fd, &path);
	return ChangeNode(this, status, fd, path, [&](const char* p) {
		// The array order is access time, then modification time. UTIME_OMIT keeps the access time
		// unchanged, and the new time is set to a whole second.
		struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
		return utimensat(AT_FDCWD, p, times, 0);
	});
}

status_t BStatable::SetAccessTime(time_t atime)
{
	int fd;
	const char* path;
	status_t status = _StatTarget(&fd, &path);
	return ChangeNode(this, status, fd, path, [&](const char* p) {
		struct timespec times[2] = {{atime, 0}, {0, UTIME_OMIT}};
		// Flags of 0 let utimensat() follow links, which it must do to get from a /proc descriptor
		// path to the open node.
		return utimensat(AT_FDCWD, p, times, 0);
	});
}
