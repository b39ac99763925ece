// Opening folders in the real main window: how long the window's lock is held while a large folder loads,
// how fast a folder of large photos with cached thumbnails shows them all, and what a grid of 2,000
// thumbnails costs in memory, and whether a folder of 20,000 small photos fills the grid progressively. Uses
// real photos (the wallpapers of /usr/share/wallpapers) in a private home.
//
//   bench_folder_open [WORK_DIR]      (QT_QPA_PLATFORM=offscreen; the photos are made on the first run)
//   bench_folder_open WORK_DIR progressive [ROUNDS]     (only the 20,000-photo folder)
#include "BenchSupport.h"
#include "MainWindowDriver.h"
#include "ptvApplication.h"
#include "ptvFileListView.h"
#include "ptvTumbnailView.h"
#include "ptvTumbnailWorker.h"
#include "ptvWindow.h"

#include <Application.h>
#include <Entry.h>
#include <Node.h>
#include <OS.h>
#include <Window.h>

#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string sWork;
std::string sSelf;
bool sMemoryOnly = false;
bool sProgressiveOnly = false;
int sRounds = 3;
std::atomic<bool> sProbing(false);
std::atomic<bigtime_t> sLongestWait(0);
std::atomic<int64> sProbes(0);

double
Seconds(bigtime_t t)
{
	return t / 1e6;
}

long
ResidentKB()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("VmRSS:", 0) == 0)
			return atol(line.c_str() + 6);
	}
	return 0;
}

// Copies of real photos. "small" ones are the wallpapers reduced to 1024 pixels (decoding 2,000 full-size
// photos would take minutes); "large" ones are the wallpapers as shipped (up to 5120 x 2880).
void
MakePhotos(const std::string& folder, int count, bool large)
{
	if (fs::exists(folder) && std::distance(fs::directory_iterator(folder), fs::directory_iterator()) >= count)
		return;
	fs::create_directories(folder);
	std::vector<std::string> sources;
	for (auto& entry : fs::recursive_directory_iterator("/usr/share/wallpapers")) {
		std::string path = entry.path().string();
		if (entry.is_regular_file() && path.find("/images") != std::string::npos
			&& path.size() > 4 && path.substr(path.size() - 4) == ".jpg")
			sources.push_back(path);
	}
	std::sort(sources.begin(), sources.end());
	if (sources.empty()) {
		fprintf(stderr, "no photos in /usr/share/wallpapers (install plasma-workspace-wallpapers)\n");
		exit(1);
	}
	std::vector<std::string> prepared;
	if (large)
		prepared = sources;
	else {
		std::string reduced = sWork + "/reduced";
		fs::create_directories(reduced);
		for (size_t i = 0; i < sources.size(); i++) {
			std::string out = reduced + "/r" + std::to_string(i) + ".jpg";
			if (!fs::exists(out)) {
				std::string command = "convert '" + sources[i] + "' -resize 1024x1024 -quality 85 '" + out + "'";
				if (system(command.c_str()) != 0)
					continue;
			}
			prepared.push_back(out);
		}
	}
	for (int i = 0; i < count; i++) {
		std::string target = folder + "/photo_" + std::to_string(i + 1) + ".jpg";
		if (!fs::exists(target))
			fs::copy_file(prepared[i % prepared.size()], target);
	}
}

using bench::Locked;
using bench::Open;
using bench::WaitFor;

// Measures how long a thread has to wait for the window's lock, which bounds how long anyone held it.
void
Probe(ptvWindow* window)
{
	while (sProbing) {
		bigtime_t start = system_time();
		window->Lock();
		bigtime_t waited = system_time() - start;
		window->Unlock();
		sProbes++;
		bigtime_t longest = sLongestWait.load();
		while (waited > longest && !sLongestWait.compare_exchange_weak(longest, waited)) {
		}
		snooze(500);
	}
}

void
MeasureGridMemory(ptvWindow* window, const std::string& list2000)
{
	auto gridCount = [&] { return Locked<int32>(window, [&] { return window->tumbnailView->CountEntries(); }); };
	auto shown = [&](const char* text) {
		return Locked<bool>(window, [&] {
			const char* label = window->tumbnailView->StatusLabel();
			return label != NULL && strcmp(label, text) == 0;
		});
	};
	WaitFor([&] { return !Locked<bool>(window, [&] { return window->IsLoading(); }); }, 30);
	long before = ResidentKB();
	bigtime_t start = system_time();
	Open(window, list2000);
	WaitFor([&] { return gridCount() >= 2000 && shown("2000 images"); }, 900);
	bigtime_t shownAfter = system_time() - start;
	long whenShown = ResidentKB();
	// Once the worker has ended its run (and handed back what decoding left in the heap).
	WaitFor([&] { return Locked<int32>(window, [&] { return window->tumbnailWorker->CountQueued(); }) == 0; }, 60);
	snooze(500000);
	long after = ResidentKB();
	struct mallinfo2 heap = mallinfo2();
	printf("grid, 2000 thumbnails at 100 px (a fresh program): %d shown in %.1f s; resident %.1f MB when shown, "
		"%.1f MB once the worker is idle (%.1f MB before; goal < 150 MB)\n", gridCount(), Seconds(shownAfter),
		whenShown / 1024.0, after / 1024.0, before / 1024.0);
	printf("  heap: %.1f MB in use, %.1f MB mapped for large blocks, %.1f MB free in arenas\n",
		heap.uordblks / 1048576.0, heap.hblkhd / 1048576.0, heap.fordblks / 1048576.0);
	fflush(stdout);
}

