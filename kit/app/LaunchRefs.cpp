/*
 * Splits the process's own command line, read from /proc, into its arguments, and turns a path
 * into an entry_ref provided the entry exists.
 */
#include <app/private/LaunchRefs.h>

#include <Entry.h>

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
		// Each argument ends with a zero byte: "a\0\0b\0" gives "a", "" and "b". If the last zero
		// is absent, the rest still counts as an argument.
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
	// Only entries that exist are handed over; a dangling link still is an entry.
	struct stat entryStat;
	if (lstat(path, &entryStat) != 0)
		return status_for_errno(errno);
	return get_ref_for_path(path, ref);
}
