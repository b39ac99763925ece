// The browser window of the real program for a long while: it opens and switches between folders of
// thousands of photos, in the grid and in the file list, while another process creates, renames, rewrites
// and deletes files in them. Nothing may crash, the threads and the memory stay bounded, and once the churn
// stops both views show exactly what the folder holds.
#include "BrowserHarness.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

using namespace browser_test;

extern char** environ;

namespace {

const int kPhotosPerFolder = 1500;

int SoakSeconds()
{
	const char* value = getenv("PICTAVO_SOAK_SECONDS");
	int seconds = value != NULL ? atoi(value) : 0;
	return seconds > 0 ? seconds : 120;
}

int ThreadCount()
{
	int count = 0;
	for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task"))
		count++;
	return count;
}

long ResidentKiB()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("VmRSS:", 0) == 0)
			return atol(line.c_str() + 6);
	}
	return 0;
}

// The other process: churn.py on the folders, until its standard input closes.
class Churn {
public:
	Churn(const std::vector<std::string>& folders, const std::string& image)
	{
		int in[2], out[2];
		if (pipe(in) != 0 || pipe(out) != 0)
			return;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, in[0], 0);
		posix_spawn_file_actions_adddup2(&actions, out[1], 1);
		posix_spawn_file_actions_addclose(&actions, in[1]);
		posix_spawn_file_actions_addclose(&actions, out[0]);
		std::vector<std::string> arguments = {"/usr/bin/python3", CHURN_SCRIPT, "19", image};
		arguments.insert(arguments.end(), folders.begin(), folders.end());
		std::vector<char*> argv;
		for (std::string& argument : arguments)
			argv.push_back(argument.data());
		argv.push_back(NULL);
		if (posix_spawn(&fPid, argv[0], &actions, NULL, argv.data(), environ) != 0)
			fPid = -1;
		posix_spawn_file_actions_destroy(&actions);
		close(in[0]);
		close(out[1]);
		fInput = in[1];
		// Kept open until the end: the script's line may reach the pipe in more than one write.
		fOutput = out[0];
		char started[16] = {};
		if (fPid > 0 && read(fOutput, started, 7) == 7)
			fRunning = strncmp(started, "started", 7) == 0;
	}
	~Churn() { Stop(); }
	bool IsRunning() const { return fRunning; }
	// Closes its input and waits until it has finished its last change; true when it ran without failing.
	bool Stop()
	{
		if (fInput >= 0) {
			close(fInput);
			fInput = -1;
		}
		if (fPid <= 0)
			return false;
		int status = 0;
		waitpid(fPid, &status, 0);
		fPid = -1;
		close(fOutput);
		fOutput = -1;
		return WIFEXITED(status) && WEXITSTATUS(status) == 0;
	}
	bool StillRunning() const
	{
		int status;
		return fPid > 0 && waitpid(fPid, &status, WNOHANG) == 0;
	}

private:
	pid_t fPid = -1;
	int fInput = -1;
	int fOutput = -1;
	bool fRunning = false;
};

class Soak : public Browser, public ::testing::WithParamInterface<bool> {
protected:
	// The names a view should show for folder: its images (every .jpg the churn writes holds a photo), and
	// in the file list its folders and "..".
	static std::multiset<std::string> OnDisk(const std::string& folder, bool list)
	{
		std::multiset<std::string> names;
		for (const auto& entry : fs::directory_iterator(folder)) {
			std::string name = entry.path().filename();
			if (name[0] == '.')
				continue;
			if (entry.path().extension() == ".jpg" || (list && entry.is_directory()))
				names.insert(name);
		}
		if (list)
			names.insert("..");
		return names;
	}

	std::string Difference(const std::multiset<std::string>& shown, const std::multiset<std::string>& disk)
	{
		std::string difference;
		for (const std::string& name : shown)
			if (disk.count(name) == 0)
				difference += " +" + name;
		for (const std::string& name : disk)
			if (shown.count(name) == 0)
				difference += " -" + name;
		return difference.substr(0, 400);
	}
};

}

