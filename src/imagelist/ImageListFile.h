// The image list file: plain text, one absolute path per line, each ended by a line feed, in list order, with
// no header and no count. The file's type "application/Pictavo-ImageList" marks it; the shared MIME database
// learns that type (and the name pattern "*.pictavo-list" for a file that lost its type) from the package the
// program installs in the user's data folder.
//
// Paths are bytes as the file system gives them, of any length. Reading keeps only lines that can be paths:
// absolute, without a zero byte, not longer than kImageListMaxLine; a last line without a line feed counts
// like any other. Stateless; any thread may call these.
#ifndef IMAGE_LIST_FILE_H
#define IMAGE_LIST_FILE_H

#include <SupportDefs.h>

#include <functional>
#include <string>
#include <vector>

class BDataIO;
class BEntry;

#define PTV_IMAGELIST_TYPE "application/Pictavo-ImageList"

// Far beyond any path the system resolves, small enough that a damaged file cannot make the reader hold
// gigabytes for one line.
constexpr size_t kImageListMaxLine = 1 << 20;

// Reads lines from source in blocks of blockSize bytes and hands each line that can be a path to add, in file
// order. B_OK at the end of the stream, else the read error (the lines before it have been handed on).
status_t ImageList_Read(BDataIO* source, const std::function<void(const std::string& path)>& add,
	size_t blockSize = 64 * 1024);
status_t ImageList_Read(const char* path, const std::function<void(const std::string& path)>& add);

// The file's bytes for these paths. B_BAD_VALUE when a path holds a line feed or a zero byte, which no line
// could carry.
status_t ImageList_Format(const std::vector<std::string>& paths, std::string* bytes);

// Replaces the file at path with the list, atomically: the old file stays as it was unless every line was
// written and synced. The new file gets the image list type.
status_t ImageList_Write(const char* path, const std::vector<std::string>& paths);

// Puts the type's package into the user's shared MIME database when it is missing or differs, and has the
// database rebuilt where it is compiled.
status_t ImageList_RegisterType();
// The package's text.
const char* ImageList_TypePackage();

// True when the type of the entry's node can be read and is PTV_IMAGELIST_TYPE.
bool Entry_IsImageList(BEntry* entry);

#endif
