// The camera add-on manager on real folders and files: which add-ons it loads and in which order, how
// definitions find their add-on, and what the definitions file holds after each change or when damaged.
#include <Bitmap.h>
#include <List.h>
#include <Message.h>
#include <Path.h>

#include "ptvBDCP.h"
#include "ptvBDCPInterface.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The full path of one of the test add-ons, named without its ending.
std::string AddOn(const char* name)
{
	return std::string(TEST_ADDON_DIR) + "/" + name + ".bdcp";
}

// The list holds plain character pointers, which are copied into strings so that the result can be
// compared by value.
std::vector<std::string> Models(ptvBDCP* addOn)
{
	std::vector<std::string> names;
	BList* models = addOn->SupportedCameras();
	for (int32 i = 0; i < models->CountItems(); i++)
		names.push_back(static_cast<const char*>(models->ItemAt(i)));
	return names;
}

// The index counts in load order and is the same number that a definition's addOn field holds.
ptvBDCP* AddOnAt(ptvBDCPInterface& manager, int32 index)
{
	return static_cast<ptvBDCP*>(manager.AddOns()->ItemAt(index));
}

// Name, camera model and the index of the add-on that serves it, or -1 when no loaded add-on lists
// the model.
typedef std::tuple<std::string, std::string, int32> Definition;

std::vector<Definition> Definitions(ptvBDCPInterface& manager)
{
	std::vector<Definition> all;
	BList* list = manager.Definitions();
	for (int32 i = 0; i < list->CountItems(); i++) {
		camDef* definition = static_cast<camDef*>(list->ItemAt(i));
		all.emplace_back(definition->name, definition->camera, definition->addOn);
	}
	return all;
}

std::string DefinitionsFile(const TestHome& home)
{
	return home / ".config/Pictavo_Cameras";
}

std::string Flattened(const BMessage& message)
{
	std::string bytes(message.FlattenedSize(), '\0');
	EXPECT_EQ(message.Flatten(bytes.data(), bytes.size()), B_OK);
	return bytes;
}

// Names and models are two separate fields of one message, paired only by their index. The lists
// may differ in length, which lets a test write a name without a model.
void WriteDefinitions(const TestHome& home, const std::vector<const char*>& names,
	const std::vector<const char*>& cameras)
{
	BMessage message(0);
	for (const char* name : names)
		message.AddString("_cam_name", name);
	for (const char* camera : cameras)
		message.AddString("_cam_cam", camera);
	home.WriteFile(".config/Pictavo_Cameras", Flattened(message));
}

// A fresh manager reading the file, as the next start would.
std::vector<Definition> DefinitionsOnNextStart()
{
	// No add-ons are loaded here, so definitions read this way have -1 as their add-on.
	ptvBDCPInterface manager;
	manager.LoadDefCams();
	return Definitions(manager);
}

}	// namespace

TEST(CameraManager, SearchesTheUsersAddOnFolderAndGivesNothingWhenItIsMissing)
{
	TestHome home;
	WriteDefinitions(home, {"Holiday"}, {"Shared Model"});
	ptvBDCPInterface manager;
	// Creating a manager sets the global pointer to it. The tests that need a second manager let
	// the first go out of scope before making it.
	EXPECT_EQ(BDCPInterface, &manager);
	// No application runs here, so the program's own folder is unknown and only the user's is searched.
	ASSERT_EQ(manager.SearchPaths()->CountItems(), 1);
	EXPECT_EQ(std::string(static_cast<const char*>(manager.SearchPaths()->ItemAt(0))),
		home / ".local/share/Pictavo/camera-add-ons/");

	// Add-ons are loaded before the definitions, because a definition looks for its add-on while
	// it is being read. With the folder missing there is none, and the definition is kept with -1.
	manager.LoadAll();
	manager.LoadDefCams();
	EXPECT_EQ(manager.AddOns()->CountItems(), 0);
	EXPECT_EQ(Definitions(manager), (std::vector<Definition>{{"Holiday", "Shared Model", -1}}));
}

TEST(CameraManager, LoadsFilesWithTheRevisionSymbolFollowingLinksButNotEnteringSubfolders)
{
	TestHome home;
	std::string folder = home.MakeFolder(".local/share/Pictavo/camera-add-ons");
	home.WriteFile(".local/share/Pictavo/camera-add-ons/notes.bdcp", "not an add-on\n");
	home.MakeFolder(".local/share/Pictavo/camera-add-ons/nested");
	// A working add-on, so its absence from the result can only come from the subfolder not being
	// entered.
	fs::copy_file(AddOn("test_cam_alpha"), folder + "/nested/alpha.bdcp");
	fs::copy_file(AddOn("test_cam_hidden"), folder + "/hidden.bdcp");
	fs::create_symlink(AddOn("test_cam_beta"), folder + "/linked.bdcp");
	fs::create_symlink(folder + "/gone.bdcp", folder + "/dangling.bdcp");

	ptvBDCPInterface manager;
	manager.LoadAll();
	ASSERT_EQ(manager.AddOns()->CountItems(), 1);
	// The model names tell which file was loaded: they belong to the add-on behind linked.bdcp, so
	// the link was followed.
	EXPECT_EQ(Models(AddOnAt(manager, 0)), (std::vector<std::string>{"Shared Model", "Beta Two"}));
	EXPECT_STREQ(static_cast<const char*>(AddOnAt(manager, 0)->VersionInfo()), "test camera add-on");
}

