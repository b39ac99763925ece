// The loader on real folders: what it loads, skips and lists, and in which order.
#include <Entry.h>
#include <List.h>

#include <ptvPlugin.h>
#include <ptvPluginInterface.h>

#include "TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Plugin(const char* file)
{
	return std::string(BIN_DIR) + "/plugins/" + file;
}

// The list holds untyped pointers to the loader's records. The index must be below the list's
// count, since the record is used at once.
ptvPlugin* PluginAt(ptvPluginManager& manager, int32 index)
{
	return static_cast<ptvPluginInterface*>(manager.PluginList()->ItemAt(index))->plugin;
}

}

TEST(PluginLoader, MissingFolderGivesAnEmptyList)
{
	TestHome home;
	ptvPluginInterfaceManager manager;
	manager.LoadPlugins((home / "no-such-folder").c_str());
	// A missing folder is not an error for the caller: the list exists and has no entries.
	EXPECT_EQ(manager.PluginList()->CountItems(), 0);
}

TEST(PluginLoader, SkipsTextFilesAndSubfoldersAndFollowsLinks)
{
	TestHome home;
	std::string folder = home.MakeFolder("plugins");
	// Has the suffix of a plug-in but not the contents, so the name alone must not get it listed.
	home.WriteFile("plugins/readme.effect", "not an add-on\n");
	home.MakeFolder("plugins/nested");
	// A working plug-in, so a loader that went into subfolders would list two entries and not one.
	fs::copy_file(Plugin("blur.effect"), folder + "/nested/blur.effect");
	fs::create_symlink(Plugin("negative.effect"), folder + "/linked.effect");

	ptvPluginInterfaceManager manager;
	manager.LoadPlugins(folder.c_str());
	ASSERT_EQ(manager.PluginList()->CountItems(), 1);
	ptvPluginInterface* record = static_cast<ptvPluginInterface*>(manager.PluginList()->ItemAt(0));
	EXPECT_STREQ(record->plugin->PluginName(), "Negative Plugin");
	EXPECT_GE(record->image, 0);
	ASSERT_NE(record->ref, nullptr);
	EXPECT_STREQ(record->ref->name, "negative.effect");  // the file the link leads to
}

TEST(PluginLoader, TwoCopiesAreTwoPluginsAndLaterLoadsAppend)
{
	TestHome home;
	std::string folder = home.MakeFolder("plugins");
	fs::copy_file(Plugin("negative.effect"), folder + "/one.effect");
	fs::copy_file(Plugin("negative.effect"), folder + "/two.effect");
	std::string more = home.MakeFolder("more");
	fs::copy_file(Plugin("blur.effect"), more + "/blur.effect");

	ptvPluginInterfaceManager manager;
	manager.LoadPlugins(folder.c_str());
	ASSERT_EQ(manager.PluginList()->CountItems(), 2);
	// Two files give two separate plug-in objects even though both report the same name. Their
	// order cannot be told from the names and is not checked.
	EXPECT_NE(PluginAt(manager, 0), PluginAt(manager, 1));
	EXPECT_STREQ(PluginAt(manager, 0)->PluginName(), "Negative Plugin");
	EXPECT_STREQ(PluginAt(manager, 1)->PluginName(), "Negative Plugin");

	manager.LoadPlugins(more.c_str());
	// The second call keeps the first two entries and puts its own at index 2.
	ASSERT_EQ(manager.PluginList()->CountItems(), 3);
	EXPECT_STREQ(PluginAt(manager, 2)->PluginName(), "Blur Plugin");
}

TEST(PluginLoader, TheBuiltPluginsFolderHoldsEveryEffect)
{
	ptvPluginInterfaceManager manager;
	manager.LoadPlugins((std::string(BIN_DIR) + "/plugins").c_str());
	// A set makes the check independent of the loading order. Further plug-ins in the folder are
	// allowed, and the four named below must be there.
	std::set<std::string> names;
	for (int32 i = 0; i < manager.PluginList()->CountItems(); i++)
		names.insert(PluginAt(manager, i)->PluginName());
	for (const char* name : {"Negative Plugin", "Blur Plugin", "Brightness Plugin", "Rotate Plugin"})
		EXPECT_EQ(names.count(name), 1u) << name;
}
