/*
 * Moves an entry into a trash folder on its own file system and records where it came from.
 * TrashFor picks the folder by device number, so the move can be a plain rename. move_to_trash
 * then reserves a name by creating the info file, renames the entry into files/, and removes the
 * info file again if the rename fails. find_trash_for shares the choice of folder but moves
 * nothing.
 */
#include <Trash.h>

#include <Entry.h>
#include <FindDirectory.h>
#include <StorageDefs.h>

#include "private/StoragePrivate.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

using namespace BPrivate::Storage;

namespace {

// Works on bytes, not characters: "a b" becomes "a%20b", and a two-byte UTF-8 letter becomes two
// escapes. The slash stays plain so that the path keeps its structure. The unsigned type keeps c
// >> 4 within 0 to 15 for the kHex lookup.
std::string PercentEncode(const std::string& path)
{
	static const char kHex[] = "0123456789ABCDEF";
	std::string encoded;
	for (unsigned char c : path) {
		bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
			|| c == '-' || c == '_' || c == '.' || c == '~';
		if (plain) {
			encoded += static_cast<char>(c);
		} else {
			encoded += '%';
			encoded += kHex[c >> 4];
			encoded += kHex[c & 15];
		}
	}
	return encoded;
}

// Creates one level only; the parent must exist. A folder that is already there is accepted, but
// the lstat afterwards turns down a file or a symbolic link of that name.
status_t MakeFolder(const std::string& path)
{
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return status_for_errno(errno);
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return status_for_errno(errno);
	return S_ISDIR(st.st_mode) ? B_OK : static_cast<status_t>(B_NOT_A_DIRECTORY);
}

// The highest folder above path that is still on the same file system: the volume's top directory.
std::string TopDirectory(const std::string& path, dev_t device)
{
	std::string top = path;
	while (top != "/") {
		std::string folder, leaf;
		SplitPath(top, &folder, &leaf);
		struct stat st;
		// For /media/usb/a/b on a stick mounted at /media/usb, top climbs to /media/usb and stops
		// there, because /media has another device number. A folder that cannot be examined also
		// ends the climb.
		if (lstat(folder.c_str(), &st) != 0 || st.st_dev != device)
			break;
		top = folder;
	}
	return top;
}

struct TrashPlace {
	std::string folder;   // holds files/ and info/
	std::string topDir;   // for Path= relative to the volume; empty for the home trash
};

// Tries the home trash, then the volume's shared .Trash, then the user's own .Trash-uid. The
// per-user folders are created here as they are tried, so even a query through find_trash_for can
// leave one behind.
status_t TrashFor(const std::string& path, dev_t device, TrashPlace* place)
{
	char home[B_PATH_NAME_LENGTH * 4];
	status_t status = find_directory(B_USER_DATA_DIRECTORY, 0, true, home, sizeof(home));
	if (status != B_OK)
		return status;
	struct stat dataStat;
	// Uses stat, not lstat: if the data folder is a symbolic link, the file system it leads to is
	// the one that counts.
	if (stat(home, &dataStat) != 0)
		return status_for_errno(errno);
	if (dataStat.st_dev == device) {
		place->folder = std::string(home) + "/Trash";
		place->topDir.clear();
		return B_OK;
	}
	std::string folder, leaf;
	SplitPath(path, &folder, &leaf);
	std::string top = TopDirectory(folder, device);
	std::string uid = std::to_string(getuid());
	// An administrator's $topdir/.Trash counts only when it is a real folder with the sticky bit.
	std::string shared = JoinPath(top, ".Trash");
	struct stat st;
	if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) {
		std::string mine = shared + "/" + uid;
		// A folder that already carries this uid as its name but belongs to someone else is passed
		// over, and the search goes on to .Trash-uid.
		if (MakeFolder(mine) == B_OK && lstat(mine.c_str(), &st) == 0 && st.st_uid == getuid()) {
			place->folder = mine;
			place->topDir = top;
			return B_OK;
		}
	}
	std::string own = JoinPath(top, (".Trash-" + uid).c_str());
	// The device test rules out a folder that is itself a mount point, since renaming into it
	// would cross file systems.
	if (MakeFolder(own) == B_OK && lstat(own.c_str(), &st) == 0 && st.st_uid == getuid() && st.st_dev == device) {
		place->folder = own;
		place->topDir = top;
		return B_OK;
	}
	return B_CROSS_DEVICE_LINK;
}

