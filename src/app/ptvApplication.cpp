#include "ptvApplication.h"

#include "SettingsStore.h"
#include "ptvLocale.h"

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>

ptvApplication::ptvApplication()
	:
	BApplication(PTV_APP_SIGNATURE),
	quitting(false),
	settings(NULL),
	mainWindow(NULL)
{
	// The language list is known before the settings say which language to load.
	new ptvLocale();
	Locale->LoadLanguages();

	settings = new BMessage();
	SettingsStore_Read(settings);
	BuildDefaultSettings();

	const char* language = NULL;
	if (GetSettingString("ptvApplication::Language", &language) == B_OK)
		Locale->SetLanguage(language);

	// FIXME: create the main window here, last: mainWindow = new ptvWindow(...). Its constructor builds the
	// views and workers, starts loading the start folder and shows itself; it reads the settings, so it must
	// come after BuildDefaultSettings.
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
			// FIXME: classify by "opcode" (B_ENTRY_CREATED, B_ENTRY_REMOVED, B_ENTRY_MOVED against the shown
			// folder, B_STAT_CHANGED) and call EntryWasCreated, NodeWasRemoved or EntryWasChanged on mainWindow
			// directly from this thread. Needs the main window.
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
	// Only the first reference counts; the rest of a multiple selection is ignored.
	entry_ref ref;
	if (message->FindRef("refs", &ref) != B_OK)
		return;
	BEntry entry(&ref, true);
	if (mainWindow == NULL)
		return;
	// FIXME: with the main window: lock it; if its onInvoke is set, call onInvoke(mainWindow, &entry) (by
	// default DefaultOnInvoke, which opens a folder); then treeView->GoTo(ref) with the reference as it came
	// in the message; unlock.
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
