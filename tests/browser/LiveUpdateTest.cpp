// Changes on disk reaching both views through the node monitor, fast folder switching, quitting while
// thumbnails are made, and the folder tree's walk to a folder.
#include "BrowserHarness.h"
#include "ptvTumbnailWorker.h"

#include <Autolock.h>
#include <Directory.h>
#include <Node.h>
#include <Path.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace browser_test;

namespace {

// Changes real files in a test home while the browser runs, then waits until the grid, the file
// list, the folder tree and folderImages agree with the disk. The fixture chooses the view in the
// settings before the start, opens the folder and waits for its first entries, so that later
// changes have to arrive as live updates. Updates come asynchronously, so results are mostly
// polled with WaitFor, while a single read states that the value must already be there. Window
// state is read inside Read or Locked, and folderImages under its own lock as well. The
// parameterised tests run once for each view.
class Live : public Browser {
protected:
	void StartIn(bool fileList)
	{
		// The two flags are always opposites, so one view is on and the other off. They are
		// written before Start, so that the browser starts with them.
		WriteSettings([&](BMessage* settings) {
			settings->ReplaceBool("ptvWindow::ShowFolderView", fileList);
			settings->ReplaceBool("ptvWindow::ShowTumbnailView", !fileList);
		});
		// "sub" lies inside the shown folder and "elsewhere" beside it. Both are in the test home,
		// so rename() can move files between them without crossing to another file system.
		folder = PhotoFolder("photos", 3);
		home.MakeFolder("photos/sub");
		home.MakeFolder("elsewhere");
		Start();
		Open(folder);
		// Waiting here ends the first reading. Without it, a file created right after Open could
		// be found by that reading and the live update would go untested.
		if (fileList)
			ASSERT_TRUE(TestApp::WaitFor([&] { return ListCount() == 5; })) << "three photos, a folder and \"..\"";
		else
			ASSERT_TRUE(GridShows(3));
	}

	std::vector<std::string> Names(bool fileList) { return fileList ? ListNames() : GridNames(); }

	// Compares sorted copies, so the order in the view does not matter, but an entry shown twice
	// still fails, as the vectors then differ in length. It succeeds at the first match; a wrong
	// change arriving later needs a check of its own.
	bool NamesBecome(bool fileList, std::vector<std::string> expected)
	{
		std::sort(expected.begin(), expected.end());
		return TestApp::WaitFor([&] {
			std::vector<std::string> names = Names(fileList);
			std::sort(names.begin(), names.end());
			return names == expected;
		});
	}

	// Path of the shown folder, without a trailing slash; set by StartIn and empty until then.
	std::string folder;
	// The file that cellText looks for in the rewrite test; it has to be filled in before the
	// first lookup.
	node_ref node;
};

// The parameter is true for the file list and false for the grid, the same meaning as the fileList
// argument of the fixture's helpers.
class LiveInBothViews : public Live, public ::testing::WithParamInterface<bool> {};

}	// namespace

