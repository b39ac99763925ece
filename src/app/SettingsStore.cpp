/*
 * Fills, changes, loads and saves the settings message, working on whatever BMessage the caller
 * passes and taking no lock of its own. Building defaults walks one constant table twice: first to
 * add keys that are absent, then, for an old layout, to overwrite the rows marked for upgrade.
 * Both passes store through the same typed setters that outside callers use, so the rule for
 * replacing a field lives in one helper. Reading leaves either a complete message or an empty one,
 * so defaults are built after it, on its result. Writing flattens the message in memory before the
 * file is touched.
 */
#include "SettingsStore.h"

#include "ColorPacking.h"

#include <AtomicFile.h>
#include <Colors.h>
#include <DataIO.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Path.h>
#include <TypeConstants.h>

#include <string.h>

#include <string>

namespace {

const char* kSettingsFileName = "Pictavo";
const char* kVersionKey = "Config:Version";
const char* kDefaultPlaceKey = "ptvWindow::DefaultPlace";

// Carries one value of any type the table needs. It has no tag: the type in the row decides which
// member is read, and the others keep their zero defaults.
struct Value {
	int32 i = 0;
	bool b = false;
	float f = 0;
	const char* s = NULL;
	float x = 0, y = 0;
};

Value I(int32 i) { Value v; v.i = i; return v; }
Value B(bool b) { Value v; v.b = b; return v; }
Value F(float f) { Value v; v.f = f; return v; }
Value S(const char* s) { Value v; v.s = s; return v; }
Value P(float x, float y) { Value v; v.x = x; v.y = y; return v; }

// The value is for a key that is absent; the upgrade value counts only when upgrades is true, and
// then it replaces even a stored value. The two may differ: useSmoothScaling is added as false,
// but a store without a version ends up with true, because the upgrade pass runs after the
// defaults.
struct Row {
	const char* key;
	type_code type;
	Value value;
	bool upgrades;
	Value upgrade;
};

// In the order the defaults are applied. The language has no default (no key means the built-in texts), and
// the version is written by the upgrade alone.
const Row kRows[] = {
	{"ptvTumbnailView::TumbnailSize", B_INT32_TYPE, I(100), false, {}},
	{"ptvWindow::WindowFrame::x", B_FLOAT_TYPE, F(100.0f), false, {}},
	{"ptvWindow::WindowFrame::y", B_FLOAT_TYPE, F(100.0f), false, {}},
	{"ptvWindow::WindowFrame::w", B_FLOAT_TYPE, F(600.0f), false, {}},
	{"ptvWindow::WindowFrame::h", B_FLOAT_TYPE, F(400.0f), false, {}},
	{kDefaultPlaceKey, B_STRING_TYPE, S(NULL), false, {}},
	{"ptvWindow::ShowFolderMenu", B_BOOL_TYPE, B(false), true, B(false)},
	{"ptvWindow::ShowFoldersFirst", B_BOOL_TYPE, B(true), true, B(true)},
	{"ptvWindow::ShowImagesOnly", B_BOOL_TYPE, B(false), true, B(false)},
	{"ptvWindow::ShowHiddenFiles", B_BOOL_TYPE, B(false), false, {}},
	{"ptvWindow::ShowFolderView", B_BOOL_TYPE, B(false), true, B(false)},
	{"ptvWindow::ShowTumbnailView", B_BOOL_TYPE, B(true), true, B(true)},
	{"split:pos", B_POINT_TYPE, P(250.0f, 250.0f), false, {}},
	{"ptvWindow::ShowNameColumn", B_BOOL_TYPE, B(true), false, {}},
	{"ptvWindow::ShowSizeColumn", B_BOOL_TYPE, B(true), false, {}},
	{"ptvWindow::ShowModifiedTimeColumn", B_BOOL_TYPE, B(false), false, {}},
	{"ptvWindow::ShowCreatedTimeColumn", B_BOOL_TYPE, B(false), false, {}},
	{"ptvTumbnailView::ViewColor", B_INT32_TYPE, I(rgb_to(BeBackgroundGrey)), false, {}},
	{"ptvTumbnailView::TumbnailBackground", B_INT32_TYPE, I(rgb_to(BeInactiveControlGrey)), false, {}},
	{"ptvTumbnailView::TumbnailHover", B_INT32_TYPE, I(rgb_to(BeButtonGrey)), false, {}},
	{"ptvTumbnailView::leftButtonBehaviour", B_INT32_TYPE, I(4), true, I(4)},
	{"ptvTumbnailView::middleButtonBehaviour", B_INT32_TYPE, I(3), true, I(3)},
	{"ptvTumbnailView::rightButtonBehaviour", B_INT32_TYPE, I(2), true, I(2)},
	{"ptvTumbnailView::doubleButtonBehaviour", B_INT32_TYPE, I(1), true, I(1)},
	{"ptvTumbnailView::TumbnailViewWheelMouseBehaviour", B_INT32_TYPE, I(1), false, {}},
	{"ptvFileListView::selectBehaviour", B_INT32_TYPE, I(0), true, I(0)},
	{"ptvFileListView::invokeBehaviour", B_INT32_TYPE, I(2), true, I(2)},
	{"ptvFileListView::FileListViewWheelMouseBehaviour", B_INT32_TYPE, I(1), true, I(1)},
	{"ptvTumbnailView::useSmoothScaling", B_BOOL_TYPE, B(false), true, B(true)},
	{"ptvApplication::TumbnailCachingEnabled", B_BOOL_TYPE, B(true), false, {}},
	{"ptvPictureWindow::BackColor", B_INT32_TYPE, I(rgb_to(BeBackgroundGrey)), false, {}},
	{"ptvApplication::prefered_app", B_STRING_TYPE, S("application/x-sum-becasso"), false, {}},
};

// The folder shown at the first start: the user's home folder, with the trailing "/" the other paths of the
// setting carry.
std::string DefaultPlace()
{
	BPath home;
	std::string place = "/";
	if (find_directory(B_USER_DIRECTORY, &home) == B_OK && home.Path() != NULL)
		place = home.Path();
	// A home of "/boot/home" becomes "/boot/home/", while the fallback "/" stays as it is. The
	// empty test comes first because back() needs at least one character.
	if (place.empty() || place.back() != '/')
		place += '/';
	return place;
}

// Makes room for a field of the given type: a field of another type goes whole. (Removing only its first
// item would leave a field that the add then refuses, if a damaged file gave it several.)
bool PrepareField(BMessage* settings, const char* name, type_code type)
{
	type_code found = 0;
	int32 count = 0;
	if (settings->GetInfo(name, &found, &count) != B_OK)
		return false;
	// True tells the setter to replace item 0, which keeps any further items; false tells it to
	// add, because the field is absent or has just been removed.
	if (found == type)
		return true;
	settings->RemoveName(name);
	return false;
}

// Picks the setter by the row's type, so the Value member read here has to be the one the row's
// helper filled in. A row of a type not listed would store nothing.
void Store(BMessage* settings, const Row& row, const Value& value)
{
	switch (row.type) {
		case B_INT32_TYPE:
			SettingsStore_SetInt32(settings, row.key, value.i);
			break;
		case B_BOOL_TYPE:
			SettingsStore_SetBool(settings, row.key, value.b);
			break;
		case B_FLOAT_TYPE:
			SettingsStore_SetFloat(settings, row.key, value.f);
			break;
		case B_STRING_TYPE:
			SettingsStore_SetString(settings, row.key, value.s);
			break;
		case B_POINT_TYPE:
			SettingsStore_SetPoint(settings, row.key, BPoint(value.x, value.y));
			break;
	}
}

} // namespace

