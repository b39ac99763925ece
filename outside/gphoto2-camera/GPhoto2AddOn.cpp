// The camera add-on's entry points, exported by their plain names, on one camera reached through libgphoto2.
#include <BDCPAddOn.h>

#include <Path.h>

#include "GPhoto2Camera.h"

#include <gphoto2/gphoto2-version.h>

#include <stdio.h>

namespace {

// The single camera that the entry points share: openCamera connects it, setCurrentPicture leaves
// a selection in it, and the download and thumbnail calls act on that selection.
GPhoto2Camera sCamera;

}

extern "C" BDCP_EXPORT int get_BDCP_API_Revision()
{
	return 1;
}

extern "C" BDCP_EXPORT int getPluginVersion(void* versionBlock)
{
	if (versionBlock == NULL)
		return -1;
	// snprintf cuts the text to the block's size and ends it with a zero, so the caller's block
	// must have at least BDCP_VERSION_BLOCK_SIZE bytes.
	snprintf(static_cast<char*>(versionBlock), BDCP_VERSION_BLOCK_SIZE, "gphoto2 camera add-on, libgphoto2 %s",
		gp_library_version(GP_VERSION_SHORT)[0]);
	return 0;
}

extern "C" BDCP_EXPORT int getSupportedCameras(BList* models)
{
	return GPhoto2Camera::AppendModels(models) == B_OK ? 0 : -1;
}

extern "C" BDCP_EXPORT int openCamera()
{
	return sCamera.Open() == B_OK ? 0 : -1;
}

extern "C" BDCP_EXPORT int closeCamera()
{
	// Close() accepts a closed camera, so this check is what lets the host learn that nothing was
	// open.
	if (!sCamera.IsOpen())
		return -1;
	sCamera.Close();
	return 0;
}

extern "C" BDCP_EXPORT int getNumberofPics(int* count)
{
	// Without the open check, a closed camera would look like an open one with no pictures.
	if (count == NULL || !sCamera.IsOpen())
		return -1;
	*count = sCamera.CountPictures();
	return 0;
}

extern "C" BDCP_EXPORT int setCurrentPicture(int index)
{
	return sCamera.Select(index) == B_OK ? 0 : -1;
}

extern "C" BDCP_EXPORT int downloadPicture(BPath destination)
{
	// A null path is refused in Download and comes back as -1.
	return sCamera.Download(destination.Path()) == B_OK ? 0 : -1;
}

extern "C" BDCP_EXPORT int getThumbnail(BBitmap** thumbnail)
{
	return sCamera.Thumbnail(thumbnail) == B_OK ? 0 : -1;
}
