// The volumes a user sees: the root file system first, then the mounted file systems below /media, /run/media,
// /mnt and the home folder, in mount order. Pseudo file systems (proc, sysfs, cgroups, devpts, tmpfs, …) and
// system mounts elsewhere are left out. The list is read afresh by Rewind.
#ifndef _VOLUME_ROSTER_H
#define _VOLUME_ROSTER_H

#include <SupportDefs.h>
#include <Volume.h>

#include <vector>

class BVolumeRoster {
public:
	BVolumeRoster();
	virtual ~BVolumeRoster();

	status_t GetNextVolume(BVolume* volume);
	void Rewind();
	status_t GetBootVolume(BVolume* volume);

private:
	std::vector<dev_t> fDevices;
	size_t fIndex;
};

#endif
