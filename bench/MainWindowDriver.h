// Driving the program's main window from a benchmark's own thread: waits, locked reads, opening a folder.
#ifndef BENCH_MAIN_WINDOW_DRIVER_H
#define BENCH_MAIN_WINDOW_DRIVER_H

#include "ptvApplication.h"
#include "ptvWindow.h"

#include <Application.h>
#include <Entry.h>
#include <OS.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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

// Runs the program with a private home below work, from the defaults (thumbnails, the home folder), on the
// offscreen platform unless another is chosen; run drives its main window from a thread of its own, and the
// program quits when run returns.
inline int
RunProgram(const std::string& work, void (*run)(ptvWindow*))
{
	namespace fs = std::filesystem;
	fs::create_directories(work + "/home/.config");
	fs::create_directories(work + "/home/.local/share");
	setenv("HOME", (work + "/home").c_str(), 1);
	setenv("XDG_CONFIG_HOME", (work + "/home/.config").c_str(), 1);
	setenv("XDG_DATA_HOME", (work + "/home/.local/share").c_str(), 1);
	setenv("XDG_CACHE_HOME", (work + "/home/.cache").c_str(), 1);
	fs::remove(work + "/home/.config/Pictavo");
	if (getenv("QT_QPA_PLATFORM") == NULL)
		setenv("QT_QPA_PLATFORM", "offscreen", 1);

	ptvApplication* app = new ptvApplication();
	std::thread control([run] {
		ptvWindow* window = NULL;
		WaitFor([&] {
			for (int32 i = 0; be_app != NULL && i < be_app->CountWindows(); i++) {
				if ((window = dynamic_cast<ptvWindow*>(be_app->WindowAt(i))) != NULL)
					return true;
			}
			return false;
		}, 30);
		if (window != NULL)
			run(window);
		else
			fprintf(stderr, "no main window\n");
		be_app->PostMessage(B_QUIT_REQUESTED);
	});
	app->Run();
	control.join();
	delete app;
	return 0;
}

}	// namespace bench

#endif
