// The folder tree as a user meets it (rows following the disk live, names as wide as the pane from the start) and hidden files, left out of the tree, the grid and the file list until
// View > "Show Hidden Files" shows them.
#include "BrowserHarness.h"

#include <Bitmap.h>
#include <CLVColumn.h>
#include <MenuBar.h>
#include <MenuItem.h>

#include <stdio.h>

#include <algorithm>

using namespace browser_test;

namespace {

class Tree : public Browser {
protected:
	ptvTreeItem* RowOf(const std::string& path)
	{
		entry_ref ref;
		get_ref_for_path(path.c_str(), &ref);
		for (int32 i = 0; i < window->treeView->FullListCountItems(); i++) {
			ptvTreeItem* row = dynamic_cast<ptvTreeItem*>(window->treeView->FullListItemAt(i));
			if (row != NULL && row->ref == ref)
				return row;
		}
		return NULL;
	}

	// The names of the rows directly under the row of path, in tree order (window locked by the caller).
	std::vector<std::string> ChildNames(const std::string& path)
	{
		std::vector<std::string> names;
		ptvTreeItem* row = RowOf(path);
		if (row == NULL)
			return names;
		int32 index = window->treeView->FullListIndexOf(row);
		for (int32 i = index + 1; i < window->treeView->FullListCountItems(); i++) {
			CLVListItem* below = window->treeView->FullListItemAt(i);
			if (below->OutlineLevel() <= row->OutlineLevel())
				break;
			if (below->OutlineLevel() == row->OutlineLevel() + 1)
				names.push_back(static_cast<ptvTreeItem*>(below)->name.String());
		}
		return names;
	}

	bool ChildrenBecome(const std::string& path, const std::vector<std::string>& expected)
	{
		return TestApp::WaitFor([&] {
			return Read<std::vector<std::string>>([&] { return ChildNames(path); }) == expected;
		});
	}

	void ExpandAndWait(const std::string& path)
	{
		Locked([&] {
			ptvTreeItem* row = RowOf(path);
			ASSERT_NE(row, nullptr) << path;
			window->treeView->Expand(row);
		});
		ASSERT_TRUE(TestApp::WaitFor([&] {
			return Read<bool>([&] {
				ptvTreeItem* row = RowOf(path);
				return window->treeView->CountRunningExpansions() == 0 && row != NULL && row->childrenRead;
			});
		}));
	}
};

}	// namespace

TEST_F(Tree, ExpandedRowsFollowFoldersMadeRenamedAndRemovedOnDisk)
{
	home.MakeFolder("tree/b");
	home.MakeFolder("tree/d");
	Start();
	ExpandAndWait(home / "tree");
	ASSERT_TRUE(ChildrenBecome(home / "tree", {"b", "d"}));

	ASSERT_EQ(mkdir((home / "tree/c").c_str(), 0755), 0);
	EXPECT_TRUE(ChildrenBecome(home / "tree", {"b", "c", "d"})) << "a new folder takes its place in name order";
	ASSERT_EQ(rename((home / "tree/b").c_str(), (home / "tree/e").c_str()), 0);
	EXPECT_TRUE(ChildrenBecome(home / "tree", {"c", "d", "e"}));
	ASSERT_EQ(rmdir((home / "tree/d").c_str()), 0);
	EXPECT_TRUE(ChildrenBecome(home / "tree", {"c", "e"}));
	// Files and hidden folders make no rows.
	home.WriteFile("tree/notes.txt", "x");
	ASSERT_EQ(mkdir((home / "tree/.cache").c_str(), 0755), 0);
	ASSERT_EQ(mkdir((home / "tree/f").c_str(), 0755), 0);
	EXPECT_TRUE(ChildrenBecome(home / "tree", {"c", "e", "f"}));

	// A folder moved in from elsewhere, and a deeper level that was read too.
	home.MakeFolder("outside/g");
	ExpandAndWait(home / "tree/c");
	ASSERT_EQ(rename((home / "outside/g").c_str(), (home / "tree/c/g").c_str()), 0);
	EXPECT_TRUE(ChildrenBecome(home / "tree/c", {"g"}));
}

TEST_F(Tree, NamesUseThePanesWidthBeforeAnyResize)
{
	std::string folder = home.MakeFolder("a_folder_with_a_name_long_enough_to_be_cut_at_one_hundred_fifty_px");
	Start();
	Open(folder);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(folder.c_str(), &ref), B_OK);
	Locked([&] { window->treeView->GoTo(ref); });
	ASSERT_TRUE(TestApp::WaitForIdle());
	// Before any resize by the user, the name column is as wide as the tree.
	EXPECT_EQ(Read<float>([&] { return window->treeView->ColumnAt(2)->Width(); }),
		Read<float>([&] { return window->treeView->Bounds().Width(); }));
}

