// BNode's attributes: extended attributes in the "user." namespace, with the overflow store behind them for
// values the file system cannot hold (docs/attributes.md).
#include <Node.h>

#include "private/AttributeStore.h"
#include "private/AttributeValue.h"
#include "private/NodeMonitorPrivate.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace BPrivate::Storage;

namespace {

const char kNamespace[] = "user.";
// sizeof counts the final null, so 6 - 1 gives the 5 characters of "user.".
const size_t kNamespaceLength = sizeof(kNamespace) - 1;
// What the kernel accepts as an extended attribute value at most; larger ones go to the store directly.
const size_t kMaxNativeValue = 65536;

// Builds the kernel's name for an attribute. out needs B_ATTR_NAME_LENGTH + 1 bytes: the length
// test leaves room for the prefix, and length + 1 copies the final null along. Null and empty
// names are refused here on behalf of the methods that call it.
status_t MakeName(const char* name, char* out)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	size_t length = strlen(name);
	if (length > B_ATTR_NAME_LENGTH - kNamespaceLength)
		return B_NAME_TOO_LONG;
	memcpy(out, kNamespace, kNamespaceLength);
	memcpy(out + kNamespaceLength, name, length + 1);
	return B_OK;
}

void DescriptorPath(int fd, char* buffer, size_t size)
{
	snprintf(buffer, size, "/proc/self/fd/%d", fd);
}

// The x*attr calls on a descriptor; O_PATH descriptors reach the node through /proc instead.
ssize_t GetXattr(int fd, const char* name, void* value, size_t size)
{
	ssize_t result = fgetxattr(fd, name, value, size);
	if (result < 0 && errno == EBADF) {
		char path[64];
		DescriptorPath(fd, path, sizeof(path));
		result = getxattr(path, name, value, size);
	}
	return result;
}

// Flags of 0 create the attribute or replace it, whichever applies. As in the other wrappers,
// errno is left for the caller to judge.
int SetXattr(int fd, const char* name, const void* value, size_t size)
{
	int result = fsetxattr(fd, name, value, size, 0);
	if (result < 0 && errno == EBADF) {
		char path[64];
		DescriptorPath(fd, path, sizeof(path));
		result = setxattr(path, name, value, size, 0);
	}
	return result;
}

int RemoveXattr(int fd, const char* name)
{
	int result = fremovexattr(fd, name);
	if (result < 0 && errno == EBADF) {
		char path[64];
		DescriptorPath(fd, path, sizeof(path));
		result = removexattr(path, name);
	}
	return result;
}

ssize_t ListXattr(int fd, char* list, size_t size)
{
	ssize_t result = flistxattr(fd, list, size);
	if (result < 0 && errno == EBADF) {
		char path[64];
		DescriptorPath(fd, path, sizeof(path));
		result = listxattr(path, list, size);
	}
	return result;
}

bool IsUnsupported(int error)
{
	return error == ENOTSUP || error == EOPNOTSUPP;
}

// The value is too large for the file system's extended attributes.
bool IsTooLarge(int error)
{
	return error == ENOSPC || error == E2BIG || error == ERANGE || error == EDQUOT;
}

// The checks the kernel would have made before refusing for size or support: the store emulates capacity,
// never permission.
status_t CheckWritable(int fd)
{
	struct statx stx;
	// AT_EMPTY_PATH makes statx look at the descriptor itself, which works for O_PATH descriptors
	// too.
	if (statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MODE, &stx) != 0)
		return status_for_errno(errno);
	// Linux allows "user." attributes on regular files and folders only, so the store must not
	// take them for other kinds either.
	if (!S_ISREG(stx.stx_mode) && !S_ISDIR(stx.stx_mode))
		return B_NOT_ALLOWED;
	if ((stx.stx_attributes & (STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND)) != 0)
		return B_NOT_ALLOWED;
	struct statvfs info;
	if (fstatvfs(fd, &info) == 0 && (info.f_flag & ST_RDONLY) != 0)
		return B_READ_ONLY_DEVICE;
	// These three errors are real refusals and end the check. Any other one, such as EINVAL where
	// the empty path is not accepted, says nothing about access, so the question is put again
	// through /proc. AT_EACCESS asks for the effective ids, which count when a file is really
	// written.
	if (faccessat(fd, "", W_OK, AT_EMPTY_PATH | AT_EACCESS) != 0) {
		if (errno == EACCES || errno == EPERM || errno == EROFS)
			return status_for_errno(errno);
		char path[64];
		DescriptorPath(fd, path, sizeof(path));
		if (faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0)
			return status_for_errno(errno);
	}
	return B_OK;
}

