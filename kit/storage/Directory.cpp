/*
 * Opens a folder by its normalized path, reads its entries in name order and creates new ones in
 * it. The setters and the assignment operator go through _SetToPath(), which records the path and
 * the device and node numbers of the opened folder. The first read lists the whole folder into
 * fRawBuffer and sorts record offsets into fOrder; the three GetNext methods then share one
 * position, fRawPosition, so calls to them can be mixed. Rewind() drops that listing, while
 * CountEntries() reads through a descriptor of its own and leaves the position alone.
 */
#include <Directory.h>

#include <Entry.h>
#include <File.h>
#include <Path.h>
#include <SymLink.h>

#include "private/StoragePrivate.h"

#include <algorithm>

#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace BPrivate::Storage;

namespace {

// The kernel's getdents64 record.
struct RawDirent {
	uint64_t d_ino;
	int64_t d_off;
	// Distance in bytes from this record to the next; it varies with the length of the name.
	unsigned short d_reclen;
	unsigned char d_type;
	char d_name[];
};

// Some file systems report no type. GetNextDirents() then has to stat the entry, since it may be a
// folder.
const unsigned char kTypeUnknown = 0;
const unsigned char kTypeDirectory = 4;
const long kOverlayMagic = 0x794c7630;
const size_t kRawBufferSize = 32768;

// Size of a record handed to the caller, including the name's terminator, rounded up to a multiple
// of 8 so that the record packed behind it stays aligned: 37 gives 44 with the low three bits
// cleared, 40, and 40 stays 40.
size_t RecordLength(size_t nameLength)
{
	size_t length = offsetof(struct dirent, d_name) + nameLength + 1;
	return (length + 7) & ~static_cast<size_t>(7);
}

} // namespace

BEntryList::BEntryList() {}
BEntryList::~BEntryList() {}

BDirectory::BDirectory()
	: fDevice(0), fNode(0), fStatEveryEntry(false), fRawPosition(0), fListed(false), fReadStatus(B_OK)
{
}

BDirectory::BDirectory(const BDirectory& dir) : BDirectory()
{
	*this = dir;
}

// As with the constructors below, a failure to open is not reported here; the caller has to ask
// InitCheck().
BDirectory::BDirectory(const entry_ref* ref) : BDirectory()
{
	SetTo(ref);
}

BDirectory::BDirectory(const node_ref* nref) : BDirectory()
{
	SetTo(nref);
}

BDirectory::BDirectory(const BEntry* entry) : BDirectory()
{
	SetTo(entry);
}

BDirectory::BDirectory(const char* path) : BDirectory()
{
	SetTo(path);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path) : BDirectory()
{
	SetTo(dir, path);
}

BDirectory::~BDirectory() {}

// The object is cleared before path is read, so path must not point into this object's own fPath.
status_t BDirectory::_SetToPath(const char* path)
{
	Unset();
	std::string normalized;
	status_t status = NormalizeEntryPath(path, true, &normalized);
	if (status != B_OK)
		return fCStatus = status;
	status = _Open(normalized.c_str(), O_RDONLY | O_DIRECTORY, true);
	if (status != B_OK)
		return status;
	struct stat st;
	// The numbers come from the open descriptor, not from the path, so they describe the folder
	// really opened even if the path is renamed meanwhile.
	if (fstat(fFd, &st) != 0) {
		status = status_for_errno(errno);
		_Close();
		return fCStatus = status;
	}
	fPath = normalized;
	fDevice = st.st_dev;
	fNode = st.st_ino;
	// On overlay file systems the numbers readdir gives may differ from those stat gives.
	struct statfs info;
	// A failing fstatfs() does not fail the call; the folder is then treated as an ordinary one.
	fStatEveryEntry = fstatfs(fFd, &info) == 0 && info.f_type == kOverlayMagic;
	RememberFolder(fDevice, fNode, fPath);
	return B_OK;
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
	std::string path;
	status_t status = ref != nullptr ? PathForRef(ref, &path) : B_BAD_VALUE;
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	return _SetToPath(path.c_str());
}

status_t BDirectory::SetTo(const node_ref* nref)
{
	std::string path;
	if (nref == nullptr) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	// Device and node numbers cannot be opened by themselves, so LookUpFolder() has to supply a
	// path for them.
	if (!LookUpFolder(nref->device, nref->node, &path)) {
		Unset();
		return fCStatus = B_ENTRY_NOT_FOUND;
	}
	status_t status = _SetToPath(path.c_str());
	// The path found may lead to a different folder by now, for instance after a rename, so the
	// numbers of what was opened must match the ones asked for.
	if (status == B_OK && (fDevice != nref->device || fNode != nref->node)) {
		Unset();
		return fCStatus = B_ENTRY_NOT_FOUND;
	}
	return status;
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	BPath path;
	status_t status = entry != nullptr ? entry->GetPath(&path) : B_BAD_VALUE;
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	return _SetToPath(path.Path());
}

