// The settings store through the application object, on a real settings file in a private home: defaults,
// the version upgrade, the set rule, and saving that never damages the previous file.
#include "ptvApplication.h"
#include "ptvLocale.h"

#include "PermissionChecksAsAUser.h"
#include "TestHome.h"

#include <Message.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives the settings store of ptvApplication from file to memory and back. A test may first put a
// flattened BMessage, or damaged bytes, at SettingsPath; Start then builds the application, which
// loads the file, fills in defaults and applies the upgrade. The typed getters and setters work on
// the values in memory, and SaveSettings or QuitRequested writes them out, where ReadSettings or a
// second Start looks at them. A file must be in place before Start, since that is when it is read.
class SettingsTest : public ::testing::Test {
protected:
	std::string SettingsPath() const { return fHome / ".config/Pictavo"; }

	// ASSERT returns from this helper alone: if flattening fails, no file is written and the
	// calling test goes on with the failure recorded.
	void WriteSettings(const BMessage& settings)
	{
		ssize_t size = settings.FlattenedSize();
		std::string flat(size, '\0');
		ASSERT_EQ(settings.Flatten(flat.data(), size), B_OK);
		fHome.WriteFile(".config/Pictavo", flat);
	}

	// Uses EXPECT because ASSERT cannot stand in a function that returns a value. After a failed
	// Unflatten the caller still gets a message, and its own checks run on that.
	BMessage ReadSettings() const
	{
		std::string flat = TestHome::ReadFile(SettingsPath());
		BMessage settings;
		EXPECT_EQ(settings.Unflatten(flat.data(), flat.size()), B_OK);
		return settings;
	}

	// The store alone: the main window is the browser's subject.
	std::unique_ptr<ptvApplication> Start() { return std::make_unique<ptvApplication>(false); }

	// Belongs to the fixture, so it outlives the applications, which are locals of the test
	// bodies.
	TestHome fHome;
};

struct Expected {
	const char* key;
	type_code type;
	// Also holds bools as 0 or 1, and packed colours, which become negative as int32: 0xD8D8D8FF
	// is -656877313.
	int32 i;
	// For a point this is both coordinates, so 250 means (250, 250).
	float f;
	// NULL in a string row means the home folder with a slash at its end, which is known only when
	// the test runs.
	const char* s;
};