// A copy of one wallpaper reduced to 160 pixels, count times: a folder whose size, not its decoding, dominates.
void
MakeSmallPhotos(const std::string& folder, int count)
{
	if (fs::exists(folder) && std::distance(fs::directory_iterator(folder), fs::directory_iterator()) >= count)
		return;
	fs::create_directories(folder);
	std::string small = sWork + "/small.jpg";
	if (!fs::exists(small)) {
		std::string source;
		for (auto& entry : fs::recursive_directory_iterator("/usr/share/wallpapers")) {
			std::string path = entry.path().string();
			if (entry.is_regular_file() && path.find("/images") != std::string::npos
				&& path.size() > 4 && path.substr(path.size() - 4) == ".jpg" && (source.empty() || path < source))
				source = path;
		}
		std::string command = "convert '" + source + "' -resize 160x160 -quality 80 '" + small + "'";
		if (source.empty() || system(command.c_str()) != 0) {
			fprintf(stderr, "cannot make %s (install plasma-workspace-wallpapers and imagemagick)\n", small.c_str());
			exit(1);
		}
	}
	for (int i = 0; i < count; i++) {
		std::string target = folder + "/photo_" + std::to_string(i + 1) + ".jpg";
		if (!fs::exists(target))
			fs::copy_file(small, target);
	}
}

void
PrintSpread(const char* what, const std::vector<double>& values, const char* unit)
{
	bench::Figures figures = bench::Summary(values);
	printf("  %s: %.3f %s (%.3f-%.3f)\n", what, figures.median, unit, figures.low, figures.high);
}

// A folder of 20,000 photos into the grid, first visit (the attribute cache removed before each round): the
// time to the first cells against the time to all of them, the anchor of the same round. A grid that filled
// only at the end would show a ratio near 1.
void
MeasureProgressiveFill(ptvWindow* window)
{
	const int kCount = 20000;
	const std::string folder = sWork + "/small20000";
	MakeSmallPhotos(folder, kCount);
	if (!Locked<bool>(window, [&] { return window->ShowsTumbnails(); }))
		window->PostMessage(PTV_CMD_SHOW_TUMBNAILS);
	WaitFor([&] { return Locked<bool>(window, [&] { return window->ShowsTumbnails(); }); }, 10);
	auto gridCount = [&] { return Locked<int32>(window, [&] { return window->tumbnailView->CountEntries(); }); };
	std::vector<double> first, hundred, all, ratioFirst, ratioHundred;
	for (int round = 0; round < sRounds; round++) {
		Open(window, sWork);
		WaitFor([&] { return !Locked<bool>(window, [&] { return window->IsLoading(); }); }, 60);
		WaitFor([&] { return Locked<int32>(window, [&] { return window->tumbnailWorker->CountQueued(); }) == 0; },
			60);
		for (auto& entry : fs::directory_iterator(folder)) {
			BNode node(entry.path().c_str());
			for (const char* name : {"meta:tumbnail:off_t", "meta:tumbnail:real_dim", "meta:tumbnail:dim",
					 "meta:tumbnail:data", "meta:tumbnail:mtime"})
				node.RemoveAttr(name);
		}
		bigtime_t start = system_time(), firstAt = 0, hundredAt = 0;
		Open(window, folder);
		bool complete = WaitFor([&] {
			int32 cells = gridCount();
			bigtime_t now = system_time() - start;
			if (cells > 0 && firstAt == 0)
				firstAt = now;
			if (cells >= 100 && hundredAt == 0)
				hundredAt = now;
			return cells >= kCount;
		}, 1800);
		bigtime_t allAt = system_time() - start;
		if (!complete) {
			printf("grid, %d photos: only %d cells after %.0f s\n", kCount, gridCount(), Seconds(allAt));
			return;
		}
		first.push_back(Seconds(firstAt));
		hundred.push_back(Seconds(hundredAt));
		all.push_back(Seconds(allAt));
		ratioFirst.push_back(static_cast<double>(firstAt) / allAt);
		ratioHundred.push_back(static_cast<double>(hundredAt) / allAt);
		printf("  round %d: first cell %.3f s, 100 cells %.3f s, all %d %.2f s   [load %s]\n", round + 1,
			Seconds(firstAt), Seconds(hundredAt), kCount, Seconds(allAt), bench::LoadAverage().c_str());
		fflush(stdout);
	}
	printf("grid, %d photos of 160 px, first visit, %d rounds: median (min-max)\n", kCount, sRounds);
	PrintSpread("first cell", first, "s");
	PrintSpread("100 cells", hundred, "s");
	PrintSpread("all cells (anchor)", all, "s");
	PrintSpread("first cell / all", ratioFirst, "");
	PrintSpread("100 cells / all", ratioHundred, "");
	fflush(stdout);
}

