// One cell of the thumbnail grid: the image's names, its precomputed texts with their widths, and its
// thumbnail. A plain record owned by the grid (ptvTumbnailView); built on a worker thread, then published
// under the main window's lock and only read or changed with that lock held afterwards.
#ifndef PTV_TUMBNAIL_ITEM_H
#define PTV_TUMBNAIL_ITEM_H

#include <Entry.h>

class BBitmap;

class ptvTumbnailItem {
public:
	ptvTumbnailItem();
	~ptvTumbnailItem();

	char* name;				// owned: the full name
	char* label;			// owned: name shortened to the thumbnail size
	BBitmap* bitmap;		// owned, may be NULL: the image could not be decoded
	entry_ref ref;
	node_ref node;
	float labelWidth;
	char sizeText[128];
	char dimensionText[128];
	float sizeTextWidth;
	float dimensionTextWidth;
	// The file's size and modification time when the thumbnail was made: a stat change that alters either
	// makes it again.
	off_t fileSize;
	bigtime_t fileModified;
};

// The size and modification time (microseconds) of what path names, links followed.
bool Entry_FileStamp(const char* path, off_t* size, bigtime_t* modified);

// Whether the entry's folder still holds an entry of its name that is that node (links not followed): the one
// test that keeps what a view shows equal to what the folder holds, whatever changed while it was being built.
bool Entry_IsListed(const entry_ref& ref, const node_ref& node);
bool Entry_IsListed(const char* path, const node_ref& node);

// Writes the entry's size as "%u B", "%4.2f KB", "%4.2f MB" or "%.2f GB" into text (128 bytes are always
// enough) and returns the number of characters written. The size itself goes to *size when size is given.
int Entry_StringSize(BEntry* entry, off_t* size, char* text);

#endif
