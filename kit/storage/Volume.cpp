/*
 * Answers questions about a mounted file system and lists the volumes a user sees. A BVolume keeps
 * only a device number and a status; questions about the mount look it up again through FindMount,
 * so a volume unmounted after SetTo gives an error or false. BVolumeRoster collects device numbers
 * in Rewind, and GetNextVolume turns them into volumes one at a time.
 */
#include <Volume.h>
#include <VolumeRoster.h>

#include <Directory.h>

#include "private/Mounts.h"

#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <set>

using namespace BPrivate::Storage;

namespace {

// File systems whose node numbers do not survive a remount or a rename, or that sit on another machine:
// attributes kept under their inode numbers would wander.
bool HasStableNodes(const std::string& type)
{
	// A type that is not listed counts as stable.
	static const std::set<std::string> unstable = {"vfat", "msdos", "exfat", "fuseblk", "ntfs", "ntfs3",
		"iso9660", "udf", "cifs", "smb3", "smbfs", "nfs", "nfs4", "9p", "sshfs", "fuse.sshfs", "davfs",
		"fuse.rclone", "afs"};
	return unstable.count(type) == 0;
}

bool IsNetwork(const std::string& type)
{
	static const std::set<std::string> network = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "9p", "sshfs",
		"fuse.sshfs", "davfs", "fuse.rclone", "afs", "ceph", "glusterfs"};
	return network.count(type) != 0;
}

bool IsInMemory(const std::string& type)
{
	return type == "tmpfs" || type == "ramfs" || type == "devtmpfs" || type == "proc" || type == "sysfs"
		|| type == "devpts" || type == "mqueue" || type == "cgroup" || type == "cgroup2";
}

} // namespace

BVolume::BVolume() : fDevice(0), fCStatus(B_NO_INIT) {}

BVolume::BVolume(dev_t device) : fDevice(0), fCStatus(B_NO_INIT)
{
	SetTo(device);
}

BVolume::BVolume(const BVolume& volume) : fDevice(volume.fDevice), fCStatus(volume.fCStatus) {}

BVolume::~BVolume() {}

status_t BVolume::InitCheck() const
{
	return fCStatus;
}

// Succeeds only for a device that is mounted now. On failure the earlier volume is forgotten, and
// InitCheck reports B_BAD_VALUE rather than B_NO_INIT.
status_t BVolume::SetTo(dev_t device)
{
	MountInfo mount;
	if (!FindMount(device, &mount)) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	fDevice = device;
	return fCStatus = B_OK;
}

void BVolume::Unset()
{
	fDevice = 0;
	fCStatus = B_NO_INIT;
}

dev_t BVolume::Device() const
{
	return fDevice;
}

status_t BVolume::GetRootDirectory(BDirectory* directory) const
{
	if (directory == nullptr)
		return B_BAD_VALUE;
	MountInfo mount;
	// A volume that was not set reports its own status; one that has gone since SetTo reports
	// B_BAD_VALUE.
	if (fCStatus != B_OK || !FindMount(fDevice, &mount))
		return fCStatus != B_OK ? fCStatus : B_BAD_VALUE;
	return directory->SetTo(mount.mountPoint.c_str());
}

off_t BVolume::Capacity() const
{
	MountInfo mount;
	struct statvfs info;
	if (fCStatus != B_OK || !FindMount(fDevice, &mount) || statvfs(mount.mountPoint.c_str(), &info) != 0)
		return B_BAD_VALUE;
	// f_blocks counts units of f_frsize, not of f_bsize: 1000 blocks of 4096 bytes give 4096000.
	// The casts come before the multiplication so that it is done in off_t.
	return static_cast<off_t>(info.f_blocks) * static_cast<off_t>(info.f_frsize);
}

off_t BVolume::FreeBytes() const
{
	MountInfo mount;
	struct statvfs info;
	if (fCStatus != B_OK || !FindMount(fDevice, &mount) || statvfs(mount.mountPoint.c_str(), &info) != 0)
		return B_BAD_VALUE;
	// f_bavail leaves out the blocks reserved for the superuser, so this is what an ordinary user
	// can still write.
	return static_cast<off_t>(info.f_bavail) * static_cast<off_t>(info.f_frsize);
}

off_t BVolume::BlockSize() const
{
	MountInfo mount;
	struct statvfs info;
	if (fCStatus != B_OK || !FindMount(fDevice, &mount) || statvfs(mount.mountPoint.c_str(), &info) != 0)
		return B_BAD_VALUE;
	// f_bsize is the preferred size for transfers and may differ from the f_frsize used for the
	// sums above.
	return static_cast<off_t>(info.f_bsize);
}

