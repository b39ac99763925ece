/*
 * Keeps a locked set of live windows, which windows join and leave themselves and which
 * IMWindows_CloseAll empties by asking each to quit.
 */
#include "ptvIMOpenWindows.h"

#include <AppDefs.h>
#include <Messenger.h>
#include <OS.h>
#include <Window.h>

#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace {

std::mutex sLock;
std::set<BWindow*> sWindows;

}

void IMWindows_Add(BWindow* window)
{
	std::lock_guard<std::mutex> guard(sLock);
	sWindows.insert(window);
}

void IMWindows_Remove(BWindow* window)
{
	std::lock_guard<std::mutex> guard(sLock);
	sWindows.erase(window);
}

void IMWindows_CloseAll()
{
	// A window removes itself in its destructor, under the lock, so every pointer read here is alive.
	std::vector<std::pair<BMessenger, thread_id>> open;
	{
		std::lock_guard<std::mutex> guard(sLock);
		for (BWindow* window : sWindows)
			open.emplace_back(BMessenger(window), window->Thread());
	}
	// The lock is released by now: a closing window needs it in IMWindows_Remove, so waiting while
	// holding it would deadlock.
	for (auto& [messenger, thread] : open) {
		if (thread < 0 || messenger.SendMessage(B_QUIT_REQUESTED) != B_OK)
			continue;
		status_t ignored;
		wait_for_thread(thread, &ignored);
	}
}
