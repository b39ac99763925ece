/*
 * Sets up and frees the record of a grid cell, and asks the file system about entries. The stamp
 * follows links while the node test does not, so for a link the first describes the target and the
 * second the link itself. Failed queries are reported as false, or as size 0 in the text.
 */
#include "ptvTumbnailItem.h"

#include <Bitmap.h>
#include <Path.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

ptvTumbnailItem::ptvTumbnailItem()
	:
	name(NULL),
	label(NULL),
	bitmap(NULL),
	labelWidth(0),
	sizeTextWidth(0),
	dimensionTextWidth(0),
	fileSize(-1),
	fileModified(-1)
{
	sizeText[0] = '\0';
	dimensionText[0] = '\0';
}

ptvTumbnailItem::~ptvTumbnailItem()
{
	// TakeContents swaps these pointers with the cell it refreshes, so deleting the fresh item
	// frees the replaced contents here.
	free(name);
	free(label);
	delete bitmap;
}

int
Entry_StringSize(BEntry* entry, off_t* size, char* text)
{
	off_t localSize = 0;
	if (size == NULL)
		size = &localSize;
	if (entry == NULL || entry->GetSize(size) != B_OK)
		*size = 0;

	const off_t s = *size;
	// Negative sizes print their low 32 bits, as small ones do.
	if (s < 1024)
		return snprintf(text, 128, "%u B", static_cast<unsigned int>(static_cast<uint64>(s) & 0xFFFFFFFFu));
	// 1536 bytes print as "1.50 KB".
	if (s < 1048576)
		return snprintf(text, 128, "%4.2f KB", static_cast<double>(s) / 1024.0);
	if (s < 1073741824)
		return snprintf(text, 128, "%4.2f MB", static_cast<double>(s) / 1048576.0);
	return snprintf(text, 128, "%.2f GB", static_cast<double>(s) / 1073741824.0);
}

// 12 seconds and 345678901 nanoseconds give 12345678. On failure both outputs keep their old
// values.
bool
Entry_FileStamp(const char* path, off_t* size, bigtime_t* modified)
{
	struct stat st;
	if (path == NULL || stat(path, &st) != 0)
		return false;
	*size = st.st_size;
	*modified = bigtime_t(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
	return true;
}

bool
Entry_IsListed(const char* path, const node_ref& node)
{
	struct stat st;
	// Devices compared in the 32 bits that directory records and messages carry.
	return path != NULL && lstat(path, &st) == 0 && st.st_ino == static_cast<ino_t>(node.node)
		&& static_cast<int32>(node.device) == static_cast<int32>(st.st_dev);
}

bool
Entry_IsListed(const entry_ref& ref, const node_ref& node)
{
	// Links are not followed, to match the lstat in the path overload.
	BEntry entry(&ref, false);
	BPath path;
	return entry.GetPath(&path) == B_OK && Entry_IsListed(path.Path(), node);
}
