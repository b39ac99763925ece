// Thumbnails of real photos: our cold path (decode and reduce a file without attributes) and warm path
// (the thumbnail read back from the file's attributes, natively and through the overflow store), side by side
// with vipsthumbnail, ImageMagick's convert -thumbnail and djpeg's full decode of the same files; WebP copies of
// the JPEGs (made with vips) go the same way.
//
//   bench_thumbnails [PHOTO_FOLDER] [COUNT]
// Without a folder, the JPEG and PNG wallpapers of Debian's plasma-workspace-wallpapers are used. Files are
// copied into a private temporary home first, so that no attribute is written on the originals.
#include "TumbnailCache.h"
#include "ptvBitmapWorker.h"

#include <Bitmap.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
	return std::chrono::duration<double, std::milli>(d).count();
}

bool IsJpeg(const std::string& path)
{
	std::string ext = fs::path(path).extension().string();
	return ext == ".jpg" || ext == ".jpeg";
}

// Runs a command without a shell, output discarded; false when it cannot run or fails.
bool Run(const std::vector<std::string>& arguments)
{
	std::vector<char*> argv;
	for (const std::string& a : arguments)
		argv.push_back(const_cast<char*>(a.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t pid;
	int status = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (status != 0)
		return false;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Have(const char* tool)
{
	return Run({"sh", "-c", std::string("command -v ") + tool});
}

// Time of each command, in ms; negative when the tool is missing or failed.
double TimeEach(const std::vector<std::vector<std::string>>& commands)
{
	double total = 0;
	for (const auto& command : commands) {
		auto start = Clock::now();
		if (!Run(command))
			return -1;
		total += Milliseconds(Clock::now() - start);
	}
	return total / double(commands.size());
}

void ReadWhole(const std::string& path)
{
	FILE* file = fopen(path.c_str(), "rb");
	if (file == nullptr)
		return;
	char buffer[1 << 16];
	while (fread(buffer, 1, sizeof(buffer), file) > 0) {
	}
	fclose(file);
}

struct Group {
	const char* name;
	std::vector<std::string> files;
};

void Ratio(const char* label, double ours, double theirs)
{
	if (theirs > 0)
		printf("  %-44s %8.2f\n", label, ours / theirs);
	else
		printf("  %-44s %8s\n", label, "n/a");
}

void Bench(const Group& group, const std::string& scratch)
{
	if (group.files.empty())
		return;
	size_t n = group.files.size();
	printf("\n%s: %zu files\n", group.name, n);
	for (const std::string& f : group.files)
		ReadWhole(f);

	// Cold: files without attributes, size 100, one after another as the thumbnail worker does.
	double cold = 0;
	for (const std::string& f : group.files) {
		int w, h;
		auto start = Clock::now();
		BBitmap* bitmap = TumbnailCache->GetTumbnail(f.c_str(), &w, &h, 100);
		cold += Milliseconds(Clock::now() - start);
		if (bitmap == nullptr)
			fprintf(stderr, "no thumbnail for %s\n", f.c_str());
		delete bitmap;
	}
	cold /= double(n);

	// Warm: the same thumbnails, now in the attributes. At size 100 the 30 KB of pixels exceed what ext4 holds
	// in an attribute and live in the overflow store; at size 25 (2 KB or less) they are native.
	const int rounds = 20;
	auto warm = [&](int size) {
		for (const std::string& f : group.files) {
			int w, h;
			delete TumbnailCache->GetTumbnail(f.c_str(), &w, &h, size);
		}
		auto start = Clock::now();
		for (int r = 0; r < rounds; r++) {
			for (const std::string& f : group.files) {
				int w, h;
				delete TumbnailCache->GetTumbnail(f.c_str(), &w, &h, size);
			}
		}
		return Milliseconds(Clock::now() - start) / double(rounds * n);
	};
	double warmOverflow = warm(100);
	double warmNative = warm(25);

	double vips = -1, convert = -1, djpeg = -1;
	if (Have("vipsthumbnail")) {
		std::vector<std::string> command = {"vipsthumbnail", "-s", "100", "-o", scratch + "/%s_vips.jpg"};
		command.insert(command.end(), group.files.begin(), group.files.end());
		vips = TimeEach({command}) / double(n);
	}
	if (Have("convert")) {
		std::vector<std::vector<std::string>> commands;
		for (const std::string& f : group.files)
			commands.push_back({"convert", f, "-thumbnail", "100x100", scratch + "/convert.jpg"});
		convert = TimeEach(commands);
	}
	bool jpeg = IsJpeg(group.files[0]);
	if (jpeg && Have("djpeg")) {
		std::vector<std::vector<std::string>> commands;
		for (const std::string& f : group.files)
			commands.push_back({"djpeg", "-outfile", "/dev/null", f});
		djpeg = TimeEach(commands);
	}

	printf("  %-44s %8.2f ms\n", "ours, cold (GetTumbnail, size 100)", cold);
	printf("  %-44s %8.3f ms\n", "ours, warm, overflow store (size 100, 30 KB)", warmOverflow);
	printf("  %-44s %8.3f ms\n", "ours, warm, native attribute (size 25)", warmNative);
	printf("  %-44s %8.2f ms\n", "vipsthumbnail -s 100 (one process)", vips);
	printf("  %-44s %8.2f ms\n", "convert FILE -thumbnail 100x100", convert);
	if (jpeg)
		printf("  %-44s %8.2f ms\n", "djpeg -outfile /dev/null FILE (full decode)", djpeg);
	printf("  ratios:\n");
	if (jpeg)
		Ratio("cold / djpeg (goal <= 1.2)", cold, djpeg);
	Ratio("cold / convert -thumbnail (goal < 1)", cold, convert);
	Ratio("cold / vipsthumbnail", cold, vips);
	Ratio("cold / warm, overflow (goal >= 50)", cold, warmOverflow);
	Ratio("cold / warm, native", cold, warmNative);
}

} // namespace

int main(int argc, char** argv)
{
	std::string source = argc > 1 ? argv[1] : "/usr/share/wallpapers";
	size_t count = argc > 2 ? size_t(atoi(argv[2])) : 12;

	// Of the wallpapers, the largest JPEG and PNG of each folder (they come in many sizes of one picture): the
	// 5120 × 2880 and 2560 × 1600 photos rather than their small copies.
	std::map<std::string, std::pair<uintmax_t, std::string>> largest;
	std::error_code error;
	for (auto it = fs::recursive_directory_iterator(source, error); it != fs::recursive_directory_iterator();
		 it.increment(error)) {
		std::string ext = it->path().extension().string();
		if (!it->is_regular_file() || (ext != ".jpg" && ext != ".jpeg" && ext != ".png"))
			continue;
		if (argc <= 1 && it->path().string().find("/images") == std::string::npos)
			continue;
		// A folder named on the command line is taken whole.
		std::string key = argc > 1 ? it->path().string()
								   : it->path().parent_path().string() + (IsJpeg(it->path().string()) ? " jpeg" : " png");
		uintmax_t size = it->file_size(error);
		if (size > largest[key].first)
			largest[key] = {size, it->path().string()};
	}
	std::vector<std::string> found;
	for (const auto& [key, value] : largest)
		found.push_back(value.second);
	if (found.empty()) {
		fprintf(stderr, "no photos in %s (install plasma-workspace-wallpapers, or name a folder)\n", source.c_str());
		return 1;
	}

	// A private home: the overflow store lives in the user's data folder.
	char home[] = "/tmp/bench_thumbnails.XXXXXX";
	if (mkdtemp(home) == nullptr)
		return 1;
	setenv("HOME", home, 1);
	setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
	setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
	setenv("XDG_CACHE_HOME", (std::string(home) + "/.cache").c_str(), 1);
	std::string photos = std::string(home) + "/photos", scratch = std::string(home) + "/out";
	fs::create_directories(photos);
	fs::create_directories(scratch);

	Group jpegs{"JPEG", {}}, pngs{"PNG", {}};
	for (const std::string& f : found) {
		Group& group = IsJpeg(f) ? jpegs : pngs;
		if (group.files.size() >= count)
			continue;
		std::string copy = photos + "/" + std::to_string(jpegs.files.size() + pngs.files.size())
			+ fs::path(f).extension().string();
		fs::copy_file(f, copy, error);
		group.files.push_back(copy);
		printf("%s (%ju bytes)\n", f.c_str(), uintmax_t(fs::file_size(f, error)));
	}

	ptvBitmapWorker worker;
	ptvTumbnailCache cache;
	// Loads the codecs and Qt's plug-ins once, outside the measurements.
	{
		int w, h;
		cache.Enable(false);
		delete cache.GetTumbnail(found[0].c_str(), &w, &h, 100);
		cache.Enable(true);
	}
	// WebP copies of the same photos, made by vips, for the WebP decoder's reduced decode.
	Group webps{"WebP", {}};
	if (Have("vips")) {
		for (const std::string& f : jpegs.files) {
			std::string webp = fs::path(f).replace_extension(".webp").string();
			if (Run({"vips", "copy", f, webp + "[Q=90]"}))
				webps.files.push_back(webp);
		}
	}
	Bench(jpegs, scratch);
	Bench(pngs, scratch);
	Bench(webps, scratch);
	fs::remove_all(home, error);
	return 0;
}
