// The image list file on its own: what the reader keeps of any bytes, what the writer leaves on disk when it
// succeeds and when it cannot finish, and how a list file is recognised.
#include "ImageListFile.h"

#include <DataIO.h>
#include <Entry.h>
#include <Node.h>
#include <NodeInfo.h>

#include "TestHome.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> ReadAll(const std::string& bytes, size_t blockSize)
{
	BMemoryIO source(bytes.data(), bytes.size());
	std::vector<std::string> lines;
	EXPECT_EQ(ImageList_Read(&source, [&](const std::string& path) { lines.push_back(path); }, blockSize), B_OK);
	return lines;
}

}	// namespace

TEST(ImageListFile, ReaderKeepsWholePathLinesOnly)
{
	std::string longPath = "/" + std::string(4998, 'x') + "/";  // 5,000 bytes
	std::string tooLong = "/" + std::string(kImageListMaxLine, 'y');
	const struct {
		const char* what;
		std::string bytes;
		std::vector<std::string> lines;
	} cases[] = {
		{"empty file", "", {}},
		{"lines in order", "/a/b.jpg\n/c d/e.jpg\n", {"/a/b.jpg", "/c d/e.jpg"}},
		{"last line without a line feed", "/a.jpg\n/b.jpg", {"/a.jpg", "/b.jpg"}},
		{"empty and relative lines", "\n\nrelative.jpg\n/a.jpg\n\n", {"/a.jpg"}},
		{"a zero byte names no file", std::string("/a\0/etc/passwd\n/b\n", 18), {"/b"}},
		{"bytes kept as they are", "/caf\xc3\xa9 \"<&#%?.jpg\r\n", {"/caf\xc3\xa9 \"<&#%?.jpg\r"}},
		{"a 5,000-byte path", longPath + "\n" + longPath, {longPath, longPath}},
		{"an over-long line is dropped whole", tooLong + "\n/ok\n" + tooLong, {"/ok"}},
	};
	for (const auto& c : cases) {
		// Block sizes that cut lines anywhere, and one that holds the file whole.
		for (size_t block : {size_t(1), size_t(7), size_t(4096), size_t(64 * 1024)}) {
			if (block == 1 && c.bytes.size() > 100000)
				continue;
			EXPECT_EQ(ReadAll(c.bytes, block), c.lines) << c.what << ", blocks of " << block;
		}
	}
}

TEST(ImageListFile, WriteReplacesTheFileWithOneLinePerEntryAndTheType)
{
	TestHome home;
	std::string file = home.WriteFile("lists/old.pictavo-list", "/an/older/and/much/longer/list.jpg\n/x\n/y\n");
	std::string longPath = "/" + std::string(4998, 'p') + "/";
	ASSERT_EQ(ImageList_Write(file.c_str(), {"/a b/c.jpg", longPath}), B_OK);
	EXPECT_EQ(TestHome::ReadFile(file), "/a b/c.jpg\n" + longPath + "\n");
	BEntry entry(file.c_str());
	EXPECT_TRUE(Entry_IsImageList(&entry));

	std::vector<std::string> back;
	ASSERT_EQ(ImageList_Read(file.c_str(), [&](const std::string& path) { back.push_back(path); }), B_OK);
	EXPECT_EQ(back, (std::vector<std::string> {"/a b/c.jpg", longPath}));

	ASSERT_EQ(ImageList_Write(file.c_str(), {}), B_OK);
	EXPECT_EQ(fs::file_size(file), 0u);
	EXPECT_EQ(std::distance(fs::directory_iterator(home / "lists"), fs::directory_iterator()), 1)
		<< "no temporary file is left beside the list";
}

TEST(ImageListFile, AFailedWriteKeepsTheOldFileByteForByte)
{
	TestHome home;
	const std::string old = "/kept/one.jpg\n/kept/two.jpg\n";
	std::string file = home.WriteFile("lists/list.pictavo-list", old);

	// A path no line can hold.
	EXPECT_NE(ImageList_Write(file.c_str(), {"/fine.jpg", "/two\nlines.jpg"}), B_OK);
	EXPECT_EQ(TestHome::ReadFile(file), old);

	// A disk that fills up while the list is written (a file size limit does it even for root).
	struct rlimit saved;
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
	sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
	struct rlimit small = saved;
	small.rlim_cur = 4096;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
	std::vector<std::string> many(1000, "/a/path/that/is/long/enough/to/pass/the/limit.jpg");
	status_t status = ImageList_Write(file.c_str(), many);
	setrlimit(RLIMIT_FSIZE, &saved);
	signal(SIGXFSZ, previous);
	EXPECT_NE(status, B_OK);
	EXPECT_EQ(TestHome::ReadFile(file), old);
	EXPECT_EQ(std::distance(fs::directory_iterator(home / "lists"), fs::directory_iterator()), 1);

	// A folder in the way of the list.
	std::string folder = home.MakeFolder("a-folder");
	EXPECT_NE(ImageList_Write(folder.c_str(), {"/a.jpg"}), B_OK);
	EXPECT_TRUE(fs::is_directory(folder));
}

TEST(ImageListFile, RecognisedByTypeAndByNameOnceTheTypeIsRegistered)
{
	TestHome home;
	ASSERT_EQ(ImageList_RegisterType(), B_OK);
	EXPECT_EQ(TestHome::ReadFile(home / ".local/share/mime/packages/pictavo-imagelist.xml"),
		ImageList_TypePackage());

	std::string typed = home.WriteFile("typed", "/a.jpg\n");
	{
		BNode node(typed.c_str());
		BNodeInfo info(&node);
		ASSERT_EQ(info.SetType("application/Pictavo-ImageList"), B_OK);
	}
	std::string other = home.WriteFile("other", "/a.jpg\n");
	{
		BNode node(other.c_str());
		BNodeInfo info(&node);
		ASSERT_EQ(info.SetType("application/pictavo-imagelist-old"), B_OK);
	}
	BEntry typedEntry(typed.c_str()), otherEntry(other.c_str()), missing((home / "missing").c_str());
	EXPECT_TRUE(Entry_IsImageList(&typedEntry));
	EXPECT_FALSE(Entry_IsImageList(&otherEntry));
	EXPECT_FALSE(Entry_IsImageList(&missing));

	// A file that lost its attribute goes by its name; the database may take a moment to see a new package.
	std::string named = home.WriteFile("lost type.pictavo-list", "/a.jpg\n");
	BEntry namedEntry(named.c_str());
	bool recognised = false;
	for (int i = 0; i < 200 && !(recognised = Entry_IsImageList(&namedEntry)); i++)
		usleep(50000);
	EXPECT_TRUE(recognised);
}
