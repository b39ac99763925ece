// Kit-private: loopers that answer for an application signature inside this process. The platform had
// servers of its own (the file manager's scripting interface, "application/x-vnd.Be-TRAK"); where the kit
// stands in for one, its looper registers here, so that BMessenger(signature) and BRoster::IsRunning find
// it like a running application. The registry holds tokens: a looper that dies simply stops answering.
// A stand-in may also be registered as a starter: its looper is made and run on the first lookup of its
// signature, so that programs that never ask pay nothing, and it is quit when the application object goes.
#ifndef _KIT_LOCAL_APPLICATIONS_H
#define _KIT_LOCAL_APPLICATIONS_H

#include <SupportDefs.h>

class BLooper;
class BMessenger;

void register_local_application(const char* signature, BLooper* looper);
void unregister_local_application(const char* signature);
// A messenger to the looper that answers for signature (case-insensitive); false when none does.
bool find_local_application(const char* signature, BMessenger* messenger);

// Makes, runs and returns the looper that answers for a signature; NULL when it cannot.
typedef BLooper* (*local_application_starter)();
void register_local_application_starter(const char* signature, local_application_starter starter);
// Quits every looper that a starter made (BApplication's destructor calls this); a later lookup starts
// a new one.
void quit_started_local_applications();

#endif
