// The camera add-on manager: finds and loads the camera add-ons of its search paths (the user's
// $XDG_DATA_HOME/Pictavo/camera-add-ons/, then the "camera-add-ons" folder beside the program), and keeps the
// user's camera definitions, each a name paired with a model that an add-on lists, in the definitions file
// beside the settings file.
//
// One instance, reachable through BDCPInterface, owned by the main window. It is filled on the main window's
// thread while that is built; afterwards only the camera configuration windows change the definitions, and
// as those are modal and open one at a time, the manager takes no lock.
#ifndef PTV_BDCP_INTERFACE_H
#define PTV_BDCP_INTERFACE_H

#include <List.h>
#include <SupportDefs.h>

#include <vector>

class BMessage;
class BPath;
class ptvBDCP;

// One camera definition. Owns its strings.
struct camDef {
	camDef(const char* name, const char* camera);
	~camDef();

	char* name;
	char* camera;
	// The position in the add-ons list of the first add-on listing camera; -1 when none does, and for a
	// definition added during the run (add-ons are matched only when the definitions are read).
	int32 addOn;
};

// One entry of a model menu: a model name and every add-on that lists it, in add-on order. Owns its name.
struct camString {
	explicit camString(const char* name);
	~camString();

	char* name;
	std::vector<uint32> addOns;
};

class ptvBDCPInterface;
extern ptvBDCPInterface* BDCPInterface;

class ptvBDCPInterface {
public:
	// Publishes itself as BDCPInterface.
	ptvBDCPInterface();
	~ptvBDCPInterface();

	// Ownership of folder (a malloc'ed string) passes to the manager.
	void AddToSearchPath(char* folder);
	void LoadAll();
	// Loads every camera add-on of folder, in the folder's name order; subfolders are not entered.
	void LoadFromPath(const char* folder);
	// Reads the definitions file; a missing or damaged file gives no definitions.
	void LoadDefCams();
	// Appends a definition and rewrites the file.
	void AddCamDef(const char* name, const char* camera);
	// Removes the first definition of that name, keeping the others' order, and rewrites the file.
	void RemoveCamDef(const char* name);

	// char* each, in order.
	BList* SearchPaths() { return &searchPaths; }
	// ptvBDCP* each, in load order; a position identifies an add-on.
	BList* AddOns() { return &addOns; }
	// camDef* each, in file order, then in order of addition.
	BList* Definitions() { return &definitions; }

	// The definitions file: find_directory(B_USER_SETTINGS_DIRECTORY)/"Pictavo_Cameras".
	static status_t GetDefinitionsPath(BPath* path, bool createFolder);

private:
	void _BuildMessage(BMessage* message);
	void _WriteFile(const BMessage* message);

	BList searchPaths;
	BList addOns;
	BList definitions;
};

#endif