TEST_P(LiveInBothViews, CreationsRenamesMovesAndRemovalsReachTheView)
{
	const bool list = GetParam();
	StartIn(list);
	std::vector<std::string> expected = {"p01.jpg", "p02.jpg", "p03.jpg"};
	if (list) {
		expected.push_back("sub");
		expected.push_back("..");
	}
	ASSERT_TRUE(NamesBecome(list, expected));

	// A photo copied into the shown folder is added; one copied into a sub-folder is not.
	Copy("photo_b.jpg", folder + "/new.jpg");
	// deeper.jpg is never put into expected, so if it showed up, the comparisons further down
	// would fail too.
	Copy("photo_a.jpg", folder + "/sub/deeper.jpg");
	expected.push_back("new.jpg");
	ASSERT_TRUE(NamesBecome(list, expected));

	// A new name in the same folder updates the entry in place.
	ASSERT_EQ(rename((folder + "/p01.jpg").c_str(), (folder + "/renamed.jpg").c_str()), 0);
	// Index 0 still holds p01.jpg, because names have so far been added at the end only.
	expected[0] = "renamed.jpg";
	ASSERT_TRUE(NamesBecome(list, expected));
	if (!list) {
		// The label is a field apart from the cell's name, so it is polled separately; a round
		// that finds no such label returns false and is tried again.
		EXPECT_TRUE(TestApp::WaitFor([&] {
			return Read<bool>([&] {
				for (int32 i = 0; i < window->tumbnailView->CountEntries(); i++) {
					if (strcmp(window->tumbnailView->EntryAt(i)->label, "renamed.jpg") == 0)
						return true;
				}
				return false;
			});
		})) << "the label follows the name";
	}

	// Moved out into a sub-folder or elsewhere: gone; moved in from elsewhere: added.
	ASSERT_EQ(rename((folder + "/p02.jpg").c_str(), (folder + "/sub/p02.jpg").c_str()), 0);
	// The visitor is first copied outside the shown folder and then renamed into it, so that it
	// arrives as a move and not as a creation.
	Copy("photo_a.jpg", home / "elsewhere/visitor.jpg");
	ASSERT_EQ(rename((home / "elsewhere/visitor.jpg").c_str(), (folder + "/visitor.jpg").c_str()), 0);
	expected.erase(std::find(expected.begin(), expected.end(), "p02.jpg"));
	expected.push_back("visitor.jpg");
	ASSERT_TRUE(NamesBecome(list, expected));

	// Deleted: it vanishes from the view and from folderImages, so that the viewer never steps onto it.
	int32 imagesBefore = Read<int32>([&] {
		BAutolock locker(window->FolderImagesLock());
		return window->folderImages->CountItems();
	});
	ASSERT_EQ(unlink((folder + "/p03.jpg").c_str()), 0);
	expected.erase(std::find(expected.begin(), expected.end(), "p03.jpg"));
	ASSERT_TRUE(NamesBecome(list, expected));
	// Read once, without waiting: by the time the view has dropped the name, folderImages must
	// have dropped it too.
	EXPECT_EQ(Read<int32>([&] {
		BAutolock locker(window->FolderImagesLock());
		return window->folderImages->CountItems();
	}), imagesBefore - 1);
}

// The grid reads the size again, the file list the modification time (its size stays as first read).
TEST_P(LiveInBothViews, AStatChangeRefreshesTheEntry)
{
	const bool list = GetParam();
	StartIn(list);
	std::string path = folder + "/p01.jpg";
	BNode node(path.c_str());
	// Device and inode identify the file here, so the lookup in the views does not depend on its
	// name.
	node_ref nref;
	node.GetNodeRef(&nref);
	{
		// Grow the file past the next kilobyte.
		std::ofstream out(path, std::ios::app | std::ios::binary);
		out << std::string(4096, 'x');
	}
	struct utimbuf times;
	// A fixed time in the past, which the copy cannot have by chance. It is set after the block
	// above has closed the stream, since a later flush would change the modification time again.
	times.actime = times.modtime = 1234567890;
	ASSERT_EQ(utime(path.c_str(), &times), 0);
	BEntry entry(path.c_str());
	char expected[128];
	// The expected text is computed from the grown file instead of being written out, so the test
	// does not depend on the size of the sample photo.
	Entry_StringSize(&entry, NULL, expected);
	EXPECT_TRUE(TestApp::WaitFor([&] {
		return Read<bool>([&] {
			if (list) {
				// A negative index means that the node has no row; it is tested first, so that
				// RowAt is not asked for it.
				int index = window->fileListView->FindItemByNode(nref);
				return index >= 0 && window->fileListView->RowAt(index)->modificationTime == 1234567890;
			}
			int index = window->tumbnailView->FindTumbnailByNode(nref);
			return index >= 0 && strcmp(window->tumbnailView->EntryAt(index)->sizeText, expected) == 0;
		});
	})) << expected;
}

