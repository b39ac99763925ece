// The plug-in loader: loads every add-on of a folder (by default "plugins" beside the executable), keeps one
// record per plug-in for the rest of the run, and unloads them when it is destroyed.
//
// Lives with the main window: filled on its thread during its construction, deleted in its destructor. The
// list is complete before any window that lists plug-ins exists and never changes afterwards, so other threads
// read it without a lock.
#ifndef PTV_PLUGIN_INTERFACE_H
#define PTV_PLUGIN_INTERFACE_H

#include <List.h>
#include <SupportDefs.h>

class ptvPlugin;
struct entry_ref;

// One loaded plug-in. Owns its ref and its plug-in object.
struct ptvPluginInterface {
	entry_ref* ref;
	ptvPlugin* plugin;
	image_id image;
};

class ptvPluginManager {
public:
	virtual BList* PluginList() = 0;
	virtual ~ptvPluginManager() {}
};

class ptvPluginInterfaceManager : public ptvPluginManager {
public:
	ptvPluginInterfaceManager();
	virtual BList* PluginList();
	virtual ~ptvPluginInterfaceManager();

	// Appends the plug-ins of folder (null: the default folder) in the order the folder lists them.
	void LoadPlugins(const char* folder);

private:
	BList* plugins;  // of ptvPluginInterface*, in load order; positions never change
};

#endif
