// The plug-in loader: loads every add-on of a folder (by default "plugins" beside the executable), keeps one
// record per plug-in for the rest of the run, and unloads them when it is destroyed.
//
// Lives with the main window: filled on its thread during its construction, deleted in its destructor. The
// list is complete before any window that lists plug-ins exists and never changes afterwards, so other threads
// read it without a lock. A thread that calls into a plug-in (an effect, a list plug-in) brackets the call with
// BeginUse and EndUse: the destructor waits until no call runs, so no add-on is unloaded under running code.
#ifndef PTV_PLUGIN_INTERFACE_H
#define PTV_PLUGIN_INTERFACE_H

#include <List.h>
#include <SupportDefs.h>

#include <condition_variable>
#include <mutex>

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

	// The plug-in at index (a position of PluginList), marked as in use until the matching EndUse; NULL
	// when there is none there (nothing to end then).
	ptvPlugin* BeginUse(int32 index);
	void EndUse();

private:
	BList* plugins;  // of ptvPluginInterface*, in load order; positions never change
	std::mutex usesLock;
	std::condition_variable usesEnded;
	int32 uses;  // calls into plug-ins that run now, guarded by usesLock
};

#endif
