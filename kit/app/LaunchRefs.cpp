#include <app/private/LaunchRefs.h>

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

std::vector<std::string> process_arguments()
{
	std::vector<std::string> arguments;
	std::ifstream in("/proc/self/cmdline", std::ios::binary);
	std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	size_t start = 0;
	while (start < all.size()) {
		size_t end = all.find('\0', start);
		if (end == std::string::npos)
			end = all.size();
		arguments.push_back(all.substr(start, end - start));
		start = end + 1;
	}
	return arguments;
}

status_t ref_for_launch_path(const char* path, entry_ref* ref)
{
	if (path == nullptr || path[0] == '\0' || ref == nullptr)
		return B_BAD_VALUE;
	struct stat entryStat;
	if (lstat(path, &entryStat) != 0)
		return status_for_errno(errno);

	// Resolve the folder part only, so that a link given by name stays that link.
	std::string text(path);
	while (text.size() > 1 && text.back() == '/')
		text.pop_back();
	size_t slash = text.rfind('/');
	std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
	std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
	char resolved[PATH_MAX];
	if (name == "." || name == ".." || name == "/" || name.empty()) {
		// "dir/.." and the like: the entry is whatever the whole path resolves to.
		if (realpath(text.c_str(), resolved) == nullptr)
			return status_for_errno(errno);
		std::string full(resolved);
		if (full == "/") {
			// The root has no parent; like the platform, name it "." inside itself.
			ref->device = entryStat.st_dev;
			ref->directory = entryStat.st_ino;
			ref->set_name(".");
			ref->_SetPath("/");
			return B_OK;
		}
		size_t last = full.rfind('/');
		folder = last == 0 ? "/" : full.substr(0, last);
		name = full.substr(last + 1);
	}
	if (realpath(folder.c_str(), resolved) == nullptr)
		return status_for_errno(errno);
	struct stat folderStat;
	if (stat(resolved, &folderStat) != 0)
		return status_for_errno(errno);
	std::string absolute(resolved);
	if (absolute != "/")
		absolute += "/";
	absolute += name;
	ref->device = folderStat.st_dev;
	ref->directory = folderStat.st_ino;
	ref->set_name(name.c_str());
	ref->_SetPath(absolute.c_str());
	return B_OK;
}
