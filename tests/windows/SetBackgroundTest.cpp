// Setting the desktop background from the viewer, end to end inside the program: the background window's
// preview and placement, the copy into "Backgrounds", the record on the desktop folder, and the kit's
// file-manager stand-in putting the image on a GNOME desktop through the real gsettings (its keyfile
// back end in the private home, so no real desktop is touched).
#include "WindowsHarness.h"

#include "ptvBigPicture.h"
#include "ptvPictureWindow.h"
#include "ptvSetBackgroundWindow.h"

#include <app/private/LocalApplications.h>
#include <tracker/private/ChildProcess.h>
#include <tracker/private/DesktopBackground.h>

#include <Bitmap.h>
#include <CheckBox.h>
#include <FindDirectory.h>
#include <Node.h>
#include <Path.h>
#include <fs_attr.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

using namespace windows_test;
namespace fs = std::filesystem;

namespace {

class SetBackground : public WindowsTest {
protected:
	void SetUp() override
	{
		// Only the private home's keyfile can change: no session bus, no display, no compositor.
		setenv("GSETTINGS_BACKEND", "keyfile", 1);
		setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
		setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + home / "no-bus").c_str(), 1);
		unsetenv("DISPLAY");
		unsetenv("WAYLAND_DISPLAY");
		unsetenv("SWAYSOCK");
	}

	void TearDown() override
	{
		WindowsTest::TearDown();
		TestApp::SetScreenFrame(BRect());
	}

	static std::string GSetting(const char* key)
	{
		std::string value;
		if (BPrivate::run_program({"gsettings", "get", "org.gnome.desktop.background", key}, 10000000, &value)
			!= B_OK)
			return "(failed)";
		while (!value.empty() && value.back() == '\n')
			value.pop_back();
		return value;
	}

	// Waits until gsettings reports value for key.
	static bool GSettingBecomes(const char* key, const std::string& value)
	{
		bool became = TestApp::WaitFor([&] { return GSetting(key) == value; });
		EXPECT_TRUE(became) << key << " is " << GSetting(key) << ", not " << value;
		return became;
	}

	// The background window for image, as the viewer opens it.
	ptvSetBackgroundWindow* OpenFor(const std::string& image)
	{
		ptvSetBackgroundWindow* background = new ptvSetBackgroundWindow();
		background->Show();
		BEntry entry(image.c_str());
		background->ShowWith(&entry);
		EXPECT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeVisible(background); }));
		TestApp::WaitForIdle();
		return background;
	}

	static void SetCopy(ptvSetBackgroundWindow* background)
	{
		TestApp::ClickView(background->CopyCheckBox(), BPoint(6, 7));
		EXPECT_TRUE(TestApp::WaitFor([&] {
			background->Lock();
			bool on = background->CopyCheckBox()->Value() == B_CONTROL_ON;
			background->Unlock();
			return on;
		}));
	}

	// Presses "Ok" and waits until the window has closed.
	static void PressOk(ptvSetBackgroundWindow* background)
	{
		BMessenger messenger(background);
		TestApp::Click(background, BPoint(285, 280));
		EXPECT_TRUE(Gone(messenger));
	}

	// The background record on the desktop folder (what = 'none' when there is none).
	static BMessage Record()
	{
		BPath desktop;
		find_directory(B_DESKTOP_DIRECTORY, &desktop);
		BNode node(desktop.Path());
		attr_info info;
		BMessage record('none');
		if (node.GetAttrInfo("be:bgndimginfo", &info) != B_OK)
			return record;
		EXPECT_EQ(info.type, static_cast<type_code>(B_MESSAGE_TYPE));
		std::vector<char> data(info.size);
		if (node.ReadAttr("be:bgndimginfo", info.type, 0, data.data(), data.size()) == info.size)
			record.Unflatten(data.data(), data.size());
		return record;
	}

	std::string Photo(const std::string& relative)
	{
		return Copy("photo_a.jpg", home / relative);
	}
};

}

