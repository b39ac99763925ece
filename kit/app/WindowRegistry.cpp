/*
 * Keeps one process-wide list of windows, each paired with its looper, in the order they were
 * added. Every function takes the same mutex for its own duration only, so an index or count may
 * be outdated by the next call.
 */
#include <WindowRegistry.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Windows {
	std::mutex mutex;
	// The looper is stored beside the window because BWindow is only declared here, so one pointer
	// cannot be converted to the other.
	std::vector<std::pair<BWindow*, BLooper*>> list;
};

Windows& TheWindows()
{
	static Windows* windows = new Windows;  // never destroyed: windows may end during exit
	return *windows;
}

}

namespace window_registry {

void Add(BWindow* window, BLooper* looper)
{
	Windows& windows = TheWindows();
	std::lock_guard<std::mutex> guard(windows.mutex);
	windows.list.emplace_back(window, looper);
}

void Remove(BWindow* window)
{
	Windows& windows = TheWindows();
	std::lock_guard<std::mutex> guard(windows.mutex);
	// Later entries move down one index; an unknown window changes nothing.
	windows.list.erase(std::remove_if(windows.list.begin(), windows.list.end(),
		[window](const auto& entry) { return entry.first == window; }), windows.list.end());
}

int32 Count()
{
	Windows& windows = TheWindows();
	std::lock_guard<std::mutex> guard(windows.mutex);
	return static_cast<int32>(windows.list.size());
}

BWindow* WindowAt(int32 index)
{
	Windows& windows = TheWindows();
	std::lock_guard<std::mutex> guard(windows.mutex);
	// An index past the end gives null, which callers must expect if windows leave while they
	// loop.
	if (index < 0 || static_cast<size_t>(index) >= windows.list.size())
		return nullptr;
	return windows.list[index].first;
}

BLooper* LooperAt(int32 index)
{
	Windows& windows = TheWindows();
	std::lock_guard<std::mutex> guard(windows.mutex);
	if (index < 0 || static_cast<size_t>(index) >= windows.list.size())
		return nullptr;
	return windows.list[index].second;
}

}
