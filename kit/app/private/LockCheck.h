// Kit-private: the lock checks of debug builds. A state-changing call of BLooper, BWindow or BView made
// without the looper's lock is a race the compiler cannot see; with PICTAVO_LOCK_CHECKS the kit reports each
// such call (the call, the looper, the calling thread and the lock's holder) as the platform's own debug
// builds did. Without it the checks compile to nothing.
//
// What a report does is read from PICTAVO_LOCK_CHECKS in the environment when the kit loads: "abort" stops the
// program after the report, "off" silences the checks, anything else (or nothing) reports on standard error
// and carries on. The test driver makes reports fatal unless the environment chose otherwise.
#ifndef _KIT_LOCK_CHECK_H
#define _KIT_LOCK_CHECK_H

#include <Looper.h>

namespace BPrivate {

enum lock_check_action {
	B_LOCK_CHECK_REPORT = 0,
	B_LOCK_CHECK_ABORT,
	B_LOCK_CHECK_OFF
};

// Whether this build of the kit checks at all.
bool lock_checks_built();
void set_lock_check_action(lock_check_action action);
// True when PICTAVO_LOCK_CHECKS in the environment chose an action (the test driver leaves that choice alone).
bool lock_check_action_from_environment();

// Tests of the checks themselves: reports go to observer (and nowhere else, and nothing aborts) while one is
// set; NULL restores the normal reporting.
typedef void (*lock_check_observer)(const char* report, void* cookie);
void set_lock_check_observer(lock_check_observer observer, void* cookie);

// Checks one call (a function's full name) for as long as it runs, and reports it when the calling thread does
// not hold the looper's lock. Calls that a reported call makes in turn (SetSizeLimits resizing the
// window, say) are not reported again.
class LockCheck {
public:
	LockCheck(const BLooper* looper, const char* call)
		: fReported(looper != nullptr && !looper->IsLocked() && Begin(looper, call))
	{
	}
	~LockCheck()
	{
		if (fReported)
			End();
	}

private:
	LockCheck(const LockCheck&) = delete;
	LockCheck& operator=(const LockCheck&) = delete;

	static bool Begin(const BLooper* looper, const char* call);
	static void End();

	bool fReported;
};

}

#if PICTAVO_LOCK_CHECKS
// At the top of a call that needs the lock of looper (a looper, a window, or NULL for none).
#define KIT_CHECK_LOCK(looper) BPrivate::LockCheck _lockCheck((looper), __PRETTY_FUNCTION__)
#else
#define KIT_CHECK_LOCK(looper) ((void)0)
#endif

#endif
