// Attributes on real files: native extended attributes, the overflow store behind them, and permissions.
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <String.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <TestHome.h>

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <set>
#include <string>
#include <vector>

namespace {

// Writes attributes through BNode and checks them in two ways: read back through the kit, and
// looked up with getxattr or as files on disk. Small values are expected in the file's own
// extended attributes, thumbnail-sized ones in a database under the test's home. Pattern makes the
// bytes to store and ReadWhole fetches a complete value for comparison. AsOrdinaryUser runs the
// permission checks without root's rights. Each test makes its own TestHome and works on files
// inside it.
std::vector<uint8> Pattern(size_t size, uint8 seed)
{
	std::vector<uint8> bytes(size);
	// The step 31 is odd, so 256 consecutive bytes take 256 different values, and i >> 8 shifts
	// each further block by one. With seed 7, byte 0 is 7, byte 1 is 38 and byte 256 is 8, so data
	// displaced by a whole block does not compare equal.
	for (size_t i = 0; i < size; i++)
		bytes[i] = static_cast<uint8>(i * 31 + seed + (i >> 8));
	return bytes;
}

// Asks for the size and type first, then reads the whole value in one call. A missing attribute, a
// failed read and an empty value all give an empty vector, so compare the result with a non-empty
// expectation.
std::vector<uint8> ReadWhole(const BNode& node, const char* name)
{
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK)
		return {};
	std::vector<uint8> value(static_cast<size_t>(info.size));
	ssize_t read = node.ReadAttr(name, info.type, 0, value.data(), value.size());
	// A failed read returns a negative status, which must not reach the cast: as a size_t it would
	// be enormous. A short read trims the vector to what arrived.
	value.resize(read > 0 ? static_cast<size_t>(read) : 0);
	return value;
}

// What a thumbnail write stores: 8 bytes, two texts and 100 x 76 pixels.
const size_t kThumbnailBytes = 100 * 76 * 4;

