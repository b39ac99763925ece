// A small camera add-on for the loader's tests: it holds two "pictures" (texts), lists the models it is built
// with, and exports getThumbnail and get_BDCP_API_Revision only when built to. It drives no camera.
#include <BDCPAddOn.h>

#include <AtomicFile.h>
#include <Bitmap.h>
#include <List.h>
#include <Path.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const int kPictures = 2;
int sCurrent = -1;

}

#ifndef WITHOUT_REVISION
extern "C" int get_BDCP_API_Revision()
{
	return 1;
}
#endif

extern "C" int getPluginVersion(void* block)
{
	snprintf(static_cast<char*>(block), BDCP_VERSION_BLOCK_SIZE, "test camera add-on");
	return 0;
}

extern "C" int getSupportedCameras(BList* models)
{
	// Models are separated by '|'.
	const char* all = TEST_MODELS;
	while (*all != '\0') {
		const char* end = strchr(all, '|');
		size_t length = end != NULL ? size_t(end - all) : strlen(all);
		models->AddItem(strndup(all, length));
		all += length + (end != NULL ? 1 : 0);
	}
	return 0;
}

extern "C" int openCamera()
{
	sCurrent = -1;
	return 0;
}

extern "C" int closeCamera()
{
	return 0;
}

extern "C" int getNumberofPics(int* count)
{
	*count = kPictures;
	return 0;
}

extern "C" int setCurrentPicture(int index)
{
	if (index < 0 || index >= kPictures)
		return -1;
	sCurrent = index;
	return 0;
}

// Writes the current picture's text; with no current picture it still writes, so that a host that downloads
// after a failed selection is caught.
extern "C" int downloadPicture(BPath destination)
{
	char text[32];
	int length = snprintf(text, sizeof(text), "picture %d", sCurrent);
	return write_file_atomically(destination.Path(), text, length) == B_OK ? 0 : -1;
}

#ifdef WITH_THUMBNAIL
extern "C" int getThumbnail(BBitmap** thumbnail)
{
	if (sCurrent < 0)
		return -1;
	*thumbnail = new BBitmap(BRect(0, 0, 7 + sCurrent, 5), B_RGBA32);
	return 0;
}
#endif
