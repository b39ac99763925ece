#include "ptvApplication.h"

#include "SettingsStore.h"
#include "ptvLocale.h"

#include "ImageListFile.h"
#include "ptvFileListView.h"
#include "ptvTreeView.h"
#include "ptvWindow.h"

#include <AppDefs.h>
#include <Directory.h>
#include <Entry.h>
#include <Message.h>
#include <NodeMonitor.h>

ptvApplication::ptvApplication(bool createMainWindow)
	:
	BApplication(PTV_APP_SIGNATURE),
	quitting(false),
	settings(NULL),
	mainWindow(NULL)
{
	// Before anything asks the shared MIME database about a file: it reads its packages once.
	ImageList_RegisterType();

	// The language list is known before the settings say which language to load.
	new ptvLocale();
	Locale->LoadLanguages();

	settings = new BMessage();
	SettingsStore_Read(settings);
	BuildDefaultSettings();

	const char* language = NULL;
	if (GetSettingString("ptvApplication::Language", &language) == B_OK)
		Locale->SetLanguage(language);

	// Last: the window reads the settings. Its constructor builds the views and workers, starts loading the
	// start folder and shows itself.
	if (createMainWindow) {
		mainWindow = new ptvWindow();
		mainWindowMessenger = BMessenger(mainWindow);
	}
}

ptvApplication::~ptvApplication()
{
	delete settings;
	settings = NULL;
	delete Locale;
}

void ptvApplication::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_SIMPLE_DATA:
			// A drop reaches the program the way a launch with refs does.
			RefsReceived(message);
			break;
		case B_NODE_MONITOR:
			NodeMonitorReceived(message);
			break;
		default:
			// Everything else is dropped on purpose, not handed to BApplication.
			break;
	}
}

bool ptvApplication::QuitRequested()
{
	quitting = true;
	SaveSettings();
	return BApplication::QuitRequested();
}

void ptvApplication::ReadyToRun()
{
}

void ptvApplication::RefsReceived(BMessage* message)
{
	// Handed to the main window rather than done here with its lock: the window may be showing a synchronous
	// alert (the trash question) and keep its lock until it is answered, and the application thread never waits
	// for that. The window opens the first reference when it is free again.
	entry_ref ref;
	if (mainWindow == NULL || message->FindRef("refs", &ref) != B_OK)
		return;
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &ref);
	mainWindowMessenger.SendMessage(&refs);
}

void ptvApplication::OpenRefs(ptvWindow* window, BMessage* message)
{
	// Only the first reference counts; the rest of a multiple selection is ignored.
	entry_ref ref;
	if (window == NULL || message->FindRef("refs", &ref) != B_OK)
		return;
	BEntry entry(&ref, true);
	if (window->onInvoke != NULL)
		window->onInvoke(window, &entry);
	window->treeView->GoTo(ref);
}

void ptvApplication::NodeMonitorReceived(BMessage* message)
{
	// Posted on, for the same reason as refs: notices that arrive while the window shows an alert wait in its
	// queue, in order, and reach the views once it is answered.
	int32 opcode;
	if (mainWindow == NULL || message->FindInt32("opcode", &opcode) != B_OK)
		return;
	if (opcode != B_ENTRY_CREATED && opcode != B_ENTRY_REMOVED && opcode != B_ENTRY_MOVED
		&& opcode != B_STAT_CHANGED)
		return;
	mainWindowMessenger.SendMessage(message);
}