status_t BDirectory::SetTo(const char* path)
{
	if (path == nullptr) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	return _SetToPath(path);
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	if (dir == nullptr || path == nullptr || dir->InitCheck() != B_OK) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	// The full path is a separate string, finished before _SetToPath() clears this object, so dir
	// may be this same object.
	std::string full = path[0] == '/' ? std::string(path) : dir->_ChildPath(path);
	return _SetToPath(full.c_str());
}

void BDirectory::Unset()
{
	_Close();
	fPath.clear();
	fDevice = 0;
	fNode = 0;
	fStatEveryEntry = false;
	_ResetReading();
}

// Forgets the listing and any read error, so the next read lists the folder anew. Pointers
// obtained from _PeekRaw() are invalid afterwards. shrink_to_fit() is there because clear() alone
// keeps the capacity.
void BDirectory::_ResetReading()
{
	fRawBuffer.clear();
	fRawBuffer.shrink_to_fit();
	fOrder.clear();
	fOrder.shrink_to_fit();
	fRawPosition = 0;
	fListed = false;
	fReadStatus = B_OK;
}

// The root gets no separator, as its path is already a slash.
std::string BDirectory::_ChildPath(const char* name) const
{
	return JoinPath(fPath, nullptr) + (fPath == "/" ? "" : "/") + name;
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return entry->SetTo(fPath.c_str());
}

