// Kit-private: the windows of the process, registered by BWindow so that BApplication can count them and ask
// each to quit without the application kit depending on the interface kit's classes.
#ifndef _KIT_WINDOW_REGISTRY_H
#define _KIT_WINDOW_REGISTRY_H

#include <SupportDefs.h>

class BLooper;
class BWindow;

namespace window_registry {

// A BWindow registers itself (with its looper base) in its constructor and leaves in its destructor.
void Add(BWindow* window, BLooper* looper);
void Remove(BWindow* window);
int32 Count();
BWindow* WindowAt(int32 index);
BLooper* LooperAt(int32 index);

}

#endif
