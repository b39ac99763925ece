// The contract between Pictavo and a camera add-on (BDCP). A camera add-on is a shared object that exports the
// functions below under their plain, undecorated names; exporting get_BDCP_API_Revision is what makes a file
// a camera add-on (the host never calls it). getThumbnail is optional; every other symbol must be present.
//
// The host calls getPluginVersion and then getSupportedCameras once, right after loading, and the camera
// operations later, all from one thread at a time. Results of type int are 0 on success.
//
// Ownership: getSupportedCameras appends model names to the host's list as malloc'ed strings (strdup), which
// the host frees with free(). getThumbnail stores a new BBitmap of its own allocation, which the host then
// owns. downloadPicture writes the current picture to the path it is given.
#ifndef BDCP_ADD_ON_H
#define BDCP_ADD_ON_H

#include <SupportDefs.h>

class BBitmap;
class BList;
class BPath;

// Add-ons built with hidden visibility mark their entry points with this.
#define BDCP_EXPORT __attribute__((visibility("default")))

// The add-on's version block: its content is the add-on's own, the host reads nothing from it.
#define BDCP_VERSION_BLOCK_SIZE 340

typedef int (*BDCP_getPluginVersion)(void* versionBlock);
typedef int (*BDCP_openCamera)();
typedef int (*BDCP_closeCamera)();
typedef int (*BDCP_getNumberofPics)(int* count);
typedef int (*BDCP_setCurrentPicture)(int index);
typedef int (*BDCP_downloadPicture)(BPath destination);
typedef int (*BDCP_getSupportedCameras)(BList* models);
typedef int (*BDCP_getThumbnail)(BBitmap** thumbnail);

extern "C" {
BDCP_EXPORT int get_BDCP_API_Revision();
BDCP_EXPORT int getPluginVersion(void* versionBlock);
BDCP_EXPORT int openCamera();
BDCP_EXPORT int closeCamera();
BDCP_EXPORT int getNumberofPics(int* count);
BDCP_EXPORT int setCurrentPicture(int index);
BDCP_EXPORT int downloadPicture(BPath destination);
BDCP_EXPORT int getSupportedCameras(BList* models);
BDCP_EXPORT int getThumbnail(BBitmap** thumbnail);
}

#endif
