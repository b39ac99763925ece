/*
 * Builds absolute path strings from a ref, an entry, a directory or plain text, and keeps the
 * result as a heap copy in fName with its outcome in fCStatus. The SetTo() overloads first clear
 * the old value, then either store a path through _Set() or leave an error code. Text goes through
 * NeedsNormalizing(), and where that or the caller asks for it, through Normalize(), which falls
 * back on CollapseLexically() when the folder is not found. Append() and the directory overload
 * end in the text overload, so the same checks apply to them.
 */
#include <Path.h>

#include <Directory.h>
#include <Entry.h>

#include "private/StoragePrivate.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace BPrivate::Storage;

namespace {

// Whether a path must be normalised even when the caller did not ask: relative, or with ".", ".." or "//".
bool NeedsNormalizing(const char* path)
{
	// An empty string also lands here, as its first character is the terminator.
	if (path[0] != '/')
		return true;
	for (const char* p = path; *p != '\0'; p++) {
		if (p[0] == '/' && p[1] == '/')
			return true;
		// The third character decides: "/a/./b" and "/a/." match, while a hidden name such as
		// "/a/.b" does not.
		if (p[0] == '/' && p[1] == '.' && (p[2] == '/' || p[2] == '\0'))
			return true;
		if (p[0] == '/' && p[1] == '.' && p[2] == '.' && (p[3] == '/' || p[3] == '\0'))
			return true;
	}
	// A trailing slash counts as unclean, so "/a/" is normalised, but the root "/" is left alone.
	return strlen(path) > 1 && path[strlen(path) - 1] == '/';
}

// Lexical clean-up of an absolute path, for when the file system cannot help (the folder does not exist).
std::string CollapseLexically(const std::string& absolute)
{
	// Works as a stack of names: "/a/b/../c" pushes a and b, pops b, pushes c and gives "/a/c".
	// Links are not looked at, so ".." removes the name before it even where that name is a link.
	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= absolute.size()) {
		size_t end = absolute.find('/', start);
		if (end == std::string::npos)
			end = absolute.size();
		std::string part = absolute.substr(start, end - start);
		if (part == "..") {
			// A ".." at the root has nothing to pop and is dropped, so "/../a" becomes "/a".
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".") {
			parts.push_back(part);
		}
		// When the last part ends at size(), start becomes size() + 1 and the loop stops.
		start = end + 1;
	}
	std::string result;
	for (const std::string& part : parts)
		result += "/" + part;
	return result.empty() ? "/" : result;
}

status_t Normalize(const char* path, std::string* out)
{
	status_t status = NormalizeEntryPath(path, false, out);
	if (status == B_OK)
		return B_OK;
	// Only a missing entry may fall back on text; other errors go to the caller, and *out is then
	// not to be used.
	if (status != B_ENTRY_NOT_FOUND)
		return status;
	// The folder does not exist (yet): the platform then still gives an absolute, clean path.
	std::string absolute = path;
	if (path[0] != '/') {
		char cwd[4096];
		if (getcwd(cwd, sizeof(cwd)) == nullptr)
			return status_for_errno(errno);
		absolute = std::string(cwd) + "/" + path;
	}
	*out = CollapseLexically(absolute);
	return B_OK;
}

} // namespace

BPath::BPath() : fName(nullptr), fCStatus(B_NO_INIT) {}

// fName must be null before the assignment, because _Set() frees whatever it holds. The other
// constructors need this for the same reason.
BPath::BPath(const BPath& path) : fName(nullptr), fCStatus(B_NO_INIT)
{
	*this = path;
}

BPath::BPath(const entry_ref* ref) : fName(nullptr), fCStatus(B_NO_INIT)
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry) : fName(nullptr), fCStatus(B_NO_INIT)
{
	SetTo(entry);
}

BPath::BPath(const char* dir, const char* leaf, bool normalize) : fName(nullptr), fCStatus(B_NO_INIT)
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize) : fName(nullptr), fCStatus(B_NO_INIT)
{
	SetTo(dir, leaf, normalize);
}

BPath::~BPath()
{
	free(fName);
}

status_t BPath::InitCheck() const
{
	return fCStatus;
}

