// The image list window inside the running program: what reaches the list (the grid's commands, drops, list
// files), what leaves it (saved files, the selection handler, plug-ins), and how it hides and reopens.
#include "../browser/BrowserHarness.h"

#include "ImageListFile.h"
#include "ptvImageListList.h"
#include "ptvImageListWindow.h"
#include "ptvPictureWindow.h"
#include "ptvBigPicture.h"

#include <Alert.h>
#include <Button.h>
#include <ListItem.h>
#include <MenuBar.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <TextView.h>

using namespace browser_test;

namespace {

class ImageList : public Browser {
protected:
	void StartOn(int photos)
	{
		folder = PhotoFolder("photos", photos);
		Start();
		Open(folder);
		ASSERT_TRUE(GridShows(photos));
		list = Read<ptvImageListWindow*>([&] { return window->imageListWindow; });
		ASSERT_NE(list, nullptr);
	}

	std::string Photo(int number)
	{
		char name[32];
		snprintf(name, sizeof(name), "/p%02d.jpg", number);
		return folder + name;
	}

	// The path of the grid's cell at index (the grid shows the folder in the order it lists).
	std::string Cell(int index) { return folder + "/" + GridNames().at(index); }

	template<typename T>
	T InList(const std::function<T()>& read)
	{
		list->Lock();
		T value = read();
		list->Unlock();
		return value;
	}

	// The rows as shown, each checked against the stored entry at its position.
	std::vector<std::string> Rows()
	{
		return InList<std::vector<std::string>>([&] {
			std::vector<std::string> rows;
			EXPECT_EQ(list->ListView()->CountItems(), list->CountRefs());
			for (int32 i = 0; i < list->ListView()->CountItems(); i++) {
				const char* text = static_cast<BStringItem*>(list->ListView()->ItemAt(i))->Text();
				rows.push_back(text);
				BEntry entry(list->RefAt(i), false);
				BPath path;
				entry.GetPath(&path);
				EXPECT_STREQ(path.Path(), text) << "row " << i << " and its entry";
			}
			return rows;
		});
	}

	void Add(const std::string& path)
	{
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		list->AddRef(&ref);
	}

	void Post(uint32 what)
	{
		list->PostMessage(what);
		ASSERT_TRUE(TestApp::WaitForIdle());
	}

	// What the open panel sends for a chosen file.
	void OpenFile(const std::string& path)
	{
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		BMessage refs(B_REFS_RECEIVED);
		refs.AddRef("refs", &ref);
		list->PostMessage(&refs);
		ASSERT_TRUE(TestApp::WaitForIdle());
	}

	// What the save panel sends for a folder and a name.
	void SaveAs(const std::string& directory, const char* name)
	{
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(directory.c_str(), &ref), B_OK);
		BMessage save(B_SAVE_REQUESTED);
		save.AddRef("directory", &ref);
		save.AddString("name", name);
		list->PostMessage(&save);
		ASSERT_TRUE(TestApp::WaitForIdle());
	}

	void ClickCell(int index, uint32 modifiers)
	{
		TestApp::Click(window, CellCentre(index), B_PRIMARY_MOUSE_BUTTON, 1, modifiers);
		ASSERT_TRUE(TestApp::WaitForIdle());
	}

	// Opens the grid's pop-up menu on a thumbnail and chooses the item at position.
	void ChooseOn(int index, int32 position)
	{
		Locked([&] { window->Activate(); });
		ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeActive(window); }));
		ASSERT_TRUE(TestApp::WaitForIdle());
		TestApp::Click(window, CellCentre(index), B_SECONDARY_MOUSE_BUTTON);
		BWindow* menuWindow = MenuWindow();
		ASSERT_NE(menuWindow, nullptr);
		BPoint item = ItemPoint(menuWindow, position);
		TestApp::MouseMove(menuWindow, item);
		TestApp::Click(menuWindow, item);
		ASSERT_TRUE(TestApp::WaitForIdle());
	}

	bool Hidden() { return InList<bool>([&] { return list->IsHidden(); }); }

	// The text of the alert on screen, which is then closed with its button; "" when none comes.
	std::string TakeAlert()
	{
		BAlert* alert = NULL;
		if (!TestApp::WaitFor([&] {
				for (int32 i = 0; i < be_app->CountWindows(); i++) {
					if ((alert = dynamic_cast<BAlert*>(be_app->WindowAt(i))) != NULL && !alert->IsHidden())
						return true;
				}
				return false;
			}))
			return "";
		alert->Lock();
		std::string text = alert->TextView()->Text();
		BButton* button = alert->ButtonAt(0);
		BPoint centre = alert->ConvertFromScreen(
			button->ConvertToScreen(BPoint(button->Bounds().Width() / 2, button->Bounds().Height() / 2)));
		alert->Unlock();
		TestApp::Click(alert, centre);
		EXPECT_TRUE(TestApp::WaitFor([&] { return AlertCount() == 0; }));
		return text;
	}

	static int AlertCount()
	{
		int count = 0;
		for (int32 i = 0; i < be_app->CountWindows(); i++)
			count += dynamic_cast<BAlert*>(be_app->WindowAt(i)) != NULL;
		return count;
	}

	std::string folder;
	ptvImageListWindow* list = nullptr;
};

}	// namespace

