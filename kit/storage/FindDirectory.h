// The well-known folders, mapped onto the freedesktop.org layout (the XDG variables are honoured):
//   B_USER_DIRECTORY            $HOME
//   B_USER_SETTINGS_DIRECTORY   $XDG_CONFIG_HOME (~/.config)
//   B_USER_DATA_DIRECTORY       $XDG_DATA_HOME (~/.local/share)
//   B_USER_CACHE_DIRECTORY      $XDG_CACHE_HOME (~/.cache)
//   B_DESKTOP_DIRECTORY         XDG_DESKTOP_DIR of user-dirs.dirs (~/Desktop)
//   B_TRASH_DIRECTORY           $XDG_DATA_HOME/Trash (the home trash, files/ and info/; see Trash.h)
//   B_USER_LIB_DIRECTORY        ~/.local/lib;  B_USER_ADDONS_DIRECTORY ~/.local/lib/add-ons
//   B_SYSTEM_TEMP_DIRECTORY     $TMPDIR (/tmp)
#ifndef _FIND_DIRECTORY_H
#define _FIND_DIRECTORY_H

#include <SupportDefs.h>

class BPath;
class BVolume;

typedef enum {
	B_DESKTOP_DIRECTORY = 0,
	B_TRASH_DIRECTORY = 1,

	B_SYSTEM_DIRECTORY = 1000,
	B_SYSTEM_ADDONS_DIRECTORY = 1002,
	B_SYSTEM_LIB_DIRECTORY = 1004,
	B_SYSTEM_SETTINGS_DIRECTORY = 1008,
	B_SYSTEM_TEMP_DIRECTORY = 1012,
	B_SYSTEM_DATA_DIRECTORY = 1018,

	B_USER_DIRECTORY = 3000,
	B_USER_CONFIG_DIRECTORY = 3001,
	B_USER_ADDONS_DIRECTORY = 3002,
	B_USER_BOOT_DIRECTORY = 3003,
	B_USER_FONTS_DIRECTORY = 3004,
	B_USER_LIB_DIRECTORY = 3005,
	B_USER_SETTINGS_DIRECTORY = 3006,
	B_USER_DESKBAR_DIRECTORY = 3007,
	B_USER_PRINTERS_DIRECTORY = 3008,
	B_USER_TRANSLATORS_DIRECTORY = 3009,
	B_USER_MEDIA_NODES_DIRECTORY = 3010,
	B_USER_SOUNDS_DIRECTORY = 3011,
	B_USER_DATA_DIRECTORY = 3012,
	B_USER_CACHE_DIRECTORY = 3013
} directory_which;

// createIt makes the folder (and those above it) when missing. volume is accepted for the platform's sake;
// the user's folders live in the home whatever volume is named.
status_t find_directory(directory_which which, dev_t volume, bool createIt, char* returnedPath, int32 pathLength);
status_t find_directory(directory_which which, BPath* path, bool createIt = false, BVolume* volume = NULL);

#endif
