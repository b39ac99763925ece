/*
 * Connects to one camera through libgphoto2 and serves its pictures by index. Open takes model and
 * port from the settings file or from detection, connects, and walks the folders once into
 * fPictures; the indexes keep their meaning until the next Open or Close. Select stores the index
 * that Download and Thumbnail then read through _Fetch, so it must come before them. Close
 * releases everything, and Open runs it first as well as on failure, so the object ends up either
 * connected with a list or empty.
 */
#include "GPhoto2Camera.h"

#include <AtomicFile.h>
#include <Bitmap.h>
#include <DataIO.h>
#include <FindDirectory.h>
#include <List.h>
#include <Path.h>
#include <TranslationUtils.h>

#include <gphoto2/gphoto2-port-version.h>
#include <gphoto2/gphoto2-version.h>

#include <dirent.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <mutex>

namespace {

// The directory driver follows links, so a folder may contain itself: bound the walk.
const int kMaxFolderDepth = 16;
const size_t kMaxPictures = 100000;
const int32 kThumbnailWidth = 160;
const int32 kThumbnailHeight = 120;
// libgphoto2's directory driver, which serves a folder on a "disk:" port.
const char* kFolderModel = "Directory Browse";

// Carriage returns are stripped too, because getline leaves them on lines that end in CR LF.
std::string
Trimmed(const std::string& text)
{
	size_t first = text.find_first_not_of(" \t\r");
	// Text of blanks alone has no first character to keep, and substr would throw if given npos.
	if (first == std::string::npos)
		return "";
	size_t last = text.find_last_not_of(" \t\r");
	return text.substr(first, last - first + 1);
}

// Names in a libgphoto2 list, sorted by byte value.
std::vector<std::string>
SortedNames(CameraList* list)
{
	std::vector<std::string> names;
	int count = gp_list_count(list);
	for (int i = 0; i < count; i++) {
		const char* name = NULL;
		if (gp_list_get_name(list, i, &name) == GP_OK && name != NULL)
			names.push_back(name);
	}
	std::sort(names.begin(), names.end());
	return names;
}

std::string
JoinedPath(const std::string& folder, const std::string& name)
{
	// The root already ends in a slash: "/" and "DCIM" give "/DCIM", while "/DCIM" and "100" give
	// "/DCIM/100".
	return folder == "/" ? "/" + name : folder + "/" + name;
}

// An area-averaged reduction of a B_RGBA32 bitmap to fit width x height, keeping its proportions.
BBitmap*
Reduced(BBitmap* source, int32 width, int32 height)
{
	// Bounds are inclusive, so a right edge of 159 means 160 pixels.
	int32 sourceWidth = source->Bounds().IntegerWidth() + 1;
	int32 sourceHeight = source->Bounds().IntegerHeight() + 1;
	// A picture that already fits is returned as it is, never enlarged. Otherwise source is
	// deleted, on failure too, so the caller must go on with the result alone.
	if (sourceWidth <= width && sourceHeight <= height)
		return source;
	// The tighter side decides: 3000 x 2000 into 160 x 120 gives min(0.0533, 0.06), hence 160 x
	// 107 after rounding.
	double scale = std::min(double(width) / sourceWidth, double(height) / sourceHeight);
	// A very thin picture could round down to nothing: 10000 x 10 scales by 0.016 to a height of
	// 0, which is raised to 1.
	int32 newWidth = std::max<int32>(1, int32(sourceWidth * scale + 0.5));
	int32 newHeight = std::max<int32>(1, int32(sourceHeight * scale + 0.5));
	BBitmap* reduced = new BBitmap(BRect(0, 0, newWidth - 1, newHeight - 1), B_RGBA32);
	if (reduced->InitCheck() != B_OK) {
		delete reduced;
		delete source;
		return NULL;
	}
	const uint8* in = static_cast<const uint8*>(source->Bits());
	uint8* out = static_cast<uint8*>(reduced->Bits());
	for (int32 y = 0; y < newHeight; y++) {
		// Each output row averages the source rows from top up to but not including bottom. With
		// 3000 rows reduced to 120, row 1 covers 25 to 49 and row 2 starts at 50, so none is
		// skipped or counted twice. The products are taken in 64 bits to avoid overflow, and the
		// max keeps the area below from being zero.
		int32 top = int32(int64(y) * sourceHeight / newHeight);
		int32 bottom = std::max(top + 1, int32(int64(y + 1) * sourceHeight / newHeight));
		for (int32 x = 0; x < newWidth; x++) {
			int32 left = int32(int64(x) * sourceWidth / newWidth);
			int32 right = std::max(left + 1, int32(int64(x + 1) * sourceWidth / newWidth));
			uint64 sum[4] = {0, 0, 0, 0};
			for (int32 sy = top; sy < bottom; sy++) {
				// Four bytes per pixel are assumed here, so source must be a 32-bit bitmap; rows
				// are found by BytesPerRow because they may be padded.
				const uint8* pixel = in + sy * source->BytesPerRow() + left * 4;
				for (int32 sx = left; sx < right; sx++, pixel += 4) {
					for (int c = 0; c < 4; c++)
						sum[c] += pixel[c];
				}
			}
			uint64 area = uint64(bottom - top) * (right - left);
			uint8* target = out + y * reduced->BytesPerRow() + x * 4;
			// Adding half the area rounds to nearest: a sum of 10 over 4 pixels gives (10 + 2) / 4
			// = 3.
			for (int c = 0; c < 4; c++)
				target[c] = uint8((sum[c] + area / 2) / area);
		}
	}
	delete source;
	return reduced;
}

// The folder of libgphoto2's loadable modules: the environment's choice, else the versioned folder beside the
// library that holds symbol.
std::string
ModuleFolder(const char* variable, void* symbol, const char* kind, const char* version)
{
	if (const char* chosen = getenv(variable))
		return chosen;
	Dl_info info;
	// dladdr names the loaded library file that contains the symbol's address.
	if (dladdr(symbol, &info) == 0 || info.dli_fname == NULL)
		return "";
	std::string library = info.dli_fname;
	size_t slash = library.rfind('/');
	if (slash == std::string::npos)
		return "";
	// The slash is kept, so a library in /usr/lib with kind "libgphoto2" gives
	// /usr/lib/libgphoto2/ followed by the version.
	return library.substr(0, slash + 1) + kind + "/" + version;
}

// libgphoto2 loads every camera driver and port module to ask what it supports, and unloads it again, on each
// list of models and each detection. Loading them once for good keeps those calls cheap, and keeps what the
// modules allocated for themselves reachable instead of stranded in unmapped code.
void
KeepDriversLoaded()
{
	static std::once_flag once;
	// call_once makes later callers skip the work and concurrent ones wait until the modules are
	// loaded.
	std::call_once(once, [] {
		std::string folders[] = {
			ModuleFolder("CAMLIBS", reinterpret_cast<void*>(&gp_abilities_list_load), "libgphoto2",
				gp_library_version(GP_VERSION_SHORT)[0]),
			ModuleFolder("IOLIBS", reinterpret_cast<void*>(&gp_port_info_list_load), "libgphoto2_port",
				gp_port_library_version(GP_VERSION_SHORT)[0])};
		for (const std::string& folder : folders) {
			// A folder that is unknown or cannot be opened is skipped without an error, since
			// preloading is only a help.
			DIR* directory = folder.empty() ? NULL : opendir(folder.c_str());
			if (directory == NULL)
				continue;
			while (struct dirent* entry = readdir(directory)) {
				size_t length = strlen(entry->d_name);
				// The length test comes first so that the pointer never lands before the start of
				// a short name. The handle from dlopen is dropped on purpose: the modules are
				// meant to stay for the life of the process, and RTLD_NODELETE keeps them mapped
				// through any dlclose.
				if (length > 3 && strcmp(entry->d_name + length - 3, ".so") == 0)
					dlopen((folder + "/" + entry->d_name).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
			}
			closedir(directory);
		}
	});
}

}	// namespace

GPhoto2Camera::GPhoto2Camera()
	:
	fContext(NULL),
	fCamera(NULL),
	fCurrent(-1)
{
}

GPhoto2Camera::~GPhoto2Camera()
{
	Close();
}

status_t
GPhoto2Camera::AppendModels(BList* models)
{
	if (models == NULL)
		return B_BAD_VALUE;
	KeepDriversLoaded();
	GPContext* context = gp_context_new();
	CameraAbilitiesList* abilities = NULL;
	status_t status = B_ERROR;
	if (gp_abilities_list_new(&abilities) == GP_OK && gp_abilities_list_load(abilities, context) == GP_OK) {
		int count = gp_abilities_list_count(abilities);
		for (int i = 0; i < count; i++) {
			CameraAbilities camera;
			// Entries without a model name are left out. The list holds plain pointers, so whoever
			// empties it must free() each string.
			if (gp_abilities_list_get_abilities(abilities, i, &camera) == GP_OK && camera.model[0] != '\0')
				models->AddItem(strdup(camera.model));
		}
		status = B_OK;
	}
	if (abilities != NULL)
		gp_abilities_list_free(abilities);
	gp_context_unref(context);
	return status;
}

std::string
GPhoto2Camera::SettingsPath()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK || path.Append("Pictavo_gphoto2") != B_OK)
		return "";
	return path.Path();
}

