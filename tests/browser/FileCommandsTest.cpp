// The grid's file commands, from the pop-up menu as the user chooses them: copy onto an existing file, move
// within and across a folder, and move to the freedesktop trash after the question.
#include "BrowserHarness.h"

#include <Alert.h>
#include <Button.h>
#include <FilePanel.h>
#include <FindDirectory.h>
#include <MessageQueue.h>
#include <Path.h>
#include <TextView.h>

#include "ptvLocale.h"

#include <TestVolume.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace browser_test;

namespace {

class FileCommands : public Browser {
protected:
	void SetUp() override
	{
		folder = PhotoFolder("photos", 3);
		target = home.MakeFolder("target");
		Start();
		Open(folder);
		ASSERT_TRUE(GridShows(3));
	}

	// Opens the item menu on a thumbnail and chooses the item at position.
	void Choose(int index, int32 position)
	{
		// After a panel or an alert, the first click would only bring the window back to the front.
		Locked([&] { window->Activate(); });
		ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeActive(window); }));
		ASSERT_TRUE(TestApp::WaitForIdle());
		TestApp::Click(window, CellCentre(index), B_SECONDARY_MOUSE_BUTTON);
		BWindow* menuWindow = MenuWindow();
		ASSERT_NE(menuWindow, nullptr);
		BPoint item = ItemPoint(menuWindow, position);
		TestApp::MouseMove(menuWindow, item);
		TestApp::Click(menuWindow, item);
	}

	std::string PathOf(int index)
	{
		return Read<std::string>([&] {
			BEntry entry(&window->tumbnailView->EntryAt(index)->ref);
			BPath path;
			entry.GetPath(&path);
			return std::string(path.Path());
		});
	}

	// What the save panel sends when the user picks a folder and a name.
	// The panel itself is then closed, as the panel does after a save.
	void AnswerSavePanel(const std::string& directory, const char* name)
	{
		BWindow* panel = NULL;
		ASSERT_TRUE(TestApp::WaitFor([&] {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				BWindow* candidate = be_app->WindowAt(i);
				if (candidate != window && !candidate->IsHidden() && (candidate->Flags() & B_KIT_POP_UP_WINDOW) == 0) {
					panel = candidate;
					return true;
				}
			}
			return false;
		})) << "the save panel is shown";
		BMessage save(B_SAVE_REQUESTED);
		entry_ref ref;
		get_ref_for_path(directory.c_str(), &ref);
		save.AddRef("directory", &ref);
		save.AddString("name", name);
		window->PostMessage(&save);
		ASSERT_TRUE(TestApp::WaitForIdle());
		TestApp::CloseBox(panel);
		ASSERT_TRUE(TestApp::WaitFor([&] {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				BWindow* other = be_app->WindowAt(i);
				if (other == window)
					continue;
				// Read under the window's lock: its own thread shows and hides it.
				BMessenger messenger(other);
				if (messenger.LockTarget()) {
					bool hidden = other->IsHidden();
					other->Unlock();
					if (!hidden)
						return false;
				}
			}
			return true;
		})) << "the panel closed";
	}

	std::string folder;
	std::string target;
};

const int32 kMoveToTrash = 5;
const int32 kMoveTo = 6;
const int32 kCopyTo = 7;

}	// namespace

TEST_F(FileCommands, CopyOntoALargerFileLeavesExactlyTheCopiedBytes)
{
	std::string source = PathOf(0);
	std::string existing = target + "/copy.jpg";
	home.WriteFile("target/copy.jpg", std::string(200000, 'x'));
	Choose(0, kCopyTo);
	AnswerSavePanel(target, "copy.jpg");
	ASSERT_TRUE(TestApp::WaitFor([&] { return fs::file_size(existing) != 200000; }));
	EXPECT_EQ(TestHome::ReadFile(existing), TestHome::ReadFile(source));
	EXPECT_TRUE(fs::exists(source)) << "a copy keeps the source";
	for (auto& entry : fs::directory_iterator(target))
		EXPECT_EQ(entry.path().filename(), "copy.jpg") << "no temporary file is left";
}