// The caller's buffer must hold B_FILE_NAME_LENGTH bytes. It is emptied first, so a failure after
// that leaves an empty name.
status_t BVolume::GetName(char* name) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	name[0] = '\0';
	MountInfo mount;
	if (fCStatus != B_OK)
		return fCStatus;
	if (!FindMount(fDevice, &mount))
		return B_BAD_VALUE;
	std::string result = LabelFor(mount);
	if (result.empty()) {
		// /media/usb gives "usb". For "/" nothing would follow the last slash, hence the fixed
		// name.
		if (mount.mountPoint == "/")
			result = "System";
		else
			result = mount.mountPoint.substr(mount.mountPoint.rfind('/') + 1);
	}
	strncpy(name, result.c_str(), B_FILE_NAME_LENGTH - 1);
	// strncpy writes no NUL when the name fills the space, so it is set here.
	name[B_FILE_NAME_LENGTH - 1] = '\0';
	return B_OK;
}

bool BVolume::IsRemovable() const
{
	if (fCStatus != B_OK)
		return false;
	// A partition's "removable" flag sits on its disk, one level up.
	char path[128];
	// A whole disk answers at the first path. For a partition such as 8:1, the sysfs link is
	// resolved before "..", which leads to the folder of its disk. A file system without a block
	// device has neither file and counts as not removable.
	for (const char* format : {"/sys/dev/block/%u:%u/removable", "/sys/dev/block/%u:%u/../removable"}) {
		snprintf(path, sizeof(path), format, major(fDevice), minor(fDevice));
		std::ifstream file(path);
		int flag = 0;
		if (file >> flag)
			return flag == 1;
	}
	return false;
}

bool BVolume::IsReadOnly() const
{
	MountInfo mount;
	return fCStatus == B_OK && FindMount(fDevice, &mount) && mount.readOnly;
}

bool BVolume::IsPersistent() const
{
	MountInfo mount;
	return fCStatus == B_OK && FindMount(fDevice, &mount) && !IsInMemory(mount.type);
}

bool BVolume::IsShared() const
{
	MountInfo mount;
	return fCStatus == B_OK && FindMount(fDevice, &mount) && IsNetwork(mount.type);
}

bool BVolume::KnowsMime() const
{
	return fCStatus == B_OK;
}

bool BVolume::KnowsAttr() const
{
	MountInfo mount;
	return fCStatus == B_OK && FindMount(fDevice, &mount) && HasStableNodes(mount.type);
}

bool BVolume::KnowsQuery() const
{
	return false;
}

bool BVolume::operator==(const BVolume& volume) const
{
	// Two volumes with the same error status are equal whatever their devices; the device matters
	// only when both are valid.
	return fCStatus == volume.fCStatus && (fCStatus != B_OK || fDevice == volume.fDevice);
}

bool BVolume::operator!=(const BVolume& volume) const
{
	return !(*this == volume);
}

BVolume& BVolume::operator=(const BVolume& volume)
{
	fDevice = volume.fDevice;
	fCStatus = volume.fCStatus;
	return *this;
}

BVolumeRoster::BVolumeRoster() : fIndex(0)
{
	Rewind();
}

BVolumeRoster::~BVolumeRoster() {}

void BVolumeRoster::Rewind()
{
	fDevices.clear();
	fIndex = 0;
	// The root first (the file system that "/" reaches, whatever was mounted there before it), then the
	// others in mount order; a device mounted twice is listed once.
	struct stat root;
	if (stat("/", &root) == 0)
		fDevices.push_back(root.st_dev);
	std::shared_ptr<const std::vector<MountInfo>> mounts = ReadMounts();
	for (const MountInfo& mount : *mounts) {
		// Mounts at "/" are skipped because the root was already added through stat, which sees
		// the topmost one.
		if (mount.mountPoint == "/" || !IsUserVisible(mount))
			continue;
		bool known = false;
		for (dev_t device : fDevices)
			known = known || device == mount.device;
		if (!known)
			fDevices.push_back(mount.device);
	}
}

status_t BVolumeRoster::GetNextVolume(BVolume* volume)
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	while (fIndex < fDevices.size()) {
		// The index advances even when SetTo fails, so a device unmounted since Rewind is passed
		// over and the loop still ends.
		if (volume->SetTo(fDevices[fIndex++]) == B_OK)
			return B_OK;
	}
	return B_BAD_VALUE;
}

// Independent of the iteration: neither reads nor moves fIndex.
status_t BVolumeRoster::GetBootVolume(BVolume* volume)
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	struct stat root;
	if (stat("/", &root) != 0)
		return B_ERROR;
	return volume->SetTo(root.st_dev);
}