// On a 1024 x 768 screen the preview is 200 high and 200 x 1023 / 767 wide, centred 5 below the top; the
// window shows the photo inside a black frame.
TEST_F(SetBackground, PreviewHasTheScreensProportions)
{
	TestApp::SetScreenFrame(BRect(0, 0, 1023, 767));
	Start();
	ptvSetBackgroundWindow* background = OpenFor(Photo("photo.jpg"));
	background->Lock();
	BRect rect = background->PreviewRect();
	BBitmap* preview = background->Preview();
	BRect previewBounds = preview != NULL ? preview->Bounds() : BRect();
	BRect bounds = background->Bounds();
	background->Unlock();
	float width = 200.0f * 1023 / 767;
	EXPECT_FLOAT_EQ(bounds.Width(), 315);
	EXPECT_FLOAT_EQ(rect.Width(), width);
	EXPECT_FLOAT_EQ(rect.left, (315 - width) / 2);
	EXPECT_FLOAT_EQ(rect.top, 5);
	EXPECT_FLOAT_EQ(rect.bottom, 205);
	ASSERT_NE(preview, nullptr);
	EXPECT_FLOAT_EQ(previewBounds.Width(), width);
	EXPECT_FLOAT_EQ(previewBounds.Height(), 200);

	SaveScreenshot(background, "set-background.png");
	std::unique_ptr<BBitmap> shot = TestApp::Capture(background);
	ASSERT_TRUE(shot);
	rgb_color frame = TestApp::PixelAt(shot.get(), static_cast<int32>(rect.left + 20), 4);
	rgb_color grey = TestApp::PixelAt(shot.get(), 3, 100);
	EXPECT_EQ(frame.red + frame.green + frame.blue, 0);
	EXPECT_EQ(grey.red, 216);
	// Inside the frame the photo, not the window's grey.
	int32 photo = 0;
	for (int32 x = static_cast<int32>(rect.left) + 2; x < rect.right - 2; x += 7) {
		rgb_color pixel = TestApp::PixelAt(shot.get(), x, 100);
		if (pixel.red != 216 || pixel.green != 216 || pixel.blue != 216)
			photo++;
	}
	EXPECT_GT(photo, 20);
	BMessenger messenger(background);
	TestApp::Click(background, BPoint(230, 280));
	EXPECT_TRUE(Gone(messenger));
	EXPECT_EQ(Record().what, uint32('none'));
}

// The real road: the photo in the viewer, Ctrl+D, a placement, "Ok". The record names the photo where it
// lies with the placement's mode, and GNOME's settings get its escaped address and the placement; the
// default placement is "Scaled to Fit", mode 2.
TEST_F(SetBackground, OkSetsTheGnomeBackground)
{
	Start();
	std::string photo = Photo("My Photos/it's a test.jpg");
	const std::string uri = "'file://" + home.Path() + "/My%20Photos/it%27s%20a%20test.jpg'";
	struct Case {
		int32 item;
		int32 mode;
		const char* option;
	};
	const Case cases[] = {{2, 3, "'wallpaper'"}, {-1, 2, "'scaled'"}, {0, 1, "'centered'"}};
	ptvPictureWindow* viewer = window->pictureWindow;
	for (const Case& c : cases) {
		viewer->Lock();
		BEntry entry(photo.c_str());
		ASSERT_TRUE(viewer->ShowEntry(&entry));
		viewer->Unlock();
		ASSERT_TRUE(TestApp::WaitFor([&] { return TestApp::NativeVisible(viewer); }));
		TestApp::WaitForIdle();
		TestApp::Key(viewer, 'd', B_COMMAND_KEY);
		ptvSetBackgroundWindow* background = FindShown<ptvSetBackgroundWindow>();
		ASSERT_NE(background, nullptr);
		EXPECT_EQ(MarkedIndex(background->PlacementField()), 1);
		if (c.item >= 0) {
			ChooseItem(background->PlacementField(), c.item);
			ASSERT_EQ(MarkedIndex(background->PlacementField()), c.item);
		}
		PressOk(background);
		BMessage record = Record();
		EXPECT_STREQ(record.GetString("be:bgndimginfopath", ""), photo.c_str());
		EXPECT_EQ(record.GetInt32("be:bgndimginfomode", 0), c.mode);
		EXPECT_EQ(record.GetInt32("be:bgndimginfoworkspaces", 0), -1);
		EXPECT_EQ(record.GetBool("be:bgndimginfoerasetext", false), true);
		BPoint offset(9, 9);
		EXPECT_EQ(record.FindPoint("be:bgndimginfooffset", &offset), B_OK);
		EXPECT_EQ(offset, BPoint(0, 0));
		GSettingBecomes("picture-options", c.option);
		GSettingBecomes("picture-uri", uri);
		GSettingBecomes("picture-uri-dark", uri);
	}
	EXPECT_FALSE(fs::exists(home / "Backgrounds"));
}