// Hard links give one node several names: a removal or rename of one name leaves the others as they are.
TEST_P(LiveInBothViews, HardLinksAreMatchedByFolderNameAndNode)
{
	const bool list = GetParam();
	StartIn(list);
	// With the two links, one inode has three names in the same folder: p01.jpg, link1.jpg and
	// link2.jpg.
	ASSERT_EQ(link((folder + "/p01.jpg").c_str(), (folder + "/link1.jpg").c_str()), 0);
	ASSERT_EQ(link((folder + "/p01.jpg").c_str(), (folder + "/link2.jpg").c_str()), 0);
	// The steps below address the links by position: link1.jpg is 3 and link2.jpg is 4. Keep this
	// order, and add further names behind them.
	std::vector<std::string> expected = {"p01.jpg", "p02.jpg", "p03.jpg", "link1.jpg", "link2.jpg"};
	if (list) {
		expected.push_back("sub");
		expected.push_back("..");
	}
	ASSERT_TRUE(NamesBecome(list, expected));

	// The last name first: a match by node alone takes the first cell or row of the node.
	ASSERT_EQ(unlink((folder + "/link2.jpg").c_str()), 0);
	// Removing position 4 leaves link1.jpg at 3, where the next step expects it; in the file list
	// "sub" and ".." move down by one.
	expected.erase(expected.begin() + 4);
	ASSERT_TRUE(NamesBecome(list, expected));
	ASSERT_EQ(rename((folder + "/link1.jpg").c_str(), (folder + "/renamed.jpg").c_str()), 0);
	expected[3] = "renamed.jpg";
	ASSERT_TRUE(NamesBecome(list, expected));
	// Moving one name out of the folder leaves the name that stays.
	ASSERT_EQ(rename((folder + "/renamed.jpg").c_str(), (home / "elsewhere/renamed.jpg").c_str()), 0);
	expected.erase(expected.begin() + 3);
	ASSERT_TRUE(NamesBecome(list, expected));
	// NamesBecome is content with the first match. Once the browser is idle, the count shows
	// whether a late update removed or added another entry.
	EXPECT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(Names(list).size(), expected.size());
}

