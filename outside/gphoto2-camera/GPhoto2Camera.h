// One camera reached through libgphoto2: the camera the user named in the add-on's settings file, else the
// first one libgphoto2 detects. Its pictures are every file on it, folder by folder in name order, numbered
// from 0. A memory card that is only a folder (mounted, or copied to disk) is a camera too, through
// libgphoto2's directory driver on a "disk:" port.
//
// Not thread-safe: the add-on's host calls in from one thread at a time.
#ifndef GPHOTO2_CAMERA_H
#define GPHOTO2_CAMERA_H

#include <SupportDefs.h>

#include <gphoto2/gphoto2.h>

#include <string>
#include <utility>
#include <vector>

class BBitmap;
class BList;

class GPhoto2Camera {
public:
	GPhoto2Camera();
	~GPhoto2Camera();

	// Appends every model of libgphoto2's abilities list, in its order, as malloc'ed strings.
	static status_t AppendModels(BList* models);

	// Closes a camera that is open, then opens the chosen one and lists its pictures.
	status_t Open();
	void Close();
	bool IsOpen() const { return fCamera != NULL; }

	int32 CountPictures() const { return static_cast<int32>(fPictures.size()); }
	status_t Select(int32 index);
	// Writes the selected picture's bytes to path, replacing what was there only once all have arrived.
	status_t Download(const char* path);
	// The selected picture's preview from the camera, else the picture itself, reduced to fit a thumbnail.
	status_t Thumbnail(BBitmap** thumbnail);

	// The add-on's settings file: find_directory(B_USER_SETTINGS_DIRECTORY)/"Pictavo_gphoto2", lines
	// "port=<libgphoto2 port>" (for a folder: "port=disk:/path/to/folder") and optionally "model=<model>".
	static std::string SettingsPath();

private:
	status_t _Choose(std::string* model, std::string* port);
	// Appends the folder's files and those of its subfolders; fails when the folder cannot be listed.
	status_t _ListFolder(const std::string& folder, int depth);
	status_t _Fetch(CameraFileType type, std::string* data);

	GPContext* fContext;
	Camera* fCamera;
	std::vector<std::pair<std::string, std::string>> fPictures;  // folder, name
	int32 fCurrent;
};

#endif