// Draws the number that ties a stub in the file to its value in the store. Zero is drawn again,
// because WriteAttr and the lookups use 0 for a stored value that has no stub.
uint64 NewToken()
{
	uint64 token = 0;
	while (token == 0) {
		if (getrandom(&token, sizeof(token), 0) != static_cast<ssize_t>(sizeof(token)))
			token = static_cast<uint64>(random()) << 32 ^ static_cast<uint64>(random()) ^ getpid();
	}
	return token;
}

void Notify(int fd, const char* name)
{
	struct stat st;
	if (fstat(fd, &st) == 0)
		NotifyAttributeChanged(st.st_dev, st.st_ino, name);
}

// Reads the raw extended attribute: in a stack buffer when it fits, else in a per-thread buffer sized for
// what the caller asked, so that a large value costs one call.
struct RawValue {
	// data points into this array or into the thread's heap buffer. Bytes in the heap buffer last
	// only until the next Read on the same thread, so use them before calling anything that reads
	// another attribute.
	uint8 stack[4096 + kAttrHeaderSize];
	const uint8* data = nullptr;
	ssize_t length = -1;
	int error = 0;

	void Read(int fd, const char* name, size_t wanted = 0)
	{
		thread_local std::vector<uint8> heap;
		// Picks the first buffer by the size asked for: 4095 data bytes plus header and spare byte
		// just fill the stack array, while 4096 go to the heap. Requests above the native limit
		// start on the stack, as no native value can be that large.
		if (wanted + kAttrHeaderSize + 1 > sizeof(stack) && wanted <= kMaxNativeValue) {
			if (heap.size() < wanted + kAttrHeaderSize + 1)
				heap.resize(wanted + kAttrHeaderSize + 1);
			length = GetXattr(fd, name, heap.data(), heap.size());
			if (length >= 0) {
				data = heap.data();
				return;
			}
		} else {
			length = GetXattr(fd, name, stack, sizeof(stack));
			if (length >= 0) {
				data = stack;
				return;
			}
		}
		// ERANGE means the buffer was too small. The size is asked for and the read repeated, up
		// to four times, because another process may enlarge the value between the two calls.
		// Other errors end the loop and are kept in error.
		for (int attempt = 0; attempt < 4 && errno == ERANGE; attempt++) {
			ssize_t size = GetXattr(fd, name, nullptr, 0);
			if (size < 0)
				break;
			// The extra byte keeps the buffer from being empty: a size of 0 would ask for the
			// length and not for the data.
			if (heap.size() < static_cast<size_t>(size) + 1)
				heap.resize(static_cast<size_t>(size) + 1);
			length = GetXattr(fd, name, heap.data(), heap.size());
			if (length >= 0) {
				data = heap.data();
				return;
			}
		}
		error = errno;
	}
};

} // namespace

