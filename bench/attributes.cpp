// Reading a thumbnail's four attributes (8 bytes, two short texts, 30 KB of pixels) from 1,000 files, as the
// thumbnail cache does for every image of a folder: once where the file system holds all four natively
// (tmpfs), once on the home's file system, where ext4 sends the 30 KB value to the overflow store.
//
// Usage: bench_attributes [files] [native-folder] [store-folder]
//   defaults: 1000 files, /dev/shm, $TMPDIR or /tmp. Prints microseconds per file, cold (first pass after
//   writing) and warm (best of five further passes), and for a whole thumbnail cache hit (volume check,
//   node, size check, the four values) warm.
#include <Entry.h>
#include <Node.h>
#include <OS.h>
#include <Volume.h>
#include <TypeConstants.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const size_t kPixels = 100 * 76 * 4;

std::string MakeTemp(const std::string& parent)
{
	std::string pattern = parent + "/pictavo-bench-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr) {
		perror(parent.c_str());
		exit(1);
	}
	return pattern;
}

std::vector<std::string> Prepare(const std::string& folder, int count)
{
	std::vector<std::string> paths;
	std::vector<uint8> pixels(kPixels);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = static_cast<uint8>(i * 7);
	for (int i = 0; i < count; i++) {
		std::string path = folder + "/image" + std::to_string(i) + ".jpg";
		std::ofstream(path) << "not really a jpeg " << i;
		BNode node(path.c_str());
		int64 size = 20 + i;
		node.WriteAttr("meta:tumbnail:off_t", B_RAW_TYPE, 0, &size, sizeof(size));
		node.WriteAttr("meta:tumbnail:real_dim", B_STRING_TYPE, 0, "640x480", 8);
		node.WriteAttr("meta:tumbnail:dim", B_STRING_TYPE, 0, "99x75", 6);
		node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, pixels.data(), pixels.size());
		paths.push_back(path);
	}
	return paths;
}

// One pass as the thumbnail cache reads: open the node, read the four values into fixed buffers.
double Pass(const std::vector<std::string>& paths, std::vector<uint8>& pixels)
{
	bigtime_t start = system_time();
	size_t failures = 0;
	for (const std::string& path : paths) {
		BNode node(path.c_str());
		int64 size;
		char realDim[32], dim[32];
		if (node.ReadAttr("meta:tumbnail:off_t", B_RAW_TYPE, 0, &size, sizeof(size)) != 8
			|| node.ReadAttr("meta:tumbnail:real_dim", B_STRING_TYPE, 0, realDim, sizeof(realDim)) != 8
			|| node.ReadAttr("meta:tumbnail:dim", B_STRING_TYPE, 0, dim, sizeof(dim)) != 6
			|| node.ReadAttr("meta:tumbnail:data", B_RAW_TYPE, 0, pixels.data(), pixels.size())
				!= static_cast<ssize_t>(kPixels)) {
			failures++;
		}
	}
	bigtime_t elapsed = system_time() - start;
	if (failures > 0)
		fprintf(stderr, "  %zu files failed to read back\n", failures);
	return static_cast<double>(elapsed) / static_cast<double>(paths.size());
}

// The whole of a thumbnail cache hit: the volume check, the node, the size compared with the file's, the data
// attribute's size asked before it is read.
double CachePass(const std::vector<std::string>& paths, std::vector<uint8>& pixels)
{
	bigtime_t start = system_time();
	size_t failures = 0;
	for (const std::string& path : paths) {
		entry_ref ref;
		if (get_ref_for_path(path.c_str(), &ref) != B_OK) {
			failures++;
			continue;
		}
		// Asked as the cache asks; tmpfs is not persistent, and the cache would skip it, but the cost is the same.
		BVolume volume(ref.device);
		volatile bool usable = volume.IsPersistent() && volume.KnowsAttr();
		(void)usable;
		BNode node(path.c_str());
		int64 stored;
		off_t size;
		char realDim[32], dim[32];
		attr_info info;
		if (node.ReadAttr("meta:tumbnail:off_t", B_RAW_TYPE, 0, &stored, sizeof(stored)) != 8
			|| BEntry(path.c_str()).GetSize(&size) != B_OK
			|| node.ReadAttr("meta:tumbnail:real_dim", B_STRING_TYPE, 0, realDim, sizeof(realDim)) != 8
			|| node.ReadAttr("meta:tumbnail:dim", B_STRING_TYPE, 0, dim, sizeof(dim)) != 6
			|| node.GetAttrInfo("meta:tumbnail:data", &info) != B_OK
			|| node.ReadAttr("meta:tumbnail:data", info.type, 0, pixels.data(), pixels.size())
				!= static_cast<ssize_t>(kPixels)) {
			failures++;
		}
	}
	bigtime_t elapsed = system_time() - start;
	if (failures > 0)
		fprintf(stderr, "  %zu files failed the cache's checks\n", failures);
	return static_cast<double>(elapsed) / static_cast<double>(paths.size());
}

void Run(const char* label, const std::string& parent, int count)
{
	std::string folder = MakeTemp(parent);
	std::vector<std::string> paths = Prepare(folder, count);
	bool native = getxattr(paths[0].c_str(), "user.meta:tumbnail:data", nullptr, 0) > static_cast<ssize_t>(kPixels);
	std::vector<uint8> pixels(kPixels);
	double cold = Pass(paths, pixels);
	double warm = 1e9;
	for (int i = 0; i < 5; i++) {
		double pass = Pass(paths, pixels);
		warm = pass < warm ? pass : warm;
	}
	double cache = 1e9;
	for (int i = 0; i < 5; i++) {
		double pass = CachePass(paths, pixels);
		cache = pass < cache ? pass : cache;
	}
	printf("%-34s %-16s %5d files  cold %7.1f us/file  warm %7.1f us/file  whole cache hit %7.1f us/file\n",
		label, native ? "(30 KB native)" : "(30 KB in store)", count, cold, warm, cache);
	std::error_code ignored;
	fs::remove_all(folder, ignored);
}

} // namespace

int main(int argc, char** argv)
{
	int count = argc > 1 ? atoi(argv[1]) : 1000;
	std::string nativeFolder = argc > 2 ? argv[2] : "/dev/shm";
	const char* temp = getenv("TMPDIR");
	std::string storeFolder = argc > 3 ? argv[3] : (temp != nullptr ? temp : "/tmp");
	if (count <= 0)
		count = 1000;

	// A private data folder, so the benchmark's store is not the user's.
	std::string data = MakeTemp(storeFolder);
	setenv("XDG_DATA_HOME", data.c_str(), 1);

	Run(("native: " + nativeFolder).c_str(), nativeFolder, count);
	Run(("overflow store: " + storeFolder).c_str(), storeFolder, count);

	std::error_code ignored;
	fs::remove_all(data, ignored);
	return 0;
}