// With the check box on, the copy lands in a new "Backgrounds" folder under the image's name, replaces an
// older file of that name, and is what the record and the desktop name.
TEST_F(SetBackground, CopyIntoBackgrounds)
{
	Start();
	std::string photo = Photo("Pictures/beach.jpg");
	std::string copy = home / "Backgrounds/beach.jpg";
	for (int round = 0; round < 2; round++) {
		if (round == 1)
			home.WriteFile("Backgrounds/beach.jpg", std::string(100000, 'x'));
		ptvSetBackgroundWindow* background = OpenFor(photo);
		SetCopy(background);
		PressOk(background);
		EXPECT_EQ(TestHome::ReadFile(copy), TestHome::ReadFile(photo)) << "round " << round;
		EXPECT_STREQ(Record().GetString("be:bgndimginfopath", ""), copy.c_str());
		GSettingBecomes("picture-uri", "'file://" + copy + "'");
	}
	// Only the copy: no temporary file is left beside it.
	int entries = 0;
	for (auto& entry : fs::directory_iterator(home / "Backgrounds")) {
		(void)entry;
		entries++;
	}
	EXPECT_EQ(entries, 1);

	// Setting the copy itself, with the check box on, leaves it as it is.
	ptvSetBackgroundWindow* background = OpenFor(copy);
	SetCopy(background);
	PressOk(background);
	EXPECT_EQ(TestHome::ReadFile(copy), TestHome::ReadFile(photo));
}

// A copy that cannot be made is reported, and the background stays what it was: the record, the desktop's
// setting and the window, open for another try.
TEST_F(SetBackground, FailedCopyChangesNothing)
{
	Start();
	std::string before = Photo("before.jpg");
	ptvSetBackgroundWindow* first = OpenFor(before);
	PressOk(first);
	const std::string beforeUri = "'file://" + before + "'";
	GSettingBecomes("picture-uri", beforeUri);

	// "Backgrounds" is a file: nothing can be copied into it, whoever runs the test.
	home.WriteFile("Backgrounds", "not a folder");
	std::string photo = Photo("Pictures/new.jpg");
	ptvSetBackgroundWindow* background = OpenFor(photo);
	BMessenger messenger(background);
	SetCopy(background);
	TestApp::Click(background, BPoint(285, 280));
	std::string text = AnswerAlert();
	EXPECT_NE(text.find("could not copy"), std::string::npos) << text;
	EXPECT_TRUE(messenger.IsValid());
	EXPECT_STREQ(Record().GetString("be:bgndimginfopath", ""), before.c_str());
	EXPECT_EQ(GSetting("picture-uri"), beforeUri);
	EXPECT_EQ(TestHome::ReadFile(home / "Backgrounds"), "not a folder");

	// Without the copy the same window sets the image where it lies.
	TestApp::ClickView(background->CopyCheckBox(), BPoint(6, 7));
	PressOk(background);
	EXPECT_STREQ(Record().GetString("be:bgndimginfopath", ""), photo.c_str());
	GSettingBecomes("picture-uri", "'file://" + photo + "'");
}

// A file no translator reads has no preview, and still becomes the background: the desktop decides what it
// can show. A record of another type already on the folder keeps its type.
TEST_F(SetBackground, UnreadableImageStillBecomesTheBackground)
{
	Start();
	std::string broken = Copy("broken.jpg", home / "broken.jpg");
	BPath desktop;
	ASSERT_EQ(find_directory(B_DESKTOP_DIRECTORY, &desktop), B_OK);
	BNode node(desktop.Path());
	ASSERT_EQ(node.WriteAttr("be:bgndimginfo", B_RAW_TYPE, 0, "old", 3), 3);

	ptvSetBackgroundWindow* background = OpenFor(broken);
	background->Lock();
	EXPECT_EQ(background->Preview(), nullptr);
	background->Unlock();
	PressOk(background);
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("be:bgndimginfo", &info), B_OK);
	EXPECT_EQ(info.type, static_cast<type_code>(B_RAW_TYPE));
	std::vector<char> data(info.size);
	ASSERT_EQ(node.ReadAttr("be:bgndimginfo", info.type, 0, data.data(), data.size()), info.size);
	BMessage record;
	ASSERT_EQ(record.Unflatten(data.data(), data.size()), B_OK);
	EXPECT_STREQ(record.GetString("be:bgndimginfopath", ""), broken.c_str());
	GSettingBecomes("picture-uri", "'file://" + broken + "'");
}

