/*
 * Gathers search folders, loads the camera add-ons found in them and keeps a list of named cameras
 * in step with a flattened BMessage on disk. The calls build on each other: the constructor and
 * AddToSearchPath supply folders, LoadAll fills the add-ons list from them, and LoadDefCams then
 * matches each stored model against that list. AddCamDef and RemoveCamDef change the definitions
 * in memory and rewrite the whole file. The three lists hold raw pointers that the destructor
 * frees.
 */
#include "ptvBDCPInterface.h"

#include "ptvBDCP.h"

#include <Application.h>
#include <AtomicFile.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>
#include <Roster.h>
#include <image.h>

#include <stdlib.h>
#include <string.h>

#include <string>

ptvBDCPInterface* BDCPInterface = NULL;

namespace {

const char* kDefinitionsFile = "Pictavo_Cameras";
const char* kAddOnFolder = "camera-add-ons";

// The folder "camera-add-ons" beside the program's file, where the add-ons that ship with it are installed.
char*
ProgramAddOnFolder()
{
	app_info info;
	if (be_app == NULL || be_app->GetAppInfo(&info) != B_OK)
		return NULL;
	// Following symbolic links gives the folder of the real program file, not that of a link to
	// it.
	BEntry executable(&info.ref, true);
	BEntry parent;
	BPath folder;
	if (executable.GetParent(&parent) != B_OK || parent.GetPath(&folder) != B_OK
		|| folder.Append(kAddOnFolder) != B_OK)
		return NULL;
	// Copied with strdup because the destructor releases search paths with free.
	return strdup((std::string(folder.Path()) + "/").c_str());
}

char*
UserAddOnFolder()
{
	BPath folder;
	if (find_directory(B_USER_DATA_DIRECTORY, &folder) != B_OK || folder.Append("Pictavo") != B_OK
		|| folder.Append(kAddOnFolder) != B_OK)
		return NULL;
	return strdup((std::string(folder.Path()) + "/").c_str());
}

}	// namespace

// #pragma mark - camDef, camString

camDef::camDef(const char* name, const char* camera)
	:
	name(strdup(name != NULL ? name : "")),
	camera(strdup(camera != NULL ? camera : "")),
	addOn(-1)
{
}

camDef::~camDef()
{
	free(name);
	free(camera);
}

camString::camString(const char* name)
	:
	name(strdup(name != NULL ? name : ""))
{
}

camString::~camString()
{
	free(name);
}

// #pragma mark - ptvBDCPInterface

ptvBDCPInterface::ptvBDCPInterface()
{
	// The user's folder goes in first, so its add-ons get the lower positions and win in
	// LoadDefCams when both folders offer a model.
	if (char* user = UserAddOnFolder())
		searchPaths.AddItem(user);
	if (char* program = ProgramAddOnFolder())
		searchPaths.AddItem(program);
	BDCPInterface = this;
}

ptvBDCPInterface::~ptvBDCPInterface()
{
	for (int32 i = 0; i < searchPaths.CountItems(); i++)
		free(searchPaths.ItemAt(i));
	searchPaths.MakeEmpty();
	for (int32 i = 0; i < addOns.CountItems(); i++)
		delete static_cast<ptvBDCP*>(addOns.ItemAt(i));
	addOns.MakeEmpty();
	for (int32 i = 0; i < definitions.CountItems(); i++)
		delete static_cast<camDef*>(definitions.ItemAt(i));
	definitions.MakeEmpty();
	if (BDCPInterface == this)
		BDCPInterface = NULL;
}

void
ptvBDCPInterface::AddToSearchPath(char* folder)
{
	if (folder != NULL)
		searchPaths.AddItem(folder);
}

// Call once, after the last AddToSearchPath: nothing checks for add-ons already loaded, so a
// second run would append them again at new positions.
void
ptvBDCPInterface::LoadAll()
{
	for (int32 i = 0; i < searchPaths.CountItems(); i++)
		LoadFromPath(static_cast<const char*>(searchPaths.ItemAt(i)));
}

