// Reading folders: the platform's directory records, entries and references.
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <TestHome.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Every record of a folder, read in batches from a buffer of the given size, checked for layout as read.
std::map<std::string, struct dirent> ReadAll(BDirectory& dir, size_t bufferSize, int* batches)
{
	std::map<std::string, struct dirent> records;
	// Records are read in place through a struct pointer, hence the alignment. bufferSize may be
	// smaller than this array but must not exceed its 8192 bytes.
	alignas(8) char buffer[8192];
	*batches = 0;
	int32 count;
	while ((count = dir.GetNextDirents(reinterpret_cast<struct dirent*>(buffer), bufferSize)) > 0) {
		(*batches)++;
		char* at = buffer;
		// Records vary in length, so the walk steps by d_reclen and not by sizeof(struct dirent).
		// A length of zero would leave it on the same record.
		for (int32 i = 0; i < count; i++) {
			struct dirent* record = reinterpret_cast<struct dirent*>(at);
			EXPECT_GT(record->d_reclen, 0);
			// Measured against the size passed in, not the array's: with 4096 given, a record
			// reaching into the upper half is an error.
			EXPECT_LE(at + record->d_reclen, buffer + bufferSize);
			// The map spans all batches, so an entry delivered again after a batch boundary is
			// caught as well.
			EXPECT_EQ(records.count(record->d_name), 0u) << record->d_name << " twice";
			records[record->d_name] = *record;
			at += record->d_reclen;
		}
	}
	// The loop also ends on a negative status; only 0 means that the folder was read to its end.
	EXPECT_EQ(count, 0);
	return records;
}

} // namespace

TEST(Directory, DirentsHoldDotsAndEveryEntryWithTheirStatNumbers)
{
	TestHome home;
	std::string folder = home.MakeFolder("pics");
	const int kFiles = 300;
	for (int i = 0; i < kFiles; i++)
		home.WriteFile("pics/image-with-a-rather-long-name-" + std::to_string(i) + ".jpg", "x");
	home.MakeFolder("pics/sub");

	BDirectory dir(folder.c_str());
	ASSERT_EQ(dir.InitCheck(), B_OK);
	struct stat self, parent;
	ASSERT_EQ(stat(folder.c_str(), &self), 0);
	ASSERT_EQ(stat(home.Path().c_str(), &parent), 0);

	// The browser reads with 4,096 bytes: many batches, none losing or repeating an entry.
	int batches = 0;
	// The 300 file names alone take 10990 bytes, so 4096 bytes at a time needs at least three
	// batches.
	std::map<std::string, struct dirent> records = ReadAll(dir, 4096, &batches);
	EXPECT_GT(batches, 1);
	// 300 files, the folder "sub" and the two dot records make 303.
	ASSERT_EQ(records.size(), static_cast<size_t>(kFiles + 3));
	ASSERT_EQ(records.count("."), 1u);
	ASSERT_EQ(records.count(".."), 1u);
	EXPECT_EQ(records["."].d_ino, self.st_ino);
	EXPECT_EQ(records[".."].d_ino, parent.st_ino);
	EXPECT_EQ(records[".."].d_dev, parent.st_dev);
	// d_pdev and d_pino name the folder being read, d_dev and d_ino the entry itself. That holds
	// for ".." too: its own number is the parent's, while d_pino is still this folder's.
	for (auto& [name, record] : records) {
		EXPECT_EQ(record.d_pdev, self.st_dev) << name;
		EXPECT_EQ(record.d_pino, self.st_ino) << name;
		if (name == "." || name == "..")
			continue;
		struct stat st;
		ASSERT_EQ(lstat((folder + "/" + name).c_str(), &st), 0) << name;
		EXPECT_EQ(record.d_ino, st.st_ino) << name;
		EXPECT_EQ(record.d_dev, st.st_dev) << name;
	}

	// A record built into a reference opens the entry.
	const struct dirent& sub = records["sub"];
	// The reference takes the numbers of the containing folder plus the leaf name, not the d_ino
	// of "sub".
	entry_ref ref(sub.d_pdev, sub.d_pino, "sub");
	BEntry entry(&ref);
	EXPECT_TRUE(entry.IsDirectory());

	// The first pass ended at the end of the folder, so without the rewind the second would find
	// nothing. Another buffer size must give the same 303 records.
	EXPECT_EQ(dir.Rewind(), B_OK);
	int again = 0;
	EXPECT_EQ(ReadAll(dir, 8192, &again).size(), records.size());
	// CountEntries leaves out the dots: 300 files and "sub" are 301.
	EXPECT_EQ(dir.CountEntries(), kFiles + 1);
}