void SettingsStore_SetInt32(BMessage* settings, const char* name, int32 value)
{
	if (PrepareField(settings, name, B_INT32_TYPE))
		settings->ReplaceInt32(name, 0, value);
	else
		settings->AddInt32(name, value);
}

void SettingsStore_SetBool(BMessage* settings, const char* name, bool value)
{
	if (PrepareField(settings, name, B_BOOL_TYPE))
		settings->ReplaceBool(name, 0, value);
	else
		settings->AddBool(name, value);
}

void SettingsStore_SetFloat(BMessage* settings, const char* name, float value)
{
	if (PrepareField(settings, name, B_FLOAT_TYPE))
		settings->ReplaceFloat(name, 0, value);
	else
		settings->AddFloat(name, value);
}

void SettingsStore_SetString(BMessage* settings, const char* name, const char* value)
{
	// A null pointer is stored as an empty string, so the key exists afterwards and a lookup finds
	// "".
	if (value == NULL)
		value = "";
	if (PrepareField(settings, name, B_STRING_TYPE))
		settings->ReplaceString(name, 0, value);
	else
		settings->AddString(name, value);
}

void SettingsStore_SetPoint(BMessage* settings, const char* name, BPoint value)
{
	if (PrepareField(settings, name, B_POINT_TYPE))
		settings->ReplacePoint(name, 0, value);
	else
		settings->AddPoint(name, value);
}

