// The rules of the settings store, over any message: the typed lookups, the set rule that turns a field of
// another type into one of the right type, the table of keys with their defaults and the version upgrade, and
// the settings file. ptvApplication holds the store's message and calls these; nothing else should.
#ifndef PTV_SETTINGS_STORE_H
#define PTV_SETTINGS_STORE_H

#include <Point.h>
#include <SupportDefs.h>

class BMessage;
class BPath;

// The version of the settings layout that BuildDefaults brings a store up to.
const int32 kSettingsVersion = 1;

// Stores value under name: adds a missing field, replaces item 0 of a field of this type, and replaces a
// field of another type by one of this type. Failures are not reported.
void SettingsStore_SetInt32(BMessage* settings, const char* name, int32 value);
void SettingsStore_SetBool(BMessage* settings, const char* name, bool value);
void SettingsStore_SetFloat(BMessage* settings, const char* name, float value);
void SettingsStore_SetString(BMessage* settings, const char* name, const char* value);
void SettingsStore_SetPoint(BMessage* settings, const char* name, BPoint value);

// Adds every missing key of the table with its default (a field of the wrong type is left alone), then, when
// the stored "Config:Version" is below kSettingsVersion or missing, forces the upgrade values and the version.
void SettingsStore_BuildDefaults(BMessage* settings);

// The settings file, find_directory(B_USER_SETTINGS_DIRECTORY)/"Pictavo": one flattened message.
status_t SettingsStore_GetPath(BPath* path, bool createFolder);

// Empties settings and fills it from the settings file. A missing file or one that does not unflatten
// leaves the message empty (what 0) and returns the error.
status_t SettingsStore_Read(BMessage* settings);
status_t SettingsStore_ReadFrom(const char* path, BMessage* settings);

// Replaces the settings file atomically: the message goes to a temporary file in the same folder, which is
// synced and renamed over the old file. On any failure the temporary file is removed, the old file stays as
// it was and the error is returned.
status_t SettingsStore_Write(const BMessage* settings);
status_t SettingsStore_WriteTo(const char* path, const BMessage* settings);

#endif