TEST(CameraManager, ADefinitionTakesTheFirstAddOnListingItsModel)
{
	TestHome home;
	// Name order inside a folder (the files are made in another order), then the folders' order.
	std::string first = home.MakeFolder("first");
	std::string second = home.MakeFolder("second");
	fs::copy_file(AddOn("test_cam_alpha"), first + "/b.bdcp");
	fs::copy_file(AddOn("test_cam_beta"), first + "/c.bdcp");
	// Made last but loaded first: name order gives a, b and c from the first folder, then 0 from
	// the second, as indices 0 to 3.
	fs::copy_file(AddOn("test_cam_beta"), first + "/a.bdcp");
	fs::copy_file(AddOn("test_cam_alpha"), second + "/0.bdcp");
	WriteDefinitions(home, {"Shared", "Beta", "Alpha", "Unknown", "Case"},
		{"Shared Model", "Beta Two", "Alpha One", "Gamma Three", "alpha one"});

	ptvBDCPInterface manager;
	manager.LoadFromPath(first.c_str());
	manager.LoadFromPath(second.c_str());
	ASSERT_EQ(manager.AddOns()->CountItems(), 4);
	EXPECT_EQ(Models(AddOnAt(manager, 0)), (std::vector<std::string>{"Shared Model", "Beta Two"}));
	EXPECT_EQ(Models(AddOnAt(manager, 3)), (std::vector<std::string>{"Alpha One", "Shared Model"}));
	manager.LoadDefCams();
	// "Shared Model" is listed by add-ons 0 and 1 and takes 0. "Alpha One" is listed by 1 and 3
	// and takes 1. "alpha one" matches nothing, since the comparison heeds case.
	EXPECT_EQ(Definitions(manager), (std::vector<Definition>{{"Shared", "Shared Model", 0}, {"Beta", "Beta Two", 0},
		{"Alpha", "Alpha One", 1}, {"Unknown", "Gamma Three", -1}, {"Case", "alpha one", -1}}));
}

TEST(CameraManager, OnlyIndicesWithBothANameAndAModelAreDefinitions)
{
	TestHome home;
	// The third name has no model at its index, so it is left out and the first two pairs stand.
	WriteDefinitions(home, {"one", "two", "three"}, {"Alpha One", "Beta Two"});
	EXPECT_EQ(DefinitionsOnNextStart(),
		(std::vector<Definition>{{"one", "Alpha One", -1}, {"two", "Beta Two", -1}}));
}