// The file manager's scripting answers as the window relies on: window 0 is the desktop, whose poses have
// the desktop folder as their path; there is no window 1.
TEST_F(SetBackground, TrackerAnswersForTheDesktopOnly)
{
	Start();
	BMessenger tracker("application/x-vnd.Be-TRAK");
	ASSERT_TRUE(tracker.IsValid());
	BMessage poses(B_GET_PROPERTY);
	poses.AddSpecifier("Poses");
	poses.AddSpecifier("Window", 0);
	BMessage reply;
	ASSERT_EQ(tracker.SendMessage(&poses, &reply, 1000000, 1000000), B_OK);
	BMessenger desktopPoses;
	EXPECT_EQ(reply.FindMessenger("result", &desktopPoses), B_OK);
	EXPECT_TRUE(desktopPoses.IsValid());

	BMessage path(B_GET_PROPERTY);
	path.AddSpecifier("Path");
	path.AddSpecifier("Poses");
	path.AddSpecifier("Window", 0);
	ASSERT_EQ(tracker.SendMessage(&path, &reply, 1000000, 1000000), B_OK);
	entry_ref ref;
	ASSERT_EQ(reply.FindRef("result", &ref), B_OK);
	EXPECT_EQ(BPath(&ref).Path(), home / "Desktop");

	BMessage second(B_GET_PROPERTY);
	second.AddSpecifier("Poses");
	second.AddSpecifier("Window", 1);
	ASSERT_EQ(tracker.SendMessage(&second, &reply, 1000000, 1000000), B_OK);
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	EXPECT_EQ(reply.GetInt32("error", B_OK), B_BAD_INDEX);
}

// Which desktop gets the background: the desktops named, in their order and any case, then sway when its
// socket is there, then a plain X display.
TEST(DesktopBackground, WaysFollowTheCurrentDesktop)
{
	typedef std::vector<std::string> Ways;
	struct Case {
		const char* desktop;
		bool sway;
		bool x;
		Ways ways;
	};
	const Case cases[] = {
		{"GNOME", false, true, {"gnome", "x"}},
		{"ubuntu:GNOME", false, false, {"gnome"}},
		{"X-Cinnamon", false, true, {"cinnamon", "x"}},
		{"mate", false, false, {"mate"}},
		{"XFCE", false, true, {"xfce", "x"}},
		{"KDE", false, false, {"kde"}},
		{"sway", true, false, {"sway"}},
		{"Hyprland", true, false, {"sway"}},
		{"", false, true, {"x"}},
		{NULL, false, false, {}},
		{"Budgie:GNOME", false, false, {"gnome"}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(BPrivate::desktop_background_ways(c.desktop, c.sway, c.x), c.ways) << (c.desktop ? c.desktop : "NULL");
	EXPECT_EQ(BPrivate::file_uri_for_path("/home/a b/ü'\"$(x).jpg"),
		"file:///home/a%20b/%C3%BC%27%22%24%28x%29.jpg");
	EXPECT_EQ(BPrivate::gvariant_string("it's \\ here"), "'it\\'s \\\\ here'");
}

// A file manager that never answers does not hang the window: "Ok" writes the record and the window
// closes once its requests time out.
TEST_F(SetBackground, ASilentTrackerDoesNotHangTheWindow)
{
	Start();
	class Silent : public BLooper {
	public:
		Silent() : BLooper("silent tracker") {}
		// Keeps every request unanswered until the test ends.
		void MessageReceived(BMessage* message) override { kept.push_back(DetachCurrentMessage()); }
		~Silent() override
		{
			for (BMessage* message : kept)
				delete message;
		}

	private:
		std::vector<BMessage*> kept;
	};
	Silent* silent = new Silent;
	silent->Run();
	register_local_application("application/x-vnd.Be-TRAK", silent);
	std::string photo = Photo("photo.jpg");
	ptvSetBackgroundWindow* background = OpenFor(photo);
	PressOk(background);
	EXPECT_STREQ(Record().GetString("be:bgndimginfopath", ""), photo.c_str());
	unregister_local_application("application/x-vnd.Be-TRAK");
	silent->Lock();
	silent->Quit();
}

// A desktop program that hangs is killed at its time limit; nothing is set and nothing is left running.
TEST(DesktopBackground, AHangingProgramIsKilledAtItsTimeLimit)
{
	TestHome home;
	setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
	unsetenv("DISPLAY");
	unsetenv("SWAYSOCK");
	std::string bin = home.MakeFolder("bin");
	std::string pidFile = home / "pid";
	home.WriteFile("bin/gsettings", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep 600\n");
	chmod((bin + "/gsettings").c_str(), 0755);
	const char* oldPath = getenv("PATH");
	std::string savedPath = oldPath != NULL ? oldPath : "";
	setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
	bigtime_t start = system_time();
	status_t status = BPrivate::apply_desktop_background((home / "x.jpg").c_str(), 2);
	bigtime_t took = system_time() - start;
	setenv("PATH", savedPath.c_str(), 1);
	EXPECT_EQ(BPrivate::desktop_background_ways("GNOME", false, false), std::vector<std::string>{"gnome"});
	EXPECT_NE(status, B_OK);
	EXPECT_LT(took, 30000000);
	pid_t pid = atoi(TestHome::ReadFile(pidFile).c_str());
	ASSERT_GT(pid, 0);
	EXPECT_NE(kill(pid, 0), 0) << "the hung program still runs";
}
