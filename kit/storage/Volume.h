// A mounted file system, named by its device number (st_dev of any node on it).
//
// Names: the file system's label where it has one, else the last component of where it is mounted; the root
// file system is named by its label, else "System". A volume need not be one the roster lists: any mounted
// file system can be asked about. KnowsAttr is true where the kit can keep attributes (natively or in its
// overflow store) with nodes whose numbers stay stable; not on FAT, NTFS, ISO 9660 or network shares.
#ifndef _VOLUME_H
#define _VOLUME_H

#include <StorageDefs.h>
#include <SupportDefs.h>

#include <sys/types.h>

class BDirectory;
class BBitmap;

class BVolume {
public:
	BVolume();
	BVolume(dev_t device);
	BVolume(const BVolume& volume);
	virtual ~BVolume();

	status_t InitCheck() const;
	status_t SetTo(dev_t device);
	void Unset();

	dev_t Device() const;
	status_t GetRootDirectory(BDirectory* directory) const;
	off_t Capacity() const;
	off_t FreeBytes() const;
	off_t BlockSize() const;
	status_t GetName(char* name) const;

	bool IsRemovable() const;
	bool IsReadOnly() const;
	bool IsPersistent() const;
	bool IsShared() const;
	bool KnowsMime() const;
	bool KnowsAttr() const;
	bool KnowsQuery() const;

	bool operator==(const BVolume& volume) const;
	bool operator!=(const BVolume& volume) const;
	BVolume& operator=(const BVolume& volume);

private:
	dev_t fDevice;
	status_t fCStatus;
};

#endif
