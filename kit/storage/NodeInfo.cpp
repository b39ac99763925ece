/*
 * Finds, records and draws a node's MIME type. TypeOf decides by mode first: folders and symbolic
 * links have fixed types. Any other node uses its recorded attribute, then, for a regular file,
 * what DetectType finds from its path, and last B_FILE_MIME_TYPE. GetType and GetTrackerIcon both
 * go through TypeOf, so the name and the icon agree. A BNodeInfo must be given an initialised
 * BNode before it can answer, and it keeps only the pointer, so the node has to outlive it.
 * SetType and update_mime_info write the attribute first and announce the change once the write
 * has succeeded.
 */
#include <NodeInfo.h>

#include <Bitmap.h>
#include <Entry.h>
#include <Path.h>

#include "private/FileTypes.h"
#include "private/NodeMonitorPrivate.h"
#include "private/StoragePrivate.h"

#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace BPrivate::Storage;

namespace {

// Change notices carry the name without its namespace prefix, as "mime_type".
const char kTypeAttribute[] = "user.mime_type";

// Fallback for descriptors opened with O_PATH: the descriptor forms of the attribute calls fail on
// them with EBADF, while this path reaches the same node.
std::string DescriptorPath(int fd)
{
	char link[64];
	snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
	return link;
}

// The recorded type, when it looks like one (another program may have stored anything there).
bool RecordedType(int fd, std::string* type)
{
	char buffer[B_MIME_TYPE_LENGTH + 1];
	// One byte is kept for the terminator, since attribute values are stored without one. A longer
	// value makes the call fail with ERANGE and counts as no type.
	ssize_t length = fgetxattr(fd, kTypeAttribute, buffer, sizeof(buffer) - 1);
	if (length < 0 && errno == EBADF)
		length = getxattr(DescriptorPath(fd).c_str(), kTypeAttribute, buffer, sizeof(buffer) - 1);
	if (length <= 0)
		return false;
	buffer[length] = '\0';
	size_t textLength = strlen(buffer);
	if (textLength == 0 || strchr(buffer, '/') == nullptr || textLength >= B_MIME_TYPE_LENGTH)
		return false;
	*type = buffer;
	return true;
}

// What the node is: the type to show and whether it is a folder or a volume's root.
status_t TypeOf(int fd, std::string* type, bool* isFolder, bool* isVolume)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return status_for_errno(errno);
	*isFolder = S_ISDIR(st.st_mode);
	*isVolume = false;
	if (*isFolder) {
		// A volume's root has its parent on another device. The root of the whole tree is its own
		// parent, which the equal inode number catches.
		struct stat parent;
		*isVolume = fstatat(fd, "..", &parent, 0) == 0 && (parent.st_dev != st.st_dev || parent.st_ino == st.st_ino);
		*type = B_DIRECTORY_MIME_TYPE;
		return B_OK;
	}
	if (S_ISLNK(st.st_mode)) {
		*type = B_SYMLINK_MIME_TYPE;
		return B_OK;
	}
	if (RecordedType(fd, type))
		return B_OK;
	if (S_ISREG(st.st_mode)) {
		// The file's current name, for detection by extension as well as content.
		char path[B_PATH_NAME_LENGTH * 4];
		// readlink adds no terminator, hence the byte held back and the explicit null below.
		ssize_t length = readlink(DescriptorPath(fd).c_str(), path, sizeof(path) - 1);
		if (length > 0) {
			path[length] = '\0';
			*type = DetectType(path);
		}
	}
	// Devices, pipes and sockets without a recorded type end here, as does a file DetectType could
	// not name.
	if (type->empty())
		*type = B_FILE_MIME_TYPE;
	return B_OK;
}

status_t RenderInto(BBitmap* icon, const std::string& type, bool isFolder, bool isVolume)
{
	if (icon == nullptr || icon->InitCheck() != B_OK)
		return B_BAD_VALUE;
	// BRect edges are inclusive: bounds from 0 to 31 make 32 pixels. The bitmap's bounds alone set
	// the size drawn.
	BRect bounds = icon->Bounds();
	int width = static_cast<int>(bounds.IntegerWidth()) + 1;
	int height = static_cast<int>(bounds.IntegerHeight()) + 1;
	if (width <= 0 || height <= 0 || width > 1024 || height > 1024)
		return B_BAD_VALUE;
	std::vector<uint8> pixels(static_cast<size_t>(width) * height * 4);
	RenderTypeIcon(type, isFolder, isVolume, width, height, pixels.data());
	return icon->ImportBits(pixels.data(), static_cast<int32>(pixels.size()), width * 4, 0, B_RGBA32);
}

// nftw hands its callback no user data, so the force argument travels here; one copy per thread
// keeps simultaneous calls apart.
thread_local int sForce;