// Every key of a fresh start, with the upgrade already applied (useSmoothScaling).
const Expected kFreshStart[] = {
	{"ptvTumbnailView::TumbnailSize", B_INT32_TYPE, 100, 0, NULL},
	{"ptvWindow::WindowFrame::x", B_FLOAT_TYPE, 0, 100, NULL},
	{"ptvWindow::WindowFrame::y", B_FLOAT_TYPE, 0, 100, NULL},
	{"ptvWindow::WindowFrame::w", B_FLOAT_TYPE, 0, 600, NULL},
	{"ptvWindow::WindowFrame::h", B_FLOAT_TYPE, 0, 400, NULL},
	{"ptvWindow::DefaultPlace", B_STRING_TYPE, 0, 0, NULL},
	{"ptvWindow::ShowFolderMenu", B_BOOL_TYPE, false, 0, NULL},
	{"ptvWindow::ShowFoldersFirst", B_BOOL_TYPE, true, 0, NULL},
	{"ptvWindow::ShowImagesOnly", B_BOOL_TYPE, false, 0, NULL},
	{"ptvWindow::ShowHiddenFiles", B_BOOL_TYPE, false, 0, NULL},
	{"ptvWindow::ShowFolderView", B_BOOL_TYPE, false, 0, NULL},
	{"ptvWindow::ShowTumbnailView", B_BOOL_TYPE, true, 0, NULL},
	{"split:pos", B_POINT_TYPE, 0, 250, NULL},
	{"ptvWindow::ShowNameColumn", B_BOOL_TYPE, true, 0, NULL},
	{"ptvWindow::ShowSizeColumn", B_BOOL_TYPE, true, 0, NULL},
	{"ptvWindow::ShowModifiedTimeColumn", B_BOOL_TYPE, false, 0, NULL},
	{"ptvWindow::ShowCreatedTimeColumn", B_BOOL_TYPE, false, 0, NULL},
	{"ptvTumbnailView::ViewColor", B_INT32_TYPE, (int32)0xD8D8D8FF, 0, NULL},
	{"ptvTumbnailView::TumbnailBackground", B_INT32_TYPE, (int32)0xF0F0F0FF, 0, NULL},
	{"ptvTumbnailView::TumbnailHover", B_INT32_TYPE, (int32)0xE8E8E8FF, 0, NULL},
	{"ptvTumbnailView::leftButtonBehaviour", B_INT32_TYPE, 4, 0, NULL},
	{"ptvTumbnailView::middleButtonBehaviour", B_INT32_TYPE, 3, 0, NULL},
	{"ptvTumbnailView::rightButtonBehaviour", B_INT32_TYPE, 2, 0, NULL},
	{"ptvTumbnailView::doubleButtonBehaviour", B_INT32_TYPE, 1, 0, NULL},
	{"ptvTumbnailView::TumbnailViewWheelMouseBehaviour", B_INT32_TYPE, 1, 0, NULL},
	{"ptvFileListView::selectBehaviour", B_INT32_TYPE, 0, 0, NULL},
	{"ptvFileListView::invokeBehaviour", B_INT32_TYPE, 2, 0, NULL},
	{"ptvFileListView::FileListViewWheelMouseBehaviour", B_INT32_TYPE, 1, 0, NULL},
	{"ptvTumbnailView::useSmoothScaling", B_BOOL_TYPE, true, 0, NULL},
	{"ptvApplication::TumbnailCachingEnabled", B_BOOL_TYPE, true, 0, NULL},
	{"ptvPictureWindow::BackColor", B_INT32_TYPE, (int32)0xD8D8D8FF, 0, NULL},
	{"ptvApplication::prefered_app", B_STRING_TYPE, 0, 0, "application/x-sum-becasso"},
	{"Config:Version", B_INT32_TYPE, 1, 0, NULL},
};

TEST_F(SettingsTest, AFreshStartHasEveryDefaultAndTheUpgrade)
{
	auto app = Start();
	const std::string home = fHome.Path() + "/";
	for (const Expected& e : kFreshStart) {
		SCOPED_TRACE(e.key);
		switch (e.type) {
			case B_INT32_TYPE: {
				// A value no row expects, so a getter that returns B_OK without writing is caught.
				// The other types begin with a wrong value in the same way.
				int value = -12345;
				ASSERT_EQ(app->GetSettingInt(e.key, &value), B_OK);
				EXPECT_EQ(value, e.i);
				break;
			}
			case B_BOOL_TYPE: {
				bool value = !e.i;
				ASSERT_EQ(app->GetSettingBool(e.key, &value), B_OK);
				EXPECT_EQ(value, (bool)e.i);
				break;
			}
			case B_FLOAT_TYPE: {
				float value = -1;
				ASSERT_EQ(app->GetSettingFloat(e.key, &value), B_OK);
				EXPECT_EQ(value, e.f);
				break;
			}
			case B_POINT_TYPE: {
				BPoint value(-1, -1);
				ASSERT_EQ(app->GetSettingPoint(e.key, &value), B_OK);
				EXPECT_EQ(value, BPoint(e.f, e.f));
				break;
			}
			case B_STRING_TYPE: {
				const char* value = NULL;
				ASSERT_EQ(app->GetSettingString(e.key, &value), B_OK);
				EXPECT_EQ(std::string(value), e.s != NULL ? e.s : home.c_str());
				break;
			}
		}
	}
	const char* language = "untouched";
	// The language has no default. A missing key is reported as B_NAME_NOT_FOUND and leaves the
	// caller's variable as it was, so a caller can set its own fallback first.
	EXPECT_EQ(app->GetSettingString("ptvApplication::Language", &language), B_NAME_NOT_FOUND);
	EXPECT_STREQ(language, "untouched");
	EXPECT_FALSE(app->quitting);
	EXPECT_STREQ(Locale->Text(0, "Save Settings"), "Save Settings");
}

