// An entry: a name in a folder, which may or may not exist. A BEntry answers questions about what it names
// (without following a final link unless built with traverse), renames, moves and removes it.
//
// On Linux a BEntry holds the entry's absolute path with the folder part resolved; a folder renamed while a
// BEntry names something inside it is not followed. Not thread-safe; one thread uses an object at a time.
#ifndef _ENTRY_H
#define _ENTRY_H

#include <EntryRef.h>
#include <Statable.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

class BDirectory;
class BPath;

class BEntry : public BStatable {
public:
	BEntry();
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const char* path, bool traverse = false);
	BEntry(const BEntry& entry);
	virtual ~BEntry();

	status_t InitCheck() const;
	bool Exists() const;

	virtual status_t GetStat(struct stat* st) const;

	status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const char* path, bool traverse = false);
	void Unset();

	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	status_t GetParent(BEntry* entry) const;
	status_t GetParent(BDirectory* dir) const;
	status_t GetName(char* buffer) const;

	status_t Rename(const char* path, bool clobber = false);
	status_t MoveTo(BDirectory* dir, const char* path = NULL, bool clobber = false);
	status_t Remove();

	bool operator==(const BEntry& item) const;
	bool operator!=(const BEntry& item) const;
	BEntry& operator=(const BEntry& item);

protected:
	virtual status_t _StatTarget(int* fd, const char** path) const;

private:
	status_t _SetToPath(const char* path, bool traverse);
	status_t _MoveToPath(const char* destination, bool clobber);

	char* fPath;
	status_t fCStatus;
};

// Fills ref with the reference of the entry at path (which need not exist; its folder must).
status_t get_ref_for_path(const char* path, entry_ref* ref);

bool operator<(const entry_ref& a, const entry_ref& b);

#endif