void
ptvBDCPInterface::LoadFromPath(const char* folder)
{
	if (folder == NULL)
		return;
	BDirectory directory(folder);
	BEntry entry;
	while (directory.GetNextEntry(&entry, true) == B_OK) {
		if (entry.IsDirectory())
			continue;
		BPath path;
		if (entry.GetPath(&path) != B_OK)
			continue;
		image_id probe = load_add_on(path.Path());
		if (probe < 0)
			continue;
		void* revision = NULL;
		// The presence of this symbol marks a file as a camera add-on; its address is not used and
		// the function is not called.
		if (get_image_symbol(probe, "get_BDCP_API_Revision", B_SYMBOL_TYPE_TEXT, &revision) != B_OK) {
			unload_add_on(probe);
			continue;
		}
		// The probe stays loaded while the object loads the file again, so that the add-on is not torn
		// down and set up twice.
		ptvBDCP* addOn = new ptvBDCP(path.Path());
		unload_add_on(probe);
		if (!addOn->IsLoaded()) {
			delete addOn;
			continue;
		}
		addOns.AddItem(addOn);
	}
}

void
ptvBDCPInterface::LoadDefCams()
{
	BPath path;
	if (GetDefinitionsPath(&path, false) != B_OK)
		return;
	BFile file(path.Path(), B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return;
	BMessage message;
	// A damaged file gives no definitions; the next change writes a whole new one.
	if (message.Unflatten(&file) != B_OK)
		return;

	const char* name;
	for (int32 i = 0; message.FindString("_cam_name", i, &name) == B_OK; i++) {
		const char* camera;
		if (message.FindString("_cam_cam", i, &camera) != B_OK)
			continue;
		camDef* definition = new camDef(name, camera);
		// The first add-on wins. With add-on 0 listing A and B and add-on 1 listing B and C,
		// camera B gets 0, C gets 1 and D keeps -1.
		for (int32 a = 0; a < addOns.CountItems() && definition->addOn < 0; a++) {
			BList* models = static_cast<ptvBDCP*>(addOns.ItemAt(a))->SupportedCameras();
			for (int32 m = 0; m < models->CountItems(); m++) {
				if (strcmp(static_cast<const char*>(models->ItemAt(m)), camera) == 0) {
					definition->addOn = a;
					break;
				}
			}
		}
		// A definition without a matching add-on is kept too, so rewriting the file does not lose
		// it.
		definitions.AddItem(definition);
	}
}

void
ptvBDCPInterface::AddCamDef(const char* name, const char* camera)
{
	if (name == NULL || camera == NULL)
		return;
	BMessage message;
	// Built before the new definition joins the list, then extended by hand; the other way round
	// the new pair would be written twice.
	_BuildMessage(&message);
	message.AddString("_cam_name", name);
	message.AddString("_cam_cam", camera);
	definitions.AddItem(new camDef(name, camera));
	_WriteFile(&message);
}

void
ptvBDCPInterface::RemoveCamDef(const char* name)
{
	if (name == NULL)
		return;
	for (int32 i = 0; i < definitions.CountItems(); i++) {
		camDef* definition = static_cast<camDef*>(definitions.ItemAt(i));
		if (strcmp(definition->name, name) != 0)
			continue;
		definitions.RemoveItem(i);
		// The caller's name may point into this definition, as it is not read again after the
		// delete.
		delete definition;
		BMessage message;
		_BuildMessage(&message);
		_WriteFile(&message);
		return;
	}
}

status_t
ptvBDCPInterface::GetDefinitionsPath(BPath* path, bool createFolder)
{
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, path, createFolder);
	if (status != B_OK)
		return status;
	return path->Append(kDefinitionsFile);
}

// Names and models go into two parallel arrays: entry i of one belongs to entry i of the other,
// which is how LoadDefCams pairs them.
void
ptvBDCPInterface::_BuildMessage(BMessage* message)
{
	message->what = 0;
	for (int32 i = 0; i < definitions.CountItems(); i++) {
		camDef* definition = static_cast<camDef*>(definitions.ItemAt(i));
		message->AddString("_cam_name", definition->name);
		message->AddString("_cam_cam", definition->camera);
	}
}

void
ptvBDCPInterface::_WriteFile(const BMessage* message)
{
	// The new file is complete before it replaces the old one: a crash or a full disk on the way leaves the
	// previous definitions in place. Failures are not reported.
	BPath path;
	if (GetDefinitionsPath(&path, true) != B_OK)
		return;
	BAtomicFile file(path.Path());
	if (file.InitCheck() != B_OK)
		return;
	if (message->Flatten(&file) != B_OK)
		return;
	file.Commit();
}