// Cells, rows and folderImages after changes at full speed: creations, renames, rewrites in place, atomic
// replacements, hard links and removals, many of them while the entry's cell or row is still being made.
TEST_P(LiveInBothViews, AfterChurnTheViewEqualsTheFolder)
{
	const bool list = GetParam();
	StartIn(list);
	const std::string photos[2] = {TestHome::ReadFile(kData + "photo_a.jpg"), TestHome::ReadFile(kData + "photo_b.jpg")};
	// The flags choose the kind of change: O_EXCL makes a new file and fails if the name exists,
	// while O_TRUNC rewrites an existing file and keeps its node. The photo goes out in a single
	// write, which must be complete.
	auto write = [&](const std::string& path, int which, int flags) {
		int fd = open(path.c_str(), O_WRONLY | O_CREAT | flags, 0644);
		ASSERT_GE(fd, 0);
		// The leading :: reaches the system call, because the lambda itself is called write.
		ASSERT_EQ(::write(fd, photos[which].data(), photos[which].size()), ssize_t(photos[which].size()));
		close(fd);
	};
	// Few names for many steps: 1200 steps over 12 names pick each name about 100 times, so
	// changes to one file follow closely on each other.
	const int kNames = 12;
	auto name = [&](int i) { return folder + "/c" + std::to_string(i) + ".jpg"; };
	// A fixed seed and a generator of its own repeat the same steps in each run. The upper bits
	// are used, as the low bits of such a generator repeat quickly. The first call turns 20 into
	// 595480765; shifted by 16 that is 9086, and modulo 12 it is 2, so the first name is c2.jpg.
	unsigned seed = 20;
	auto next = [&](int range) {
		seed = seed * 1103515245 + 12345;
		return int((seed >> 16) % unsigned(range));
	};
	// A fixed amount of work, not a time: a slow machine takes longer, but does the same.
	for (int op = 0; op < 1200; op++) {
		std::string a = name(next(kNames));
		std::string b = name(next(kNames));
		// This depends on the earlier steps alone, not on the browser, so the branches taken and
		// the numbers drawn in them stay the same from run to run.
		bool exists = access(a.c_str(), F_OK) == 0;
		switch (next(6)) {
			case 0:
				if (!exists)
					write(a, next(2), O_EXCL);
				break;
			// A rename onto an existing name replaces that file, so one name vanishes and the
			// other changes its node. If both names are the same file, rename() does nothing.
			case 1:
				if (exists)
					rename(a.c_str(), b.c_str());
				break;
			// The node stays and the contents change, for each hard link to the file as well.
			case 2:
				if (exists)
					write(a, next(2), O_TRUNC);
				break;
			case 3: {
				// The atomic replacement: the name stays, or appears if it was missing, but
				// belongs to a new node. The temporary name does not end in .jpg, so before the
				// rename it is no picture name.
				std::string temporary = folder + "/.c.tmp";
				write(temporary, next(2), O_TRUNC);
				ASSERT_EQ(rename(temporary.c_str(), a.c_str()), 0);
				break;
			}
			// link() fails when the second name is taken; that result is ignored on purpose, as
			// the folder is read afresh at the end.
			case 4:
				if (exists)
					link(a.c_str(), b.c_str());
				break;
			case 5:
				unlink(a.c_str());
				break;
		}
	}

	// What the folder holds now, name and node.
	std::vector<std::pair<std::string, ino_t>> onDisk;
	for (const auto& entry : fs::directory_iterator(folder)) {
		struct stat st;
		ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
		// The file list is expected to show everything in the folder, "sub" included, and the grid
		// the .jpg files.
		if (list || entry.path().extension() == ".jpg")
			onDisk.emplace_back(entry.path().filename().string(), st.st_ino);
	}
	// directory_iterator leaves out "..", but the file list has a row for it, so it is added by
	// hand with the parent folder's node.
	if (list) {
		struct stat st;
		ASSERT_EQ(stat((folder + "/..").c_str(), &st), 0);
		onDisk.emplace_back("..", st.st_ino);
	}
	// Both sides are sorted by name, then node. The equality test and the binary searches below
	// rely on it.
	std::sort(onDisk.begin(), onDisk.end());
	auto shown = [&] {
		return Read<std::vector<std::pair<std::string, ino_t>>>([&] {
			std::vector<std::pair<std::string, ino_t>> entries;
			if (list) {
				for (int32 i = 0; i < window->fileListView->CountItems(); i++)
					entries.emplace_back(window->fileListView->RowAt(i)->name, window->fileListView->RowAt(i)->node.node);
			} else {
				for (int32 i = 0; i < window->tumbnailView->CountEntries(); i++)
					entries.emplace_back(window->tumbnailView->EntryAt(i)->name, window->tumbnailView->EntryAt(i)->node.node);
			}
			std::sort(entries.begin(), entries.end());
			return entries;
		});
	};
	bool equal = TestApp::WaitFor([&] { return shown() == onDisk; }, 60000000);
	// Read again for the failure message. A name shown with an old node appears twice, as in "
	// +c3.jpg -c3.jpg". A duplicate entry makes the vectors unequal but adds nothing to the text,
	// because each copy is found on disk.
	std::vector<std::pair<std::string, ino_t>> last = shown();
	std::string difference;
	for (const auto& entry : last)
		if (!std::binary_search(onDisk.begin(), onDisk.end(), entry))
			difference += " +" + entry.first;
	for (const auto& entry : onDisk)
		if (!std::binary_search(last.begin(), last.end(), entry))
			difference += " -" + entry.first;
	ASSERT_TRUE(equal) << "shown but not in the folder (+), in the folder but not shown (-):" << difference;

	// Each cell shows the picture the file holds now, and the viewer's list holds no file that is gone.
	if (!list) {
		// Names and nodes can match before the last thumbnails are made again, so the pixel sizes
		// get a wait of their own.
		EXPECT_TRUE(TestApp::WaitFor([&] {
			return Read<bool>([&] {
				for (int32 i = 0; i < window->tumbnailView->CountEntries(); i++) {
					ptvTumbnailItem* cell = window->tumbnailView->EntryAt(i);
					std::string content = TestHome::ReadFile(folder + "/" + cell->name);
					// photo_a is 288 x 180; any other content is taken for photo_b, 180 x 320.
					const char* dimension = content == photos[0] ? "288x180" : "180x320";
					if (strcmp(cell->dimensionText, dimension) != 0)
						return false;
				}
				return true;
			});
		}));
	}
	// This checks one direction: each listed file must exist. It does not check that each file in
	// the folder is listed.
	Locked([&] {
		BAutolock locker(window->FolderImagesLock());
		for (int32 i = 0; i < window->folderImages->CountItems(); i++) {
			BEntry entry(static_cast<entry_ref*>(window->folderImages->ItemAt(i)));
			EXPECT_TRUE(entry.Exists()) << static_cast<entry_ref*>(window->folderImages->ItemAt(i))->name;
		}
	});
}

