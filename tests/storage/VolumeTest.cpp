// Volumes: the mounted file systems a user sees, and what they can do.
#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <Volume.h>
#include <VolumeRoster.h>

#include <gtest/gtest.h>

#include <TestHome.h>

#include <string.h>
#include <errno.h>
#include <sys/mount.h>
#include <sys/stat.h>

// Walks the roster from its first volume to its end. The device numbers from stat() serve as the
// independent measure of what the roster returns.
TEST(Volume, TheRootComesFirstNamedAndCapableAndPseudoFileSystemsStayOut)
{
	struct stat root, proc;
	ASSERT_EQ(stat("/", &root), 0);
	ASSERT_EQ(stat("/proc", &proc), 0);
	BVolumeRoster roster;
	BVolume volume;
	ASSERT_EQ(roster.GetNextVolume(&volume), B_OK);
	EXPECT_EQ(volume.Device(), root.st_dev);
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(volume.GetName(name), B_OK);
	EXPECT_GT(strlen(name), 0u);
	BDirectory rootDir;
	ASSERT_EQ(volume.GetRootDirectory(&rootDir), B_OK);
	BEntry rootEntry;
	ASSERT_EQ(rootDir.GetEntry(&rootEntry), B_OK);
	BPath rootPath(&rootEntry);
	EXPECT_STREQ(rootPath.Path(), "/");
	EXPECT_TRUE(volume.IsPersistent());
	EXPECT_TRUE(volume.KnowsMime());
	EXPECT_GT(volume.Capacity(), 0);

	int count = 1;
	while (roster.GetNextVolume(&volume) == B_OK) {
		// Checked for each further volume: /proc never appears, and the root does not come a
		// second time.
		EXPECT_NE(volume.Device(), proc.st_dev);
		EXPECT_NE(volume.Device(), root.st_dev);
		count++;
	}
	// After the roster has run out, Rewind() makes it begin with the root again.
	roster.Rewind();
	ASSERT_EQ(roster.GetNextVolume(&volume), B_OK);
	EXPECT_EQ(volume.Device(), root.st_dev);
}

TEST(Volume, AnyMountedFileSystemAnswersAndTheHomeKnowsAttributes)
{
	TestHome home;
	BEntry entry(home.Path().c_str());
	BVolume volume;
	ASSERT_EQ(entry.GetVolume(&volume), B_OK);
	EXPECT_TRUE(volume.IsPersistent());
	EXPECT_TRUE(volume.KnowsAttr());
	struct stat proc;
	ASSERT_EQ(stat("/proc", &proc), 0);
	// The roster leaves /proc out, but a volume made directly from its device number is still
	// valid; it just is not persistent.
	BVolume pseudo(proc.st_dev);
	ASSERT_EQ(pseudo.InitCheck(), B_OK);
	EXPECT_FALSE(pseudo.IsPersistent());
	// A device number that no mounted file system is expected to have, so the volume must report
	// itself as invalid.
	BVolume none(static_cast<dev_t>(0xFFFFF));
	EXPECT_EQ(none.InitCheck(), B_BAD_VALUE);
}

TEST(Volume, MountsAndUnmountsAreSeenAtOnce)
{
	TestHome home;
	std::string point = home.MakeFolder("mnt");
	BVolumeRoster roster;
	BVolume first;
	ASSERT_EQ(roster.GetNextVolume(&first), B_OK);  // the table has been read once
	if (mount("pictavo-test", point.c_str(), "tmpfs", 0, "size=1m") != 0)
		GTEST_SKIP() << "mounting needs privileges: " << strerror(errno);
	// Never leave the mount behind, whatever fails below.
	struct Unmount {
		std::string point;
		// The lazy unmount works even while something in the folder is still in use. If the test
		// has already unmounted it, the call fails and nothing depends on its result.
		~Unmount() { umount2(point.c_str(), MNT_DETACH); }
	} unmount{point};
	struct stat st;
	// Read after the mount, so st_dev is the device of the new file system and not that of the
	// home.
	ASSERT_EQ(stat(point.c_str(), &st), 0);
	BVolume mounted(st.st_dev);
	EXPECT_EQ(mounted.InitCheck(), B_OK);
	EXPECT_FALSE(mounted.IsPersistent());
	char name[B_FILE_NAME_LENGTH];
	EXPECT_EQ(mounted.GetName(name), B_OK);
	// The name is the last part of the mount point, not the source name given to mount().
	EXPECT_STREQ(name, "mnt");
	ASSERT_EQ(umount(point.c_str()), 0);
	// Uses the number remembered from before the unmount, which must now be refused.
	BVolume gone(st.st_dev);
	EXPECT_EQ(gone.InitCheck(), B_BAD_VALUE);
}
