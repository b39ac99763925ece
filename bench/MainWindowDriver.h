// Driving the program's main window from a benchmark's own thread: waits, locked reads, opening a folder.
#ifndef BENCH_MAIN_WINDOW_DRIVER_H
#define BENCH_MAIN_WINDOW_DRIVER_H

#include "ptvWindow.h"

#include <Entry.h>
#include <OS.h>

#include <functional>
#include <string>

namespace bench {

// Polls condition until it holds or seconds pass.
inline bool
WaitFor(const std::function<bool()>& condition, double seconds)
{
	bigtime_t deadline = system_time() + static_cast<bigtime_t>(seconds * 1e6);
	while (system_time() < deadline) {
		if (condition())
			return true;
		snooze(2000);
	}
	return false;
}

template<typename T>
T
Locked(ptvWindow* window, const std::function<T()>& read)
{
	window->Lock();
	T value = read();
	window->Unlock();
	return value;
}

// Opens folder as a double click in the tree does.
inline void
Open(ptvWindow* window, const std::string& folder)
{
	window->Lock();
	BEntry entry(folder.c_str());
	window->onInvoke(window, &entry);
	window->Unlock();
}

}	// namespace bench

#endif