TEST_F(ImageList, ThePopUpsImageIsAddedOnce)
{
	StartOn(3);
	EXPECT_TRUE(Hidden());
	// "Add this image to the ImageList", twice.
	for (int time = 0; time < 2; time++) {
		ChooseOn(2, 9);
		ASSERT_TRUE(TestApp::WaitFor([&] { return Rows().size() == 1; }));
	}
	EXPECT_EQ(Rows(), (std::vector<std::string> {Cell(2)}));
	EXPECT_TRUE(Hidden()) << "adding does not show the window";
}

TEST_F(ImageList, TheSelectionIsAddedInItsOrderThenEveryImage)
{
	StartOn(5);
	// The cells of the first two rows are in sight.
	ClickCell(3, 0);
	ClickCell(1, B_SHIFT_KEY);
	ClickCell(0, B_SHIFT_KEY);
	ASSERT_EQ(SelectedIndexes(), (std::vector<int> {0, 1, 3}));
	// "Add selected images to the ImageList".
	ChooseOn(0, 0);
	ASSERT_TRUE(TestApp::WaitFor([&] { return Rows().size() == 3; }));
	EXPECT_EQ(Rows(), (std::vector<std::string> {Cell(3), Cell(1), Cell(0)}));
	// "Add all images to the ImageList": the grid's order, those already there staying where they are.
	window->PostMessage(PTV_CMD_ADD_ALL_TO_IMAGELIST);
	ASSERT_TRUE(TestApp::WaitFor([&] { return Rows().size() == 5; }));
	EXPECT_EQ(Rows(), (std::vector<std::string> {Cell(3), Cell(1), Cell(0), Cell(2), Cell(4)}));
}

TEST_F(ImageList, CloseShortcutAndCloseBoxHideAndKeepTheContent)
{
	StartOn(2);
	Add(Photo(1));
	Add(Photo(2));
	const std::vector<std::string> content = {Photo(1), Photo(2)};
	for (int how = 0; how < 3; how++) {
		window->PostMessage(PTV_CMD_SHOW_IMAGELIST);
		ASSERT_TRUE(TestApp::WaitFor([&] { return !Hidden() && TestApp::NativeVisible(list); }));
		ASSERT_TRUE(TestApp::WaitForIdle());
		if (how == 0)
			Post(ptvImageListWindow::kClose);
		else if (how == 1)
			TestApp::Key(list, 'w', B_COMMAND_KEY);
		else
			TestApp::CloseBox(list);
		EXPECT_TRUE(TestApp::WaitFor([&] { return Hidden(); })) << "way " << how;
		EXPECT_EQ(Rows(), content);
	}
	// The window is still the same one, and its frame is where the main window put it.
	EXPECT_EQ(Read<ptvImageListWindow*>([&] { return window->imageListWindow; }), list);
	EXPECT_EQ(InList<BPoint>([&] { return list->Frame().LeftTop(); }), BPoint(100, 100));
}

TEST_F(ImageList, DropsAddTheFirstFileOnly)
{
	StartOn(3);
	window->PostMessage(PTV_CMD_SHOW_IMAGELIST);
	ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeVisible(list); }));
	ASSERT_TRUE(TestApp::WaitForIdle());
	BPoint inList = InList<BPoint>([&] {
		return list->ConvertFromScreen(list->ListView()->ConvertToScreen(BPoint(20, 20)));
	});
	std::string dropped[] = {Photo(2), Photo(3), Photo(1)};
	const char* paths[] = {dropped[0].c_str(), dropped[1].c_str(), dropped[2].c_str()};
	TestApp::DropFiles(list, inList, paths, 3);
	ASSERT_TRUE(TestApp::WaitFor([&] { return Rows().size() == 1; }));
	TestApp::DropFiles(list, inList, paths, 1);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(Rows(), (std::vector<std::string> {Photo(2)}));
	// A drop without files changes nothing.
	Post(B_SIMPLE_DATA);
	EXPECT_EQ(Rows(), (std::vector<std::string> {Photo(2)}));
}

