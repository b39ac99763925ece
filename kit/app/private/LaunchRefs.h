// Kit-private helpers for the application's own launch: its command line and the refs it names.
#ifndef _KIT_LAUNCH_REFS_H
#define _KIT_LAUNCH_REFS_H

#include <EntryRef.h>

#include <string>
#include <vector>

// The arguments this process was started with (from /proc/self/cmdline), argv[0] first.
std::vector<std::string> process_arguments();
// An entry_ref for a path as the platform makes one: the device and inode of the entry's parent folder and
// the entry's own name, plus its absolute path. The entry itself is not followed if it is a link.
status_t ref_for_launch_path(const char* path, entry_ref* ref);

#endif