void
Run(ptvWindow* window)
{
	if (sProgressiveOnly) {
		MeasureProgressiveFill(window);
		return;
	}
	const std::string list2000 = sWork + "/list2000";
	const std::string cached500 = sWork + "/cached500";
	if (!sMemoryOnly) {
		printf("preparing photos in %s ...\n", sWork.c_str());
		fflush(stdout);
	}
	MakePhotos(list2000, 2000, false);
	MakePhotos(cached500, 500, true);
	if (sMemoryOnly) {
		MeasureGridMemory(window, list2000);
		return;
	}

	// 1. A folder of 2,000 photos into the file list, with a thread probing the window's lock.
	if (Locked<bool>(window, [&] { return window->ShowsTumbnails(); }))
		window->PostMessage(PTV_CMD_SHOW_FOLDER_VIEW);
	WaitFor([&] { return !Locked<bool>(window, [&] { return window->ShowsTumbnails(); }); }, 10);
	WaitFor([&] { return !Locked<bool>(window, [&] { return window->IsLoading(); }); }, 60);

	sProbing = true;
	std::thread probe(Probe, window);
	bigtime_t start = system_time();
	Open(window, list2000);
	bigtime_t firstRow = 0;
	WaitFor([&] {
		int32 rows = Locked<int32>(window, [&] { return window->fileListView->CountItems(); });
		if (rows > 0 && firstRow == 0)
			firstRow = system_time() - start;
		return rows >= 2000 && !Locked<bool>(window, [&] { return window->IsLoading(); });
	}, 120);
	bigtime_t listTime = system_time() - start;
	sProbing = false;
	probe.join();
	int32 rows = Locked<int32>(window, [&] { return window->fileListView->CountItems(); });
	printf("file list, 2000 photos: %d rows in %.3f s, first row after %.3f s\n", rows, Seconds(listTime),
		Seconds(firstRow));
	printf("  longest wait for the window's lock: %.2f ms over %lld probes (goal < 20 ms)\n",
		sLongestWait.load() / 1000.0, static_cast<long long>(sProbes.load()));

	// 2. 500 large photos in the grid: a first visit decodes and caches, the second reads the cache. What an
	// earlier run cached is removed first.
	for (auto& entry : fs::directory_iterator(cached500)) {
		BNode node(entry.path().c_str());
		for (const char* name : {"meta:tumbnail:off_t", "meta:tumbnail:real_dim", "meta:tumbnail:dim",
				 "meta:tumbnail:data", "meta:tumbnail:mtime"})
			node.RemoveAttr(name);
	}
	window->PostMessage(PTV_CMD_SHOW_TUMBNAILS);
	WaitFor([&] { return Locked<bool>(window, [&] { return window->ShowsTumbnails(); }); }, 10);
	auto gridCount = [&] { return Locked<int32>(window, [&] { return window->tumbnailView->CountEntries(); }); };
	auto shown = [&](const char* text) {
		return Locked<bool>(window, [&] {
			const char* label = window->tumbnailView->StatusLabel();
			return label != NULL && strcmp(label, text) == 0;
		});
	};
	start = system_time();
	Open(window, cached500);
	WaitFor([&] { return gridCount() >= 500 && shown("500 images"); }, 900);
	printf("grid, 500 large photos, first visit (decoding): %.2f s\n", Seconds(system_time() - start));

	Open(window, sWork);
	WaitFor([&] { return !Locked<bool>(window, [&] { return window->IsLoading(); }); }, 30);
	start = system_time();
	Open(window, cached500);
	bool complete = WaitFor([&] { return gridCount() >= 500 && shown("500 images"); }, 60);
	printf("grid, 500 large photos, cached: %s in %.3f s (goal < 1 s)\n", complete ? "all shown" : "NOT all",
		Seconds(system_time() - start));

	// 3. Memory of a grid of 2,000 thumbnails at 100 pixels, in a program that has done nothing else (this
	// one has decoded 500 large photos): the benchmark runs itself again for it.
	fflush(stdout);
	std::string command = "'" + sSelf + "' '" + sWork + "' memory";
	if (system(command.c_str()) != 0)
		printf("the memory run failed\n");
	fflush(stdout);

	// 4. 20,000 photos, also in a program of its own.
	command = "'" + sSelf + "' '" + sWork + "' progressive";
	if (system(command.c_str()) != 0)
		printf("the progressive run failed\n");
	fflush(stdout);
}

}	// namespace

int
main(int argc, char** argv)
{
	sWork = argc > 1 ? argv[1] : "/tmp/pictavo-bench-folder-open";
	sMemoryOnly = argc > 2 && strcmp(argv[2], "memory") == 0;
	sProgressiveOnly = argc > 2 && strcmp(argv[2], "progressive") == 0;
	if (sProgressiveOnly && argc > 3)
		sRounds = std::max(1, atoi(argv[3]));
	sSelf = fs::canonical("/proc/self/exe").string();
	return bench::RunProgram(sWork, Run);
}
