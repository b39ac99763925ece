// The overflow store: attribute values that the file system cannot hold natively (too large for ext4's or
// btrfs's extended attributes, or no extended attributes at all) live in one SQLite database in the user's data
// folder. The layout, keys and limits are in docs/attributes.md.
//
// One connection per process, guarded by one lock: the thumbnail worker and window threads call in at once.
// The database is opened lazily and only created by a write; reads without a database find nothing.
#ifndef _ATTRIBUTE_STORE_H
#define _ATTRIBUTE_STORE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate::Storage {

// Who a value belongs to: the file system, the inode and the inode's birth time (0 when the file system does
// not report one), so that a new file that reuses an inode number does not inherit its predecessor's values.
struct NodeIdentity {
	uint64 fileSystem;
	uint64 inode;
	int64 birth;
};

status_t IdentityForDescriptor(int fd, NodeIdentity* identity);

class AttributeStore {
public:
	static AttributeStore& Default();

	// token: the value's stub token when a stub in the file points here, 0 for a value without a stub.
	// Reads copy from offset into buffer and give the number of bytes copied; B_ENTRY_NOT_FOUND when absent.
	ssize_t Read(const NodeIdentity& node, const char* name, uint64 token, off_t offset, void* buffer,
		size_t length, type_code* type = nullptr, off_t* size = nullptr);
	status_t Info(const NodeIdentity& node, const char* name, uint64 token, type_code* type, off_t* size);
	status_t Write(const NodeIdentity& node, const char* name, uint64 token, type_code type, const void* data,
		size_t length);
	status_t SetToken(const NodeIdentity& node, const char* name, uint64 token);
	// Removes the value; B_ENTRY_NOT_FOUND when there was none.
	status_t Remove(const NodeIdentity& node, const char* name);
	// Names of values without a stub (those a listing of the file's own attributes does not show).
	status_t StublessNames(const NodeIdentity& node, std::vector<std::string>* names);
	// Whether a value exists at all for (node, name), whatever its token.
	bool Contains(const NodeIdentity& node, const char* name);

	// The database file in use for the current environment.
	static std::string DatabasePath();

private:
	AttributeStore();
	struct Data;
	Data* fData;
};

} // namespace BPrivate::Storage

#endif
