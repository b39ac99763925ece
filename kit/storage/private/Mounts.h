// The mount table of this process (/proc/self/mountinfo), read on demand.
#ifndef _MOUNTS_H
#define _MOUNTS_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace BPrivate::Storage {

struct MountInfo {
	dev_t device;
	std::string mountPoint;
	std::string root;  // the part of the file system mounted there ("/" for the whole)
	std::string type;
	std::string source;
	bool readOnly;
};

// The current table, shared: it is read again only after a mount or unmount.
std::shared_ptr<const std::vector<MountInfo>> ReadMounts();
// The mount that best stands for a device: where its whole file system is mounted, nearest the root.
bool FindMount(dev_t device, MountInfo* mount);
// Whether the roster lists this mount.
bool IsUserVisible(const MountInfo& mount);
// The file system's label (from /dev/disk/by-label), empty when it has none.
std::string LabelFor(const MountInfo& mount);

} // namespace BPrivate::Storage

#endif