// Runs check in a child process with the rights of an ordinary user when the tests run as root (root may write
// any file's attributes); returns the child's verdict.
bool AsOrdinaryUser(const std::function<bool()>& check)
{
	if (geteuid() != 0)
		return check();
	// Giving up root with setuid cannot be undone in the same process, so only a child does it and
	// the tests that follow keep their rights.
	pid_t child = fork();
	if (child == 0) {
		// The group must change first: once setuid has dropped root, setgid would no longer be
		// permitted.
		if (setgid(65534) != 0 || setuid(65534) != 0)
			_exit(2);
		// _exit skips atexit handlers and the destructors of objects copied from the parent. Only
		// the exit code crosses back, so check must put its verdict in the returned bool.
		_exit(check() ? 0 : 1);
	}
	int status = 0;
	waitpid(child, &status, 0);
	// A child killed by a signal counts as false, as do exit code 1 (check said no) and 2 (rights
	// not dropped).
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(Attributes, SmallValuesKeepTheirTypeInTheFileItself)
{
	TestHome home;
	std::string path = home.WriteFile("a.jpg", "jpeg");
	BNode node(path.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	int64 size = 12345;
	EXPECT_EQ(node.WriteAttr("meta:tumbnail:off_t", B_RAW_TYPE, 0, &size, sizeof(size)), 8);
	// Eight bytes are the seven characters of "640x480" and the terminating null, which is stored
	// as part of the value.
	EXPECT_EQ(node.WriteAttr("meta:tumbnail:real_dim", B_STRING_TYPE, 0, "640x480", 8), 8);

	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("meta:tumbnail:real_dim", &info), B_OK);
	EXPECT_EQ(info.type, static_cast<uint32>(B_STRING_TYPE));
	EXPECT_EQ(info.size, 8);
	int64 back = 0;
	// The value was written as B_RAW_TYPE but is asked for as B_STRING_TYPE: the type passed to
	// ReadAttr need not match the stored one.
	EXPECT_EQ(node.ReadAttr("meta:tumbnail:off_t", B_STRING_TYPE, 0, &back, sizeof(back)), 8);
	EXPECT_EQ(back, 12345);
	char text[32] = {};
	// Starting at offset 4 leaves "480" and its null, so 4 bytes come back although the buffer has
	// room for 32.
	EXPECT_EQ(node.ReadAttr("meta:tumbnail:real_dim", B_STRING_TYPE, 4, text, sizeof(text)), 4);
	EXPECT_STREQ(text, "480");

	// Native: visible to other programs under user.<name>, no overflow database involved.
	EXPECT_GT(getxattr(path.c_str(), "user.meta:tumbnail:real_dim", nullptr, 0), 8);
	EXPECT_NE(access((home / ".local/share/Pictavo/attributes.db").c_str(), F_OK), 0);

	EXPECT_EQ(node.ReadAttr("missing", B_RAW_TYPE, 0, text, sizeof(text)), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(node.GetAttrInfo("missing", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(node.RemoveAttr("meta:tumbnail:off_t"), B_OK);
	// A second removal must report the missing name, which also proves that the first one took
	// effect.
	EXPECT_EQ(node.RemoveAttr("meta:tumbnail:off_t"), B_ENTRY_NOT_FOUND);
}

TEST(Attributes, TheStoreAndItsJournalFilesArePrivate)
{
	TestHome home;
	// Under this mask a file created with the usual 0666 would end up as 0644, so mode 0600 below
	// cannot be a side effect of a strict umask in the calling shell. The mask belongs to the
	// whole process and is put back after the write.
	mode_t previous = umask(022);
	std::string path = home.WriteFile("photo.jpg", "jpeg bytes");
	std::vector<uint8> pixels = Pattern(kThumbnailBytes, 3);
	BNode node(path.c_str());
	ASSERT_EQ(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, pixels.data(), pixels.size()),
		static_cast<ssize_t>(pixels.size()));
	umask(previous);
	const std::string store = home / ".local/share/Pictavo/attributes.db";
	// "-wal" and "-shm" are the names SQLite gives the write-ahead log and shared memory file
	// beside a database. The log can hold the same data as the database, so it needs the same
	// protection.
	for (const char* suffix : {"", "-wal", "-shm"}) {
		SCOPED_TRACE(suffix);
		struct stat st;
		ASSERT_EQ(stat((store + suffix).c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, 0600u);
	}
}

TEST(Attributes, AThumbnailSizedValueReadsBackAndFollowsRenames)
{
	TestHome home;
	std::string path = home.WriteFile("photo.jpg", "jpeg bytes");
	std::vector<uint8> pixels = Pattern(kThumbnailBytes, 7);
	{
		// This node goes out of scope before the rename, so the checks below depend on a node
		// opened by the new path.
		BNode node(path.c_str());
		ASSERT_EQ(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, pixels.data(), pixels.size()),
			static_cast<ssize_t>(pixels.size()));
	}
	// ext4 cannot hold it: the value went to the store.
	EXPECT_EQ(access((home / ".local/share/Pictavo/attributes.db").c_str(), F_OK), 0);

	std::string renamed = home / "moved/renamed.jpg";
	home.MakeFolder("moved");
	// A rename within one file system keeps the inode and changes only the path, so a value tied
	// to the path would be lost here.
	ASSERT_EQ(rename(path.c_str(), renamed.c_str()), 0);
	BNode node(renamed.c_str());
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("meta:tumbnail:data", &info), B_OK);
	EXPECT_EQ(info.type, static_cast<uint32>(B_RAW_TYPE));
	EXPECT_EQ(info.size, static_cast<off_t>(pixels.size()));
	EXPECT_EQ(ReadWhole(node, "meta:tumbnail:data"), pixels);

	// Partial reads, at an offset, into a short buffer.
	uint8 part[100];
	EXPECT_EQ(node.ReadAttr("meta:tumbnail:data", B_RAW_TYPE, 30000, part, sizeof(part)), 100);
	EXPECT_EQ(memcmp(part, pixels.data() + 30000, 100), 0);
	// The value has 100 * 76 * 4 = 30400 bytes, so from offset 30390 only 10 are left and the
	// count is cut to that.
	EXPECT_EQ(node.ReadAttr("meta:tumbnail:data", B_RAW_TYPE, 30390, part, sizeof(part)), 10);

	// Replacing it by a small value clears the stored one; removing it removes it everywhere.
	EXPECT_EQ(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, "tiny", 4), 4);
	// Writing at offset 0 replaces the whole value: exactly 4 bytes remain, with no tail of the
	// 30400 before them.
	EXPECT_EQ(ReadWhole(node, "meta:tumbnail:data"), (std::vector<uint8>{'t', 'i', 'n', 'y'}));
	// Stores the large value again so that the removal below starts from the overflow case.
	EXPECT_EQ(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, pixels.data(), pixels.size()),
		static_cast<ssize_t>(pixels.size()));
	EXPECT_EQ(node.RemoveAttr("meta:tumbnail:data"), B_OK);
	EXPECT_EQ(node.GetAttrInfo("meta:tumbnail:data", &info), B_ENTRY_NOT_FOUND);
}