std::string Candidate(const std::string& name, int number)
{
	return number == 1 ? name : name + "." + std::to_string(number);
}

} // namespace

status_t find_trash_for(const char* path, char* trashPath, size_t length)
{
	if (path == nullptr || trashPath == nullptr)
		return B_BAD_VALUE;
	std::string normalized;
	status_t status = NormalizeEntryPath(path, false, &normalized);
	if (status != B_OK)
		return status;
	struct stat st;
	if (lstat(normalized.c_str(), &st) != 0)
		return status_for_errno(errno);
	TrashPlace place;
	status = TrashFor(normalized, st.st_dev, &place);
	if (status != B_OK)
		return status;
	// Leaves room for the NUL: a folder path of 20 characters needs a length of at least 21.
	if (place.folder.size() >= length)
		return B_NAME_TOO_LONG;
	strcpy(trashPath, place.folder.c_str());
	return B_OK;
}

status_t move_to_trash(const entry_ref* ref, entry_ref* trashed)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string path;
	status_t status = PathForRef(ref, &path);
	if (status != B_OK)
		return status;
	if (path == "/")
		return B_NOT_ALLOWED;
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return status_for_errno(errno);
	TrashPlace place;
	status = TrashFor(path, st.st_dev, &place);
	if (status != B_OK)
		return status;
	std::string files = place.folder + "/files";
	std::string info = place.folder + "/info";
	if (MakeFolder(place.folder) != B_OK || MakeFolder(files) != B_OK || MakeFolder(info) != B_OK)
		return B_PERMISSION_DENIED;
	// Turns down the trash itself and what is already in it. The slash added to the prefix keeps a
	// sibling such as Trash-old from matching.
	if (path.compare(0, place.folder.size() + 1, place.folder + "/") == 0 || path == place.folder)
		return B_NOT_ALLOWED;

	std::string folder, name;
	SplitPath(path, &folder, &name);
	std::string recorded = path;
	// With topDir /media/usb, the path /media/usb/a/b.txt is recorded as a/b.txt. When topDir is
	// "/", there is no further separator to skip, so only one character is cut.
	if (!place.topDir.empty())
		recorded = place.topDir == "/" ? path.substr(1) : path.substr(place.topDir.size() + 1);
	char date[32];
	time_t now = time(nullptr);
	struct tm local;
	localtime_r(&now, &local);
	strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &local);
	std::string content = "[Trash Info]\nPath=" + PercentEncode(recorded) + "\nDeletionDate=" + date + "\n";

	// The info file is claimed first, exclusively: two programs trashing the same name at once never pick the
	// same place, and nothing in the trash is replaced.
	for (int number = 1; number < 100000; number++) {
		std::string candidate = Candidate(name, number);
		// The 10 is the length of ".trashinfo": the info file has the longer name, so it is the
		// one that must fit.
		if (candidate.size() + 10 >= B_FILE_NAME_LENGTH)
			return B_NAME_TOO_LONG;
		std::string infoPath = info + "/" + candidate + ".trashinfo";
		int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
		if (fd < 0) {
			if (errno == EEXIST)
				continue;
			return status_for_errno(errno);
		}
		bool written = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
		// close can report a write error that write itself did not, so both must succeed before
		// the entry is moved.
		bool closed = close(fd) == 0;
		if (!written || !closed) {
			unlink(infoPath.c_str());
			return B_DEVICE_FULL;
		}
		std::string target = files + "/" + candidate;
		int result = renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
		// A file system that does not know the flag answers EINVAL. A target that exists is then
		// turned into EEXIST by hand, so that the handling below is the same in both cases.
		if (result != 0 && errno == EINVAL) {
			// No RENAME_NOREPLACE here; the claimed info file keeps other trashers away from the name.
			struct stat existing;
			if (lstat(target.c_str(), &existing) == 0)
				errno = EEXIST;
			else
				result = rename(path.c_str(), target.c_str());
		}
		if (result != 0) {
			// Saved because unlink may overwrite errno.
			int error = errno;
			unlink(infoPath.c_str());
			if (error == EEXIST)
				continue;  // a file without its info: leave it, take the next name
			return status_for_errno(error);
		}
		if (trashed != nullptr)
			return get_ref_for_path(target.c_str(), trashed);
		return B_OK;
	}
	return B_NAME_IN_USE;
}