TEST(Directory, DirentsRespectCountAndRefuseABufferTooSmallForOne)
{
	TestHome home;
	home.WriteFile("f/a", "");
	home.WriteFile("f/b", "");
	BDirectory dir((home / "f").c_str());
	alignas(8) char buffer[512];
	// Too small a buffer must be an error, because 0 would look like the end of the folder. The
	// total of 4 below shows that the refused call used up no entry.
	EXPECT_EQ(dir.GetNextDirents(reinterpret_cast<struct dirent*>(buffer), 8), B_BAD_VALUE);
	int total = 0;
	int32 count;
	while ((count = dir.GetNextDirents(reinterpret_cast<struct dirent*>(buffer), sizeof(buffer), 1)) > 0) {
		EXPECT_EQ(count, 1);
		total++;
	}
	// The two files, "." and "..".
	EXPECT_EQ(total, 4);
}

TEST(Directory, EntriesAndRefsSkipTheDotsAndCreationWorks)
{
	TestHome home;
	std::string folder = home.MakeFolder("g");
	BDirectory dir(folder.c_str());
	BDirectory created;
	ASSERT_EQ(dir.CreateDirectory("new", &created), B_OK);
	EXPECT_EQ(created.InitCheck(), B_OK);
	// The second attempt must report the existing folder instead of quietly succeeding.
	EXPECT_EQ(dir.CreateDirectory("new", nullptr), B_FILE_EXISTS);
	BFile file;
	ASSERT_EQ(dir.CreateFile("made.txt", &file), B_OK);
	EXPECT_EQ(file.Write("ok", 2), 2);

	std::map<std::string, bool> seen;
	BEntry entry;
	while (dir.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		entry.GetName(name);
		seen[name] = entry.IsDirectory();
	}
	// Comparing whole maps also proves that neither dot entry was handed out.
	EXPECT_EQ(seen, (std::map<std::string, bool>{{"new", true}, {"made.txt", false}}));

	dir.Rewind();
	entry_ref ref;
	int refs = 0;
	while (dir.GetNextRef(&ref) == B_OK) {
		BEntry fromRef(&ref);
		EXPECT_TRUE(fromRef.Exists()) << ref.name;
		refs++;
	}
	EXPECT_EQ(refs, 2);
	EXPECT_TRUE(dir.Contains("made.txt", B_FILE_NODE));
	EXPECT_FALSE(dir.Contains("made.txt", B_DIRECTORY_NODE));

	// None of the three levels exists yet, so the missing parents have to be created as well.
	EXPECT_EQ(create_directory((home / "deep/er/still").c_str(), 0755), B_OK);
	EXPECT_TRUE(BEntry((home / "deep/er/still").c_str()).IsDirectory());
}

TEST(Directory, ANodeRefOfAFolderSeenBeforeOpensIt)
{
	TestHome home;
	std::string folder = home.MakeFolder("seen");
	// Holds numbers only, no path. The first BDirectory is gone when they are used again, so the
	// folder must be found from them alone.
	node_ref node;
	{
		BDirectory dir(folder.c_str());
		ASSERT_EQ(dir.GetNodeRef(&node), B_OK);
	}
	BDirectory again(&node);
	ASSERT_EQ(again.InitCheck(), B_OK);
	BEntry entry;
	// GetEntry gives the entry of the folder itself, through which its path is compared with the
	// original.
	ASSERT_EQ(again.GetEntry(&entry), B_OK);
	BPath path(&entry);
	EXPECT_EQ(std::string(path.Path()), folder);
}