// Half of the time in the grid, half in the file list.
TEST_P(Soak, SwitchingBigFoldersUnderChurnLeaksNothingAndEndsMatchingTheFolder)
{
	const bool fileList = GetParam();
	std::vector<std::string> folders;
	for (const char* name : {"one", "two", "three"}) {
		std::string folder = home.MakeFolder(name);
		for (int i = 1; i <= kPhotosPerFolder; i++) {
			char file[32];
			snprintf(file, sizeof(file), "/p%04d.jpg", i);
			fs::copy_file(kData + (i % 2 == 0 ? "photo_a.jpg" : "photo_b.jpg"), folder + file);
		}
		folders.push_back(folder);
	}
	WriteSettings([&](BMessage* settings) {
		settings->ReplaceBool("ptvWindow::ShowFolderView", fileList);
		settings->ReplaceBool("ptvWindow::ShowTumbnailView", !fileList);
	});
	Start();

	Churn churn(folders, kData + "photo_a.jpg");
	ASSERT_TRUE(churn.IsRunning()) << "the churning process did not start";

	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds((SoakSeconds() + 1) / 2);
	int baseThreads = -1, mostThreads = 0;
	long baseKiB = 0, mostKiB = 0;
	int switches = 0;
	// At least one round through the folders, and two more switches to compare with it.
	while (std::chrono::steady_clock::now() < deadline || switches < static_cast<int>(folders.size()) + 2) {
		const std::string& folder = folders[switches % folders.size()];
		Open(folder);
		// Each open finishes loading in time, churn or not; some switches come before the last load ends.
		if (switches % 4 != 3) {
			ASSERT_TRUE(TestApp::WaitFor([&] { return !Read<bool>([&] { return window->IsLoading(); }); }, 60000000))
				<< "switch " << switches << " to " << folder << " never finished loading";
		}
		switches++;
		int threads = ThreadCount();
		long kib = ResidentKiB();
		// After a first round through the folders, every cache has seen them once.
		if (switches == static_cast<int>(folders.size())) {
			baseThreads = threads;
			baseKiB = kib;
		}
		mostThreads = std::max(mostThreads, threads);
		mostKiB = std::max(mostKiB, kib);
		ASSERT_TRUE(churn.StillRunning()) << "the churning process stopped early";
	}
	ASSERT_TRUE(churn.Stop()) << "the churning process failed";
	ASSERT_GT(baseThreads, 0) << "only " << switches << " switches in " << (SoakSeconds() + 1) / 2 << " s";

	// Once the folder stands still, both views show what it holds.
	const std::string& last = folders[(switches - 1) % folders.size()];
	Open(last);
	if (!fileList) {
		bool gridMatches = TestApp::WaitFor([&] {
			auto names = GridNames();
			return std::multiset<std::string>(names.begin(), names.end()) == OnDisk(last, false);
		}, 60000000);
		auto grid = GridNames();
		EXPECT_TRUE(gridMatches) << "the grid, shown (+) and on disk (-):"
								 << Difference(std::multiset<std::string>(grid.begin(), grid.end()), OnDisk(last, false));
		size_t images = OnDisk(last, false).size();
		EXPECT_TRUE(TestApp::WaitFor([&] { return Status() == std::to_string(images) + " images"; }))
			<< "the status text says \"" << Status() << "\" for " << images << " images";
	} else {
		bool listMatches = TestApp::WaitFor([&] {
			auto names = ListNames();
			return std::multiset<std::string>(names.begin(), names.end()) == OnDisk(last, true);
		}, 60000000);
		auto list = ListNames();
		EXPECT_TRUE(listMatches) << "the file list, shown (+) and on disk (-):"
								 << Difference(std::multiset<std::string>(list.begin(), list.end()), OnDisk(last, true));
	}

	// Threads and memory: the decoding pool and the folder readers come and go, but do not pile up.
	TestApp::WaitForIdle();
	EXPECT_TRUE(TestApp::WaitFor([&] { return ThreadCount() <= baseThreads + 4; }, 30000000))
		<< ThreadCount() << " threads at the end, " << baseThreads << " after the first rounds, at most "
		<< mostThreads;
	EXPECT_LE(mostThreads, baseThreads + 32) << "threads piled up while switching";
	long endKiB = ResidentKiB();
	EXPECT_LE(endKiB, baseKiB * 2 + 128 * 1024)
		<< "resident memory grew from " << baseKiB << " KiB to " << endKiB << " KiB (at most " << mostKiB << ")";
	RecordProperty("switches", switches);
	printf("%s: %d switches in %d s; threads %d .. %d, end %d; resident %ld .. %ld KiB, end %ld KiB\n", fileList ? "file list" : "grid",
		switches, (SoakSeconds() + 1) / 2, baseThreads, mostThreads, ThreadCount(), baseKiB, mostKiB, endKiB);
}

INSTANTIATE_TEST_SUITE_P(Views, Soak, ::testing::Values(false, true),
	[](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "FileList" : "Grid"); });
