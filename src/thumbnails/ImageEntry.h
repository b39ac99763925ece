// The rules every view of the program shares about an entry: whether it is an image, and what a chain of
// symbolic links ends at. The grid, the file list, the folder loader and the viewer all decide by these, so
// that an entry is an image in all of them or in none. No state; callable on any thread.
#ifndef IMAGE_ENTRY_H
#define IMAGE_ENTRY_H

#include <SupportDefs.h>

class BEntry;

// True when a MIME type names an image: its supertype is "image", in any case.
bool MimeType_IsImage(const char* type);
// True for a file (never a folder) whose node's type, as BNodeInfo reads it, is an image type.
bool Entry_IsImage(BEntry* entry);
// Follows entry through symbolic links (a relative target from the link's own folder) to what the last one
// names, at most 16 links deep; resolved is entry itself when it is no link. B_LINK_LIMIT for a longer
// chain or a loop; an error when a link cannot be read.
status_t Entry_ResolveLinks(BEntry* entry, BEntry* resolved);

#endif