void ptvApplication::ClassifyNodeMonitor(ptvWindow* window, BMessage* message)
{
	int32 opcode;
	if (window == NULL || message->FindInt32("opcode", &opcode) != B_OK)
		return;

	// Missing fields leave the defaults in the references built from them.
	int32 device = 0;
	int64 node = 0;
	const char* name = NULL;
	message->FindInt32("device", &device);
	message->FindInt64("node", &node);
	node_ref nref(device, node);
	switch (opcode) {
		case B_ENTRY_CREATED: {
			int64 directory = 0;
			message->FindInt64("directory", &directory);
			message->FindString("name", &name);
			entry_ref ref(device, directory, name);
			window->EntryWasCreated(&ref, &nref);
			break;
		}
		case B_ENTRY_REMOVED:
			window->NodeWasRemoved(&nref);
			break;
		case B_ENTRY_MOVED: {
			// Against the folder shown: a new name in one folder, an arrival, or a departure.
			BDirectory shown(&window->fileListView->currentFolder);
			node_ref shownNode;
			shown.GetNodeRef(&shownNode);
			int64 to = 0;
			int64 from = 0;
			message->FindInt64("to directory", &to);
			message->FindInt64("from directory", &from);
			message->FindString("name", &name);
			entry_ref ref(device, 0, name);
			if (to == from) {
				ref.directory = to;
				window->EntryWasChanged(&ref, &nref, const_cast<char*>(name));
			} else if (to == static_cast<int64>(shownNode.node)) {
				ref.directory = to;
				window->EntryWasCreated(&ref, &nref);
			} else
				window->NodeWasRemoved(&nref);
			break;
		}
		case B_STAT_CHANGED:
			window->EntryWasChanged(NULL, &nref, NULL);
			break;
	}
}

status_t ptvApplication::GetSettingInt(const char* name, int* value)
{
	std::lock_guard<std::mutex> lock(settingsLock);
	int32 found;
	status_t status = settings->FindInt32(name, &found);
	if (status == B_OK)
		*value = found;
	return status;
}

status_t ptvApplication::GetSettingBool(const char* name, bool* value)
{
	std::lock_guard<std::mutex> lock(settingsLock);
	return settings->FindBool(name, value);
}

status_t ptvApplication::GetSettingFloat(const char* name, float* value)
{
	std::lock_guard<std::mutex> lock(settingsLock);
	return settings->FindFloat(name, value);
}

status_t ptvApplication::GetSettingString(const char* name, const char** value)
{
	std::lock_guard<std::mutex> lock(settingsLock);
	return settings->FindString(name, value);
}

status_t ptvApplication::GetSettingString(const char* name, char** value)
{
	std::lock_guard<std::mutex> lock(settingsLock);
	const char* found;
	status_t status = settings->FindString(name, &found);
	if (status == B_OK)
		*value = const_cast<char*>(found);
	return status;
}

status_t ptvApplication::GetSettingPoint(const char* name, BPoint* value)
{
	std::lock_guard<std::mutex> lock(settingsLock);
	return settings->FindPoint(name, value);
}

void ptvApplication::SetSettingInt(const char* name, int value)
{
	std::lock_guard<std::mutex> lock(settingsLock);
	SettingsStore_SetInt32(settings, name, value);
}

void ptvApplication::SetSettingBool(const char* name, bool value)
{
	std::lock_guard<std::mutex> lock(settingsLock);
	SettingsStore_SetBool(settings, name, value);
}

void ptvApplication::SetSettingFloat(const char* name, float value)
{
	std::lock_guard<std::mutex> lock(settingsLock);
	SettingsStore_SetFloat(settings, name, value);
}

void ptvApplication::SetSettingString(const char* name, const char* value)
{
	std::lock_guard<std::mutex> lock(settingsLock);
	SettingsStore_SetString(settings, name, value);
}

void ptvApplication::SetSettingPoint(const char* name, BPoint value)
{
	std::lock_guard<std::mutex> lock(settingsLock);
	SettingsStore_SetPoint(settings, name, value);
}

void ptvApplication::BuildDefaultSettings()
{
	std::lock_guard<std::mutex> lock(settingsLock);
	SettingsStore_BuildDefaults(settings);
}

void ptvApplication::SaveSettings()
{
	// Write a copy, so that other threads may go on setting values while the disk is slow.
	BMessage copy;
	{
		std::lock_guard<std::mutex> lock(settingsLock);
		copy = *settings;
	}
	SettingsStore_Write(&copy);
}
