// The node monitor: notifications about entries and nodes, delivered as B_NODE_MONITOR messages to a
// messenger.
//
// Fields: "opcode" (int32), "device" (int32), "node" (int64), and by opcode
//   B_ENTRY_CREATED  "directory" (int64), "name"
//   B_ENTRY_REMOVED  "directory" (int64), "name"
//   B_ENTRY_MOVED    "from directory", "to directory" (int64), "name" (the new name)
//   B_STAT_CHANGED   —
//   B_ATTR_CHANGED   "attr" (the attribute's name, when the change came from this process)
// A move from or to a folder that nobody watches carries -1 as the directory that is not known. On Linux the
// monitor runs on inotify (docs/node-monitor.md): a node's name, stat and attributes are watched through its
// folder, so watching every file of a folder costs one inotify watch. Bursts of writes to one file arrive as
// one B_STAT_CHANGED (at most one every 50 ms); an attribute written (even a thumbnail into the kit's overflow
// store) is a B_ATTR_CHANGED, never a B_STAT_CHANGED. One target watching a node in several ways gets each
// event once. Any thread may call these functions.
#ifndef _NODE_MONITOR_H
#define _NODE_MONITOR_H

#include <EntryRef.h>
#include <Messenger.h>
#include <SupportDefs.h>

enum {
	B_STOP_WATCHING = 0x0000,
	B_WATCH_NAME = 0x0001,
	B_WATCH_STAT = 0x0002,
	B_WATCH_ATTR = 0x0004,
	B_WATCH_DIRECTORY = 0x0008,
	B_WATCH_ALL = 0x000f,
	B_WATCH_MOUNT = 0x0010
};

enum {
	B_ENTRY_CREATED = 1,
	B_ENTRY_REMOVED = 2,
	B_ENTRY_MOVED = 3,
	B_STAT_CHANGED = 4,
	B_ATTR_CHANGED = 5,
	B_DEVICE_MOUNTED = 6,
	B_DEVICE_UNMOUNTED = 7
};

class BHandler;
class BLooper;

// Adds flags to what target watches of node (B_STOP_WATCHING ends the watch). The node must be one the kit
// has met: a folder it opened or listed, or an entry it read, referenced or watched; B_ENTRY_NOT_FOUND else.
status_t watch_node(const node_ref* node, uint32 flags, BMessenger target);
status_t watch_node(const node_ref* node, uint32 flags, const BHandler* handler, const BLooper* looper = NULL);
// Ends every watch of target.
status_t stop_watching(BMessenger target);
status_t stop_watching(const BHandler* handler, const BLooper* looper = NULL);

#endif
