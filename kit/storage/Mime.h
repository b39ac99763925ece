// MIME types of files. A file's type is its "user.mime_type" attribute (the freedesktop convention) when it
// has one, else what the shared MIME database (freedesktop shared-mime-info) detects from its name and
// content. Folders are "application/x-vnd.Be-directory", symbolic links "application/x-vnd.Be-symlink".
#ifndef _MIME_H
#define _MIME_H

#include <StorageDefs.h>
#include <SupportDefs.h>

enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16
};

// update_mime_info's force levels.
enum {
	B_UPDATE_MIME_INFO_NO_FORCE = 0,
	B_UPDATE_MIME_INFO_FORCE_KEEP_TYPE = 1,
	B_UPDATE_MIME_INFO_FORCE_UPDATE_ALL = 2
};

#define B_DIRECTORY_MIME_TYPE "application/x-vnd.Be-directory"
#define B_SYMLINK_MIME_TYPE "application/x-vnd.Be-symlink"
#define B_VOLUME_MIME_TYPE "application/x-vnd.Be-volume"
#define B_FILE_MIME_TYPE "application/octet-stream"

// Records the detected type in the "user.mime_type" attribute of path's file (and, when recursive, of every
// file below a folder) unless it already has one; force replaces a recorded type. Files whose type cannot be
// told from the generic binary type are left without one. synchronous is accepted for the platform's sake:
// the work is always done before returning.
status_t update_mime_info(const char* path, int recursive, int synchronous, int force);

#endif