TEST_F(ImageList, SavingAndOpeningRoundTripTheList)
{
	StartOn(3);
	// A path of almost 4,000 bytes, as deep as the system lets a program name it.
	std::string deep = folder;
	while (deep.size() < 3800)
		deep += "/" + std::string(200, 'd');
	fs::create_directories(deep);
	std::string odd = Copy("photo_a.jpg", deep + "/caf\xc3\xa9 \"#%<&>.jpg");
	std::string lists = home.MakeFolder("lists");

	for (const std::string& path : {Photo(3), odd, Photo(1), Photo(3)})
		Add(path);
	const std::vector<std::string> content = {Photo(3), odd, Photo(1)};
	EXPECT_EQ(Rows(), content) << "a second addition changes nothing";

	// Over an existing file: exactly the list, one line each, and the type.
	std::string saved = home.WriteFile("lists/mine.pictavo-list", std::string(20000, '#'));
	SaveAs(lists, "mine.pictavo-list");
	EXPECT_EQ(TestHome::ReadFile(saved), Photo(3) + "\n" + odd + "\n" + Photo(1) + "\n");
	BEntry savedEntry(saved.c_str());
	EXPECT_TRUE(Entry_IsImageList(&savedEntry));

	// Opening replaces the content; repeated lines, a last line without a line feed and lines that name no
	// reachable file are read as the user would expect.
	Add(Photo(2));
	std::string other = home.WriteFile("lists/by hand", Photo(2) + "\n" + Photo(2) + "\n/no/such/folder/x.jpg\n\n"
		+ odd);
	OpenFile(other);
	EXPECT_EQ(Rows(), (std::vector<std::string> {Photo(2), odd}));
	OpenFile(saved);
	EXPECT_EQ(Rows(), content);
	EXPECT_EQ(AlertCount(), 0);

	// An empty list leaves an empty file.
	Post(ptvImageListWindow::kClear);
	EXPECT_TRUE(Rows().empty());
	SaveAs(lists, "mine.pictavo-list");
	EXPECT_EQ(fs::file_size(saved), 0u);
}

TEST_F(ImageList, FailuresAreToldAndLoseNothing)
{
	StartOn(2);
	std::string lists = home.MakeFolder("lists");
	const std::string old = Photo(1) + "\n";
	std::string saved = home.WriteFile("lists/kept.pictavo-list", old);

	// A name no line can hold makes the save fail: the old file stays as it was.
	std::string odd = Copy("photo_b.jpg", folder + "/two\nlines.jpg");
	Add(Photo(2));
	Add(odd);
	SaveAs(lists, "kept.pictavo-list");
	EXPECT_NE(TakeAlert(), "");
	EXPECT_EQ(TestHome::ReadFile(saved), old);

	// Opening an unreadable file empties the list and says so.
	OpenFile(lists);
	EXPECT_TRUE(Rows().empty());
	EXPECT_NE(TakeAlert(), "");
}

TEST_F(ImageList, RemovingTheSelectedEntryAlsoWhenItsFileIsGone)
{
	StartOn(3);
	std::string gone = home.MakeFolder("gone");
	Copy("photo_a.jpg", gone + "/a.jpg");
	for (const std::string& path : {Photo(1), gone + "/a.jpg", Photo(2)})
		Add(path);
	fs::remove_all(gone);
	InList<bool>([&] {
		list->ListView()->Select(1);
		return true;
	});
	Post(ptvImageListWindow::kRemoveSelected);
	EXPECT_EQ(Rows(), (std::vector<std::string> {Photo(1), Photo(2)}));
	// Nothing selected: nothing removed.
	InList<bool>([&] {
		list->ListView()->DeselectAll();
		return true;
	});
	Post(ptvImageListWindow::kRemoveSelected);
	EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(ImageList, AnInvokedEntryShowsInTheSharedViewer)
{
	StartOn(3);
	Add(Photo(2));
	Add(Photo(3));
	InList<bool>([&] {
		list->ListView()->Select(1);
		list->ListView()->Invoke();
		return true;
	});
	ptvPictureWindow* viewer = Read<ptvPictureWindow*>([&] { return window->pictureWindow; });
	ASSERT_TRUE(TestApp::WaitFor([&] {
		viewer->Lock();
		const char* name = viewer->PictureView()->ref.name;
		bool shown = name != NULL && strcmp(name, "p03.jpg") == 0;
		viewer->Unlock();
		return shown;
	}));
}

TEST_F(ImageList, AListFileInvokedInTheBrowserOrHandedToTheProgramOpens)
{
	StartOn(3);
	std::string lists = home.MakeFolder("lists");
	Add(Photo(3));
	Add(Photo(1));
	SaveAs(lists, "saved.pictavo-list");
	Post(ptvImageListWindow::kClear);
	ASSERT_TRUE(Hidden());

	// A double click in the file list.
	std::string saved = lists + "/saved.pictavo-list";
	Locked([&] {
		BEntry entry(saved.c_str());
		ptvWindow::OnInvoke(window, &entry);
	});
	ASSERT_TRUE(TestApp::WaitFor([&] { return !Hidden() && Rows().size() == 2; }));
	EXPECT_EQ(Rows(), (std::vector<std::string> {Photo(3), Photo(1)}));

	// A file handed to the program, as on its command line; the type comes from the name here.
	std::string byName = home.WriteFile("lists/by name.pictavo-list", Photo(2) + "\n");
	Post(ptvImageListWindow::kClose);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(byName.c_str(), &ref), B_OK);
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &ref);
	be_app->PostMessage(&refs);
	ASSERT_TRUE(TestApp::WaitFor([&] { return !Hidden() && Rows() == std::vector<std::string> {Photo(2)}; }));
}

