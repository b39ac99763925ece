// Whole-file replacement on real files in a private home: the old file survives every failure, links are
// followed only to regular files, and nothing is left behind beside the target.
#include <AtomicFile.h>

#include <gtest/gtest.h>

#include <TestHome.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> NamesIn(const std::string& folder)
{
	std::vector<std::string> names;
	DIR* dir = opendir(folder.c_str());
	while (dirent* entry = dir != NULL ? readdir(dir) : NULL) {
		std::string name = entry->d_name;
		if (name != "." && name != "..")
			names.push_back(name);
	}
	if (dir != NULL)
		closedir(dir);
	return names;
}

mode_t ModeOf(const std::string& path)
{
	struct stat st = {};
	EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
	return st.st_mode & 07777;
}

} // namespace

TEST(AtomicFile, ReplacesTheWholeFileKeepingItsPermissionsAndLeavingNothingBeside)
{
	TestHome home;
	std::string path = home.WriteFile("lists/mine", "an older and much longer content");
	ASSERT_EQ(chmod(path.c_str(), 0600), 0);

	ASSERT_EQ(write_file_atomically(path.c_str(), "new", 3), B_OK);
	EXPECT_EQ(TestHome::ReadFile(path), "new");
	EXPECT_EQ(ModeOf(path), 0600u);
	EXPECT_EQ(NamesIn(home / "lists"), std::vector<std::string>{"mine"});

	// A new file gets the asked mode less the umask; an empty content is a real, empty file.
	mode_t mask = umask(022);
	ASSERT_EQ(write_file_atomically((home / "lists/fresh").c_str(), "", 0, 0666), B_OK);
	umask(mask);
	EXPECT_EQ(TestHome::ReadFile(home / "lists/fresh"), "");
	EXPECT_EQ(ModeOf(home / "lists/fresh"), 0644u);
}

TEST(AtomicFile, AnUncommittedOrFailedWriteKeepsTheOldFileByteForByte)
{
	TestHome home;
	std::string path = home.WriteFile("config/settings", "precious");
	{
		BAtomicFile file(path.c_str());
		ASSERT_EQ(file.InitCheck(), B_OK);
		EXPECT_EQ(file.Write("half", 4), 4);
		// Going out of scope without Commit() is how a writer gives up.
	}
	EXPECT_EQ(TestHome::ReadFile(path), "precious");
	EXPECT_EQ(NamesIn(home / "config"), std::vector<std::string>{"settings"});

	// A folder that does not exist cannot take the temporary file: the error comes at once.
	BAtomicFile nowhere((home / "missing/settings").c_str());
	EXPECT_NE(nowhere.InitCheck(), B_OK);
	EXPECT_NE(nowhere.Commit(), B_OK);

	// A file the writer reads back and rewrites in place is still replaced whole.
	BAtomicFile file(path.c_str());
	ASSERT_EQ(file.InitCheck(), B_OK);
	file.Write("abcdef", 6);
	file.Seek(2, SEEK_SET);
	file.Write("XY", 2);
	char back[7] = {};
	EXPECT_EQ(file.ReadAt(0, back, 6), 6);
	EXPECT_STREQ(back, "abXYef");
	ASSERT_EQ(file.Commit(), B_OK);
	EXPECT_EQ(TestHome::ReadFile(path), "abXYef");
}

TEST(AtomicFile, FollowsALinkOnlyToARegularFile)
{
	TestHome home;
	std::string real = home.WriteFile("dotfiles/settings", "old");
	std::string link = home / "settings";
	ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);

	ASSERT_EQ(write_file_atomically(link.c_str(), "new", 3), B_OK);
	struct stat st = {};
	ASSERT_EQ(lstat(link.c_str(), &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
	EXPECT_EQ(TestHome::ReadFile(real), "new");

	// A fifo stands in for a device node: special files, folders and dangling links are refused untouched.
	std::string fifo = home / "fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string folder = home.MakeFolder("folder");
	struct Case {
		const char* name;
		std::string target;
	} cases[] = {
		{"fifo", fifo},
		{"folder", folder},
		{"dangling", home / "nothing-here"},
		{"dev-null", "/dev/null"},
	};
	for (const Case& c : cases) {
		std::string linkPath = home / (std::string("to-") + c.name);
		ASSERT_EQ(symlink(c.target.c_str(), linkPath.c_str()), 0);
		BAtomicFile file(linkPath.c_str());
		EXPECT_EQ(file.InitCheck(), B_NOT_ALLOWED) << c.name;
		EXPECT_NE(file.Commit(), B_OK) << c.name;
		ASSERT_EQ(lstat(linkPath.c_str(), &st), 0);
		EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.name;
	}
	EXPECT_EQ(write_file_atomically(fifo.c_str(), "x", 1), B_NOT_ALLOWED);
	EXPECT_EQ(write_file_atomically(folder.c_str(), "x", 1), B_NOT_ALLOWED);
	ASSERT_EQ(stat(fifo.c_str(), &st), 0);
	EXPECT_TRUE(S_ISFIFO(st.st_mode));
	EXPECT_TRUE(NamesIn(folder).empty());
}

TEST(AtomicFile, CopiesEveryByteOverAnOlderFileOrLeavesTheDestinationAlone)
{
	TestHome home;
	// Several megabytes that are not a repeat of one block, so that a lost or doubled block shows.
	std::string content;
	for (long long i = 0; content.size() < 3 * 1024 * 1024 + 17; i++)
		content += std::to_string(i * 7919) + ",";
	std::string source = home.WriteFile("photo.jpg", content);
	ASSERT_EQ(chmod(source.c_str(), 0640), 0);
	std::string destination = home.WriteFile("Backgrounds/photo.jpg", std::string(content.size() + 4096, 'x'));

	ASSERT_EQ(copy_file_atomically(source.c_str(), destination.c_str()), B_OK);
	EXPECT_TRUE(TestHome::ReadFile(destination) == content);
	EXPECT_EQ(ModeOf(destination), 0640u);
	EXPECT_EQ(NamesIn(home / "Backgrounds"), std::vector<std::string>{"photo.jpg"});

	std::string kept = home.WriteFile("kept.jpg", "keep me");
	EXPECT_NE(copy_file_atomically((home / "gone.jpg").c_str(), kept.c_str()), B_OK);
	EXPECT_NE(copy_file_atomically(home.Path().c_str(), kept.c_str()), B_OK) << "a folder is no source";
	EXPECT_NE(copy_file_atomically(source.c_str(), (home / "no/such/folder/x.jpg").c_str()), B_OK);
	EXPECT_EQ(TestHome::ReadFile(kept), "keep me");
}
