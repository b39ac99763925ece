// Entries, paths and references on real files in a private home.
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Path.h>
#include <SymLink.h>

#include <gtest/gtest.h>

#include <TestHome.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Checks how entries, paths, references, files and symbolic links behave on real files, comparing
// the kit's answers with lstat and with file contents. Each test builds its files in a TestHome,
// then names them through BEntry, BPath or entry_ref and converts between these forms. StatOf
// supplies the device and inode numbers that references are compared with. The working directory
// and environment variables that some tests change belong to the whole process.
struct stat StatOf(const std::string& path)
{
	struct stat st = {};
	// EXPECT and not ASSERT, since gtest's fatal checks can only be used in functions returning
	// void. After a failure the caller gets the zeroed struct.
	EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
	return st;
}

} // namespace

TEST(Entry, NamesWhatThePathNamesWithoutFollowingLinksUnlessAsked)
{
	TestHome home;
	std::string file = home.WriteFile("pictures/a.jpg", "12345");
	ASSERT_EQ(symlink(file.c_str(), (home / "pictures/link").c_str()), 0);

	BEntry entry((home / "pictures/a.jpg").c_str());
	ASSERT_EQ(entry.InitCheck(), B_OK);
	EXPECT_TRUE(entry.Exists());
	EXPECT_TRUE(entry.IsFile());
	EXPECT_FALSE(entry.IsDirectory());
	off_t size = 0;
	EXPECT_EQ(entry.GetSize(&size), B_OK);
	EXPECT_EQ(size, 5);

	BEntry link((home / "pictures/link").c_str());
	EXPECT_TRUE(link.IsSymLink());
	// The second argument asks to follow the link, so this entry ends up with the target's path
	// while the one above stays the link.
	BEntry followed((home / "pictures/link").c_str(), true);
	BPath followedPath;
	ASSERT_EQ(followed.GetPath(&followedPath), B_OK);
	EXPECT_STREQ(followedPath.Path(), file.c_str());

	// An entry need not exist, but its folder must.
	BEntry missing((home / "pictures/none.png").c_str());
	EXPECT_EQ(missing.InitCheck(), B_OK);
	EXPECT_FALSE(missing.Exists());
	BEntry nowhere((home / "no/such/folder/x").c_str());
	EXPECT_EQ(nowhere.InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(Entry, RelativeAndUntidyPathsBecomeAbsolute)
{
	TestHome home;
	home.WriteFile("a/b/c.txt", "x");
	ASSERT_EQ(chdir((home / "a").c_str()), 0);
	// From folder "a", "./b" is a/b, the double slash collapses, ".." goes back to a, and
	// "b/c.txt" gives a/b/c.txt.
	BEntry entry("./b//../b/c.txt");
	BPath path;
	ASSERT_EQ(entry.GetPath(&path), B_OK);
	EXPECT_EQ(std::string(path.Path()), home / "a/b/c.txt");
	EXPECT_STREQ(path.Leaf(), "c.txt");
	// Leaves the test's folder so that later tests do not start inside it.
	ASSERT_EQ(chdir("/"), 0);
}

TEST(Entry, ParentChainEndsAtRootWithEntryNotFound)
{
	TestHome home;
	home.MakeFolder("x/y");
	BEntry entry((home / "x/y").c_str());
	int steps = 0;
	BEntry parent;
	status_t status;
	// The limit of 100 ends the loop even if the root kept returning itself as its parent. On the
	// expected way out, entry still holds the last folder reached, which is checked to be "/".
	while ((status = entry.GetParent(&parent)) == B_OK && steps < 100) {
		entry = parent;
		steps++;
	}
	EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
	BPath root;
	ASSERT_EQ(entry.GetPath(&root), B_OK);
	EXPECT_STREQ(root.Path(), "/");
	// From y to x, from x to the home and from there to the root is the least possible, however
	// shallow the home lies.
	EXPECT_GE(steps, 3);
}

TEST(Entry, RefsCarryDeviceFolderAndNameAndOpenAgainFromBareNumbers)
{
	TestHome home;
	std::string file = home.WriteFile("f/photo.png", "png");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);
	struct stat folder = StatOf(home / "f");
	EXPECT_EQ(ref.device, folder.st_dev);
	// The directory number is the inode of the folder "f", not that of the photo.
	EXPECT_EQ(ref.directory, folder.st_ino);
	EXPECT_STREQ(ref.name, "photo.png");

	// A reference made of numbers only (as a node-monitor message gives) finds its folder again.
	entry_ref bare(folder.st_dev, folder.st_ino, "photo.png");
	EXPECT_EQ(bare, ref);
	BEntry entry(&bare);
	ASSERT_EQ(entry.InitCheck(), B_OK);
	BPath path(&entry);
	EXPECT_EQ(std::string(path.Path()), file);

	BEntry fromPath(file.c_str());
	entry_ref again;
	ASSERT_EQ(fromPath.GetRef(&again), B_OK);
	EXPECT_EQ(again, ref);

	node_ref node;
	ASSERT_EQ(fromPath.GetNodeRef(&node), B_OK);
	// Unlike entry_ref, a node_ref carries the number of the file itself.
	EXPECT_EQ(node.node, StatOf(file).st_ino);
}

TEST(Entry, RenameMovesAndRemoveRespectWhatIsThere)
{
	TestHome home;
	home.WriteFile("d/one", "1");
	home.WriteFile("d/two", "2");
	home.MakeFolder("e");

	BEntry one((home / "d/one").c_str());
	// The plain rename call would replace "two" without a word, so the refusal must come from the
	// kit. The next line makes sure the content survived.
	EXPECT_EQ(one.Rename("two"), B_FILE_EXISTS);
	EXPECT_EQ(TestHome::ReadFile(home / "d/two"), "2");
	EXPECT_EQ(one.Rename("three"), B_OK);
	EXPECT_FALSE(BEntry((home / "d/one").c_str()).Exists());
	// The entry object takes on its new name after the rename and can be used for the move that
	// follows.
	BPath path(&one);
	EXPECT_EQ(std::string(path.Path()), home / "d/three");

	BDirectory target((home / "e").c_str());
	// Without a name the entry keeps its leaf, so d/three becomes e/three.
	EXPECT_EQ(one.MoveTo(&target), B_OK);
	EXPECT_EQ(TestHome::ReadFile(home / "e/three"), "1");
	BEntry two((home / "d/two").c_str());
	EXPECT_EQ(two.MoveTo(&target, "three"), B_FILE_EXISTS);
	// The third argument permits replacing what is there; the same move without it was refused
	// just above.
	EXPECT_EQ(two.MoveTo(&target, "three", true), B_OK);
	EXPECT_EQ(TestHome::ReadFile(home / "e/three"), "2");

	// After the move, "two" stands for e/three, so that is the file removed here.
	EXPECT_EQ(two.Remove(), B_OK);
	EXPECT_FALSE(two.Exists());
	BEntry folder((home / "d").c_str());
	// Both files have been moved out of "d" by now, so the folder is empty when it is removed.
	EXPECT_EQ(folder.Remove(), B_OK);
}

TEST(Path, ParentsLeavesAndAppends)
{
	TestHome home;
	BPath path(home.Path().c_str(), "pics/x.jpg");
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_STREQ(path.Leaf(), "x.jpg");
	BPath parent;
	ASSERT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_EQ(std::string(parent.Path()), home / "pics");
	// Append changes the object in place: parent is no longer "pics" afterwards.
	EXPECT_EQ(parent.Append("y.png"), B_OK);
	EXPECT_EQ(std::string(parent.Path()), home / "pics/y.png");
	BPath root("/");
	EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
	// "." is dropped and ".." cancels "b" when the path is tidied.
	EXPECT_TRUE(BPath("/a/./b/../c") == "/a/c");
}

TEST(File, OpenModesCreateEraseAndRefuse)
{
	TestHome home;
	std::string path = home / "out.txt";
	BFile missing(path.c_str(), B_READ_ONLY);
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);

	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EXPECT_TRUE(file.IsWritable());
	EXPECT_FALSE(file.IsReadable());
	EXPECT_EQ(file.Write("hello world", 11), 11);
	// Closes the file before the same path is opened again with other modes.
	file.Unset();

	// Without B_ERASE_FILE, writing "hi" over "hello world" would leave "hillo world".
	BFile shorter(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	EXPECT_EQ(shorter.Write("hi", 2), 2);
	shorter.Unset();
	EXPECT_EQ(TestHome::ReadFile(path), "hi");

	BFile exclusive(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
	EXPECT_EQ(exclusive.InitCheck(), B_FILE_EXISTS);

	BFile reader(path.c_str(), B_READ_ONLY);
	char buffer[8] = {};
	// The file has 2 bytes, so from offset 1 only one can be read although 8 are asked for.
	EXPECT_EQ(reader.ReadAt(1, buffer, sizeof(buffer)), 1);
	EXPECT_EQ(buffer[0], 'i');
	off_t size = 0;
	EXPECT_EQ(reader.GetSize(&size), B_OK);
	EXPECT_EQ(size, 2);

	BFile folder(home.Path().c_str(), B_READ_ONLY);
	EXPECT_EQ(folder.InitCheck(), B_IS_A_DIRECTORY);
}

TEST(SymLink, ReadsItsTargetNotTheFile)
{
	TestHome home;
	home.WriteFile("t.jpg", "x");
	ASSERT_EQ(symlink("t.jpg", (home / "rel").c_str()), 0);
	BSymLink link((home / "rel").c_str());
	ASSERT_EQ(link.InitCheck(), B_OK);
	char target[1024];
	// The result is the length without the null, 5 for "t.jpg", yet the buffer must be terminated,
	// which the system's readlink does not do.
	EXPECT_EQ(link.ReadLink(target, sizeof(target)), 5);
	EXPECT_STREQ(target, "t.jpg");
	EXPECT_FALSE(link.IsAbsolute());
	BPath linked;
	// The link's target is relative, so it is joined to the folder passed in.
	EXPECT_GT(link.MakeLinkedPath(home.Path().c_str(), &linked), 0);
	EXPECT_EQ(std::string(linked.Path()), home / "t.jpg");
}

TEST(FindDirectory, FollowsTheXdgVariables)
{
	TestHome home;
	struct Case {
		directory_which which;
		std::string expected;
	};
	setenv("XDG_CONFIG_HOME", (home / "conf").c_str(), 1);
	setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
	// The parser has to skip the comment line, strip the quotes and expand $HOME.
	home.WriteFile("conf/user-dirs.dirs", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
	// The trash follows XDG_DATA_HOME, while the library folder stays at .local/lib whatever the
	// two variables say.
	const Case cases[] = {
		{B_USER_DIRECTORY, home.Path()},
		{B_USER_SETTINGS_DIRECTORY, home / "conf"},
		{B_USER_DATA_DIRECTORY, home / "data"},
		{B_TRASH_DIRECTORY, home / "data/Trash"},
		{B_DESKTOP_DIRECTORY, home / "Schreibtisch"},
		{B_USER_LIB_DIRECTORY, home / ".local/lib"},
	};
	for (const Case& c : cases) {
		BPath path;
		ASSERT_EQ(find_directory(c.which, &path), B_OK) << c.which;
		EXPECT_EQ(std::string(path.Path()), c.expected) << c.which;
	}
	BPath created;
	// With true as the last argument the folder is created too, not just named.
	ASSERT_EQ(find_directory(B_USER_DATA_DIRECTORY, &created, true), B_OK);
	EXPECT_TRUE(BEntry(created.Path()).IsDirectory());
}
