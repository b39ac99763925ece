// A node: the file, folder or link an entry names, opened. A BNode reads its stat and its attributes: named,
// typed values kept with the file (Linux extended attributes in the "user." namespace, with a store of the
// kit's own for values the file system cannot hold; docs/attributes.md).
//
// A BNode built from an entry that is a symbolic link opens the link's target (use BSymLink for the link).
// A node the user may not read is still opened for its stat and attributes. Not thread-safe; one thread uses
// an object at a time, but any number of BNodes on one file may be used from different threads.
#ifndef _NODE_H
#define _NODE_H

#include <EntryRef.h>
#include <Statable.h>
#include <StorageDefs.h>
#include <SupportDefs.h>
#include <fs_attr.h>

#include <string>
#include <vector>

class BDirectory;
class BEntry;
class BString;

class BNode : public BStatable {
public:
	BNode();
	BNode(const entry_ref* ref);
	BNode(const BEntry* entry);
	BNode(const char* path);
	BNode(const BDirectory* dir, const char* path);
	BNode(const BNode& node);
	virtual ~BNode();

	status_t InitCheck() const;
	virtual status_t GetStat(struct stat* st) const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	status_t Lock();
	status_t Unlock();
	status_t Sync();

	// Writing at offset 0 replaces the value; a write at a later offset keeps what lies before it.
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer, size_t length);
	// The type is not compared: a value is read with the type it has.
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer, size_t length) const;
	status_t RemoveAttr(const char* name);
	status_t RenameAttr(const char* oldName, const char* newName);
	status_t GetAttrInfo(const char* name, attr_info* info) const;
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();
	status_t WriteAttrString(const char* name, const BString* data);
	status_t ReadAttrString(const char* name, BString* result) const;

	int Dup();

	bool operator==(const BNode& node) const;
	bool operator!=(const BNode& node) const;
	BNode& operator=(const BNode& node);

	// Kit-private: the open descriptor (O_PATH when the node could not be opened for reading).
	int _Descriptor() const { return fFd; }

protected:
	virtual status_t _StatTarget(int* fd, const char** path) const;
	// Opens path with open(2) flags; O_PATH is used instead when a plain read-only open is refused.
	status_t _Open(const char* path, int flags, bool traverse);
	status_t _OpenRef(const entry_ref* ref, int flags, bool traverse);
	void _Close();

	int fFd;
	status_t fCStatus;

private:
	std::vector<std::string> fAttrNames;
	size_t fAttrIndex;
	bool fAttrsListed;
};

#endif
