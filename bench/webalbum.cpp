// The HTML gallery of 200 real photos: the plug-in's GenerateHTML (decode, reduce, write tb0.jpg … and the
// page) in ms per image, against vipsthumbnail -s 100 writing the same thumbnails in one process, measured in
// the same run, alternately, several rounds; medians are reported.
//
//   bench_webalbum [PHOTO_FOLDER] [COUNT] [ROUNDS]
// Without a folder, the JPEG wallpapers of Debian's plasma-workspace-wallpapers (up to 5120 x 2880) are used,
// copied (cycling) to COUNT (default 200) files in a private temporary folder first.
#include "BenchSupport.h"

#include "GalleryWriter.h"
#include "ptvHTMLGentPlugin.h"

#include <Entry.h>
#include <Message.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// Photos gathers the originals, and main copies them into a scratch folder. The same copied paths
// then feed both sides: as refs in a BMessage for GenerateHTML, and as arguments of one command
// line for Run, which starts vipsthumbnail and waits for it. Each round adds one per-image time to
// a vector for each side, and Median reduces these for the report. The gallery folder has to stay
// until its thumbnails are counted, so the scratch folder goes last.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The conversion keeps fractions: 1,500 microseconds give 1.5.
double Milliseconds(Clock::duration d)
{
	return std::chrono::duration<double, std::milli>(d).count();
}

// Looks the program up in PATH and blocks until it ends. True only for a normal exit with status
// 0; a failed spawn, another status or death by a signal gives false.
bool Run(const std::vector<std::string>& arguments)
{
	std::vector<char*> argv;
	// The pointers borrow the strings of the arguments, which outlive the child's start; the cast
	// is there because posix_spawnp takes non-const char pointers.
	for (const std::string& a : arguments)
		argv.push_back(const_cast<char*>(a.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// The child's output is dropped, so that it does not mix with the figures printed here.
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t pid;
	int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0)
		return false;
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using bench::Median;

std::vector<std::string> Photos(const std::string& source)
{
	std::vector<std::string> found;
	for (auto& entry : fs::recursive_directory_iterator(source, fs::directory_options::skip_permission_denied)) {
		std::string ext = entry.path().extension().string();
		// The comparison is case-sensitive: a file ending in .JPG is passed over.
		if (entry.is_regular_file() && (ext == ".jpg" || ext == ".jpeg"))
			found.push_back(entry.path().string());
	}
	// Directory order is unspecified; sorting makes the choice of originals repeatable when they
	// are cycled or cut off at the count.
	std::sort(found.begin(), found.end());
	return found;
}

}	// namespace

int main(int argc, char** argv)
{
	std::string source = argc > 1 ? argv[1] : "/usr/share/wallpapers";
	size_t count = argc > 2 ? size_t(atoi(argv[2])) : 200;
	int rounds = argc > 3 ? atoi(argv[3]) : 5;
	std::vector<std::string> originals = Photos(source);
	if (originals.empty()) {
		fprintf(stderr, "no JPEG photos in %s\n", source.c_str());
		return 1;
	}
	// A writable array, since mkdtemp replaces the X characters in place.
	char pattern[] = "/tmp/pictavo-bench-webalbum-XXXXXX";
	if (mkdtemp(pattern) == nullptr)
		return 1;
	std::string scratch = pattern;
	std::string photos = scratch + "/photos";
	std::string gallery = scratch + "/gallery";
	std::string vips = scratch + "/vips";
	fs::create_directories(photos);
	fs::create_directories(gallery);
	fs::create_directories(vips);
	std::vector<std::string> files;
	for (size_t i = 0; i < count; i++) {
		char name[32];
		snprintf(name, sizeof(name), "/photo%03zu.jpg", i);
		// With 3 originals, photo004.jpg is a copy of original 4 % 3 = 1.
		fs::copy_file(originals[i % originals.size()], photos + name);
		files.push_back(photos + name);
	}
	BMessage list(static_cast<uint32>(0));
	for (const std::string& f : files) {
		entry_ref ref;
		get_ref_for_path(f.c_str(), &ref);
		list.AddRef("refs", &ref);
	}
	// vipsthumbnail puts each input's base name in place of %s, so photo000.jpg keeps its name in
	// the vips folder.
	std::vector<std::string> vipsCommand = {"vipsthumbnail", "-s", "100", "-o", vips + "/%s.jpg"};
	vipsCommand.insert(vipsCommand.end(), files.begin(), files.end());
	bool haveVips = Run({"vipsthumbnail", "--version"});

	ptvHTMLGentPlugin plugin(1);
	std::string page = gallery + "/index.html";
	// One untimed run of each: the page cache holds the photos for both from here on.
	plugin.GenerateHTML(&list, page.c_str());
	if (haveVips)
		Run(vipsCommand);

	std::vector<double> ours, theirs;
	for (int round = 0; round < rounds; round++) {
		Clock::time_point start = Clock::now();
		bool written = plugin.GenerateHTML(&list, page.c_str());
		ours.push_back(Milliseconds(Clock::now() - start) / double(count));
		if (!written) {
			fprintf(stderr, "the gallery was not written\n");
			return 1;
		}
		if (haveVips) {
			start = Clock::now();
			// The time includes the child's start-up and exit, as Run returns only after both.
			Run(vipsCommand);
			theirs.push_back(Milliseconds(Clock::now() - start) / double(count));
		}
	}
	size_t thumbnails = 0;
	// rfind from position 0 is a prefix test, adding 1 for tb0.jpg and 0 for index.html.
	for (auto& entry : fs::directory_iterator(gallery))
		thumbnails += entry.path().filename().string().rfind("tb", 0) == 0;

	printf("HTML gallery of %zu photos (%zu originals from %s), %d rounds, %d thumbnail threads\n", count,
		originals.size(), source.c_str(), rounds, int(GalleryWriter::ThreadCount(int32(count))));
	printf("  %-44s %8.2f ms per image (median)\n", "ours, GenerateHTML", Median(ours));
	printf("  %-44s %8.2f ms per image (median)\n", "vipsthumbnail -s 100 (one process)", Median(theirs));
	printf("  thumbnails written: %zu\n", thumbnails);
	if (haveVips)
		printf("  ratio ours / vipsthumbnail (goal <= 1.0): %.2f\n", Median(ours) / Median(theirs));
	fs::remove_all(scratch);
	return 0;
}