// The platform lists a folder in name order (byte order); every way of reading a folder gives that order, also
// across the browser's 4,096-byte batches and after a rewind.
TEST(Directory, EveryReadingListsEntriesInNameByteOrder)
{
	TestHome home;
	std::string folder = home.MakeFolder("order");
	// Upper case before lower case, digits before letters, "_" between them, UTF-8 after ASCII.
	std::vector<std::string> sorted = {"!first", "0.jpg", "10.jpg", "2.jpg", "B.png", "IMG_0001.JPG", "_hidden",
		"a.jpg", "a_b.jpg", "ab.jpg", "sub", "z.jpg", "\xc3\xa9t\xc3\xa9.jpg"};
	for (int i = 0; i < 200; i++) {
		char name[32];
		snprintf(name, sizeof(name), "photo-%03d.jpg", i);
		sorted.push_back(name);
	}
	// std::string compares characters as unsigned bytes, so the names starting with 0xc3 sort
	// after all ASCII ones even where char is signed.
	std::sort(sorted.begin(), sorted.end());
	// Created every second one forward, then the rest backward: neither creation order nor its reverse is
	// name order, whatever the file system does with it.
	std::vector<std::string> creation;
	for (size_t i = 0; i < sorted.size(); i += 2)
		creation.push_back(sorted[i]);
	// Takes the odd indexes from the top down. With 213 names it starts at 211 and ends at 1; the
	// next i -= 2 wraps around to a huge size_t, which fails i < size and stops the loop. An even
	// count would start at size - 1.
	for (size_t i = sorted.size() - (sorted.size() % 2 == 0 ? 1 : 2); i < sorted.size(); i -= 2)
		creation.push_back(sorted[i]);
	// 107 even and 106 odd positions must add up to all 213 names.
	ASSERT_EQ(creation.size(), sorted.size());
	// Both branches are cast to void so that the conditional has one type and the returned values
	// are dropped.
	for (const std::string& name : creation)
		name == "sub" ? (void)home.MakeFolder("order/sub") : (void)home.WriteFile("order/" + name, "x");

	BDirectory dir(folder.c_str());
	ASSERT_EQ(dir.InitCheck(), B_OK);
	std::vector<std::string> entries;
	BEntry entry;
	while (dir.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		entry.GetName(name);
		entries.push_back(name);
	}
	EXPECT_EQ(entries, sorted);

	// All three ways of reading share one directory object and its position, so each needs a fresh
	// start.
	ASSERT_EQ(dir.Rewind(), B_OK);
	std::vector<std::string> refs;
	entry_ref ref;
	while (dir.GetNextRef(&ref) == B_OK)
		refs.push_back(ref.name);
	EXPECT_EQ(refs, sorted);

	ASSERT_EQ(dir.Rewind(), B_OK);
	std::vector<std::string> records;
	alignas(8) char buffer[4096];
	int32 count;
	while ((count = dir.GetNextDirents(reinterpret_cast<struct dirent*>(buffer), sizeof(buffer))) > 0) {
		char* at = buffer;
		for (int32 i = 0; i < count; i++) {
			struct dirent* record = reinterpret_cast<struct dirent*>(at);
			records.push_back(record->d_name);
			at += record->d_reclen;
		}
	}
	std::vector<std::string> withDots = sorted;
	withDots.push_back(".");
	withDots.push_back("..");
	// The dots are sorted like other names and do not come first: "." is 0x2e, which lies between
	// "!first" and "0.jpg".
	std::sort(withDots.begin(), withDots.end());
	EXPECT_EQ(records, withDots);
}
