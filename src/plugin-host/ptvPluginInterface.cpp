#include "ptvPluginInterface.h"

#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <Path.h>
#include <Roster.h>
#include <image.h>

#include <ptvPlugin.h>

#include <stdio.h>

ptvPluginInterfaceManager::ptvPluginInterfaceManager()
	: plugins(new BList())
{
}

BList* ptvPluginInterfaceManager::PluginList()
{
	return plugins;
}

void ptvPluginInterfaceManager::LoadPlugins(const char* folder)
{
	BPath defaultFolder;
	if (folder == NULL) {
		app_info info;
		if (be_app == NULL || be_app->GetAppInfo(&info) != B_OK)
			return;
		BEntry executable(&info.ref, true);
		BEntry parent;
		if (executable.GetParent(&parent) != B_OK || parent.GetPath(&defaultFolder) != B_OK)
			return;
		if (defaultFolder.Append("plugins") != B_OK)
			return;
		folder = defaultFolder.Path();
	}

	BDirectory directory(folder);
	BEntry entry;
	while (directory.GetNextEntry(&entry, true) == B_OK) {
		if (entry.IsDirectory())
			continue;
		BPath path;
		if (entry.GetPath(&path) != B_OK)
			continue;
		image_id image = load_add_on(path.Path());
		if (image < 0)
			continue;
		void* symbol = NULL;
		if (get_image_symbol(image, "ReturnPlugin", B_SYMBOL_TYPE_TEXT, &symbol) != B_OK) {
			unload_add_on(image);
			continue;
		}
		ptvPlugin* plugin = reinterpret_cast<ptvReturnPluginFunc>(symbol)(1);
		if (plugin == NULL) {
			unload_add_on(image);
			continue;
		}
		ptvPluginInterface* record = new ptvPluginInterface;
		record->image = image;
		record->plugin = plugin;
		record->ref = new entry_ref;
		get_ref_for_path(path.Path(), record->ref);
		plugins->AddItem(record);
	}
}

ptvPluginInterfaceManager::~ptvPluginInterfaceManager()
{
	for (int32 i = 0; i < plugins->CountItems(); i++) {
		ptvPluginInterface* record = static_cast<ptvPluginInterface*>(plugins->ItemAt(i));
		delete record->ref;
		// The object's code lives in the add-on: delete it while the add-on is still loaded.
		delete record->plugin;
		unload_add_on(record->image);
		delete record;
	}
	delete plugins;
}
