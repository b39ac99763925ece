/*
 * Turns a directory_which constant into a path. FolderFor picks the folder from fixed system
 * paths, the home or an XDG variable; the first find_directory trims that path, creates the folder
 * on request and copies the path into the caller's buffer, and the BPath form wraps the first.
 * Nothing is cached: the environment and user-dirs.dirs are read again whenever a folder depends
 * on them.
 */
#include <FindDirectory.h>

#include <Directory.h>
#include <Path.h>

#include <errno.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

std::string Home()
{
	// HOME counts only when it is absolute; next comes the passwd entry of the real user id, and
	// "/" when even that is missing.
	const char* home = getenv("HOME");
	if (home != nullptr && home[0] == '/')
		return home;
	struct passwd* entry = getpwuid(getuid());
	return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the default below the home.
std::string XdgFolder(const char* variable, const char* fallback)
{
	const char* value = getenv(variable);
	if (value != nullptr && value[0] == '/')
		return value;
	return Home() + "/" + fallback;
}

// XDG_DESKTOP_DIR from user-dirs.dirs: a line XDG_DESKTOP_DIR="$HOME/Desktop" (only $HOME is expanded, as
// the xdg-user-dirs format allows).
std::string DesktopFolder()
{
	std::ifstream file(XdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
	std::string line;
	while (std::getline(file, line)) {
		size_t start = line.find_first_not_of(" \t");
		// 16 is the length of "XDG_DESKTOP_DIR=". Comment lines start with '#' and so fail this
		// comparison too.
		if (start == std::string::npos || line.compare(start, 16, "XDG_DESKTOP_DIR=") != 0)
			continue;
		std::string value = line.substr(start + 16);
		// The value must be quoted at both ends; the size test keeps a lone quote from passing as
		// both.
		if (value.size() < 2 || value.front() != '"' || value.back() != '"')
			continue;
		value = value.substr(1, value.size() - 2);
		// With a home of /home/u, "$HOME/Desk" has lost its quotes by now, swaps its first five
		// characters for the home and becomes /home/u/Desk.
		if (value.compare(0, 5, "$HOME") == 0)
			value = Home() + value.substr(5);
		// A relative value, or one with ".." anywhere in it, is passed over and the search goes
		// on; the default below serves when no line qualifies.
		if (!value.empty() && value[0] == '/' && value.find("..") == std::string::npos)
			return value;
	}
	return Home() + "/Desktop";
}

bool FolderFor(directory_which which, std::string* path)
{
	// There is no default case: a value outside the list reaches the final return false, which
	// find_directory turns into B_BAD_VALUE.
	switch (which) {
		case B_USER_DIRECTORY:
		case B_USER_BOOT_DIRECTORY:
			*path = Home();
			return true;
		case B_USER_CONFIG_DIRECTORY:
		case B_USER_SETTINGS_DIRECTORY:
			*path = XdgFolder("XDG_CONFIG_HOME", ".config");
			return true;
		case B_USER_DATA_DIRECTORY:
			*path = XdgFolder("XDG_DATA_HOME", ".local/share");
			return true;
		case B_USER_CACHE_DIRECTORY:
			*path = XdgFolder("XDG_CACHE_HOME", ".cache");
			return true;
		case B_USER_FONTS_DIRECTORY:
			*path = XdgFolder("XDG_DATA_HOME", ".local/share") + "/fonts";
			return true;
		case B_USER_SOUNDS_DIRECTORY:
			*path = XdgFolder("XDG_DATA_HOME", ".local/share") + "/sounds";
			return true;
		case B_DESKTOP_DIRECTORY:
			*path = DesktopFolder();
			return true;
		case B_TRASH_DIRECTORY:
			*path = XdgFolder("XDG_DATA_HOME", ".local/share") + "/Trash";
			return true;
		case B_USER_LIB_DIRECTORY:
			*path = Home() + "/.local/lib";
			return true;
		case B_USER_ADDONS_DIRECTORY:
			*path = Home() + "/.local/lib/add-ons";
			return true;
		case B_USER_TRANSLATORS_DIRECTORY:
			*path = Home() + "/.local/lib/add-ons/Translators";
			return true;
		case B_USER_MEDIA_NODES_DIRECTORY:
			*path = Home() + "/.local/lib/add-ons/media";
			return true;
		case B_USER_PRINTERS_DIRECTORY:
			*path = XdgFolder("XDG_CONFIG_HOME", ".config") + "/printers";
			return true;
		case B_USER_DESKBAR_DIRECTORY:
			*path = XdgFolder("XDG_DATA_HOME", ".local/share") + "/applications";
			return true;
		case B_SYSTEM_TEMP_DIRECTORY: {
			const char* temp = getenv("TMPDIR");
			*path = temp != nullptr && temp[0] == '/' ? temp : "/tmp";
			return true;
		}
		case B_SYSTEM_DIRECTORY:
			*path = "/usr";
			return true;
		case B_SYSTEM_LIB_DIRECTORY:
			*path = "/usr/lib";
			return true;
		case B_SYSTEM_ADDONS_DIRECTORY:
			*path = "/usr/lib/pictavo";
			return true;
		case B_SYSTEM_SETTINGS_DIRECTORY:
			*path = "/etc";
			return true;
		case B_SYSTEM_DATA_DIRECTORY:
			*path = "/usr/share";
			return true;
	}
	return false;
}

} // namespace

status_t find_directory(directory_which which, dev_t volume, bool createIt, char* returnedPath, int32 pathLength)
{
	if (returnedPath == nullptr || pathLength <= 0)
		return B_BAD_VALUE;
	std::string path;
	if (!FolderFor(which, &path))
		return B_BAD_VALUE;
	// "/tmp//" becomes "/tmp", while "/" keeps its one character.
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	if (createIt) {
		// The trash holds what the user deleted, so a new one is opened to its owner alone.
		status_t status = create_directory(path.c_str(), which == B_TRASH_DIRECTORY ? 0700 : 0755);
		if (status != B_OK)
			return status;
	}
	// The final null needs room as well: a path of 10 characters is refused at pathLength 10 and
	// fits at 11. This test is what keeps strcpy within the buffer.
	if (static_cast<int32>(path.size()) >= pathLength)
		return B_NAME_TOO_LONG;
	strcpy(returnedPath, path.c_str());
	return B_OK;
}

status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume* volume)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	char buffer[B_PATH_NAME_LENGTH * 4];
	// The other form does not read its volume argument, so 0 serves here.
	status_t status = find_directory(which, 0, createIt, buffer, sizeof(buffer));
	if (status != B_OK)
		return status;
	return path->SetTo(buffer);
}
