// Quitting the program while other threads and windows still work with what the main window owns: an effect
// waiting for its dialog, a viewer of its own that steps through the main window's folder, the tree's rows
// being read. Nothing may be freed while in use (the sanitizer builds catch it), and the program must end.
#include "../browser/BrowserHarness.h"

#include "ptvBigPicture.h"
#include "ptvPictureWindow.h"

#include <Autolock.h>
#include <MenuBar.h>
#include <Messenger.h>

using namespace browser_test;

namespace {

class Shutdown : public Browser {
protected:
	void StartOn(int photos)
	{
		folder = PhotoFolder("photos", photos);
		StartShowing(folder, photos);
	}

	// A viewer of its own on the first photo, as "Show in new window" opens it.
	ptvPictureWindow* OpenOwnViewer()
	{
		ptvPictureWindow* viewer = NULL;
		Locked([&] {
			viewer = new ptvPictureWindow(window, true);
			viewer->Lock();
			viewer->MoveTo(100, 100);
			BEntry entry((folder + "/p01.jpg").c_str());
			EXPECT_TRUE(viewer->PictureView()->LoadFrom(&entry));
			viewer->Unlock();
		});
		EXPECT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeVisible(viewer); }));
		return viewer;
	}

	// Ends the program as the user's "Quit" does and checks that it ended.
	void QuitProgram()
	{
		BMessenger(window).SendMessage(PTV_CMD_QUIT);
		Stop();
		EXPECT_EQ(be_app, nullptr);
	}

	std::string folder;
};

}

TEST_F(Shutdown, QuittingWhileAnEffectWaitsForItsDialog)
{
	StartOn(1);
	ptvPictureWindow* viewer = OpenOwnViewer();
	int32 brightness = -1;
	{
		BAutolock lock(viewer);
		BMenu* effects = viewer->KeyMenuBar()->SubmenuAt(2);
		for (int32 i = 0; effects != NULL && i < effects->CountItems(); i++) {
			if (strcmp(effects->ItemAt(i)->Label(), "Brightness Plugin") == 0)
				brightness = i;
		}
	}
	ASSERT_GE(brightness, 0);
	int32 windowsBefore = be_app->CountWindows();
	BMessage choose(ptvPictureWindow::kRunEffect);
	choose.AddInt32("index", brightness);
	viewer->PostMessage(&choose);
	// The dialog is open and the effect's thread waits inside the add-on for it to close.
	ASSERT_TRUE(TestApp::WaitFor([&] { return be_app->CountWindows() > windowsBefore; }));
	ASSERT_TRUE(TestApp::WaitForIdle());
	QuitProgram();
}

TEST_F(Shutdown, ClosingTheMainWindowQuitsItsViewersBeforeIt)
{
	StartOn(3);
	ptvPictureWindow* viewer = OpenOwnViewer();
	BMessenger mainWindow(window);
	BMessenger ownViewer(viewer);
	{
		// While the application cannot act on the request, the main window must stay: the viewer still
		// reads the main window's folder.
		BAutolock application(be_app);
		BMessage reply;
		mainWindow.SendMessage(B_QUIT_REQUESTED, &reply);
		// A window that quits keeps its lock until it is deleted: locking it would fail.
		ASSERT_TRUE(mainWindow.LockTarget());
		window->Unlock();
		BMessage step(B_KEY_DOWN);
		step.AddInt32("raw_char", B_PAGE_DOWN);
		ownViewer.SendMessage(&step, &reply);
		EXPECT_TRUE(ownViewer.IsValid());
	}
	// The application then quits the viewer first and the main window last, and ends.
	EXPECT_TRUE(TestApp::WaitFor([&] { return !mainWindow.IsValid(); }));
	EXPECT_FALSE(ownViewer.IsValid());
	Stop();
	EXPECT_EQ(be_app, nullptr);
}

TEST_F(Shutdown, QuittingWhileTreeRowsAreBeingRead)
{
	// Many rows whose sub-folders are read on threads of their own when they open.
	std::string tree = home.MakeFolder("tree");
	for (int i = 0; i < 64; i++) {
		std::string child = tree + "/f" + std::to_string(i);
		for (int j = 0; j < 8; j++)
			fs::create_directories(child + "/g" + std::to_string(j));
	}
	StartOn(1);
	Locked([&] {
		entry_ref ref;
		get_ref_for_path(tree.c_str(), &ref);
		window->treeView->GoTo(ref);
		ptvTreeView* view = window->treeView;
		std::vector<ptvTreeItem*> rows;
		for (int32 i = 0; i < view->CountItems(); i++) {
			ptvTreeItem* row = view->RowAt(i);
			if (row != NULL && strncmp(row->name.String(), "f", 1) == 0 && !row->IsExpanded())
				rows.push_back(row);
		}
		EXPECT_GE(rows.size(), 64u);
		for (ptvTreeItem* row : rows)
			view->Expand(row);
	});
	QuitProgram();
}

TEST_F(Shutdown, TheMainWindowsLastCommandsFindItsOwnWindowsGone)
{
	StartOn(1);
	BMessenger shared(Read<ptvPictureWindow*>([&] { return window->pictureWindow; }));
	ASSERT_TRUE(shared.IsValid());
	// Held while the application quits its newer windows; the commands queued meanwhile run once the
	// shared viewer and the image list window are gone, and must not reach them.
	window->Lock();
	be_app->PostMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(TestApp::WaitFor([&] { return !shared.IsValid(); }));
	window->PostMessage(PTV_NOTE_PREFERENCES_CLOSED);
	window->PostMessage(PTV_CMD_SHOW_IMAGELIST);
	window->PostMessage(PTV_CMD_ADD_ALL_TO_IMAGELIST);
	window->Unlock();
	Stop();
	EXPECT_EQ(be_app, nullptr);
}
