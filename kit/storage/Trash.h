// Moving entries to the Trash, the freedesktop.org way, so that file managers and trash-list see them and can
// put them back.
//
// An entry on the home's file system goes to $XDG_DATA_HOME/Trash (files/ and info/); an entry on another
// file system goes to that file system's own trash ($topdir/.Trash/$uid when the administrator provides a
// safe $topdir/.Trash, else $topdir/.Trash-$uid). Entries are never copied between file systems. Each trashed
// entry gets an info/<name>.trashinfo with its original path and the deletion time; nothing already in the
// trash is replaced: a second "photo.jpg" becomes "photo.jpg.2", and so on.
#ifndef _TRASH_H
#define _TRASH_H

#include <EntryRef.h>
#include <SupportDefs.h>

// Moves the entry (a symbolic link itself, never its target) into the trash of its volume. On success,
// trashed (when given) names it in the trash. Fails, changing nothing, when the entry does not exist, cannot
// be moved, or its volume offers no usable trash (B_CROSS_DEVICE_LINK).
status_t move_to_trash(const entry_ref* ref, entry_ref* trashed = NULL);

// The trash folder (holding files/ and info/) that move_to_trash would use for an entry at path.
status_t find_trash_for(const char* path, char* trashPath, size_t length);

#endif
