// The Trash: freedesktop.org layout, nothing replaced, readable by trash-cli.
#include <Entry.h>
#include <Path.h>
#include <Trash.h>

#include <gtest/gtest.h>

#include <TestHome.h>
#include <TestVolume.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Runs the command through the shell and returns what it printed. If it cannot be started the
// result is empty; the exit status is not looked at, so callers judge by the text.
std::string RunCommand(const std::string& command)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return output;
	char buffer[4096];
	size_t read;
	while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, read);
	pclose(pipe);
	return output;
}

// Goes on one character after each match, so overlapping matches count: "aa" is found twice in
// "aaa".
size_t Count(const std::string& text, const std::string& part)
{
	size_t count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
		count++;
	return count;
}

// A path that cannot be turned into a reference returns that error and nothing is moved. The
// caller may leave out trashed if the new place does not matter.
status_t Trash(const std::string& path, entry_ref* trashed = nullptr)
{
	entry_ref ref;
	status_t status = get_ref_for_path(path.c_str(), &ref);
	return status == B_OK ? move_to_trash(&ref, trashed) : status;
}

} // namespace

TEST(Trash, ASecondFileOfTheSameNameJoinsTheFirstAndTrashListShowsBoth)
{
	TestHome home;
	// A name that needs percent-encoding in the info file.
	std::string path = home.WriteFile("Pictures/summer 100%.jpg", "first");
	entry_ref trashed;
	ASSERT_EQ(Trash(path, &trashed), B_OK);
	EXPECT_FALSE(BEntry(path.c_str()).Exists());
	home.WriteFile("Pictures/summer 100%.jpg", "second");
	ASSERT_EQ(Trash(path), B_OK);

	std::string trash = home / ".local/share/Trash";
	EXPECT_EQ(TestHome::ReadFile(trash + "/files/summer 100%.jpg"), "first");
	// The second file gets ".2" after the whole name, extension included, and the first keeps both
	// its name and its content.
	EXPECT_EQ(TestHome::ReadFile(trash + "/files/summer 100%.jpg.2"), "second");
	std::string info = TestHome::ReadFile(trash + "/info/summer 100%.jpg.2.trashinfo");
	EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
	// The space becomes %20 and the percent sign %25. The newline in the search shows that the
	// path ends with the original name, without the ".2".
	EXPECT_NE(info.find("summer%20100%25.jpg\n"), std::string::npos) << info;
	EXPECT_NE(info.find("\nDeletionDate=20"), std::string::npos) << info;
	// The reference filled in by the first call must still lead to the first file after the second
	// one joined it.
	BPath trashedPath(&trashed);
	EXPECT_EQ(std::string(trashedPath.Path()), trash + "/files/summer 100%.jpg");

	std::string listing = RunCommand("trash-list 2>&1");
	// The space before and the newline after the path make sure that whole paths at the end of a
	// line are counted. Error output is part of the listing, so a failed command shows in the
	// message.
	EXPECT_EQ(Count(listing, " " + path + "\n"), 2u) << listing;
}

TEST(Trash, FoldersGoWholeAndMissingEntriesFailWithoutTrace)
{
	TestHome home;
	home.WriteFile("album/a.jpg", "a");
	ASSERT_EQ(Trash(home / "album"), B_OK);
	EXPECT_EQ(TestHome::ReadFile(home / ".local/share/Trash/files/album/a.jpg"), "a");

	EXPECT_EQ(Trash(home / "nothing-here.jpg"), B_ENTRY_NOT_FOUND);
	struct stat st;
	// An info file without its trashed file would be listed as an entry that cannot be restored.
	EXPECT_NE(stat((home / ".local/share/Trash/info/nothing-here.jpg.trashinfo").c_str(), &st), 0);
}

TEST(Trash, AnEntryOnAnotherFileSystemGoesToThatFileSystemsOwnTrash)
{
	TestHome home;
	TestVolume volume(home);
	if (!volume.Mounted())
		GTEST_SKIP() << volume.Why();
	std::string path = home.WriteFile("volume/far away.jpg", "far");

	ASSERT_EQ(Trash(path), B_OK);
	// For user 1000 this is .Trash-1000 at the top of the volume.
	std::string trash = volume / (".Trash-" + std::to_string(getuid()));
	EXPECT_FALSE(BEntry(path.c_str()).Exists());
	EXPECT_EQ(TestHome::ReadFile(trash + "/files/far away.jpg"), "far");
	std::string info = TestHome::ReadFile(trash + "/info/far away.jpg.trashinfo");
	// Paths in a volume's own trash are relative to the volume's top folder.
	EXPECT_NE(info.find("\nPath=far%20away.jpg\n"), std::string::npos) << info;
	// The file must not have been copied across to the trash in the home.
	EXPECT_NE(access((home / ".local/share/Trash/files/far away.jpg").c_str(), F_OK), 0);
	char found[B_PATH_NAME_LENGTH];
	home.WriteFile("volume/other.jpg", "");
	// Asks for the trash folder of a file that stays where it is, and has to name the one that
	// move_to_trash() just used.
	ASSERT_EQ(find_trash_for((volume / "other.jpg").c_str(), found, sizeof(found)), B_OK);
	EXPECT_EQ(std::string(found), trash);
}