ssize_t BNode::ReadAttr(const char* name, type_code type, off_t offset, void* buffer, size_t length) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	char xname[B_ATTR_NAME_LENGTH + 1];
	status_t status = MakeName(name, xname);
	if (status != B_OK)
		return status;
	if (offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	RawValue raw;
	// An extended attribute is read from its start, so the bytes before offset have to fit as
	// well.
	raw.Read(fFd, xname, static_cast<size_t>(offset) + length);
	// A missing attribute or a file system without attributes is not final: the value may be in
	// the store without a stub. In that case token stays 0 for the store lookup below.
	if (raw.length < 0 && raw.error != ENODATA && !IsUnsupported(raw.error))
		return status_for_errno(raw.error);
	uint64 token = 0;
	if (raw.length >= 0) {
		ParsedAttrValue value;
		ParseAttrValue(raw.data, static_cast<size_t>(raw.length), &value);
		if (value.kind != kAttrOverflow) {
			if (static_cast<size_t>(offset) >= value.length)
				return 0;
			// The count is cut to what is left: for a value of 10 bytes, offset 4 and length 20
			// copy 6 bytes.
			size_t copied = value.length - static_cast<size_t>(offset);
			if (copied > length)
				copied = length;
			memcpy(buffer, value.data + offset, copied);
			return static_cast<ssize_t>(copied);
		}
		token = value.token;
	}
	NodeIdentity identity;
	status = IdentityForDescriptor(fFd, &identity);
	if (status != B_OK)
		return status;
	return AttributeStore::Default().Read(identity, name, token, offset, buffer, length);
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length)
{
	if (fCStatus != B_OK)
		return fCStatus;
	char xname[B_ATTR_NAME_LENGTH + 1];
	status_t status = MakeName(name, xname);
	if (status != B_OK)
		return status;
	if (offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;

	// A write past the start keeps what lies before it.
	std::vector<uint8> value(kAttrHeaderSize);
	// value holds the header followed by the data, so one call can write both. The header takes
	// the type given now, even when older bytes are kept.
	EncodeAttrHeader(type, value.data());
	if (offset > 0) {
		attr_info info;
		if (GetAttrInfo(name, &info) == B_OK && info.size > 0) {
			value.resize(kAttrHeaderSize + static_cast<size_t>(info.size));
			ssize_t read = ReadAttr(name, type, 0, value.data() + kAttrHeaderSize, static_cast<size_t>(info.size));
			if (read < 0)
				return read;
			value.resize(kAttrHeaderSize + static_cast<size_t>(read));
		}
		// resize fills with zeros. With 2 old bytes, offset 4 and length 3 the value grows to 7,
		// and bytes 2 and 3 are zero. With 10 old bytes it stays at 10, and only bytes 4 to 6
		// change.
		if (value.size() < kAttrHeaderSize + static_cast<size_t>(offset) + length)
			value.resize(kAttrHeaderSize + static_cast<size_t>(offset) + length);
	} else {
		value.resize(kAttrHeaderSize + length);
	}
	if (length > 0)
		memcpy(value.data() + kAttrHeaderSize + offset, buffer, length);
	const uint8* data = value.data() + kAttrHeaderSize;
	size_t dataLength = value.size() - kAttrHeaderSize;

	NodeIdentity identity;
	// The limit covers the header too, so the largest native data is kMaxNativeValue less
	// kAttrHeaderSize.
	if (value.size() <= kMaxNativeValue && SetXattr(fFd, xname, value.data(), value.size()) == 0) {
		// The value now lives in the file; an older copy in the store must not come back.
		if (IdentityForDescriptor(fFd, &identity) == B_OK && AttributeStore::Default().Contains(identity, name))
			AttributeStore::Default().Remove(identity, name);
		Notify(fFd, name);
		return static_cast<ssize_t>(length);
	}
	// A value over the limit never reached the kernel and errno means nothing, so E2BIG is put in
	// its place to send it to the store.
	int error = value.size() > kMaxNativeValue ? E2BIG : errno;
	bool unsupported = IsUnsupported(error);
	if (!unsupported && !IsTooLarge(error))
		return status_for_errno(error);
	status = CheckWritable(fFd);
	if (status != B_OK)
		return status;
	status = IdentityForDescriptor(fFd, &identity);
	if (status != B_OK)
		return status;

	AttributeStore& store = AttributeStore::Default();
	// Where attributes are unsupported no stub can be written, and 0 marks the stored value as
	// standing alone.
	uint64 token = unsupported ? 0 : NewToken();
	// The store is written before the stub, so a failure here returns with the file's own
	// attribute untouched.
	status = store.Write(identity, name, token, type, data, dataLength);
	if (status != B_OK)
		return status;
	if (!unsupported) {
		uint8 stub[kAttrStubSize];
		// The stub takes the value's place in the file. Its token is what ReadAttr and GetAttrInfo
		// hand to the store to find the data.
		EncodeAttrStub(type, dataLength, token, stub);
		if (SetXattr(fFd, xname, stub, sizeof(stub)) != 0) {
			int stubError = errno;
			if (!IsTooLarge(stubError)) {
				// Without its stub the new value would be left behind in the store, so it is taken
				// out again before the error is returned.
				store.Remove(identity, name);
				return status_for_errno(stubError);
			}
			// Not even the stub fits: the store alone holds the value, and an older value in the file must
			// not shadow it.
			RemoveXattr(fFd, xname);
			// Readers that find no attribute in the file ask with token 0, so the stored value has
			// to carry that token from now on.
			store.SetToken(identity, name, 0);
		}
	}
	Notify(fFd, name);
	return static_cast<ssize_t>(length);
}

status_t BNode::RemoveAttr(const char* name)
{
	if (fCStatus != B_OK)
		return fCStatus;
	char xname[B_ATTR_NAME_LENGTH + 1];
	status_t status = MakeName(name, xname);
	if (status != B_OK)
		return status;
	bool removed = RemoveXattr(fFd, xname) == 0;
	// Saved at once, since later calls may change errno.
	int error = errno;
	if (!removed && error != ENODATA && !IsUnsupported(error))
		return status_for_errno(error);
	NodeIdentity identity;
	// A large value has a stub in the file and its data in the store, or lives in the store alone.
	// Both places are cleared, and success in either counts as removed.
	if (IdentityForDescriptor(fFd, &identity) == B_OK && AttributeStore::Default().Remove(identity, name) == B_OK)
		removed = true;
	if (!removed)
		return B_ENTRY_NOT_FOUND;
	Notify(fFd, name);
	return B_OK;
}

status_t BNode::RenameAttr(const char* oldName, const char* newName)
{
	if (fCStatus != B_OK)
		return fCStatus;
	attr_info info;
	status_t status = GetAttrInfo(oldName, &info);
	if (status != B_OK)
		return status;
	std::vector<uint8> data(static_cast<size_t>(info.size));
	ssize_t read = ReadAttr(oldName, info.type, 0, data.data(), data.size());
	if (read < 0)
		return static_cast<status_t>(read);
	// Copies first and removes afterwards, so a failed write leaves the old attribute in place.
	// The type goes along, and a value already under newName is replaced. The write and the
	// removal each send their own notification.
	ssize_t written = WriteAttr(newName, info.type, 0, data.data(), static_cast<size_t>(read));
	if (written < 0)
		return static_cast<status_t>(written);
	return RemoveAttr(oldName);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	char xname[B_ATTR_NAME_LENGTH + 1];
	status_t status = MakeName(name, xname);
	if (status != B_OK)
		return status;
	RawValue raw;
	// With no size wanted the stack buffer is tried first; a longer value takes the ERANGE path in
	// Read. The size reported below leaves out the header.
	raw.Read(fFd, xname);
	if (raw.length < 0 && raw.error != ENODATA && !IsUnsupported(raw.error))
		return status_for_errno(raw.error);
	uint64 token = 0;
	if (raw.length >= 0) {
		ParsedAttrValue value;
		ParseAttrValue(raw.data, static_cast<size_t>(raw.length), &value);
		if (value.kind != kAttrOverflow) {
			info->type = value.type;
			info->size = static_cast<off_t>(value.length);
			return B_OK;
		}
		token = value.token;
	}
	NodeIdentity identity;
	status = IdentityForDescriptor(fFd, &identity);
	if (status != B_OK)
		return status;
	// Filled through locals, so info is written only when the lookup succeeds.
	type_code type;
	off_t size;
	status = AttributeStore::Default().Info(identity, name, token, &type, &size);
	if (status != B_OK)
		return status;
	info->type = type;
	info->size = size;
	return B_OK;
}

status_t BNode::GetNextAttrName(char* buffer)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	// The names are collected once and then handed out one per call. Attributes added or removed
	// meanwhile do not show until RewindAttrs or a new SetTo.
	if (!fAttrsListed) {
		fAttrsListed = true;
		fAttrNames.clear();
		fAttrIndex = 0;
		std::vector<char> list(4096);
		ssize_t length;
		while ((length = ListXattr(fFd, list.data(), list.size())) < 0 && errno == ERANGE)
			list.resize(list.size() * 4);
		// The list is a run of null-terminated names. For "user.a" and "user.bc" i goes 0, 7, 15
		// and stops at the length of 15, giving "a" and "bc". Names in other namespaces are
		// skipped, and a failed listing has a negative length and adds nothing.
		for (ssize_t i = 0; length > 0 && i < length; i += static_cast<ssize_t>(strlen(&list[i])) + 1) {
			if (strncmp(&list[i], kNamespace, kNamespaceLength) == 0)
				fAttrNames.push_back(&list[i] + kNamespaceLength);
		}
		NodeIdentity identity;
		if (IdentityForDescriptor(fFd, &identity) == B_OK) {
			std::vector<std::string> stored;
			// Values that live in the store without a stub do not show in the file's own list, so
			// they are added here unless the name is already known.
			AttributeStore::Default().StublessNames(identity, &stored);
			for (const std::string& name : stored) {
				bool known = false;
				for (const std::string& listed : fAttrNames)
					known = known || listed == name;
				if (!known)
					fAttrNames.push_back(name);
			}
		}
	}
	if (fAttrIndex >= fAttrNames.size()) {
		buffer[0] = '\0';
		return B_ENTRY_NOT_FOUND;
	}
	// strncpy fills up the rest with zeros, so buffer must have B_ATTR_NAME_LENGTH bytes even for
	// a short name. It adds no null to a name that fills the space, hence the next line.
	strncpy(buffer, fAttrNames[fAttrIndex].c_str(), B_ATTR_NAME_LENGTH - 1);
	buffer[B_ATTR_NAME_LENGTH - 1] = '\0';
	fAttrIndex++;
	return B_OK;
}

status_t BNode::RewindAttrs()
{
	if (fCStatus != B_OK)
		return fCStatus;
	// Only forgets the old list; the next GetNextAttrName reads the names again.
	fAttrsListed = false;
	fAttrNames.clear();
	fAttrIndex = 0;
	return B_OK;
}
