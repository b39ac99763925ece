// The file list's choice of rows, their order under each sort key, and their texts, on real files.
#include "ptvFileListView.h"
#include "TestHome.h"

#include <CLVContainerView.h>
#include <Directory.h>
#include <Entry.h>
#include <Node.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kData = TEST_DATA_DIR "/browser/";

// The list is used without a window, so the tests call it directly and take no lock. Each test
// starts with an empty folder and a new list; rows come only from Show().
class FileList : public ::testing::Test {
protected:
	void SetUp() override
	{
		folder = home.MakeFolder("shown");
		list = new ptvFileListView();
	}

	void TearDown() override
	{
		// The list is not in a window: its container (which holds it) is deleted directly, rows first.
		list->CleanListContent();
		delete list->Container();
	}

	// Puts a file on disk but no row in the list. An existing target makes copy_file throw, so
	// names within a test must differ.
	std::string Copy(const char* file, const std::string& as)
	{
		std::string target = folder + "/" + as;
		fs::copy_file(kData + file, target);
		return target;
	}

	// Offers one entry of the folder to the list, which decides by its settings whether and where
	// a row appears. The entry is made without following links, so for a symbolic link the list is
	// handed the link itself.
	void Show(const std::string& name)
	{
		BEntry entry((folder + "/" + name).c_str());
		BNode node(&entry);
		node_ref nref;
		node.GetNodeRef(&nref);
		list->ShowFolderEaner(&entry, const_cast<char*>(name.c_str()), nref);
	}

	std::vector<std::string> Names()
	{
		std::vector<std::string> names;
		for (int32 i = 0; i < list->CountItems(); i++)
			names.push_back(list->RowAt(i)->name);
		return names;
	}

	TestHome home;
	std::string folder;
	ptvFileListView* list;
};

}	// namespace

TEST_F(FileList, FoldersFirstThenNamesWithoutRegardToCase)
{
	Copy("photo_a.jpg", "A.jpg");
	Copy("small.png", "a.png");
	fs::create_directory(folder + "/b");
	list->showFoldersFirst = true;
	for (const char* name : {"A.jpg", "a.png", "b"})
		Show(name);
	std::vector<std::string> names = Names();
	ASSERT_EQ(names.size(), 3u);
	// By name "b" would come after both files, and it arrived last, so only the folder rule can
	// put it first.
	EXPECT_EQ(names[0], "b");
	// A.jpg and a.png compare equal; equal rows keep their arrival order.
	EXPECT_EQ(names[1], "A.jpg");
	EXPECT_EQ(names[2], "a.png");

	ptvFileListItem* folderRow = list->RowAt(0);
	EXPECT_STREQ(folderRow->sizeText, "-");
	EXPECT_EQ(folderRow->size, 0);
}

TEST_F(FileList, ListsFoldersAndImagesOnly)
{
	Copy("photo_a.jpg", "photo.jpg");
	Copy("notes.txt", "notes.txt");
	fs::create_directory(folder + "/sub");
	fs::create_directory_symlink(folder + "/sub", folder + "/link_to_sub");
	for (const char* name : {"photo.jpg", "notes.txt", "sub", "link_to_sub"})
		Show(name);
	std::vector<std::string> names = Names();
	// The link to a folder is grouped with the folders. By name alone "photo.jpg" would stand
	// before "sub", so folders come first here without the setting being touched.
	EXPECT_EQ(names, (std::vector<std::string>{"link_to_sub", "sub", "photo.jpg"}));

	list->CleanListContent();
	list->showImagesOnly = true;
	for (const char* name : {"photo.jpg", "notes.txt", "sub", "link_to_sub"})
		Show(name);
	EXPECT_EQ(Names(), (std::vector<std::string>{"photo.jpg"}));
}

TEST_F(FileList, SizeAndTimeKeysPutLargestAndNewestFirst)
{
	Copy("photo_a.jpg", "middle.jpg");
	Copy("small.png", "smallest.png");
	Copy("photo_b.jpg", "largest.jpg");
	fs::create_directory(folder + "/folder");
	// Distinct modification times: smallest newest.
	struct utimbuf times;
	// The times become 1000000, 1000100 and 1000200 seconds, so the largest file is the oldest.
	// Size order and time order are then exact opposites, and a mix-up of the two keys cannot
	// pass.
	const char* order[] = {"largest.jpg", "middle.jpg", "smallest.png"};
	for (int i = 0; i < 3; i++) {
		times.actime = times.modtime = 1000000 + i * 100;
		utime((folder + "/" + order[i]).c_str(), &times);
	}
	list->SetSortKey(2);
	for (const char* name : {"middle.jpg", "folder", "smallest.png", "largest.jpg"})
		Show(name);
	// A folder counts as size 0 and goes last under this key, although folders led the list in
	// name order with the same default settings.
	EXPECT_EQ(Names(), (std::vector<std::string>{"largest.jpg", "middle.jpg", "smallest.png", "folder"}));

	list->CleanListContent();
	list->SetSortKey(3);
	for (const char* name : {"middle.jpg", "smallest.png", "largest.jpg"})
		Show(name);
	EXPECT_EQ(Names(), (std::vector<std::string>{"smallest.png", "middle.jpg", "largest.jpg"}));
}

TEST_F(FileList, DescendingInsertionLandsBeforeTheFirstSmallerRow)
{
	for (const char* name : {"c.jpg", "a.jpg", "b.jpg"})
		Copy("photo_a.jpg", name);
	list->showFoldersFirst = false;
	list->SetSortMode(1, Descending);
	for (const char* name : {"c.jpg", "a.jpg", "b.jpg"})
		Show(name);
	// Traced: "a.jpg" finds no smaller row and goes to the end after "c.jpg"; "b.jpg" then stops
	// at "a.jpg" and is inserted before it.
	EXPECT_EQ(Names(), (std::vector<std::string>{"c.jpg", "b.jpg", "a.jpg"}));
}

TEST_F(FileList, RenameUpdatesTheRowInPlaceAndRemovalFindsItByNode)
{
	for (const char* name : {"a.jpg", "m.jpg", "z.jpg"})
		Copy("photo_a.jpg", name);
	for (const char* name : {"a.jpg", "m.jpg", "z.jpg"})
		Show(name);
	// The node is noted before the rename. A rename within a file system keeps the node, so the
	// same reference still finds the row afterwards.
	BNode node((folder + "/a.jpg").c_str());
	node_ref nref;
	node.GetNodeRef(&nref);
	ASSERT_EQ(rename((folder + "/a.jpg").c_str(), (folder + "/zz.jpg").c_str()), 0);

	int index = list->FindItemByNode(nref);
	ASSERT_EQ(index, 0);
	entry_ref ref;
	get_ref_for_path((folder + "/zz.jpg").c_str(), &ref);
	list->UpdateItem(index, &ref, const_cast<char*>("zz.jpg"));
	// The row is not sorted again: by name "zz.jpg" would belong at the end.
	EXPECT_EQ(Names(), (std::vector<std::string>{"zz.jpg", "m.jpg", "z.jpg"})) << "renamed at its old place";

	list->RemoveItemInside(list->FindItemByNode(nref));
	EXPECT_EQ(Names(), (std::vector<std::string>{"m.jpg", "z.jpg"}));
	// Only the row was removed; the file is still on disk, and -1 reports that no row has its
	// node.
	EXPECT_EQ(list->FindItemByNode(nref), -1);
}
