// A folder, opened: its entries one after another (GetNextEntry, GetNextRef, GetNextDirents), and the
// creation of entries in it. Reading yields "." and ".." like any other entry from GetNextDirents;
// GetNextEntry and GetNextRef skip them. Not thread-safe; one thread reads a BDirectory at a time.
#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <EntryList.h>
#include <Node.h>

#include <string>
#include <vector>

class BFile;
class BSymLink;

class BDirectory : public BNode, public BEntryList {
public:
	BDirectory();
	BDirectory(const BDirectory& dir);
	BDirectory(const entry_ref* ref);
	BDirectory(const node_ref* nref);
	BDirectory(const BEntry* entry);
	BDirectory(const char* path);
	BDirectory(const BDirectory* dir, const char* path);
	virtual ~BDirectory();

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const node_ref* nref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	status_t GetEntry(BEntry* entry) const;
	bool IsRootDirectory() const;

	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;
	status_t GetStatFor(const char* path, struct stat* st) const;

	virtual status_t GetNextEntry(BEntry* entry, bool traverse = false);
	virtual status_t GetNextRef(entry_ref* ref);
	// Fills buffer with as many records as fit (at most count) and returns how many; 0 at the end.
	virtual int32 GetNextDirents(struct dirent* buffer, size_t length, int32 count = INT_MAX);
	virtual status_t Rewind();
	virtual int32 CountEntries();

	status_t CreateDirectory(const char* path, BDirectory* dir);
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
	status_t CreateSymLink(const char* path, const char* linkToPath, BSymLink* link);

	BDirectory& operator=(const BDirectory& dir);

private:
	status_t _SetToPath(const char* path);
	void _ResetReading();
	// The next raw record in name order, or null at the end (or on an error, kept in fReadStatus).
	const void* _PeekRaw();
	void _SkipRaw();
	void _ListAll();
	std::string _ChildPath(const char* name) const;

	std::string fPath;
	dev_t fDevice;
	ino_t fNode;
	bool fStatEveryEntry;
	// The whole listing as the kernel gave it, and its records' offsets sorted by name bytes.
	std::vector<char> fRawBuffer;
	std::vector<uint32_t> fOrder;
	size_t fRawPosition;
	bool fListed;
	status_t fReadStatus;
};

// Creates the folder at path and every missing folder above it.
status_t create_directory(const char* path, mode_t mode);

#endif