status_t
GPhoto2Camera::_Choose(std::string* model, std::string* port)
{
	model->clear();
	port->clear();
	std::ifstream settings(SettingsPath());
	std::string line;
	// A settings file that cannot be read yields no lines, which leaves both strings empty and the
	// choice to detection. When a key is repeated, its last line wins.
	while (std::getline(settings, line)) {
		line = Trimmed(line);
		if (line.empty() || line[0] == '#')
			continue;
		// The split is at the first equals sign, so a value may contain others, as a folder's path
		// can.
		size_t equals = line.find('=');
		if (equals == std::string::npos)
			continue;
		std::string key = Trimmed(line.substr(0, equals));
		std::string value = Trimmed(line.substr(equals + 1));
		if (key == "port")
			*port = value;
		else if (key == "model")
			*model = value;
	}
	// A folder needs no detection: the directory driver serves every "disk:" port.
	if (model->empty() && port->compare(0, 5, "disk:") == 0)
		*model = kFolderModel;
	// A full choice skips detection and is not checked here; the lookups in Open reject a model or
	// port that libgphoto2 does not know.
	if (!port->empty() && !model->empty())
		return B_OK;

	// The first camera libgphoto2 detects that fits what was named: on that port, or of that model.
	std::string wanted = *model;
	CameraList* detected = NULL;
	if (gp_list_new(&detected) == GP_OK && gp_camera_autodetect(detected, fContext) >= GP_OK) {
		int count = gp_list_count(detected);
		for (int i = 0; i < count; i++) {
			const char* name = NULL;
			const char* value = NULL;
			if (gp_list_get_name(detected, i, &name) != GP_OK || gp_list_get_value(detected, i, &value) != GP_OK
				|| name == NULL || value == NULL)
				continue;
			// An empty name matches anything, so with no settings the first camera wins. Both
			// strings are copied out before the list that owns them is freed.
			if ((port->empty() || *port == value) && (wanted.empty() || wanted == name)) {
				*model = name;
				*port = value;
				break;
			}
		}
	}
	if (detected != NULL)
		gp_list_free(detected);
	// Only one may be set here, for instance when a port was named but no camera was found on it.
	if (model->empty() || port->empty())
		return B_ENTRY_NOT_FOUND;
	return B_OK;
}

