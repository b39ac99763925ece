#include "ptvTumbnailItem.h"

#include <Bitmap.h>

#include <stdio.h>
#include <stdlib.h>

ptvTumbnailItem::ptvTumbnailItem()
	:
	name(NULL),
	label(NULL),
	bitmap(NULL),
	labelWidth(0),
	sizeTextWidth(0),
	dimensionTextWidth(0)
{
	sizeText[0] = '\0';
	dimensionText[0] = '\0';
}

ptvTumbnailItem::~ptvTumbnailItem()
{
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
	if (s < 1048576)
		return snprintf(text, 128, "%4.2f KB", static_cast<double>(s) / 1024.0);
	if (s < 1073741824)
		return snprintf(text, 128, "%4.2f MB", static_cast<double>(s) / 1048576.0);
	return snprintf(text, 128, "%.2f GB", static_cast<double>(s) / 1073741824.0);
}
