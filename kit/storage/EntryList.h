// The interface shared by everything that yields entries one after another (BDirectory here), and the
// platform's directory record that GetNextDirents fills.
#ifndef _ENTRY_LIST_H
#define _ENTRY_LIST_H

// Linux's <dirent.h> declares a `struct dirent` of another layout. Code written for the platform names the
// platform's record `struct dirent`, so Linux's header is included here first with its record renamed
// `struct posix_dirent`; a file can then use both (readdir() hands out posix_dirent records; readdir64() and
// struct dirent64 are untouched). Include the kit's headers before <dirent.h>.
#if defined(_DIRENT_H) && !defined(_KIT_POSIX_DIRENT)
#error "include the storage kit's headers before <dirent.h>"
#endif
#ifndef _KIT_POSIX_DIRENT
#define _KIT_POSIX_DIRENT
#define dirent posix_dirent
#include <dirent.h>
#undef dirent
#endif

#include <limits.h>

#include <EntryRef.h>
#include <SupportDefs.h>

class BEntry;

// One record of BEntryList::GetNextDirents. Records follow each other in the caller's buffer by d_reclen.
// d_dev/d_ino name the entry's node (for a mount point, the root of what is mounted there), d_pdev/d_pino the
// folder that was read.
struct dirent {
	dev_t d_dev;
	dev_t d_pdev;
	ino_t d_ino;
	ino_t d_pino;
	unsigned short d_reclen;
	char d_name[1];
};

class BEntryList {
public:
	BEntryList();
	virtual ~BEntryList();

	virtual status_t GetNextEntry(BEntry* entry, bool traverse = false) = 0;
	virtual status_t GetNextRef(entry_ref* ref) = 0;
	virtual int32 GetNextDirents(struct dirent* direntBuffer, size_t length, int32 count = INT_MAX) = 0;
	virtual status_t Rewind() = 0;
	virtual int32 CountEntries() = 0;
};

#endif