// The suffix names the view in the test's name, for example
// Views/LiveInBothViews.AStatChangeRefreshesTheEntry/Grid for false.
INSTANTIATE_TEST_SUITE_P(Views, LiveInBothViews, ::testing::Values(false, true),
	[](const ::testing::TestParamInfo<bool>& info) { return info.param ? "FileList" : "Grid"; });

TEST_F(Live, ARewrittenFileGetsItsNewThumbnailAndPixelSize)
{
	StartIn(false);
	const std::string path = folder + "/p01.jpg";
	// Looks the cell up by node and gives an empty string if there is none, which equals no pixel
	// size.
	auto cellText = [&] {
		return Read<std::string>([&] {
			int index = window->tumbnailView->FindTumbnailByNode(node);
			return index < 0 ? std::string() : std::string(window->tumbnailView->EntryAt(index)->dimensionText);
		});
	};
	struct stat st;
	ASSERT_EQ(stat(path.c_str(), &st), 0);
	node = node_ref(static_cast<int32>(st.st_dev), st.st_ino);
	// Read without waiting: once StartIn has returned, the cell must already have its pixel size.
	ASSERT_EQ(cellText(), "288x180");
	// In place: the same node, new contents of another size (photo_b is 180 x 320, upright).
	const std::string other = TestHome::ReadFile(kData + "photo_b.jpg");
	// Without O_CREAT and with O_TRUNC the existing inode is rewritten, so the node noted above
	// still finds the cell.
	int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, other.data(), other.size()), ssize_t(other.size()));
	close(fd);
	EXPECT_TRUE(TestApp::WaitFor([&] { return cellText() == "180x320"; })) << cellText();
	// The rewrite must refresh the existing cell and not add a fourth.
	EXPECT_EQ(GridCount(), 3);
}

TEST_F(Live, FolderImagesFollowRemovalsAndRenamesAndTheCountFollowsRemovals)
{
	StartIn(false);
	// The names are returned in list order, unsorted, so the comparisons below check positions
	// too.
	auto images = [&] {
		return Read<std::vector<std::string>>([&] {
			BAutolock locker(window->FolderImagesLock());
			std::vector<std::string> names;
			for (int32 i = 0; i < window->folderImages->CountItems(); i++)
				names.push_back(static_cast<entry_ref*>(window->folderImages->ItemAt(i))->name);
			return names;
		});
	};
	ASSERT_EQ(images(), (std::vector<std::string>{"p01.jpg", "p02.jpg", "p03.jpg"}));
	ASSERT_EQ(rename((folder + "/p02.jpg").c_str(), (folder + "/renamed.jpg").c_str()), 0);
	EXPECT_TRUE(TestApp::WaitFor([&] {
		// The renamed image keeps its place in the middle, although its new name would sort after
		// p03.jpg.
		return images() == std::vector<std::string>{"p01.jpg", "renamed.jpg", "p03.jpg"};
	}));
	ASSERT_EQ(unlink((folder + "/p01.jpg").c_str()), 0);
	EXPECT_TRUE(TestApp::WaitFor([&] {
		return images() == std::vector<std::string>{"renamed.jpg", "p03.jpg"};
	}));
	// The status text is polled separately from the list. Three images less the removed one make
	// two; the rename does not count.
	EXPECT_TRUE(TestApp::WaitFor([&] { return Status() == "2 images"; })) << Status();
}

