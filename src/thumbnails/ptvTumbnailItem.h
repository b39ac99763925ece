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
};

// Writes the entry's size as "%u B", "%4.2f KB", "%4.2f MB" or "%.2f GB" into text (128 bytes are always
// enough) and returns the number of characters written. The size itself goes to *size when size is given.
int Entry_StringSize(BEntry* entry, off_t* size, char* text);

#endif