TEST_F(Tree, HiddenFilesAreLeftOutUntilShownAndTheChoiceIsKept)
{
	std::string folder = PhotoFolder("photos", 2);
	Copy("photo_a.jpg", folder + "/.hidden.jpg");
	home.MakeFolder("photos/.thumbs");
	home.MakeFolder("photos/visible");
	Start();
	Open(folder);
	ASSERT_TRUE(GridShows(2));
	EXPECT_EQ(GridNames(), (std::vector<std::string>{"p01.jpg", "p02.jpg"}));
	EXPECT_EQ(Read<int32>([&] { return window->folderImages->CountItems(); }), 2);
	ExpandAndWait(folder);
	EXPECT_TRUE(ChildrenBecome(folder, {"visible"}));

	// View > "Show Hidden Files" (Ctrl+H) shows them everywhere, and is remembered.
	BMenuItem* item = Read<BMenuItem*>([&] { return window->KeyMenuBar()->FindItem("Show Hidden Files"); });
	ASSERT_NE(item, nullptr);
	EXPECT_EQ(Read<char>([&] { return item->Shortcut(); }), 'H');
	EXPECT_FALSE(Read<bool>([&] { return item->IsMarked(); }));
	TestApp::Key(window, 'h', B_COMMAND_KEY);
	ASSERT_TRUE(GridShows(3));
	EXPECT_EQ(GridNames(), (std::vector<std::string>{".hidden.jpg", "p01.jpg", "p02.jpg"}));
	EXPECT_TRUE(ChildrenBecome(folder, {".thumbs", "visible"}));
	EXPECT_TRUE(Read<bool>([&] { return item->IsMarked(); }));
	bool stored = false;
	Locked([&] { static_cast<ptvApplication*>(be_app)->GetSettingBool("ptvWindow::ShowHiddenFiles", &stored); });
	EXPECT_TRUE(stored);

	// The file list leaves them out too once they are hidden again.
	TestApp::Key(window, 'h', B_COMMAND_KEY);
	ASSERT_TRUE(GridShows(2));
	EXPECT_TRUE(ChildrenBecome(folder, {"visible"}));
	Locked([&] { window->PostMessage(PTV_CMD_SHOW_FOLDER_VIEW); });
	ASSERT_TRUE(TestApp::WaitFor([&] { return ListCount() == 4; }));
	std::vector<std::string> names = ListNames();
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"..", "p01.jpg", "p02.jpg", "visible"}));
}

// The selected row only highlights its name: its expander cell keeps the cell's light colour, so the latch is
// drawn in the same dark grey as when the row is not selected (it was once white on white there).
TEST_F(Tree, TheSelectedRowKeepsAVisibleExpander)
{
	home.MakeFolder("chosen/inner");
	std::string chosen = home / "chosen";
	Start();
	Open(chosen);
	auto goTo = [&](const std::string& path) {
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		Locked([&] { window->treeView->GoTo(ref); });
		// Rows are read on threads of their own: wait until every one has been, and drawn.
		ASSERT_TRUE(TestApp::WaitFor([&] {
			return Read<bool>([&] { return window->treeView->CountRunningExpansions() == 0; });
		}));
		ASSERT_TRUE(TestApp::WaitForIdle());
	};
	// The latch's pixels in the row's expander cell (the first column, indented by the row's level).
	auto latchPixels = [&] {
		BRect cell;
		Locked([&] {
			ptvTreeItem* row = RowOf(chosen);
			ASSERT_NE(row, nullptr);
			BRect frame = window->treeView->ItemFrame(window->treeView->IndexOf(row));
			float left = row->OutlineLevel() * 20;
			cell = window->treeView->ConvertToScreen(BRect(left, frame.top, left + 19, frame.bottom));
			cell.OffsetBy(-window->Frame().left, -window->Frame().top);
		});
		std::unique_ptr<BBitmap> shown = TestApp::Capture(window);
		int count = 0;
		for (int y = static_cast<int>(cell.top); shown && y <= cell.bottom; y++) {
			for (int x = static_cast<int>(cell.left); x <= cell.right; x++)
				count += TestApp::PixelAt(shown.get(), x, y) == make_color(96, 96, 96);
		}
		return count;
	};
	goTo(chosen);
	ASSERT_TRUE(Read<bool>([&] { return RowOf(chosen)->IsSelected() && RowOf(chosen)->IsExpanded(); }));
	int selected = 0;
	EXPECT_TRUE(TestApp::WaitFor([&] { return (selected = latchPixels()) > 5; })) << "no latch on the selected row";
	// The row just below is selected instead: the same row, the same latch, not selected.
	goTo(home / "chosen/inner");
	ASSERT_FALSE(Read<bool>([&] { return RowOf(chosen)->IsSelected(); }));
	int unselected = 0;
	EXPECT_TRUE(TestApp::WaitFor([&] { return (unselected = latchPixels()) > 5; })) << "no latch on another row";
	EXPECT_EQ(selected, unselected);
}
