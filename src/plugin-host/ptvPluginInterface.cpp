/*
 * Loads the add-ons of a folder that export ReturnPlugin and keeps a record for each plug-in
 * object until the manager is destroyed. A caller brackets work on a plug-in with BeginUse and
 * EndUse; the destructor waits until the count of running uses is zero, then deletes the objects
 * and unloads their code. usesLock guards the count, not the plug-in list, so loading must be over
 * before other threads read it.
 */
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
	: plugins(new BList()), uses(0)
{
}

ptvPlugin* ptvPluginInterfaceManager::BeginUse(int32 index)
{
	ptvPluginInterface* record = static_cast<ptvPluginInterface*>(plugins->ItemAt(index));
	// A null result leaves the count unchanged, so EndUse must follow only a BeginUse that
	// returned an object.
	if (record == NULL || record->plugin == NULL)
		return NULL;
	std::lock_guard<std::mutex> guard(usesLock);
	uses++;
	return record->plugin;
}

void ptvPluginInterfaceManager::EndUse()
{
	std::lock_guard<std::mutex> guard(usesLock);
	// Notifying under the lock keeps the destructor from leaving its wait, and destroying
	// usesEnded, during the call.
	if (--uses == 0)
		usesEnded.notify_all();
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
		// Points into defaultFolder, which is therefore declared outside this block.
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
		// Files that are no add-on fail here and are passed over.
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
	{
		// The application quits every other window before the main window, which ends the dialogs that
		// running plug-ins wait for; what still runs then ends on its own.
		std::unique_lock<std::mutex> guard(usesLock);
		usesEnded.wait(guard, [this] { return uses == 0; });
	}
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