TEST_F(FileCommands, MoveRenamesAndTheGridLearnsOfItThroughTheNodeMonitor)
{
	std::string source = PathOf(1);
	std::string content = TestHome::ReadFile(source);
	Choose(1, kMoveTo);
	AnswerSavePanel(target, "moved.jpg");
	ASSERT_TRUE(TestApp::WaitFor([&] { return fs::exists(target + "/moved.jpg"); }));
	EXPECT_FALSE(fs::exists(source));
	EXPECT_EQ(TestHome::ReadFile(target + "/moved.jpg"), content);
	// A removal leaves the status text's count as it was.
	EXPECT_TRUE(TestApp::WaitFor([&] { return GridCount() == 2; }));

	// Onto itself: nothing is lost.
	std::string stays = PathOf(0);
	Choose(0, kMoveTo);
	AnswerSavePanel(folder, fs::path(stays).filename().c_str());
	EXPECT_TRUE(fs::exists(stays));
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(GridCount(), 2);
}

TEST_F(FileCommands, AMoveToAnotherFileSystemCopiesVerifiesThenRemoves)
{
	// A memory file system of its own: no rename reaches it.
	TestVolume volume(home);
	if (!volume.Mounted())
		GTEST_SKIP() << volume.Why();
	std::string other = volume.Path();
	std::string source = PathOf(2);
	std::string content = TestHome::ReadFile(source);
	Choose(2, kMoveTo);
	AnswerSavePanel(other, "far.jpg");
	EXPECT_TRUE(TestApp::WaitFor([&] { return !fs::exists(source); }));
	EXPECT_EQ(TestHome::ReadFile(other + "/far.jpg"), content);
	EXPECT_TRUE(TestApp::WaitFor([&] { return GridCount() == 2; }));

	// A destination that cannot be created (its folder is gone): the source stays, nothing is left behind.
	std::string kept = PathOf(0);
	Choose(0, kMoveTo);
	AnswerSavePanel(other + "/missing", "refused.jpg");
	EXPECT_TRUE(fs::exists(kept));
	EXPECT_EQ(TestHome::ReadFile(kept).size(), fs::file_size(kept));
	EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1);
}

TEST_F(FileCommands, TrashAsksFirstAndNeverReplacesWhatTheTrashHolds)
{
	std::string source = PathOf(0);
	std::string name = fs::path(source).filename();
	BPath trash;
	ASSERT_EQ(find_directory(B_TRASH_DIRECTORY, &trash, true), B_OK);
	std::string earlier = home.WriteFile(std::string(trash.Path()).substr(home.Path().size() + 1) + "/files/" + name,
		"an earlier file of the same name");

	for (int answer : {1, 0}) {
		Choose(0, kMoveToTrash);
		BAlert* alert = NULL;
		ASSERT_TRUE(TestApp::WaitFor([&] {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				if ((alert = dynamic_cast<BAlert*>(be_app->WindowAt(i))) != NULL && !alert->IsHidden())
					return true;
			}
			return false;
		}));
		alert->Lock();
		BButton* button = alert->ButtonAt(answer);
		BPoint centre = alert->ConvertFromScreen(button->ConvertToScreen(
			BPoint(button->Bounds().Width() / 2, button->Bounds().Height() / 2)));
		alert->Unlock();
		TestApp::Click(alert, centre);
		ASSERT_TRUE(TestApp::WaitFor([&] {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				if (dynamic_cast<BAlert*>(be_app->WindowAt(i)) != NULL)
					return false;
			}
			return true;
		}));
		ASSERT_TRUE(TestApp::WaitForIdle());
		if (answer == 1) {
			EXPECT_TRUE(fs::exists(source)) << "\"No\" keeps the file";
		}
	}
	ASSERT_TRUE(TestApp::WaitFor([&] { return !fs::exists(source); }));
	EXPECT_TRUE(TestApp::WaitFor([&] { return GridCount() == 2; }));
	EXPECT_EQ(TestHome::ReadFile(earlier), "an earlier file of the same name");
	int trashed = 0;
	for (auto& entry : fs::directory_iterator(std::string(trash.Path()) + "/files"))
		trashed += TestHome::ReadFile(entry.path()) == TestHome::ReadFile(kData + "photo_a.jpg")
			|| TestHome::ReadFile(entry.path()) == TestHome::ReadFile(kData + "photo_b.jpg");
	EXPECT_EQ(trashed, 1);
}