status_t
GPhoto2Camera::Open()
{
	Close();
	KeepDriversLoaded();
	// The context must exist before _Choose, which passes it to detection.
	fContext = gp_context_new();
	std::string model;
	std::string port;
	status_t status = _Choose(&model, &port);

	CameraAbilitiesList* abilities = NULL;
	GPPortInfoList* ports = NULL;
	if (status == B_OK) {
		// From here only the complete chain of calls below sets B_OK; a failed list leaves its
		// index at -1.
		status = B_ERROR;
		CameraAbilities camera;
		GPPortInfo portInfo;
		int modelIndex = -1;
		int portIndex = -1;
		if (gp_abilities_list_new(&abilities) == GP_OK && gp_abilities_list_load(abilities, fContext) == GP_OK)
			modelIndex = gp_abilities_list_lookup_model(abilities, model.c_str());
		if (gp_port_info_list_new(&ports) == GP_OK && gp_port_info_list_load(ports) == GP_OK)
			portIndex = gp_port_info_list_lookup_path(ports, port.c_str());
		if (modelIndex >= 0 && portIndex >= 0
			&& gp_abilities_list_get_abilities(abilities, modelIndex, &camera) == GP_OK
			&& gp_port_info_list_get_info(ports, portIndex, &portInfo) == GP_OK
			&& gp_camera_new(&fCamera) == GP_OK) {
			// Model and port must be set before gp_camera_init, which makes the connection. If a
			// step fails, fCamera already exists and the Close below releases it.
			if (gp_camera_set_abilities(fCamera, camera) == GP_OK
				&& gp_camera_set_port_info(fCamera, portInfo) == GP_OK
				&& gp_camera_init(fCamera, fContext) == GP_OK)
				status = B_OK;
		}
	}
	if (abilities != NULL)
		gp_abilities_list_free(abilities);
	if (ports != NULL)
		gp_port_info_list_free(ports);
	if (status != B_OK) {
		Close();
		return status;
	}
	// A folder that is gone opens as a camera without pictures: it is not reachable.
	if (_ListFolder("/", 0) != B_OK) {
		Close();
		return B_ENTRY_NOT_FOUND;
	}
	return B_OK;
}

