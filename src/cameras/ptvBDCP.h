// One loaded camera add-on: its image, its entry points found by name, the camera models it listed at load
// time and its capability bits. The camera operations call straight into the add-on and report only whether
// it answered 0.
//
// Created and used on the main window's thread while it is built; the configuration windows later read the
// model list, which never changes after loading, without a lock.
#ifndef PTV_BDCP_H
#define PTV_BDCP_H

#include <BDCPAddOn.h>

#include <List.h>
#include <SupportDefs.h>

class BBitmap;
class BPath;

// The add-on exports getThumbnail.
#define PTV_BDCP_CAP_THUMBNAIL 0x80

class ptvBDCP {
public:
	// Loads the add-on file at path, asks it for its version block and its models.
	ptvBDCP(const char* path);
	// Unloads the add-on, then frees the model names.
	~ptvBDCP();

	uint32 Caps();
	// On success bitmap names a new bitmap that the caller owns.
	bool GetThumbnail(BBitmap*& bitmap);
	bool SetCurrentPic(int index);
	// Selects the picture first; the add-on is not asked to download when that fails.
	bool DownloadPic(int index, BPath& destination);
	bool GetNumberOfPics(int& count);
	bool OpenCamera();
	bool CloseCamera();
	// The add-on's models (char* each), in its order: the list itself, owned by this object.
	BList* SupportedCameras();
	void* VersionInfo();

	// Whether the file could be loaded at all; an object that failed holds no models and answers false.
	bool IsLoaded() const { return image >= 0; }

private:
	char versionBlock[BDCP_VERSION_BLOCK_SIZE];
	BList models;
	image_id image;
	BDCP_getPluginVersion getPluginVersionFunc;
	BDCP_openCamera openCameraFunc;
	BDCP_closeCamera closeCameraFunc;
	BDCP_getNumberofPics getNumberofPicsFunc;
	BDCP_setCurrentPicture setCurrentPictureFunc;
	BDCP_downloadPicture downloadPictureFunc;
	BDCP_getSupportedCameras getSupportedCamerasFunc;
	BDCP_getThumbnail getThumbnailFunc;
	uint32 caps;
};

#endif