TEST_F(ImageList, ThePluginsMenuListsImageListPluginsAndHandsThemTheList)
{
	StartOn(2);
	std::vector<std::string> labels = InList<std::vector<std::string>>([&] {
		std::vector<std::string> found;
		BMenu* plugins = list->MenuBar()->SubmenuAt(1);
		for (int32 i = 0; plugins != NULL && i < plugins->CountItems(); i++)
			found.push_back(plugins->ItemAt(i)->Label());
		return found;
	});
	// The effects loaded beside it are listed in the viewers only.
	EXPECT_EQ(labels, (std::vector<std::string> {"Tumbnail list webalbum Plugin"}));

	auto galleryWindows = [] {
		int count = 0;
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			BWindow* candidate = be_app->WindowAt(i);
			BMessenger messenger(candidate);
			if (messenger.LockTargetWithTimeout(100000) != B_OK)
				continue;
			count += strcmp(candidate->Title(), "Pictavo webalbum Plugin") == 0 && !candidate->IsHidden();
			candidate->Unlock();
		}
		return count;
	};
	Add(Photo(1));
	for (int time = 0; time < 2; time++) {
		BMessage run(ptvImageListWindow::kRunPlugin);
		run.AddInt32("index", 0);
		list->PostMessage(&run);
		ASSERT_TRUE(TestApp::WaitFor([&] { return galleryWindows() == 1; }));
		ASSERT_TRUE(TestApp::WaitForIdle());
	}
	EXPECT_EQ(galleryWindows(), 1) << "a second choice while its window is open shows no second window";
}

TEST_F(ImageList, EachOpenAndSaveMakesAPanelThatGoesWhenItCloses)
{
	StartOn(1);
	window->PostMessage(PTV_CMD_SHOW_IMAGELIST);
	ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeVisible(list); }));
	ASSERT_TRUE(TestApp::WaitForIdle());
	const int32 before = be_app->CountWindows();
	auto shownPanel = [&]() -> BWindow* {
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			BWindow* candidate = be_app->WindowAt(i);
			BMessenger messenger(candidate);
			if (candidate == list || candidate == window || messenger.LockTargetWithTimeout(100000) != B_OK)
				continue;
			bool shown = !candidate->IsHidden() && (candidate->Flags() & B_KIT_POP_UP_WINDOW) == 0;
			candidate->Unlock();
			if (shown)
				return candidate;
		}
		return NULL;
	};
	for (char key : {'o', 's'}) {
		TestApp::Key(list, key, B_COMMAND_KEY);
		BWindow* panel = NULL;
		ASSERT_TRUE(TestApp::WaitFor([&] { return (panel = shownPanel()) != NULL; })) << key;
		EXPECT_EQ(be_app->CountWindows(), before + 1);
		TestApp::CloseBox(panel);
		EXPECT_TRUE(TestApp::WaitFor([&] { return be_app->CountWindows() == before; })) << "the panel is gone";
	}
	// A cancel naming no panel of the window's own changes nothing.
	BMessage forged(B_CANCEL);
	forged.AddPointer("source", this);
	list->PostMessage(&forged);
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(be_app->CountWindows(), before);
}
