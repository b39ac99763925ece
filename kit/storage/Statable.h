// What BEntry and BNode share: the node's stat and the questions answered from it.
//
// An entry answers for the node it names (without following a final symbolic link); a node answers for the
// node it has open. GetCreationTime is the file system's birth time where Linux reports one, else the
// modification time.
#ifndef _STATABLE_H
#define _STATABLE_H

#include <sys/stat.h>
#include <time.h>

#include <EntryRef.h>
#include <SupportDefs.h>

class BVolume;

class BStatable {
public:
	virtual ~BStatable();

	virtual status_t GetStat(struct stat* st) const = 0;

	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetNodeRef(node_ref* ref) const;
	status_t GetOwner(uid_t* owner) const;
	status_t GetGroup(gid_t* group) const;
	status_t GetPermissions(mode_t* permissions) const;
	status_t GetSize(off_t* size) const;
	status_t GetModificationTime(time_t* mtime) const;
	status_t GetCreationTime(time_t* ctime) const;
	status_t GetAccessTime(time_t* atime) const;
	status_t GetVolume(BVolume* volume) const;

	status_t SetOwner(uid_t owner);
	status_t SetGroup(gid_t group);
	status_t SetPermissions(mode_t permissions);
	status_t SetModificationTime(time_t mtime);
	status_t SetAccessTime(time_t atime);

protected:
	// What the calls above act on: an open descriptor (possibly O_PATH), or else an absolute path that is not
	// followed when it names a symbolic link. B_NO_INIT when there is neither.
	virtual status_t _StatTarget(int* fd, const char** path) const = 0;
};

#endif