TEST_F(Live, SwitchingFoldersQuicklyLeavesOnlyTheLastFoldersEntries)
{
	// Folder a has 12 photos and b has 3 plus the two copies, so the right end result is 5
	// entries.
	std::string a = PhotoFolder("a", 12);
	std::string b = PhotoFolder("b", 3);
	for (const char* name : {"b1.jpg", "b2.jpg"})
		Copy("small.png", b + "/" + name);
	Start();
	// There is no wait between the ten openings, so entries of an earlier folder may still be on
	// their way when the next one opens. The last one opened is b.
	for (int round = 0; round < 5; round++) {
		Open(a);
		Open(b);
	}
	ASSERT_TRUE(GridShows(5));
	// The count of 5 may be reached before late results of folder a arrive; when the browser is
	// idle, any that slipped in would be seen.
	ASSERT_TRUE(TestApp::WaitForIdle());
	std::vector<std::string> names = GridNames();
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"b1.jpg", "b2.jpg", "p01.jpg", "p02.jpg", "p03.jpg"}));
	Locked([&] {
		BAutolock locker(window->FolderImagesLock());
		EXPECT_EQ(window->folderImages->CountItems(), 5);
		for (int32 i = 0; i < window->folderImages->CountItems(); i++) {
			entry_ref* ref = static_cast<entry_ref*>(window->folderImages->ItemAt(i));
			BEntry entry(ref);
			BPath path;
			entry.GetPath(&path);
			// rfind with position 0 tests whether the path begins with b. Names alone would not
			// do, as p01.jpg to p03.jpg exist in both folders.
			EXPECT_EQ(std::string(path.Path()).rfind(b, 0), 0u) << path.Path();
		}
	});
}

TEST_F(Live, QuittingWhileThumbnailsAreMadeEndsCleanly)
{
	// Large enough photos that the worker is still busy when the application quits.
	std::string folder = home.MakeFolder("many");
	std::string large;
	for (auto& entry : fs::recursive_directory_iterator("/usr/share/wallpapers")) {
		std::string path = entry.path().string();
		if (path.find("5120x2880.jpg") != std::string::npos) {
			large = path;
			break;
		}
	}
	// If no such wallpaper is installed, the small sample photo is copied instead.
	for (int i = 0; i < 30; i++)
		fs::copy_file(large.empty() ? kData + "photo_a.jpg" : large, folder + "/big" + std::to_string(i) + ".jpg");
	// One decoding thread: a pool of many would finish all 30 at once and publish them together, and the
	// quit would then come after the work instead of in the middle of it. The pool's own stop is tested apart.
	struct OneThread {
		// The setting is static and would carry over into later tests, so the destructor puts it
		// back to 0, also when an ASSERT leaves the test early.
		OneThread() { ptvTumbnailWorker::SetDecodeThreads(1); }
		~OneThread() { ptvTumbnailWorker::SetDecodeThreads(0); }
	} oneThread;
	Start();
	Open(folder);
	ASSERT_TRUE(TestApp::WaitFor([&] { return GridCount() >= 1; }));
	// At least one cell but fewer than 30 shows that the quit falls in the middle of the work.
	EXPECT_LT(GridCount(), 30);
	Stop();	// quits the application and waits for it; the worker must end without touching the grid
}