void
GPhoto2Camera::Close()
{
	if (fCamera != NULL) {
		// The camera goes before the context, because gp_camera_exit still uses it. The null
		// checks make a repeated Close harmless.
		gp_camera_exit(fCamera, fContext);
		gp_camera_unref(fCamera);
		fCamera = NULL;
	}
	if (fContext != NULL) {
		gp_context_unref(fContext);
		fContext = NULL;
	}
	fPictures.clear();
	fCurrent = -1;
}

status_t
GPhoto2Camera::_ListFolder(const std::string& folder, int depth)
{
	CameraList* list = NULL;
	if (gp_list_new(&list) != GP_OK)
		return B_NO_MEMORY;
	status_t status = B_ERROR;
	// Listing either the files or the subfolders is enough for success, so a folder that answers
	// only one of the two still counts.
	if (gp_camera_folder_list_files(fCamera, folder.c_str(), list, fContext) == GP_OK) {
		status = B_OK;
		for (const std::string& name : SortedNames(list)) {
			// Once the limit is reached the walk goes on but adds nothing more.
			if (fPictures.size() >= kMaxPictures)
				break;
			fPictures.emplace_back(folder, name);
		}
	}
	std::vector<std::string> folders;
	// The same list is reused for the subfolders, so the file names, already copied, must be
	// cleared out first.
	gp_list_reset(list);
	if (depth < kMaxFolderDepth && gp_camera_folder_list_folders(fCamera, folder.c_str(), list, fContext) == GP_OK) {
		status = B_OK;
		folders = SortedNames(list);
	}
	gp_list_free(list);
	// The list is freed before descending, so nested calls do not pile lists up. A folder's own
	// files come before those of its subfolders, which fixes the numbering, and a subfolder that
	// fails costs only its own pictures.
	for (const std::string& name : folders)
		_ListFolder(JoinedPath(folder, name), depth + 1);
	return status;
}

status_t
GPhoto2Camera::Select(int32 index)
{
	// A refused index leaves the earlier selection in place.
	if (fCamera == NULL || index < 0 || index >= CountPictures())
		return B_BAD_INDEX;
	fCurrent = index;
	return B_OK;
}

status_t
GPhoto2Camera::_Fetch(CameraFileType type, std::string* data)
{
	// fCurrent is -1 until Select succeeds, so fetching right after Open fails here.
	if (fCamera == NULL || fCurrent < 0 || fCurrent >= CountPictures())
		return B_BAD_INDEX;
	CameraFile* file = NULL;
	if (gp_file_new(&file) != GP_OK)
		return B_NO_MEMORY;
	const auto& [folder, name] = fPictures[fCurrent];
	status_t status = B_ERROR;
	const char* bytes = NULL;
	unsigned long size = 0;
	if (gp_camera_file_get(fCamera, folder.c_str(), name.c_str(), type, file, fContext) == GP_OK
		&& gp_file_get_data_and_size(file, &bytes, &size) == GP_OK) {
		// The bytes belong to file, so they are copied before it is released. An empty picture is
		// a success with no data.
		data->assign(bytes != NULL ? bytes : "", bytes != NULL ? size : 0);
		status = B_OK;
	}
	gp_file_unref(file);
	return status;
}

status_t
GPhoto2Camera::Download(const char* path)
{
	if (path == NULL)
		return B_BAD_VALUE;
	std::string data;
	// The whole picture is held in memory before path is touched, so a failed transfer leaves an
	// existing file alone.
	status_t status = _Fetch(GP_FILE_TYPE_NORMAL, &data);
	if (status != B_OK)
		return status;
	return write_file_atomically(path, data.data(), data.size());
}

status_t
GPhoto2Camera::Thumbnail(BBitmap** thumbnail)
{
	if (thumbnail == NULL)
		return B_BAD_VALUE;
	BBitmap* decoded = NULL;
	std::string data;
	// Cameras keep a small preview of each picture; without one, the picture itself is decoded.
	for (CameraFileType type : {GP_FILE_TYPE_PREVIEW, GP_FILE_TYPE_NORMAL}) {
		// A preview that is missing, empty or undecodable leads on to the full picture, which can
		// mean a much longer transfer.
		if (_Fetch(type, &data) != B_OK || data.empty())
			continue;
		BMemoryIO stream(data.data(), data.size());
		decoded = BTranslationUtils::GetBitmap(&stream);
		if (decoded != NULL)
			break;
	}
	if (decoded == NULL)
		return B_NO_TRANSLATOR;
	// Reduced takes over the decoded bitmap, so the old pointer must be replaced by its result.
	decoded = Reduced(decoded, kThumbnailWidth, kThumbnailHeight);
	if (decoded == NULL)
		return B_NO_MEMORY;
	*thumbnail = decoded;
	// The bitmap now belongs to the caller; on every failure above, *thumbnail was left untouched.
	return B_OK;
}