TEST_F(SettingsTest, QuitWritesEveryKeyButTheLanguage)
{
	{
		// The block ends this application before the file is read and a second one starts on it.
		auto app = Start();
		app->SetSettingInt("ptvTumbnailView::TumbnailSize", 150);
		app->QuitRequested();
		EXPECT_TRUE(app->quitting);
	}
	BMessage saved = ReadSettings();
	EXPECT_EQ(saved.what, 0u);
	// The number of names equals the number of rows, and the loop below finds each row's key, so
	// together they show that the file holds these keys and no others.
	EXPECT_EQ(saved.CountNames(B_ANY_TYPE), (int32)(sizeof(kFreshStart) / sizeof(kFreshStart[0])));
	for (const Expected& e : kFreshStart) {
		type_code type = 0;
		int32 count = 0;
		EXPECT_EQ(saved.GetInfo(e.key, &type, &count), B_OK) << e.key;
		EXPECT_EQ(type, e.type) << e.key;
		EXPECT_EQ(count, 1) << e.key;
	}
	EXPECT_FALSE(saved.HasString("ptvApplication::Language"));
	EXPECT_EQ(saved.GetInt32("ptvTumbnailView::TumbnailSize", 0), 150);

	auto again = Start();
	int size = 0;
	EXPECT_EQ(again->GetSettingInt("ptvTumbnailView::TumbnailSize", &size), B_OK);
	EXPECT_EQ(size, 150);
}

