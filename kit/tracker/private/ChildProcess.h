// Kit-private: runs an outside program with an argument list (never a shell), its input empty and its error
// output discarded, and waits for it no longer than a time limit: a program that hangs (a desktop's settings
// daemon that does not answer) is killed, so that no caller waits for ever. Any thread may call these.
#ifndef _KIT_CHILD_PROCESS_H
#define _KIT_CHILD_PROCESS_H

#include <OS.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// B_OK when the program ran and exited with 0; B_ENTRY_NOT_FOUND when it cannot be started, B_TIMED_OUT when
// it was killed at the time limit, B_ERROR for any other exit. With output, its standard output is kept
// (at most a megabyte).
status_t run_program(const std::vector<std::string>& arguments, bigtime_t timeout, std::string* output = NULL);

// The program's path when name is found as an executable on PATH (or name itself when it holds a "/").
bool find_program(const char* name, std::string* path = NULL);

}

#endif