TEST_F(Live, GoToWalksTheTreeDownAndSelectsTheFolder)
{
	std::string deep = home.MakeFolder("one/two/three");
	Copy("photo_a.jpg", deep + "/inside.jpg");
	Start();
	Locked([&] {
		entry_ref ref;
		get_ref_for_path(deep.c_str(), &ref);
		// The selection is checked within the same Locked call, so GoTo must have read the levels
		// on the way by the time it returns.
		window->treeView->GoTo(ref);
		ptvTreeItem* row = window->treeView->RowAt(window->treeView->CurrentSelection(0));
		ASSERT_NE(row, nullptr);
		EXPECT_STREQ(row->name.String(), "three");
		EXPECT_TRUE(row->childrenRead);
	});
	// The tree's selection opens the folder.
	ASSERT_TRUE(TestApp::WaitFor([&] {
		return Read<std::string>([&] { return std::string(window->Title()); }) == "Pictavo - " + deep;
	}));
	ASSERT_TRUE(GridShows(1));

	// A file: the walk ends at its folder and the selection stays.
	Locked([&] {
		// "three" is still selected here. GoTo moves to "two", and the file inside "three" must
		// then leave "two" selected. The last check shows that the first GoTo did move the
		// selection; without it, the comparison would also pass if GoTo did nothing.
		int32 before = window->treeView->CurrentSelection(0);
		entry_ref ref;
		get_ref_for_path((home / "one/two").c_str(), &ref);
		window->treeView->GoTo(ref);
		entry_ref file;
		get_ref_for_path((deep + "/inside.jpg").c_str(), &file);
		int32 folderRow = window->treeView->CurrentSelection(0);
		window->treeView->GoTo(file);
		EXPECT_EQ(window->treeView->CurrentSelection(0), folderRow);
		EXPECT_NE(folderRow, before);
	});
}

TEST_F(Live, ARefsMessageWithThreeFoldersOpensTheFirst)
{
	std::string first = PhotoFolder("first", 2);
	std::string second = PhotoFolder("second", 3);
	Start();
	BMessage refs(B_REFS_RECEIVED);
	// The order of the refs matters, as the first one is to be opened. The folders hold 2 and 3
	// photos, so the grid's count also tells which one it was.
	for (const std::string& path : {first, second, home.Path()}) {
		entry_ref ref;
		get_ref_for_path(path.c_str(), &ref);
		refs.AddRef("refs", &ref);
	}
	be_app->PostMessage(&refs);
	ASSERT_TRUE(TestApp::WaitFor([&] {
		return Read<std::string>([&] { return std::string(window->Title()); }) == "Pictavo - " + first;
	}));
	ASSERT_TRUE(GridShows(2));

	// A drop on the application takes the same road.
	BMessage drop(B_SIMPLE_DATA);
	entry_ref ref;
	get_ref_for_path(second.c_str(), &ref);
	drop.AddRef("refs", &ref);
	be_app->PostMessage(&drop);
	ASSERT_TRUE(TestApp::WaitFor([&] {
		return Read<std::string>([&] { return std::string(window->Title()); }) == "Pictavo - " + second;
	}));
	ASSERT_TRUE(GridShows(3));
}

TEST_F(Live, ExpandingARowReadsItsSubFoldersOnceOnAThreadOfItsOwn)
{
	home.MakeFolder("tree/a");
	home.MakeFolder("tree/b");
	home.MakeFolder("tree/b/inner");
	Copy("photo_a.jpg", home / "tree/not_a_folder.jpg");
	Start();
	// Gives the row with this ref, or NULL if the tree has none at the moment.
	auto rowOf = [&](const std::string& path) {
		entry_ref ref;
		get_ref_for_path(path.c_str(), &ref);
		for (int32 i = 0; i < window->treeView->CountItems(); i++) {
			if (window->treeView->RowAt(i)->ref == ref)
				return window->treeView->RowAt(i);
		}
		return static_cast<ptvTreeItem*>(NULL);
	};
	auto children = [&](ptvTreeItem* row) {
		return window->treeView->FullListNumberOfSubitems(row);
	};
	// Kept outside the lambda because the later steps use the same row; the row has to stay in the
	// tree until the end of the test.
	ptvTreeItem* tree = NULL;
	Locked([&] {
		tree = rowOf(home / "tree");
		ASSERT_NE(tree, nullptr) << "the start folder's sub-folders are in the tree";
		EXPECT_FALSE(tree->childrenRead);
		window->treeView->Expand(tree);
	});
	// Checked again, since an ASSERT inside the lambda leaves only the lambda and the test would
	// go on with a null row.
	ASSERT_NE(tree, nullptr);
	ASSERT_TRUE(TestApp::WaitFor([&] {
		// Both conditions are needed: a count of zero alone does not show that the sub-folders
		// were read.
		return Read<bool>([&] { return window->treeView->CountRunningExpansions() == 0 && tree->childrenRead; });
	}));
	int32 read = Read<int32>([&] { return children(tree); });
	EXPECT_EQ(read, 2) << "a and b, not the photo";
	Locked([&] {
		window->treeView->Collapse(tree);
		window->treeView->Expand(tree);
	});
	// Waits for any second reading to end, so that its rows would be in the count compared next.
	ASSERT_TRUE(TestApp::WaitFor([&] { return Read<bool>([&] { return window->treeView->CountRunningExpansions() == 0; }); }));
	EXPECT_EQ(Read<int32>([&] { return children(tree); }), read) << "a second opening adds nothing";

	Locked([&] {
		// Called directly with a width of 180, which column 2 has to take over.
		window->treeView->FrameResized(180, window->treeView->Bounds().Height());
		EXPECT_EQ(window->treeView->ColumnAt(2)->Width(), 180);
	});
}

