// The first visit of a folder of 500 large photos (the wallpapers of /usr/share/wallpapers as shipped, up to
// 5120 x 2880) in the real main window: from opening the folder until the grid shows every thumbnail, with
// nothing cached. The anchor is vipsthumbnail at the same size over every core (xargs -P cores, ten files a
// process) on the same photos. Then the same with the pool held to one thread, on 100 of the photos, against
// one vipsthumbnail process. Rounds are interleaved; each figure prints its median and range, and the ratio of
// the photos per second with the range of the per-round ratios.
//
//   bench_first_visit [WORK_DIR] [rounds] [all|one]   (QT_QPA_PLATFORM=offscreen; the photos are made on the
//                                                     first run; all or one runs only that half)
// Goals: ratio >= 2.0 over every core; one thread no slower than the worker alone was.
#include "BenchSupport.h"
#include "MainWindowDriver.h"
#include "ptvApplication.h"
#include "ptvTumbnailView.h"
#include "ptvTumbnailWorker.h"
#include "ptvWindow.h"

#include <Application.h>
#include <Entry.h>
#include <Node.h>
#include <OS.h>
#include <Window.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string sWork;
int sRounds = 3;
std::string sPart;

double
Seconds(bigtime_t t)
{
	return t / 1e6;
}

// Copies of the wallpapers as shipped.
void
MakePhotos(const std::string& folder, int count)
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
	std::vector<std::string> prepared = sources;
	for (int i = 0; i < count; i++) {
		std::string target = folder + "/photo_" + std::to_string(i + 1) + ".jpg";
		if (!fs::exists(target))
			fs::copy_file(prepared[i % prepared.size()], target);
	}
}

using bench::Locked;
using bench::Open;
using bench::WaitFor;

int
Cores()
{
	return ptvTumbnailWorker::DecodeThreads();
}

// Seconds vipsthumbnail takes for every photo of folder on processes at once.
double
RunVips(const std::string& folder, int processes)
{
	std::string out = sWork + "/vips-out";
	fs::remove_all(out);
	fs::create_directories(out);
	std::string command = "find '" + folder + "' -name '*.jpg' -print0 | xargs -0 -P " + std::to_string(processes)
		+ " -n 10 vipsthumbnail --size 100 -o '" + out + "/%s.jpg' 2>/dev/null";
	bigtime_t start = system_time();
	if (system(command.c_str()) != 0)
		return -1;
	return Seconds(system_time() - start);
}

void
ForgetThumbnails(const std::string& folder)
{
	for (auto& entry : fs::directory_iterator(folder)) {
		BNode node(entry.path().c_str());
		for (const char* name : {"meta:tumbnail:off_t", "meta:tumbnail:real_dim", "meta:tumbnail:dim",
				 "meta:tumbnail:data", "meta:tumbnail:mtime"})
			node.RemoveAttr(name);
	}
}

// Seconds from opening folder (nothing cached) until the grid shows all count thumbnails.
double
RunOurs(ptvWindow* window, const std::string& folder, int count)
{
	ForgetThumbnails(folder);
	Open(window, sWork);
	WaitFor([&] {
		return Locked<bool>(window, [&] {
			return !window->IsLoading() && window->tumbnailWorker->CountQueued() == 0;
		});
	}, 60);
	std::string text = std::to_string(count) + " images";
	bigtime_t start = system_time();
	Open(window, folder);
	bool complete = WaitFor([&] {
		return Locked<bool>(window, [&] {
			const char* label = window->tumbnailView->StatusLabel();
			return window->tumbnailView->CountEntries() >= count && label != NULL && text == label;
		});
	}, 300);
	if (!complete) {
		Locked<bool>(window, [&] {
			const char* label = window->tumbnailView->StatusLabel();
			fprintf(stderr, "%s: the grid shows %d cells, status \"%s\", %s\n", folder.c_str(),
				window->tumbnailView->CountEntries(), label != NULL ? label : "", window->ShowsTumbnails()
				? "thumbnails" : "file list");
			return true;
		});
		return -1;
	}
	return Seconds(system_time() - start);
}

void
Report(const char* what, int count, const std::vector<double>& ours, const char* anchor,
	const std::vector<double>& vips, const char* goal)
{
	bench::Comparison rates;
	rates.ours = bench::Comparison::Rates(count, ours);
	rates.anchor = bench::Comparison::Rates(count, vips);
	bench::PrintComparison(what, "photos/s", rates, anchor, goal);
}

void
Run(ptvWindow* window)
{
	const std::string large500 = sWork + "/large500";
	const std::string large100 = sWork + "/large100";
	printf("preparing photos in %s ...\n", sWork.c_str());
	fflush(stdout);
	MakePhotos(large500, 500);
	MakePhotos(large100, 100);
	if (!Locked<bool>(window, [&] { return window->ShowsTumbnails(); }))
		window->PostMessage(PTV_CMD_SHOW_TUMBNAILS);
	WaitFor([&] { return Locked<bool>(window, [&] { return window->ShowsTumbnails(); }); }, 10);

	int cores = Cores();
	bool all = sPart != "one", one = sPart != "all";
	printf("first visit, nothing cached: %d cores, %d interleaved rounds, load %s\n", cores, sRounds,
		bench::LoadAverage().c_str());
	fflush(stdout);
	std::vector<double> oursAll, vipsAll, oursOne, vipsOne;
	for (int round = 0; round < sRounds; round++) {
		if (all) {
			vipsAll.push_back(RunVips(large500, cores));
			ptvTumbnailWorker::SetDecodeThreads(0);
			oursAll.push_back(RunOurs(window, large500, 500));
			printf("  round %d: ours %.2f s, vips -P %d %.2f s\n", round + 1, oursAll.back(), cores, vipsAll.back());
		}
		if (one) {
			vipsOne.push_back(RunVips(large100, 1));
			ptvTumbnailWorker::SetDecodeThreads(1);
			oursOne.push_back(RunOurs(window, large100, 100));
			ptvTumbnailWorker::SetDecodeThreads(0);
			printf("  round %d, one thread: ours %.2f s, vips -P 1 %.2f s\n", round + 1, oursOne.back(),
				vipsOne.back());
		}
		fflush(stdout);
	}
	std::string anchorAll = "vipsthumbnail -P " + std::to_string(cores);
	if (all)
		Report("500 photos, pool on every core", 500, oursAll, anchorAll.c_str(), vipsAll, ">= 2.0");
	if (one)
		Report("100 photos, pool of one thread", 100, oursOne, "vipsthumbnail -P 1", vipsOne, NULL);
}

}	// namespace

int
main(int argc, char** argv)
{
	sWork = argc > 1 ? argv[1] : "/tmp/pictavo-bench-first-visit";
	sRounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
	sPart = argc > 3 ? argv[3] : "";
	return bench::RunProgram(sWork, Run);
}