TEST(CameraManager, ChangesRewriteTheWholeFileInListOrder)
{
	TestHome home;
	{
		ptvBDCPInterface manager;
		manager.LoadDefCams();
		for (const char* name : {"a", "b", "c", "d"})
			manager.AddCamDef(name, (std::string("model ") + name).c_str());
		manager.RemoveCamDef("b");
		// Removing an unknown name leaves the list as it was.
		manager.RemoveCamDef("no such camera");
		// A definition added during the run names no add-on until the next start.
		EXPECT_EQ(Definitions(manager),
			(std::vector<Definition>{{"a", "model a", -1}, {"c", "model c", -1}, {"d", "model d", -1}}));
	}
	// Read after the first manager is gone, so the result comes from the file and not from its
	// memory.
	EXPECT_EQ(DefinitionsOnNextStart(),
		(std::vector<Definition>{{"a", "model a", -1}, {"c", "model c", -1}, {"d", "model d", -1}}));

	BMessage stored;
	std::string bytes = TestHome::ReadFile(DefinitionsFile(home));
	ASSERT_EQ(stored.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_EQ(stored.what, 0u);
	type_code type;
	int32 count = 0;
	ASSERT_EQ(stored.GetInfo("_cam_cam", &type, &count), B_OK);
	EXPECT_EQ(count, 3);
	// Two field names in all: the file holds the names and the models but not the add-on index,
	// which is found anew at each start.
	EXPECT_EQ(stored.CountNames(B_ANY_TYPE), 2);
	// Nothing but the file itself is left in the folder.
	EXPECT_EQ(std::distance(fs::directory_iterator(home / ".config"), fs::directory_iterator()), 1);
}

TEST(CameraManager, ADamagedFileGivesNoDefinitionsAndTheNextChangeReplacesIt)
{
	BMessage valid(0);
	valid.AddString("_cam_name", "Holiday");
	valid.AddString("_cam_cam", "Alpha One");
	std::string whole = Flattened(valid);
	BMessage wrongTypes(0);
	wrongTypes.AddInt32("_cam_name", 7);
	wrongTypes.AddString("_cam_cam", "Alpha One");
	std::string garbage;
	// The bytes come from a fixed formula, so the garbage is the same on every run.
	for (int i = 0; i < 4096; i++)
		garbage += char((i * 7919) >> 3);
	std::string header = whole.substr(0, 16);

	const struct {
		const char* what;
		std::string bytes;
	} cases[] = {
		{"empty", ""},
		{"garbage", garbage},
		{"cut short", whole.substr(0, whole.size() - 3)},
		{"only the header", header},
		{"fields of the wrong type", Flattened(wrongTypes)},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		// A new home for each case, so no file from the previous one remains.
		TestHome home;
		home.WriteFile(".config/Pictavo_Cameras", c.bytes);
		{
			ptvBDCPInterface manager;
			manager.LoadDefCams();
			EXPECT_TRUE(Definitions(manager).empty());
			// The change is written over the damaged file, and the next start finds only this
			// definition.
			manager.AddCamDef("Fresh", "Beta Two");
		}
		EXPECT_EQ(DefinitionsOnNextStart(), (std::vector<Definition>{{"Fresh", "Beta Two", -1}}));
	}
}

TEST(CameraManager, TheDefinitionsFileMayBeALinkToAFileElsewhere)
{
	TestHome home;
	std::string elsewhere = home.WriteFile("dotfiles/cameras", "");
	fs::create_symlink(elsewhere, DefinitionsFile(home));
	{
		ptvBDCPInterface manager;
		manager.AddCamDef("Linked", "Alpha One");
	}
	// The link is still a link and the definition reads back through it, so the write went to the
	// target instead of putting a new file in the link's place.
	EXPECT_TRUE(fs::is_symlink(DefinitionsFile(home)));
	EXPECT_EQ(DefinitionsOnNextStart(), (std::vector<Definition>{{"Linked", "Alpha One", -1}}));
}

TEST(CameraAddOn, ThumbnailsOnlyFromAnAddOnThatExportsThem)
{
	ptvBDCP without(AddOn("test_cam_alpha").c_str());
	ptvBDCP with(AddOn("test_cam_beta").c_str());
	EXPECT_EQ(without.Caps(), 0u);
	EXPECT_EQ(with.Caps(), 0x80u);

	ASSERT_TRUE(with.SetCurrentPic(1));
	// A pointer that is compared but not followed. It shows that a failed GetThumbnail leaves the
	// caller's pointer untouched.
	BBitmap* marker = reinterpret_cast<BBitmap*>(0x1);
	BBitmap* bitmap = marker;
	// A picture is selected here too, so the refusal below comes from the missing export and not
	// from a missing selection.
	ASSERT_TRUE(without.SetCurrentPic(1));
	EXPECT_FALSE(without.GetThumbnail(bitmap));
	EXPECT_EQ(bitmap, marker);

	bitmap = NULL;
	ASSERT_TRUE(with.GetThumbnail(bitmap));
	ASSERT_NE(bitmap, nullptr);
	EXPECT_EQ(bitmap->Bounds().IntegerWidth(), 8);
	// The caller owns the bitmap it was given and has to delete it.
	delete bitmap;
}

TEST(CameraAddOn, DownloadSelectsThePictureFirstAndStopsWhenThatFails)
{
	TestHome home;
	ptvBDCP addOn(AddOn("test_cam_alpha").c_str());
	ASSERT_TRUE(addOn.OpenCamera());
	int count = 0;
	ASSERT_TRUE(addOn.GetNumberOfPics(count));
	EXPECT_EQ(count, 2);

	BPath picture((home / "picture").c_str());
	// DownloadPic selects the picture itself, so no SetCurrentPic call comes first. Pictures count
	// from 0, which makes 1 the last of the two.
	ASSERT_TRUE(addOn.DownloadPic(1, picture));
	EXPECT_EQ(TestHome::ReadFile(home / "picture"), "picture 1");

	BPath beyond((home / "beyond").c_str());
	// One past the end and one before the start: selecting fails for both, and the download stops
	// before it creates the file.
	EXPECT_FALSE(addOn.DownloadPic(2, beyond));
	EXPECT_FALSE(addOn.DownloadPic(-1, beyond));
	EXPECT_FALSE(fs::exists(home / "beyond"));
	EXPECT_TRUE(addOn.CloseCamera());
}