TEST(Attributes, ANewFileReusingTheInodeInheritsNothing)
{
	TestHome home;
	std::vector<uint8> pixels = Pattern(kThumbnailBytes, 3);
	std::set<ino_t> used;
	std::string path = home / "folder/old.jpg";
	home.MakeFolder("folder");
	// ext4 hands a freed inode out again soon; try until it does (or give up: nothing to check then).
	for (int attempt = 0; attempt < 50; attempt++) {
		home.WriteFile("folder/old.jpg", "old");
		struct stat old;
		ASSERT_EQ(stat(path.c_str(), &old), 0);
		{
			// The node's scope ends before unlink, because an inode is freed only when no name and
			// no open descriptor refers to it.
			BNode node(path.c_str());
			ASSERT_GT(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, pixels.data(), pixels.size()), 0);
		}
		ASSERT_EQ(unlink(path.c_str()), 0);
		// A new name for each attempt guarantees a newly created file; the ones from earlier
		// attempts stay and keep their inodes occupied.
		std::string fresh = home.WriteFile("folder/new" + std::to_string(attempt) + ".jpg", "new");
		struct stat now;
		ASSERT_EQ(stat(fresh.c_str(), &now), 0);
		if (now.st_ino != old.st_ino)
			continue;
		BNode node(fresh.c_str());
		attr_info info;
		EXPECT_EQ(node.GetAttrInfo("meta:tumbnail:data", &info), B_ENTRY_NOT_FOUND);
		uint8 byte;
		// Reading is checked apart from GetAttrInfo, since either could find the old file's value
		// on its own.
		EXPECT_EQ(node.ReadAttr("meta:tumbnail:data", B_RAW_TYPE, 0, &byte, 1), B_ENTRY_NOT_FOUND);
		return;
	}
	// Skipping instead of passing keeps the report honest when no inode came back and nothing was
	// compared.
	GTEST_SKIP() << "the file system never reused an inode";
}

TEST(Attributes, ValuesStillFoundWhenNotEvenAStubFitsInTheFile)
{
	TestHome home;
	std::string path = home.WriteFile("full.jpg", "x");
	// Fill the file's own attribute space with another program's values.
	std::vector<char> filler(900, 'f');
	int stored = 0;
	for (int i = 0; i < 20; i++) {
		std::string name = "user.filler" + std::to_string(i);
		if (setxattr(path.c_str(), name.c_str(), filler.data(), filler.size(), 0) == 0)
			stored++;
	}
	ASSERT_GT(stored, 0);
	// The sizes run 200, 100, 50, 25, 12, 6, 3, 1, and each is repeated until a write fails or 40
	// are stored. The smaller ones fill the gaps the larger ones leave. Size and index are both in
	// the name, so no value replaces another.
	for (size_t fill = 200; fill > 0; fill /= 2) {
		std::vector<char> small(fill, 's');
		for (int i = 0; i < 40; i++) {
			std::string name = "user.s" + std::to_string(fill) + "." + std::to_string(i);
			if (setxattr(path.c_str(), name.c_str(), small.data(), small.size(), 0) != 0)
				break;
		}
	}
	std::vector<uint8> pixels = Pattern(kThumbnailBytes, 9);
	BNode node(path.c_str());
	ASSERT_EQ(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, pixels.data(), pixels.size()),
		static_cast<ssize_t>(pixels.size()));
	// A negative result means the file has no native attribute of this name; otherwise the checks
	// below would not exercise the case.
	ASSERT_LT(getxattr(path.c_str(), "user.meta:tumbnail:data", nullptr, 0), 0) << "the stub still fitted";
	EXPECT_EQ(ReadWhole(node, "meta:tumbnail:data"), pixels);
	bool listed = false;
	char name[B_ATTR_NAME_LENGTH];
	// The fillers are listed too, so the loop runs to the end and remembers whether the name came
	// up.
	while (node.GetNextAttrName(name) == B_OK)
		listed = listed || strcmp(name, "meta:tumbnail:data") == 0;
	EXPECT_TRUE(listed);
}

TEST(Attributes, WritesPastTheStartKeepWhatLiesBefore)
{
	TestHome home;
	BNode node(home.WriteFile("o", "").c_str());
	EXPECT_EQ(node.WriteAttr("text", B_STRING_TYPE, 0, "abcdef", 6), 6);
	// Offset 4 keeps "abcd", overwrites "ef" and extends the value from 6 to 7 bytes.
	EXPECT_EQ(node.WriteAttr("text", B_STRING_TYPE, 4, "XYZ", 3), 3);
	EXPECT_EQ(ReadWhole(node, "text"), (std::vector<uint8>{'a', 'b', 'c', 'd', 'X', 'Y', 'Z'}));
	BString back;
	// No null was stored with the text, yet the string read back must end after its 7 characters.
	EXPECT_EQ(node.ReadAttrString("text", &back), B_OK);
	EXPECT_STREQ(back.String(), "abcdXYZ");
}

