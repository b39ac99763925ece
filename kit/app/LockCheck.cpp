// The reports of the debug-build lock checks (app/private/LockCheck.h).
#include <app/private/LockCheck.h>

#include <OS.h>

#include <cxxabi.h>
#include <execinfo.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>

namespace {

struct LockCheckSetup {
	std::atomic<BPrivate::lock_check_action> action{BPrivate::B_LOCK_CHECK_REPORT};
	bool fromEnvironment = false;
	std::mutex mutex;
	BPrivate::lock_check_observer observer = nullptr;
	void* cookie = nullptr;
	// What was reported already (call and the address it was called from), so that a wrong call in a drawing
	// loop of a user's debug build does not flood the terminal.
	std::set<std::pair<const char*, void*>> reported;
};

LockCheckSetup& TheSetup()
{
	// Never destroyed: loopers may still check during exit.
	static LockCheckSetup* setup = [] {
		LockCheckSetup* made = new LockCheckSetup;
		if (const char* chosen = getenv("PICTAVO_LOCK_CHECKS")) {
			made->fromEnvironment = true;
			if (strcmp(chosen, "abort") == 0)
				made->action = BPrivate::B_LOCK_CHECK_ABORT;
			else if (strcmp(chosen, "off") == 0 || strcmp(chosen, "0") == 0)
				made->action = BPrivate::B_LOCK_CHECK_OFF;
		}
		return made;
	}();
	return *setup;
}

// Set while a reported call runs on this thread.
thread_local bool tInReportedCall = false;

// Read the environment while the kit loads, before any thread of ours runs.
const bool sSetupRead = (TheSetup(), true);

// "thread 12 "name"", for the report.
std::string DescribeThread(thread_id thread, bool self)
{
	std::string description = "thread " + std::to_string(thread);
	thread_info info;
	if (get_thread_info(thread, &info) == B_OK)
		return description + " \"" + info.name + "\"";
	// Threads the kit did not start (the program's main thread) have only their system name.
	char name[64] = "";
	if (self && pthread_getname_np(pthread_self(), name, sizeof(name)) == 0 && name[0] != '\0')
		return description + " \"" + name + "\"";
	return description + " (not started by the kit)";
}

std::string TypeName(const BLooper* looper)
{
	const char* mangled = typeid(*looper).name();
	int status = 0;
	char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
	std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
	free(demangled);
	return name;
}

// frames: the backtrace from the checked call outwards.
void Report(const BLooper* looper, const char* call, void* const* frames, int count)
{
	LockCheckSetup& setup = TheSetup();
	BPrivate::lock_check_action action = setup.action;
	if (action == BPrivate::B_LOCK_CHECK_OFF)
		return;

	thread_id self = find_thread(NULL);
	thread_id holder = looper->LockingThread();
	const char* name = looper->Name();
	std::string report = std::string(call) + " needs the lock of " + TypeName(looper) + " \""
		+ (name != NULL ? name : "") + "\", but " + DescribeThread(self, true) + " calls it without; ";
	if (holder < 0)
		report += "nobody holds it";
	else
		report += (holder == looper->Thread() ? "its own " : "") + DescribeThread(holder, false) + " holds it";

	{
		std::lock_guard<std::mutex> guard(setup.mutex);
		if (setup.observer != nullptr) {
			setup.observer(report.c_str(), setup.cookie);
			return;
		}
		// Frame 0 is the checked call, 1 the code that called it.
		void* caller = count > 1 ? frames[1] : nullptr;
		if (action != BPrivate::B_LOCK_CHECK_ABORT) {
			if (setup.reported.size() >= 1024 || !setup.reported.insert({call, caller}).second)
				return;
		}
		fprintf(stderr, "Lock check: %s\n", report.c_str());
		backtrace_symbols_fd(frames, count, fileno(stderr));
		fflush(stderr);
	}
	if (action == BPrivate::B_LOCK_CHECK_ABORT)
		abort();
}

}

namespace BPrivate {

bool lock_checks_built()
{
#if PICTAVO_LOCK_CHECKS
	return true;
#else
	return false;
#endif
}

void set_lock_check_action(lock_check_action action)
{
	TheSetup().action = action;
}

bool lock_check_action_from_environment()
{
	return TheSetup().fromEnvironment;
}

void set_lock_check_observer(lock_check_observer observer, void* cookie)
{
	LockCheckSetup& setup = TheSetup();
	std::lock_guard<std::mutex> guard(setup.mutex);
	setup.observer = observer;
	setup.cookie = cookie;
}

bool LockCheck::Begin(const BLooper* looper, const char* call)
{
	if (tInReportedCall)
		return false;
	tInReportedCall = true;
	// Frame 0 is this function, 1 the checked call.
	void* frames[32];
	int count = backtrace(frames, 32);
	Report(looper, call, frames + 1, count - 1);
	return true;
}

void LockCheck::End()
{
	tInReportedCall = false;
}

}
