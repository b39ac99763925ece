/*
 * Reads and writes image lists, text with one absolute path per line, and ties them to a MIME
 * type. Reading goes through a block-wise splitter that hands usable lines to a callback, while
 * writing formats the whole list in memory before it opens a file. ImageList_RegisterType installs
 * the type's description for the user, ImageList_Write puts the type on the files it creates, and
 * Entry_IsImageList asks for it again.
 */
#include "ImageListFile.h"

#include "ImageListPackage.h"

#include <AtomicFile.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace {

bool
CanBePath(const std::string& line)
{
	return !line.empty() && line[0] == '/' && line.size() <= kImageListMaxLine
		&& line.find('\0') == std::string::npos;
}

}	// namespace

status_t
ImageList_Read(BDataIO* source, const std::function<void(const std::string& path)>& add, size_t blockSize)
{
	if (source == NULL)
		return B_BAD_VALUE;
	// A read of zero bytes would return 0 and pass for the end of the data.
	if (blockSize == 0)
		blockSize = 1;
	// A partial path is carried in line from one block to the next. With a block size of 4, the
	// lines /a and /bc arrive as "/a\n/" and "bc\n": the second slash waits in line until bc
	// follows, and the callback gets /a and /bc.
	std::string block(blockSize, '\0');
	std::string line;
	// A line past the limit is dropped whole, never cut into a shorter path.
	bool overlong = false;
	while (true) {
		ssize_t count = source->Read(&block[0], blockSize);
		// Paths already handed to add are not taken back when a later read fails.
		if (count < 0)
			return static_cast<status_t>(count);
		if (count == 0)
			break;
		size_t start = 0;
		while (start < size_t(count)) {
			const char* end = static_cast<const char*>(memchr(block.data() + start, '\n', size_t(count) - start));
			size_t stop = end != NULL ? size_t(end - block.data()) : size_t(count);
			if (!overlong) {
				// A line of exactly kImageListMaxLine bytes still passes. Past that, bytes are
				// skipped up to the next line feed, so line never grows beyond the limit.
				if (line.size() + (stop - start) > kImageListMaxLine) {
					overlong = true;
					line.clear();
				} else {
					line.append(block, start, stop - start);
				}
			}
			if (end == NULL)
				break;
			if (!overlong && CanBePath(line))
				add(line);
			line.clear();
			overlong = false;
			start = stop + 1;
		}
	}
	// A last line without its line feed, as a hand-written list or another tool may leave it.
	if (!overlong && CanBePath(line))
		add(line);
	return B_OK;
}

status_t
ImageList_Read(const char* path, const std::function<void(const std::string& path)>& add)
{
	BFile file(path, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	struct stat st;
	if (file.GetStat(&st) == B_OK && S_ISDIR(st.st_mode))
		return B_IS_A_DIRECTORY;
	return ImageList_Read(&file, add);
}

// A line feed would split a path in two on reading and a zero byte would make CanBePath drop it,
// so either one fails the whole list; bytes then holds just the paths before it.
status_t
ImageList_Format(const std::vector<std::string>& paths, std::string* bytes)
{
	bytes->clear();
	for (const std::string& path : paths) {
		if (path.find('\n') != std::string::npos || path.find('\0') != std::string::npos)
			return B_BAD_VALUE;
		bytes->append(path);
		bytes->push_back('\n');
	}
	return B_OK;
}

status_t
ImageList_Write(const char* path, const std::vector<std::string>& paths)
{
	std::string bytes;
	status_t status = ImageList_Format(paths, &bytes);
	if (status != B_OK)
		return status;
	BAtomicFile file(path);
	status = file.InitCheck();
	if (status != B_OK)
		return status;
	status = file.WriteExactly(bytes.data(), bytes.size());
	if (status == B_OK)
		status = file.Commit();
	if (status != B_OK)
		return status;
	// The new file is a new node: the type is given to it once it is in place. A file system without
	// attributes still has the name pattern to go by.
	BNode node(file.TargetPath());
	BNodeInfo info(&node);
	if (node.InitCheck() == B_OK)
		info.SetType(PTV_IMAGELIST_TYPE);
	return B_OK;
}

const char*
ImageList_TypePackage()
{
	return kImageListPackage;
}

status_t
ImageList_RegisterType()
{
	BPath data;
	status_t status = find_directory(B_USER_DATA_DIRECTORY, &data, true);
	if (status != B_OK)
		return status;
	std::string mime = std::string(data.Path()) + "/mime";
	std::string packages = mime + "/packages";
	// An existing folder makes mkdir fail, which is the normal case; a folder that is really
	// lacking shows up in the write below.
	mkdir(mime.c_str(), 0755);
	mkdir(packages.c_str(), 0755);
	std::string target = packages + "/pictavo-imagelist.xml";

	std::ifstream existing(target, std::ios::binary);
	std::stringstream current;
	current << existing.rdbuf();
	if (existing.is_open() && current.str() == kImageListPackage)
		return B_OK;
	status = write_file_atomically(target.c_str(), kImageListPackage, strlen(kImageListPackage));
	if (status != B_OK)
		return status;

	// Without a compiled cache the database reads the packages themselves; with one, the cache has to be
	// rebuilt or the new type stays unknown.
	struct stat st;
	if (stat((mime + "/mime.cache").c_str(), &st) != 0)
		return B_OK;
	char tool[] = "update-mime-database";
	char* arguments[] = {tool, const_cast<char*>(mime.c_str()), NULL};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	pid_t child;
	int result = posix_spawnp(&child, tool, &actions, NULL, arguments, environ);
	posix_spawn_file_actions_destroy(&actions);
	if (result != 0)
		return B_ENTRY_NOT_FOUND;
	int childStatus = 0;
	// A signal can interrupt the wait before the child ends, so it is repeated on EINTR.
	while (waitpid(child, &childStatus, 0) < 0 && errno == EINTR) {
	}
	return WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0 ? B_OK : B_ERROR;
}

// Goes by the type that BNodeInfo reports; an entry that cannot be opened or yields no type counts
// as no image list.
bool
Entry_IsImageList(BEntry* entry)
{
	if (entry == NULL)
		return false;
	BNode node(entry);
	if (node.InitCheck() != B_OK)
		return false;
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	return info.GetType(type) == B_OK && strcmp(type, PTV_IMAGELIST_TYPE) == 0;
}