// Takes a private copy of the text. The argument must not point into the current fName, which is
// freed before the copy is made. A null argument or a failed strdup() leaves B_NO_INIT.
void BPath::_Set(const char* path)
{
	free(fName);
	fName = path != nullptr ? strdup(path) : nullptr;
	fCStatus = fName != nullptr ? B_OK : B_NO_INIT;
}

status_t BPath::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == nullptr)
		return fCStatus = B_BAD_VALUE;
	std::string path;
	status_t status = PathForRef(ref, &path);
	if (status != B_OK)
		return fCStatus = status;
	_Set(path.c_str());
	return fCStatus;
}

status_t BPath::SetTo(const BEntry* entry)
{
	Unset();
	if (entry == nullptr)
		return fCStatus = B_BAD_VALUE;
	return fCStatus = entry->GetPath(this);
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	Unset();
	if (path == nullptr)
		return fCStatus = B_BAD_VALUE;
	// An absolute leaf is refused rather than joined or allowed to replace the folder.
	if (leaf != nullptr && leaf[0] == '/')
		return fCStatus = B_BAD_VALUE;
	std::string full = path;
	// The root is emptied first so that "/" and "a" give "/a"; "//a" would force a needless
	// normalisation. A folder of "/a/" with leaf "b" does give "/a//b", which the check below then
	// cleans up.
	if (leaf != nullptr && leaf[0] != '\0')
		full = (full == "/" ? "" : full) + "/" + leaf;
	if (full.empty())
		return fCStatus = B_BAD_VALUE;
	if (normalize || NeedsNormalizing(full.c_str())) {
		std::string normalized;
		status_t status = Normalize(full.c_str(), &normalized);
		if (status != B_OK)
			return fCStatus = status;
		full = normalized;
	}
	_Set(full.c_str());
	return fCStatus;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	Unset();
	if (dir == nullptr || dir->InitCheck() != B_OK)
		return fCStatus = B_BAD_VALUE;
	BEntry entry;
	status_t status = dir->GetEntry(&entry);
	if (status != B_OK)
		return fCStatus = status;
	BPath folder;
	status = entry.GetPath(&folder);
	if (status != B_OK)
		return fCStatus = status;
	// The local folder object owns the text passed here and outlives the call. A null leaf yields
	// the path of the directory itself.
	return SetTo(folder.Path(), leaf, normalize);
}

void BPath::Unset()
{
	free(fName);
	fName = nullptr;
	fCStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fCStatus != B_OK)
		return fCStatus;
	// The copy is needed because SetTo() frees fName before it reads its path argument.
	std::string base = fName;
	return SetTo(base.c_str(), path, normalize);
}

const char* BPath::Path() const
{
	return fName;
}

const char* BPath::Leaf() const
{
	if (fName == nullptr)
		return nullptr;
	// The root has no last component, so it gives an empty string, whereas an unset path gives
	// null.
	if (strcmp(fName, "/") == 0)
		return "";
	const char* slash = strrchr(fName, '/');
	return slash != nullptr ? slash + 1 : fName;
}

status_t BPath::GetParent(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	if (strcmp(fName, "/") == 0) {
		// The root has no parent: the result is cleared as well, so no earlier path lingers in it.
		path->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	std::string folder, leaf;
	SplitPath(fName, &folder, &leaf);
	// Both parts are already in local strings, so path may be this very object.
	path->Unset();
	path->_Set(folder.c_str());
	return B_OK;
}

bool BPath::operator==(const BPath& item) const
{
	return *this == item.Path();
}

bool BPath::operator==(const char* path) const
{
	// With a null on either side, only null equals null; two unset paths therefore compare equal
	// whatever their error codes.
	if (fName == nullptr || path == nullptr)
		return fName == path;
	return strcmp(fName, path) == 0;
}

bool BPath::operator!=(const BPath& item) const
{
	return !(*this == item);
}

bool BPath::operator!=(const char* path) const
{
	return !(*this == path);
}

BPath& BPath::operator=(const BPath& item)
{
	if (this != &item) {
		_Set(item.fName);
		// _Set() turns a null name into B_NO_INIT, so the status is copied afterwards to carry
		// over the source's real error code.
		fCStatus = item.fCStatus;
	}
	return *this;
}

BPath& BPath::operator=(const char* path)
{
	if (path == nullptr)
		Unset();
	else
		SetTo(path);
	return *this;
}