TEST_F(Live, TheRootFolderIsAnOrdinaryFolderHere)
{
	// The file list is switched on because the check needs the root's folders, and the grid shows
	// pictures.
	WriteSettings([](BMessage* settings) {
		settings->ReplaceBool("ptvWindow::ShowFolderView", true);
		settings->ReplaceBool("ptvWindow::ShowTumbnailView", false);
	});
	Start();
	Open("/");
	ASSERT_TRUE(TestApp::WaitFor([&] {
		std::vector<std::string> names = ListNames();
		// "usr" stands for the root's folders; the second condition makes sure that the reading
		// has also finished.
		return std::find(names.begin(), names.end(), "usr") != names.end()
			&& !Read<bool>([&] { return window->IsLoading(); });
	})) << "opening \"/\" lists its folders";
	EXPECT_EQ(Read<std::string>([&] { return std::string(window->Title()); }), "Pictavo - /");
}

TEST_F(Live, ShowImagesOnlyReloadsOnlyTheFileList)
{
	std::string photos = PhotoFolder("photos", 3);
	home.MakeFolder("photos/sub");
	Start();
	Open(photos);
	ASSERT_TRUE(GridShows(3));
	// The pointers are kept for comparison only. The same addresses in the same order mean that
	// the cells were not made anew.
	std::vector<ptvTumbnailItem*> before = Read<std::vector<ptvTumbnailItem*>>([&] {
		std::vector<ptvTumbnailItem*> items;
		for (int32 i = 0; i < window->tumbnailView->CountEntries(); i++)
			items.push_back(window->tumbnailView->EntryAt(i));
		return items;
	});
	window->PostMessage(PTV_CMD_SHOW_IMAGES_ONLY);
	ASSERT_TRUE(TestApp::WaitFor([&] { return !Read<bool>([&] { return window->IsLoading(); }); }));
	// IsLoading may still be false because the command has not been handled yet, so the test also
	// waits for the browser to be idle.
	ASSERT_TRUE(TestApp::WaitForIdle());
	Locked([&] {
		EXPECT_TRUE(window->fileListView->showImagesOnly);
		// Stops before the loop if the count is wrong, as the loop asks for entries 0 to 2.
		ASSERT_EQ(window->tumbnailView->CountEntries(), 3);
		for (int32 i = 0; i < 3; i++)
			EXPECT_EQ(window->tumbnailView->EntryAt(i), before[i]) << "the grid kept its cells";
	});
	window->PostMessage(PTV_CMD_SHOW_FOLDER_VIEW);
	ASSERT_TRUE(TestApp::WaitFor([&] {
		std::vector<std::string> names = ListNames();
		std::sort(names.begin(), names.end());
		// An exact comparison, so "sub" and ".." must both be missing from the list.
		return names == std::vector<std::string>({"p01.jpg", "p02.jpg", "p03.jpg"});
	})) << "images only: no folders, not even \"..\"";
}