// While the trash question is open, the main window's thread waits for the answer with the window locked. The
// application thread goes on: a notice that arrives meanwhile waits in the window's queue and reaches the grid
// once the question is answered. The question's text and the status count take a language's text only with
// the built-in text's conversions.
TEST_F(FileCommands, TheTrashQuestionBlocksNoOtherThreadAndTrustsNoLanguagesFormats)
{
	std::string language = "Hostile\n";
	for (int id = 0; id <= 91; id++) {
		const char* text = id == 25 ? "%s nach %s verschieben?" : id == 91 ? "%s %n" : "";
		language += std::string("#\n") + text + (*text != '\0' ? "\n" : "") + "#\n";
	}
	home.WriteFile("languages/Hostile", language);
	Locked([&] {
		Locale->LoadLanguagesFrom((home / "languages").c_str());
		Locale->SetLanguage("Hostile");
	});
	ASSERT_EQ(unlink((folder + "/p03.jpg").c_str()), 0);
	ASSERT_TRUE(GridShows(2)) << "the status shows the built-in \"%i images\"";

	Choose(0, kMoveToTrash);
	BAlert* alert = NULL;
	ASSERT_TRUE(TestApp::WaitFor([&] {
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			if ((alert = dynamic_cast<BAlert*>(be_app->WindowAt(i))) != NULL && !alert->IsHidden())
				return true;
		}
		return false;
	}));
	alert->Lock();
	EXPECT_STREQ(alert->TextView()->Text(), "Do you really wish to move p01.jpg to Trash?");
	alert->Unlock();

	ASSERT_EQ(unlink((folder + "/p02.jpg").c_str()), 0);
	EXPECT_TRUE(TestApp::WaitFor([&] {
		BMessageQueue* queue = window->MessageQueue();
		queue->Lock();
		bool waiting = queue->FindMessage(static_cast<uint32>(B_NODE_MONITOR)) != NULL;
		queue->Unlock();
		return waiting;
	})) << "the application handed the notice on without waiting for the window";
	// The application's looper is free, not waiting in a handler for the window.
	if (BMessenger(be_app).LockTargetWithTimeout(1000000) == B_OK)
		be_app->Unlock();
	else
		ADD_FAILURE() << "the application thread is blocked";

	alert->Lock();
	BButton* no = alert->ButtonAt(1);
	BPoint centre = alert->ConvertFromScreen(no->ConvertToScreen(
		BPoint(no->Bounds().Width() / 2, no->Bounds().Height() / 2)));
	alert->Unlock();
	TestApp::Click(alert, centre);
	EXPECT_TRUE(GridShows(1));
	EXPECT_TRUE(fs::exists(folder + "/p01.jpg"));
}

// "Open with prefered application" starts a program, the freedesktop way: the application stored in the
// settings when there is one by that name, else the user's default application for the image's type (here
// an installed application of the private home that says it opens JPEG images, with no default written).
TEST_F(FileCommands, OpenWithStartsTheStoredOrTheDefaultApplication)
{
	// Each viewer writes the file it was given to a marker of its own.
	for (const char* name : {"viewer", "editor"}) {
		std::string script = home.WriteFile(std::string("bin/") + name + ".sh",
			std::string("#!/bin/sh\nprintf '%s' \"$1\" > \"") + (home / name) + ".opened.tmp\"\nmv \"" + (home / name)
				+ ".opened.tmp\" \"" + (home / name) + ".opened\"\n");
		ASSERT_EQ(chmod(script.c_str(), 0755), 0);
		home.WriteFile(std::string(".local/share/applications/pictavo-test-") + name + ".desktop",
			std::string("[Desktop Entry]\nType=Application\nName=Test ") + name + "\nExec=" + script
				+ " %f\n" + (std::string(name) == "viewer" ? "MimeType=image/png;image/jpeg;\n" : ""));
	}
	struct Case {
		const char* stored;
		const char* started;
	} cases[] = {
		{"application/x-sum-becasso", "viewer"},  // the shipped default names no installed program
		{"pictavo-test-editor", "editor"},
	};
	for (const Case& c : cases) {
		Locked([&] { static_cast<ptvApplication*>(be_app)->SetSettingString("ptvApplication::prefered_app", c.stored); });
		Choose(1, 3);
		std::string marker = home / (std::string(c.started) + ".opened");
		ASSERT_TRUE(TestApp::WaitFor([&] { return access(marker.c_str(), F_OK) == 0; })) << c.stored;
		EXPECT_EQ(TestHome::ReadFile(marker), PathOf(1)) << c.stored;
	}
}
