// Kit-private plumbing of the storage kit: path normalisation, entry_ref <-> path, and the process-wide
// registry of folders the kit has seen.
//
// Linux cannot turn an inode back into a path, yet an entry_ref names its entry by (device, directory inode,
// name). The registry remembers, for every folder the kit has met (opened, listed, named by an entry or
// watched), its absolute path, so that a reference built from bare numbers (a node-monitor message, a directory
// record) can be opened again. A path is always checked against the numbers before use, so a folder that moved
// or was replaced is never mistaken for another; a reference whose folder the kit never met cannot be opened.
#ifndef _STORAGE_PRIVATE_H
#define _STORAGE_PRIVATE_H

#include <EntryRef.h>
#include <SupportDefs.h>

#include <sys/stat.h>

#include <string>

namespace BPrivate::Storage {

// Turns a path (absolute or relative to the working directory) into the absolute path of the entry it names:
// the folder part with every link resolved, the leaf as given ("/" stays "/"). With traverse, a final symbolic
// link is followed (up to B_MAX_SYMLINKS); the result may name an entry that does not exist, as long as its
// folder does.
status_t NormalizeEntryPath(const char* path, bool traverse, std::string* out);

// The reference of the entry at an already normalised path; remembers its folder in the registry.
status_t RefForNormalizedPath(const std::string& path, entry_ref* ref);

// The absolute path of a reference's entry, from the registry or the reference's own path, checked against its
// device and directory numbers.
status_t PathForRef(const entry_ref* ref, std::string* path);

// Folders: node (device, inode) -> absolute path.
void RememberFolder(dev_t device, ino_t node, const std::string& path);
bool LookUpFolder(dev_t device, ino_t node, std::string* path);

// Entries recently met (listing, entries, references): node -> (folder device, folder inode, name), so that a
// node_ref handed to watch_node can be traced back to where it lives. Bounded; a miss is not an error.
void RememberEntry(dev_t device, ino_t node, dev_t folderDevice, ino_t folder, const char* name);
bool LookUpEntry(dev_t device, ino_t node, dev_t* folderDevice, ino_t* folder, std::string* name);

// Joins a folder path and a leaf ("/" + "a" gives "/a"; leaf "." gives the folder itself).
std::string JoinPath(const std::string& folder, const char* leaf);
// The folder part and the leaf of a normalised path ("/a/b" gives "/a" and "b"; "/" gives "/" and ".").
void SplitPath(const std::string& path, std::string* folder, std::string* leaf);

// stat()/lstat() with the result as a status code.
status_t StatPath(const char* path, struct stat* st, bool follow);

} // namespace BPrivate::Storage

#endif