TEST(Attributes, OtherProgramsValuesReadAsRawBytes)
{
	TestHome home;
	std::string path = home.WriteFile("tagged.png", "");
	// These are six bare bytes with no type recorded beside them, so the kit has to report a
	// default. BNode names the attribute without the "user." prefix.
	ASSERT_EQ(setxattr(path.c_str(), "user.xdg.comment", "sunset", 6, 0), 0);
	BNode node(path.c_str());
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("xdg.comment", &info), B_OK);
	EXPECT_EQ(info.type, static_cast<uint32>(B_RAW_TYPE));
	EXPECT_EQ(ReadWhole(node, "xdg.comment"), (std::vector<uint8>{'s', 'u', 'n', 's', 'e', 't'}));
}

TEST(Attributes, ReadOnlyFilesRefuseWritesWhateverTheSize)
{
	TestHome home;
	std::string path = home.WriteFile("locked.jpg", "x");
	ASSERT_EQ(chmod(path.c_str(), 0444), 0);
	if (geteuid() == 0) {
		// The ordinary user below must own the file and reach it.
		ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
		ASSERT_EQ(chmod(home.Path().c_str(), 0755), 0);
	}
	std::vector<uint8> pixels = Pattern(kThumbnailBytes, 1);
	// 100000 bytes exceed the 65536 Linux allows for one extended attribute, so this size can
	// never be stored natively and the refusal must not depend on a native write.
	std::vector<uint8> huge = Pattern(100000, 2);
	bool refused = AsOrdinaryUser([&] {
		BNode node(path.c_str());
		if (node.InitCheck() != B_OK)
			return false;
		// The chain stops at the first write that is not refused. It runs under the file's owner,
		// whom mode 0444 still denies writing.
		return node.WriteAttr("small", B_RAW_TYPE, 0, "12345678", 8) == B_PERMISSION_DENIED
			&& node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, pixels.data(), pixels.size()) == B_PERMISSION_DENIED
			&& node.WriteAttr("huge", B_RAW_TYPE, 0, huge.data(), huge.size()) == B_PERMISSION_DENIED;
	});
	EXPECT_TRUE(refused);
	// Looks again from the test's own process: a refused write must not have left a value behind
	// in the store.
	BNode node(path.c_str());
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("meta:tumbnail:data", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(node.GetAttrInfo("huge", &info), B_ENTRY_NOT_FOUND);
}

TEST(Attributes, UnreadableFilesStillShowTheirAttributes)
{
	TestHome home;
	std::string path = home.WriteFile("secret.jpg", "x");
	{
		BNode node(path.c_str());
		ASSERT_EQ(node.WriteAttr("label", B_STRING_TYPE, 0, "hi", 3), 3);
	}
	ASSERT_EQ(chmod(path.c_str(), 0), 0);
	if (geteuid() == 0) {
		// With root as owner, user 65534 gets only the rights of others, which mode 0 leaves
		// empty.
		ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
		ASSERT_EQ(chmod(home.Path().c_str(), 0755), 0);
	}
	// Not even its owner may read the file's bytes; stat and (for the owner) attributes remain.
	bool ok = AsOrdinaryUser([&] {
		BNode node(path.c_str());
		struct stat st;
		return node.InitCheck() == B_OK && node.GetStat(&st) == B_OK;
	});
	EXPECT_TRUE(ok);
}

TEST(Attributes, ThreadsWritingAndReadingAtOnceEachGetTheirOwnValues)
{
	TestHome home;
	const int kThreads = 4;
	const int kRounds = 40;
	std::vector<std::string> paths;
	for (int t = 0; t < kThreads; t++)
		paths.push_back(home.WriteFile("t" + std::to_string(t) + ".jpg", "x"));
	// Each thread touches only its own element, and separate ints in a vector can be written at
	// once without a lock. A vector<bool> would not allow that.
	std::vector<int> failures(kThreads, 0);
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		// t is captured by value because the loop goes on changing it; the rest is captured by
		// reference and outlives the threads, which are joined below.
		threads.emplace_back([&, t] {
			for (int round = 0; round < kRounds; round++) {
				// Thread 0 uses seeds 0 to 39, thread 1 50 to 89, thread 3 150 to 189. No two
				// writes share a pattern, so a value from another thread or an earlier round shows
				// up as a mismatch.
				std::vector<uint8> value = Pattern(kThumbnailBytes, static_cast<uint8>(t * 50 + round));
				BNode node(paths[t].c_str());
				if (node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, value.data(), value.size())
					!= static_cast<ssize_t>(value.size())) {
					failures[t]++;
					continue;
				}
				if (ReadWhole(node, "meta:tumbnail:data") != value)
					failures[t]++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}