bool BDirectory::IsRootDirectory() const
{
	if (fCStatus != B_OK)
		return false;
	if (fPath == "/")
		return true;
	struct stat parent;
	// The top folder of a mounted volume counts as a root as well: its parent lies on another
	// device.
	return fstatat(fFd, "..", &parent, 0) == 0 && parent.st_dev != fDevice;
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (path == nullptr || entry == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	status_t status = entry->SetTo(this, path, traverse);
	if (status != B_OK)
		return status;
	// SetTo() also accepts a name that does not exist yet, so existence is tested separately. A
	// dangling link counts as existing.
	if (!entry->Exists()) {
		entry->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	return B_OK;
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (path == nullptr || fCStatus != B_OK)
		return false;
	struct stat st;
	// fstatat() ignores fFd when path is absolute, hence the prefix test below. With fPath "/a"
	// the prefix is "/a/", so "/a/b" passes while "/ab" and "/a" itself do not.
	if (fstatat(fFd, path, &st, AT_SYMLINK_NOFOLLOW) != 0)
		return false;
	if (path[0] == '/') {
		// An absolute path must lie below this folder.
		std::string prefix = fPath == "/" ? "/" : fPath + "/";
		if (strncmp(path, prefix.c_str(), prefix.size()) != 0)
			return false;
	}
	// Whatever is neither a folder nor a link, devices and sockets included, counts as a file.
	int32 flavor = S_ISDIR(st.st_mode) ? B_DIRECTORY_NODE : S_ISLNK(st.st_mode) ? B_SYMLINK_NODE : B_FILE_NODE;
	return (flavor & nodeFlags) != 0;
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	BPath path;
	if (entry == nullptr || entry->GetPath(&path) != B_OK)
		return false;
	return Contains(path.Path(), nodeFlags);
}

status_t BDirectory::GetStatFor(const char* path, struct stat* st) const
{
	if (path == nullptr || st == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	return fstatat(fFd, path, st, AT_SYMLINK_NOFOLLOW) == 0 ? B_OK : status_for_errno(errno);
}

// The platform's file system keeps a folder's entries sorted by name and lists them so; Linux lists them in
// hash order. Names alone are cheap to read (no stat), so the whole listing is read and sorted at the first
// read, and everything costly per entry (stat for mount points, the records' bookkeeping) still happens one
// entry at a time as the caller asks, so a large folder fills its views progressively.
void BDirectory::_ListAll()
{
	// Set before reading, so that a failed listing is not tried again at the next _PeekRaw();
	// _ResetReading() clears it.
	fListed = true;
	size_t length = 0;
	for (;;) {
		// Keeps at least kRawBufferSize bytes free for the next call. If the first call returns
		// 30000 bytes, 2768 are left, and the buffer grows to 62768.
		if (fRawBuffer.size() - length < kRawBufferSize)
			fRawBuffer.resize(length + kRawBufferSize);
		long read = syscall(SYS_getdents64, fFd, fRawBuffer.data() + length, fRawBuffer.size() - length);
		if (read < 0) {
			fReadStatus = status_for_errno(errno);
			break;
		}
		if (read == 0)
			break;
		length += static_cast<size_t>(read);
	}
	fRawBuffer.resize(length);
	for (size_t position = 0; position < length;) {
		// Records differ in length and cannot be swapped in place, so their offsets are sorted
		// instead.
		fOrder.push_back(static_cast<uint32_t>(position));
		position += reinterpret_cast<const RawDirent*>(fRawBuffer.data() + position)->d_reclen;
	}
	// Taken after the last resize, which could have moved the buffer.
	const char* base = fRawBuffer.data();
	std::sort(fOrder.begin(), fOrder.end(), [base](uint32_t a, uint32_t b) {
		// strcmp compares the bytes as unsigned char: byte order, whatever the locale.
		return strcmp(reinterpret_cast<const RawDirent*>(base + a)->d_name,
			reinterpret_cast<const RawDirent*>(base + b)->d_name) < 0;
	});
	// A listing cut short by an error is still handed out; the error comes after its last entry.
}

// Returns the current record without moving on. The pointer leads into fRawBuffer and stays valid
// until the listing is reset.
const void* BDirectory::_PeekRaw()
{
	if (fCStatus != B_OK)
		return nullptr;
	if (!fListed)
		_ListAll();
	if (fRawPosition >= fOrder.size())
		return nullptr;
	return fRawBuffer.data() + fOrder[fRawPosition];
}

// Separate from _PeekRaw() so that GetNextDirents() can leave a record that does not fit for the
// next call.
void BDirectory::_SkipRaw()
{
	fRawPosition++;
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	while (const void* next = _PeekRaw()) {
		const RawDirent* raw = static_cast<const RawDirent*>(next);
		std::string name = raw->d_name;
		// Moves on before the entry is set, so an entry whose SetTo() fails is not met again by
		// the next call.
		_SkipRaw();
		if (name == "." || name == "..")
			continue;
		return entry->SetTo(_ChildPath(name.c_str()).c_str(), traverse);
	}
	entry->Unset();
	// A read error surfaces here, once the entries that could be read are used up; otherwise this
	// is the plain end of the folder.
	return fReadStatus != B_OK ? fReadStatus : B_ENTRY_NOT_FOUND;
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	while (const void* next = _PeekRaw()) {
		const RawDirent* raw = static_cast<const RawDirent*>(next);
		std::string name = raw->d_name;
		_SkipRaw();
		if (name == "." || name == "..")
			continue;
		// A reference is the folder's numbers plus the leaf name; the full path is handed over
		// with it. At the end of the folder ref is left untouched.
		ref->device = fDevice;
		ref->directory = fNode;
		if (ref->set_name(name.c_str()) != B_OK)
			return B_NO_MEMORY;
		ref->_SetPath(_ChildPath(name.c_str()).c_str());
		return B_OK;
	}
	return fReadStatus != B_OK ? fReadStatus : B_ENTRY_NOT_FOUND;
}

int32 BDirectory::GetNextDirents(struct dirent* buffer, size_t length, int32 count)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	char* out = reinterpret_cast<char*>(buffer);
	size_t used = 0;
	int32 filled = 0;
	while (filled < count) {
		const void* next = _PeekRaw();
		if (next == nullptr)
			break;
		const RawDirent* raw = static_cast<const RawDirent*>(next);
		size_t nameLength = strlen(raw->d_name);
		size_t recordLength = RecordLength(nameLength);
		if (used + recordLength > length) {
			// Not even one record fits. The position has not moved, so the caller can try again
			// with a larger buffer.
			if (filled == 0)
				return B_BAD_VALUE;
			break;
		}
		struct dirent* record = reinterpret_cast<struct dirent*>(out + used);
		// The folder's own device and the kernel's node number are the starting values; they stand
		// if no stat is made below or if it fails.
		record->d_pdev = fDevice;
		record->d_pino = fNode;
		record->d_dev = fDevice;
		record->d_ino = raw->d_ino;
		bool isDot = strcmp(raw->d_name, ".") == 0;
		bool isDotDot = strcmp(raw->d_name, "..") == 0;
		if (isDot) {
			record->d_ino = fNode;
		} else if (isDotDot || fStatEveryEntry || raw->d_type == kTypeDirectory || raw->d_type == kTypeUnknown) {
			// Folders may be mount points (or btrfs subvolumes): their node is what stat says, not readdir.
			struct stat st;
			if (fstatat(fFd, raw->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
				record->d_dev = st.st_dev;
				record->d_ino = st.st_ino;
				// Folders met on the way are remembered, so that a node_ref made from this record
				// can be opened later.
				if (S_ISDIR(st.st_mode) && !isDotDot) {
					RememberFolder(st.st_dev, st.st_ino, _ChildPath(raw->d_name));
				} else if (isDotDot && fPath != "/") {
					// The path of ".." is fPath without its leaf. The root is left out because its
					// ".." is the root itself.
					std::string parent, leaf;
					SplitPath(fPath, &parent, &leaf);
					RememberFolder(st.st_dev, st.st_ino, parent);
				}
			}
		}
		if (!isDot && !isDotDot)
			RememberEntry(record->d_dev, record->d_ino, fDevice, fNode, raw->d_name);
		record->d_reclen = static_cast<unsigned short>(recordLength);
		memcpy(record->d_name, raw->d_name, nameLength + 1);
		used += recordLength;
		filled++;
		_SkipRaw();
	}
	// With some records filled, the error waits: this call returns their count and the next one
	// reports the error.
	if (filled == 0 && fReadStatus != B_OK)
		return fReadStatus;
	return filled;
}

status_t BDirectory::Rewind()
{
	if (fCStatus != B_OK)
		return fCStatus;
	_ResetReading();
	// getdents64 continues from the descriptor's offset, which stands at the end after a listing.
	// Without the seek the next listing would come out empty.
	return lseek(fFd, 0, SEEK_SET) == 0 ? B_OK : status_for_errno(errno);
}

int32 BDirectory::CountEntries()
{
	if (fCStatus != B_OK)
		return fCStatus;
	// Opened anew rather than duplicated, since a duplicate would share its offset with fFd and
	// disturb the reading.
	int fd = openat(fFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return status_for_errno(errno);
	std::vector<char> buffer(kRawBufferSize);
	int32 count = 0;
	long read;
	while ((read = syscall(SYS_getdents64, fd, buffer.data(), buffer.size())) > 0) {
		for (long position = 0; position < read;) {
			const RawDirent* raw = reinterpret_cast<const RawDirent*>(buffer.data() + position);
			if (strcmp(raw->d_name, ".") != 0 && strcmp(raw->d_name, "..") != 0)
				count++;
			position += raw->d_reclen;
		}
	}
	// Saved first because close() may change errno.
	int error = errno;
	close(fd);
	return read < 0 ? status_for_errno(error) : count;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	// An existing name makes this fail. The mode is reduced by the umask.
	if (mkdirat(fFd, path, 0777) != 0)
		return status_for_errno(errno);
	if (dir == nullptr)
		return B_OK;
	return dir->SetTo(path[0] == '/' ? std::string(path).c_str() : _ChildPath(path).c_str());
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	std::string full = path[0] == '/' ? std::string(path) : _ChildPath(path);
	// Without failIfExists an existing file is emptied, not kept.
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : B_ERASE_FILE);
	// Stands in when the caller wants the file created but no object for it.
	BFile local;
	BFile* target = file != nullptr ? file : &local;
	return target->SetTo(full.c_str(), mode);
}

status_t BDirectory::CreateSymLink(const char* path, const char* linkToPath, BSymLink* link)
{
	if (path == nullptr || linkToPath == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	// The link's text is stored as given and not checked; a relative one is resolved from the
	// folder holding the link.
	if (symlinkat(linkToPath, fFd, path) != 0)
		return status_for_errno(errno);
	if (link == nullptr)
		return B_OK;
	std::string full = path[0] == '/' ? std::string(path) : _ChildPath(path);
	return link->SetTo(full.c_str());
}

// Opens the folder again by path instead of sharing the descriptor, so the copy reads from the
// start and can fail where the original is still open. An error status is copied as it is.
BDirectory& BDirectory::operator=(const BDirectory& dir)
{
	if (this == &dir)
		return *this;
	Unset();
	if (dir.fCStatus == B_OK)
		_SetToPath(dir.fPath.c_str());
	else
		fCStatus = dir.fCStatus;
	return *this;
}

status_t create_directory(const char* path, mode_t mode)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	std::string full;
	if (path[0] == '/') {
		full = path;
	} else {
		char cwd[4096];
		if (getcwd(cwd, sizeof(cwd)) == nullptr)
			return status_for_errno(errno);
		full = std::string(cwd) + "/" + path;
	}
	// For "/a/b/c" this makes "/a", "/a/b" and, once no slash is left, the whole path. Folders
	// made before a failure stay.
	for (size_t slash = full.find('/', 1);; slash = full.find('/', slash + 1)) {
		std::string part = full.substr(0, slash);
		if (!part.empty() && mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
			return status_for_errno(errno);
		if (slash == std::string::npos)
			break;
	}
	struct stat st;
	// EEXIST was accepted above even for a file, so the final path is checked here; a link to a
	// folder passes.
	if (stat(full.c_str(), &st) != 0)
		return status_for_errno(errno);
	return S_ISDIR(st.st_mode) ? static_cast<status_t>(B_OK) : static_cast<status_t>(B_NOT_A_DIRECTORY);
}
