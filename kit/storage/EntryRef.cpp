/*
 * Gives entry_ref and node_ref their value semantics: construction, copying, comparison and, for
 * node_ref, ordering. An entry_ref owns heap copies of its name and of the optional path, so
 * copies are deep and the destructor frees both strings. set_name keeps the path in step with the
 * name, while equality leaves the path out. A node_ref is two plain numbers and owns nothing.
 */
#include <EntryRef.h>

#include <stdlib.h>
#include <string.h>

namespace {

char* Copy(const char* text)
{
	return text != nullptr ? strdup(text) : nullptr;
}

}

entry_ref::entry_ref() : device(static_cast<dev_t>(-1)), directory(static_cast<ino_t>(-1)), name(nullptr), fPath(nullptr) {}

entry_ref::entry_ref(dev_t dev, ino_t dir, const char* entryName)
	: device(dev), directory(dir), name(Copy(entryName)), fPath(nullptr)
{
}

entry_ref::entry_ref(const entry_ref& ref)
	: device(ref.device), directory(ref.directory), name(Copy(ref.name)), fPath(Copy(ref.fPath))
{
}

entry_ref::~entry_ref()
{
	free(name);
	free(fPath);
}

status_t entry_ref::set_name(const char* entryName)
{
	free(name);
	name = Copy(entryName);
	// A path known for the old name would now name another entry.
	if (fPath != nullptr) {
		char* slash = strrchr(fPath, '/');
		if (slash != nullptr && entryName != nullptr) {
			// For "/home/u/a" and the new name "bcd", the slash is at index 7, prefix is 8, and 8
			// + 3 + 1 = 12 bytes hold "/home/u/bcd".
			size_t prefix = static_cast<size_t>(slash - fPath) + 1;
			char* path = static_cast<char*>(malloc(prefix + strlen(entryName) + 1));
			if (path != nullptr) {
				memcpy(path, fPath, prefix);
				strcpy(path + prefix, entryName);
			}
			free(fPath);
			fPath = path;
		} else {
			free(fPath);
			fPath = nullptr;
		}
	}
	// A null name is a valid request, so only a missing copy of a real name counts as out of
	// memory.
	return entryName == nullptr || name != nullptr ? B_OK : B_NO_MEMORY;
}

bool entry_ref::operator==(const entry_ref& ref) const
{
	if (device != ref.device || directory != ref.directory)
		return false;
	// strcmp cannot take null: two nameless references can match, but a nameless one never matches
	// a named one.
	if (name == nullptr || ref.name == nullptr)
		return name == ref.name;
	return strcmp(name, ref.name) == 0;
}

bool entry_ref::operator!=(const entry_ref& ref) const
{
	return !(*this == ref);
}

entry_ref& entry_ref::operator=(const entry_ref& ref)
{
	// Freeing first would destroy the very string about to be copied.
	if (this == &ref)
		return *this;
	device = ref.device;
	directory = ref.directory;
	free(name);
	name = Copy(ref.name);
	free(fPath);
	fPath = Copy(ref.fPath);
	return *this;
}

void entry_ref::_SetPath(const char* path)
{
	free(fPath);
	fPath = Copy(path);
}

node_ref::node_ref() : device(static_cast<dev_t>(-1)), node(static_cast<ino_t>(-1)) {}
node_ref::node_ref(dev_t dev, ino_t ino) : device(dev), node(ino) {}
node_ref::node_ref(const node_ref& ref) : device(ref.device), node(ref.node) {}

bool node_ref::operator==(const node_ref& ref) const
{
	return device == ref.device && node == ref.node;
}

bool node_ref::operator!=(const node_ref& ref) const
{
	return !(*this == ref);
}

bool node_ref::operator<(const node_ref& ref) const
{
	return device < ref.device || (device == ref.device && node < ref.node);
}

node_ref& node_ref::operator=(const node_ref& ref)
{
	device = ref.device;
	node = ref.node;
	return *this;
}
