// Volumes: the mounted file systems a user sees, and what they can do.
#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <Volume.h>
#include <VolumeRoster.h>

#include <gtest/gtest.h>

#include <TestHome.h>

#include <string.h>
#include <sys/stat.h>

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
		EXPECT_NE(volume.Device(), proc.st_dev);
		EXPECT_NE(volume.Device(), root.st_dev);
		count++;
	}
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
	BVolume pseudo(proc.st_dev);
	ASSERT_EQ(pseudo.InitCheck(), B_OK);
	EXPECT_FALSE(pseudo.IsPersistent());
	BVolume none(static_cast<dev_t>(0xFFFFF));
	EXPECT_EQ(none.InitCheck(), B_BAD_VALUE);
}