void SettingsStore_BuildDefaults(BMessage* settings)
{
	// Stays 0 when the version is missing or is not an int32, which makes the store count as older
	// than version 1.
	int32 version = 0;
	if (settings->FindInt32(kVersionKey, &version) != B_OK)
		version = 0;

	// Lives until the loop is over, because the default place's value only points into this
	// string.
	std::string place = DefaultPlace();
	for (const Row& row : kRows) {
		type_code type;
		// Looks at the name whatever the field's type, so a stored value is never overwritten in
		// this pass.
		if (settings->GetInfo(row.key, &type) == B_OK)
			continue;
		Value value = row.value;
		// The table holds NULL for this key because the home folder is only known at run time; the
		// copy of the row's value takes the real path.
		if (strcmp(row.key, kDefaultPlaceKey) == 0)
			value.s = place.c_str();
		Store(settings, row, value);
	}

	// An equal or higher version keeps the user's own choices, and a higher number is not lowered.
	if (version >= kSettingsVersion)
		return;
	for (const Row& row : kRows) {
		if (row.upgrades)
			Store(settings, row, row.upgrade);
	}
	// Once this is saved, later starts return at the check above, so the upgrade values are forced
	// only once.
	SettingsStore_SetInt32(settings, kVersionKey, kSettingsVersion);
}

status_t SettingsStore_GetPath(BPath* path, bool createFolder)
{
	// Reading passes false for createFolder, so a mere look creates nothing; writing passes true
	// so that the file has a folder to go into.
	status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, path, createFolder);
	if (status != B_OK)
		return status;
	return path->Append(kSettingsFileName);
}

status_t SettingsStore_Read(BMessage* settings)
{
	BPath path;
	status_t status = SettingsStore_GetPath(&path, false);
	if (status != B_OK) {
		// The function that normally empties the message is not reached on this path, so it is
		// done here too.
		settings->MakeEmpty();
		settings->what = 0;
		return status;
	}
	return SettingsStore_ReadFrom(path.Path(), settings);
}

status_t SettingsStore_ReadFrom(const char* path, BMessage* settings)
{
	settings->MakeEmpty();
	// MakeEmpty removes the fields but leaves the what code, which is therefore cleared
	// separately.
	settings->what = 0;
	BFile file(path, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status == B_OK)
		status = settings->Unflatten(&file);
	if (status != B_OK) {
		// What a damaged file left half read must not count.
		settings->MakeEmpty();
		settings->what = 0;
	}
	return status;
}

status_t SettingsStore_Write(const BMessage* settings)
{
	BPath path;
	status_t status = SettingsStore_GetPath(&path, true);
	if (status != B_OK)
		return status;
	return SettingsStore_WriteTo(path.Path(), settings);
}

status_t SettingsStore_WriteTo(const char* path, const BMessage* settings)
{
	// Owns the flattened bytes and has to outlive the write, which gets only a pointer and a
	// length. A failed flatten returns before the file is involved.
	BMallocIO flat;
	status_t status = settings->Flatten(&flat);
	if (status != B_OK)
		return status;
	// A settings file that is a link (a managed dotfile, say) stays a link and the regular file it names is
	// replaced; a link to anything else (a device, a folder) is refused, and what it names is left alone.
	return write_file_atomically(path, flat.Buffer(), flat.BufferLength());
}