// Returns 0 in every case, because any other value would end the walk at that file.
int UpdateOne(const char* path, const struct stat* st, int kind, struct FTW*)
{
	if (kind != FTW_F || !S_ISREG(st->st_mode))
		return 0;
	char existing[B_MIME_TYPE_LENGTH];
	if (sForce == B_UPDATE_MIME_INFO_NO_FORCE && getxattr(path, kTypeAttribute, existing, sizeof(existing)) > 0)
		return 0;
	std::string type = DetectType(path);
	if (!type.empty() && setxattr(path, kTypeAttribute, type.c_str(), type.size(), 0) == 0)
		NotifyAttributeChanged(st->st_dev, st->st_ino, "mime_type");
	return 0;
}

} // namespace

BNodeInfo::BNodeInfo() : fNode(nullptr), fCStatus(B_NO_INIT) {}

BNodeInfo::BNodeInfo(BNode* node) : fNode(nullptr), fCStatus(B_NO_INIT)
{
	SetTo(node);
}

BNodeInfo::~BNodeInfo() {}

status_t BNodeInfo::SetTo(BNode* node)
{
	// Cleared first, so that a refused node leaves no pointer to the previous one.
	fNode = nullptr;
	if (node == nullptr || node->InitCheck() != B_OK)
		return fCStatus = B_BAD_VALUE;
	fNode = node;
	return fCStatus = B_OK;
}

status_t BNodeInfo::InitCheck() const
{
	return fCStatus;
}

status_t BNodeInfo::GetType(char* type) const
{
	if (type == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	std::string found;
	bool isFolder, isVolume;
	status_t status = TypeOf(fNode->_Descriptor(), &found, &isFolder, &isVolume);
	if (status != B_OK)
		return status;
	// strncpy writes no terminator when it fills the space, so the last byte is set by hand.
	strncpy(type, found.c_str(), B_MIME_TYPE_LENGTH - 1);
	type[B_MIME_TYPE_LENGTH - 1] = '\0';
	return B_OK;
}

status_t BNodeInfo::SetType(const char* type)
{
	if (fCStatus != B_OK)
		return fCStatus;
	int fd = fNode->_Descriptor();
	int result;
	// A null type removes the record. Removing one that does not exist succeeds without a notice,
	// as nothing changed.
	if (type == nullptr) {
		result = fremovexattr(fd, kTypeAttribute);
		if (result != 0 && errno == EBADF)
			result = removexattr(DescriptorPath(fd).c_str(), kTypeAttribute);
		if (result != 0 && errno == ENODATA)
			return B_OK;
	} else {
		size_t length = strlen(type);
		if (length == 0 || length >= B_MIME_TYPE_LENGTH || strchr(type, '/') == nullptr)
			return B_BAD_VALUE;
		result = fsetxattr(fd, kTypeAttribute, type, length, 0);
		if (result != 0 && errno == EBADF)
			result = setxattr(DescriptorPath(fd).c_str(), kTypeAttribute, type, length, 0);
	}
	if (result != 0)
		return status_for_errno(errno);
	struct stat st;
	if (fstat(fd, &st) == 0)
		NotifyAttributeChanged(st.st_dev, st.st_ino, "mime_type");
	return B_OK;
}

status_t BNodeInfo::GetTrackerIcon(BBitmap* icon, icon_size which) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	std::string type;
	bool isFolder, isVolume;
	status_t status = TypeOf(fNode->_Descriptor(), &type, &isFolder, &isVolume);
	if (status != B_OK)
		return status;
	return RenderInto(icon, type, isFolder, isVolume);
}

status_t BNodeInfo::GetTrackerIcon(const entry_ref* ref, BBitmap* icon, icon_size which)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	BNode node(ref);
	if (node.InitCheck() != B_OK) {
		// A broken link or an entry that cannot be opened still shows as a file.
		return RenderInto(icon, B_FILE_MIME_TYPE, false, false);
	}
	BNodeInfo info(&node);
	return info.GetTrackerIcon(icon, which);
}

status_t update_mime_info(const char* path, int recursive, int synchronous, int force)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	std::string normalized;
	status_t status = NormalizeEntryPath(path, true, &normalized);
	if (status != B_OK)
		return status;
	struct stat st;
	if (stat(normalized.c_str(), &st) != 0)
		return status_for_errno(errno);
	sForce = force;
	if (S_ISDIR(st.st_mode)) {
		// FTW_PHYS keeps the walk from following symbolic links out of the tree.
		if (recursive)
			nftw(normalized.c_str(), UpdateOne, 16, FTW_PHYS);
		return B_OK;
	}
	if (!S_ISREG(st.st_mode))
		return B_OK;
	char existing[B_MIME_TYPE_LENGTH];
	if (force == B_UPDATE_MIME_INFO_NO_FORCE && getxattr(normalized.c_str(), kTypeAttribute, existing, sizeof(existing)) > 0)
		return B_OK;
	std::string type = DetectType(normalized.c_str());
	if (type.empty())
		return B_OK;
	if (setxattr(normalized.c_str(), kTypeAttribute, type.c_str(), type.size(), 0) != 0)
		return status_for_errno(errno);
	NotifyAttributeChanged(st.st_dev, st.st_ino, "mime_type");
	return B_OK;
}