TEST_F(SettingsTest, OldFilesGetTheUpgradeValues)
{
	struct Case {
		const char* what;
		bool writeVersion;
		bool versionAsString;
		int32 version;
		// True when the version is absent, below 1 or not an int32. The string "1" therefore
		// counts as no version, although it reads like the current one.
		bool upgraded;
	} cases[] = {
		{"no version", false, false, 0, true},
		{"version 0", true, false, 0, true},
		{"a version of another type", true, true, 1, true},
		{"version 1", true, false, 1, false},
		{"a later version", true, false, 2, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		BMessage old;
		// Both values differ from what the upgrade sets (4 and true), so it shows whether the
		// upgrade overwrote them or left them alone.
		old.AddInt32("ptvTumbnailView::leftButtonBehaviour", 0);
		old.AddBool("ptvTumbnailView::useSmoothScaling", false);
		old.AddInt32("ptvTumbnailView::TumbnailSize", 150);
		if (c.writeVersion && c.versionAsString)
			old.AddString("Config:Version", "1");
		else if (c.writeVersion)
			old.AddInt32("Config:Version", c.version);
		WriteSettings(old);

		auto app = Start();
		int left = -1, size = -1, version = -1;
		bool smooth = !c.upgraded;
		EXPECT_EQ(app->GetSettingInt("ptvTumbnailView::leftButtonBehaviour", &left), B_OK);
		EXPECT_EQ(app->GetSettingBool("ptvTumbnailView::useSmoothScaling", &smooth), B_OK);
		EXPECT_EQ(app->GetSettingInt("ptvTumbnailView::TumbnailSize", &size), B_OK);
		EXPECT_EQ(app->GetSettingInt("Config:Version", &version), B_OK);
		EXPECT_EQ(left, c.upgraded ? 4 : 0);
		EXPECT_EQ(smooth, c.upgraded);
		// A key without an upgrade value keeps what the file had.
		EXPECT_EQ(size, 150);
		// The upgrade raises the version to 1 but does not lower a later one: a file with version
		// 2 still says 2.
		EXPECT_EQ(version, c.upgraded ? 1 : c.version);
	}
}

TEST_F(SettingsTest, AFieldOfAnotherTypeStaysUntilItIsSet)
{
	BMessage old;
	// Keeps the upgrade out, so the fields below reach the store just as they were written.
	old.AddInt32("Config:Version", 1);
	old.AddString("ptvTumbnailView::TumbnailSize", "big");
	old.AddInt32("ptvWindow::ShowImagesOnly", 1);
	old.AddBool("ptvWindow::WindowFrame::x", true);
	old.AddFloat("ptvWindow::DefaultPlace", 1.5f);
	old.AddString("split:pos", "10,10");
	WriteSettings(old);

	auto app = Start();
	int size = 77;
	// A field of another type is an error of its own, B_BAD_TYPE rather than B_NAME_NOT_FOUND, and
	// the 77 stays untouched. Loading does not replace such a field with the default, as the
	// string getter below still finds "big".
	EXPECT_EQ(app->GetSettingInt("ptvTumbnailView::TumbnailSize", &size), B_BAD_TYPE);
	EXPECT_EQ(size, 77);
	const char* text = NULL;
	ASSERT_EQ(app->GetSettingString("ptvTumbnailView::TumbnailSize", &text), B_OK);
	EXPECT_STREQ(text, "big");

	// Setting drops the old field and stores one of the setter's type. Each call here meets a
	// field of a different type, such as the int32 1 where a bool belongs.
	app->SetSettingInt("ptvTumbnailView::TumbnailSize", 75);
	app->SetSettingBool("ptvWindow::ShowImagesOnly", true);
	app->SetSettingFloat("ptvWindow::WindowFrame::x", 33.5f);
	app->SetSettingString("ptvWindow::DefaultPlace", "/tmp/");
	app->SetSettingPoint("split:pos", BPoint(300, 120));

	bool only = false;
	float x = 0;
	BPoint split;
	EXPECT_EQ(app->GetSettingInt("ptvTumbnailView::TumbnailSize", &size), B_OK);
	EXPECT_EQ(size, 75);
	EXPECT_EQ(app->GetSettingBool("ptvWindow::ShowImagesOnly", &only), B_OK);
	EXPECT_TRUE(only);
	EXPECT_EQ(app->GetSettingFloat("ptvWindow::WindowFrame::x", &x), B_OK);
	EXPECT_EQ(x, 33.5f);
	EXPECT_EQ(app->GetSettingString("ptvWindow::DefaultPlace", &text), B_OK);
	EXPECT_STREQ(text, "/tmp/");
	EXPECT_EQ(app->GetSettingPoint("split:pos", &split), B_OK);
	EXPECT_EQ(split, BPoint(300, 120));
}

TEST_F(SettingsTest, SettingAnExistingKeyReplacesItsOnlyItem)
{
	auto app = Start();
	app->SetSettingInt("ptvTumbnailView::TumbnailSize", 25);
	app->SetSettingInt("ptvTumbnailView::TumbnailSize", 200);
	app->SetSettingString("ptvApplication::Language", "Deutsch");
	app->SaveSettings();
	BMessage saved = ReadSettings();
	type_code type;
	int32 count = 0;
	ASSERT_EQ(saved.GetInfo("ptvTumbnailView::TumbnailSize", &type, &count), B_OK);
	// A setter that added instead of replacing would leave two items here, and GetInt32, which
	// returns the first, would give 25 instead of 200.
	EXPECT_EQ(count, 1);
	EXPECT_EQ(saved.GetInt32("ptvTumbnailView::TumbnailSize", 0), 200);
	EXPECT_STREQ(saved.GetString("ptvApplication::Language", ""), "Deutsch");
}

TEST_F(SettingsTest, AStringStaysValidWhileOtherKeysChange)
{
	auto app = Start();
	app->SetSettingString("ptvApplication::prefered_app", "org.gnome.eog");
	const char* app_name = NULL;
	ASSERT_EQ(app->GetSettingString("ptvApplication::prefered_app", &app_name), B_OK);
	// 200 new keys make the store grow while the pointer is held. If growing moved the stored
	// strings, app_name would dangle. The promise covers changes to other keys, not to this one.
	for (int i = 0; i < 200; i++) {
		std::string key = "test::key" + std::to_string(i);
		app->SetSettingString(key.c_str(), key.c_str());
		app->SetSettingInt("ptvTumbnailView::TumbnailSize", i);
	}
	EXPECT_STREQ(app_name, "org.gnome.eog");
}

TEST_F(SettingsTest, ADamagedFileGivesTheDefaults)
{
	BMessage good;
	good.AddInt32("ptvTumbnailView::TumbnailSize", 150);
	good.AddInt32("Config:Version", 1);
	ssize_t size = good.FlattenedSize();
	std::string flat(size, '\0');
	ASSERT_EQ(good.Flatten(flat.data(), size), B_OK);

	// Plain text, the first half of a valid message, and an empty file. The valid message says
	// 150, so the 100 expected below also shows that nothing is taken from a message that breaks
	// off.
	for (const std::string& content : {std::string("not a message at all"), flat.substr(0, flat.size() / 2),
			 std::string()}) {
		fHome.WriteFile(".config/Pictavo", content);
		auto app = Start();
		int value = 0;
		EXPECT_EQ(app->GetSettingInt("ptvTumbnailView::TumbnailSize", &value), B_OK);
		EXPECT_EQ(value, 100);
		bool smooth = false;
		EXPECT_EQ(app->GetSettingBool("ptvTumbnailView::useSmoothScaling", &smooth), B_OK);
		EXPECT_TRUE(smooth);
	}
}

// Lets a write grow a file only to a few bytes, as a full disk would, for the life of the object.
class FileSizeLimit {
public:
	// The limit holds for the whole process, so any other file written during the object's life is
	// cut short too. Keep its scope down to the one save.
	explicit FileSizeLimit(rlim_t bytes)
	{
		getrlimit(RLIMIT_FSIZE, &fSaved);
		// Writing past the limit raises SIGXFSZ, which by default ends the process. With the
		// signal ignored, write fails with EFBIG instead, so this must come before the limit is
		// set.
		fHandler = signal(SIGXFSZ, SIG_IGN);
		struct rlimit limit = fSaved;
		// Lowers just the soft limit; the hard limit stays, so the destructor can raise the soft
		// one again without privileges.
		limit.rlim_cur = bytes;
		setrlimit(RLIMIT_FSIZE, &limit);
	}
	~FileSizeLimit()
	{
		// The limit goes back first, while the signal is still ignored, so there is no moment with
		// the low limit and the default handler.
		setrlimit(RLIMIT_FSIZE, &fSaved);
		signal(SIGXFSZ, fHandler);
	}

private:
	struct rlimit fSaved;
	sighandler_t fHandler;
};

std::vector<std::string> FolderContents(const std::string& folder)
{
	std::vector<std::string> names;
	for (const auto& entry : fs::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	// directory_iterator gives entries in no fixed order, so they are sorted to compare with a
	// fixed list. Names starting with a dot are included, which lets a leftover temporary file
	// show up.
	std::sort(names.begin(), names.end());
	return names;
}

TEST_F(SettingsTest, ASaveThatFailsMidWriteKeepsThePreviousFile)
{
	auto app = Start();
	app->SetSettingInt("ptvTumbnailView::TumbnailSize", 150);
	app->SaveSettings();
	const std::string before = TestHome::ReadFile(SettingsPath());
	ASSERT_FALSE(before.empty());

	app->SetSettingInt("ptvTumbnailView::TumbnailSize", 50);
	// Makes the new data longer than the old. The limit below is half the old size, so the write
	// is sure to run out partway.
	app->SetSettingString("ptvWindow::DefaultPlace", std::string(4000, 'p').c_str());
	{
		FileSizeLimit limit(before.size() / 2);
		app->SaveSettings();
	}
	EXPECT_EQ(TestHome::ReadFile(SettingsPath()), before);
	EXPECT_EQ(FolderContents(fHome / ".config"), std::vector<std::string>{"Pictavo"});
	// The values in memory are kept, and the next start reads the previous file.
	int size = 0;
	EXPECT_EQ(app->GetSettingInt("ptvTumbnailView::TumbnailSize", &size), B_OK);
	EXPECT_EQ(size, 50);
	// Destroying the application without QuitRequested does not save: the 50 is gone and the next
	// start finds the 150 of the first save.
	app.reset();
	auto next = Start();
	EXPECT_EQ(next->GetSettingInt("ptvTumbnailView::TumbnailSize", &size), B_OK);
	EXPECT_EQ(size, 150);
}

TEST_F(SettingsTest, ASaveIntoAReadOnlyFolderKeepsThePreviousFile)
{
	auto app = Start();
	app->SaveSettings();
	const std::string before = TestHome::ReadFile(SettingsPath());
	// Without write permission on the folder no file can be created, renamed or removed in it,
	// while the settings file itself can still be read.
	chmod((fHome / ".config").c_str(), 0555);
	app->SetSettingInt("ptvTumbnailView::TumbnailSize", 50);
	{
		// Root ignores the folder's mode and the save would simply succeed, so the test needs
		// ordinary permission checks for this block and stops if it cannot have them.
		PermissionChecksAsAUser asUser;
		ASSERT_TRUE(asUser.Active());
		// The save is written on the calling thread.
		app->SaveSettings();
	}
	// Gives the write permission back, without which the files in the folder could not be removed
	// later.
	chmod((fHome / ".config").c_str(), 0755);
	EXPECT_EQ(TestHome::ReadFile(SettingsPath()), before);
	EXPECT_EQ(FolderContents(fHome / ".config"), std::vector<std::string>{"Pictavo"});
}

TEST_F(SettingsTest, AShorterSaveLeavesNoOldTail)
{
	auto app = Start();
	app->SetSettingString("ptvWindow::DefaultPlace", std::string(3000, 'p').c_str());
	app->SaveSettings();
	const size_t longSize = TestHome::ReadFile(SettingsPath()).size();
	app->SetSettingString("ptvWindow::DefaultPlace", "/tmp/");
	app->SaveSettings();
	const std::string shorter = TestHome::ReadFile(SettingsPath());
	EXPECT_LT(shorter.size(), longSize);
	BMessage saved = ReadSettings();
	// The sizes are equal only if no bytes follow the message in the file, so this catches an old
	// tail that reading the values might not show.
	EXPECT_EQ((size_t)saved.FlattenedSize(), shorter.size());
	EXPECT_STREQ(saved.GetString("ptvWindow::DefaultPlace", ""), "/tmp/");
}

TEST_F(SettingsTest, ALinkedSettingsFileStaysALink)
{
	const std::string real = fHome.WriteFile("dotfiles/Pictavo", "");
	// Relies on .config being there already, since symlink does not create folders.
	ASSERT_EQ(symlink(real.c_str(), SettingsPath().c_str()), 0);
	auto app = Start();
	app->SetSettingInt("ptvTumbnailView::TumbnailSize", 200);
	app->SaveSettings();
	// Renaming a new file onto the settings path would replace the link itself, so the save has to
	// work on the link's target. The folder check below shows that nothing else is left beside
	// that target.
	EXPECT_TRUE(fs::is_symlink(SettingsPath()));
	BMessage saved = ReadSettings();
	EXPECT_EQ(saved.GetInt32("ptvTumbnailView::TumbnailSize", 0), 200);
	EXPECT_EQ(FolderContents(fHome / "dotfiles"), std::vector<std::string>{"Pictavo"});
}

TEST_F(SettingsTest, ALinkToAnythingButARegularFileIsRefusedAndKept)
{
	// A private device node: a save that followed the link would replace it with a regular file, as it once
	// replaced /dev/zero when run as root.
	const std::string device = fHome / "device";
	if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
		GTEST_SKIP() << "making a device node needs root (CI runs as root)";
	const std::string folder = fHome.MakeFolder("folder");
	struct Case {
		const char* what;
		std::string target;
	} cases[] = {{"device", device}, {"folder", folder}, {"dangling", fHome / "missing"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Removes the link of the previous round and not its target, and does nothing in the first
		// round, when there is no file yet.
		fs::remove(SettingsPath());
		ASSERT_EQ(symlink(c.target.c_str(), SettingsPath().c_str()), 0);
		auto app = Start();
		app->SaveSettings();
		EXPECT_TRUE(fs::is_symlink(SettingsPath()));
		// Being a link is not enough: it must still name the same target, as a save could have put
		// a new link in its place.
		EXPECT_EQ(fs::read_symlink(SettingsPath()), c.target);
		EXPECT_EQ(FolderContents(fHome / ".config"), std::vector<std::string>{"Pictavo"});
	}
	struct stat st;
	ASSERT_EQ(lstat(device.c_str(), &st), 0);
	EXPECT_TRUE(S_ISCHR(st.st_mode));
	// The same device number shows that the node was neither replaced nor made anew as something
	// else.
	EXPECT_EQ(st.st_rdev, makedev(1, 3));
	EXPECT_TRUE(fs::is_empty(folder));
	// A save that followed the dangling link would have created this file.
	EXPECT_FALSE(fs::exists(fHome / "missing"));
}

TEST_F(SettingsTest, ASaveKeepsThePermissionsOfTheOldFile)
{
	auto app = Start();
	app->SaveSettings();
	// The mode is narrowed after the first save, so the second has an existing file whose mode it
	// must carry over.
	ASSERT_EQ(chmod(SettingsPath().c_str(), 0600), 0);
	app->SetSettingInt("ptvTumbnailView::TumbnailSize", 25);
	app->SaveSettings();
	// Shows that the second save took place; without it an unchanged mode would prove nothing.
	EXPECT_EQ(ReadSettings().GetInt32("ptvTumbnailView::TumbnailSize", 0), 25);
	EXPECT_EQ(fs::status(SettingsPath()).permissions() & fs::perms::all,
		fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SettingsTest, TheStoredLanguageIsLoadedAtStart)
{
	struct Case {
		const char* language;
		const char* text;
	} cases[] = {{"Deutsch", "Einstellungen speichern"}, {"", "Save Settings"}, {"Klingon", "Save Settings"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.language);
		BMessage old;
		old.AddString("ptvApplication::Language", c.language);
		WriteSettings(old);
		// The application ends with each round, so the next file is written and loaded with no
		// other store alive. Locale is the one that belongs to this round's application.
		auto app = Start();
		// The shipped languages lie beside this test program, as they lie beside the real one.
		EXPECT_GE(Locale->CountLanguages(), 1);
		EXPECT_STREQ(Locale->Text(0, "Save Settings"), c.text);
	}
}

// Each channel takes one byte, so {1, 2, 3, 4} gives 1 << 24 | 2 << 16 | 3 << 8 | 4 = 0x01020304.
// The colour defaults in kFreshStart are written in this form.
TEST(ColorPackingTest, PacksRedHighestAndAlphaLowest)
{
	struct Case {
		rgb_color color;
		uint32 packed;
	} cases[] = {
		{{216, 216, 216, 255}, 0xD8D8D8FF},
		{{255, 0, 0, 255}, 0xFF0000FF},
		{{1, 2, 3, 4}, 0x01020304},
		{{0, 0, 0, 0}, 0},
		{{128, 255, 127, 1}, 0x80FF7F01},
	};
	for (Case& c : cases) {
		// Calls rgb_to through a const reference as well as a plain one, so both kinds of argument
		// have to compile and agree.
		const rgb_color& constant = c.color;
		EXPECT_EQ((uint32)rgb_to(constant), c.packed);
		EXPECT_EQ((uint32)rgb_to(c.color), c.packed);
		// No case uses 9 in a channel, so one that to_rgb leaves unwritten is noticed.
		rgb_color back = {9, 9, 9, 9};
		// As int32 the values with red of 128 or more are negative, for example 0x80FF7F01, so
		// unpacking must not let the sign spread into the channels.
		to_rgb((int32)c.packed, back);
		EXPECT_EQ(back, c.color);
	}
}

} // namespace
