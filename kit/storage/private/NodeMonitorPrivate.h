// Kit-private entry points of the node monitor for the rest of the storage kit.
#ifndef _NODE_MONITOR_PRIVATE_H
#define _NODE_MONITOR_PRIVATE_H

#include <SupportDefs.h>

#include <sys/types.h>

namespace BPrivate::Storage {

// An attribute of the node changed through this process. inotify cannot see values kept in the overflow
// store, so every attribute write reports itself; the monitor merges this with what inotify says. Does nothing
// until the node monitor has started (nobody watches anything before that).
void NotifyAttributeChanged(dev_t device, ino_t node, const char* name);

typedef void (*AttributeChangeListener)(dev_t device, ino_t node, const char* name);
void SetAttributeChangeListener(AttributeChangeListener listener);

} // namespace BPrivate::Storage

#endif
