// Thumbnails decoded ahead on several threads: the grid still gets its cells in request order, a stopped run
// publishes nothing, and no decoding thread outlives its run or the program.
#include "BrowserHarness.h"
#include "ptvTumbnailWorker.h"

#include <Entry.h>
#include <Node.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>

using namespace browser_test;

namespace {

// Threads of this process named like the pool's decoders.
int CountDecoderThreads()
{
	int count = 0;
	DIR* tasks = opendir("/proc/self/task");
	if (tasks == NULL)
		return -1;
	while (struct dirent* task = readdir(tasks)) {
		if (task->d_name[0] == '.')
			continue;
		std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
		std::string name;
		if (std::getline(comm, name) && name == "TumbnailDecoder")
			count++;
	}
	closedir(tasks);
	return count;
}

// A shipped wallpaper at 5120 x 2880 (slow to decode), or the test photo when there is none.
std::string LargePhoto()
{
	std::error_code error;
	for (auto& entry : fs::recursive_directory_iterator("/usr/share/wallpapers", error)) {
		std::string path = entry.path().string();
		if (path.find("5120x2880.jpg") != std::string::npos)
			return path;
	}
	return kData + "photo_a.jpg";
}

class DecodePool : public Browser {
protected:
	void SetUp() override
	{
		// More threads than a small machine has cores, so that the pool is there wherever the test runs.
		ptvTumbnailWorker::SetDecodeThreads(6);
	}
	void TearDown() override
	{
		Browser::TearDown();
		ptvTumbnailWorker::SetDecodeThreads(0);
	}

	// count files, slow ones (large photos) first and every third, so that later requests finish decoding
	// before earlier ones.
	std::vector<std::string> MixedFolder(const std::string& name, int count)
	{
		std::string folder = home.MakeFolder(name);
		std::string large = LargePhoto();
		std::vector<std::string> names;
		for (int i = 0; i < count; i++) {
			char file[32];
			snprintf(file, sizeof(file), "m%02d.jpg", i + 1);
			if (i % 3 == 0)
				fs::copy_file(large, folder + "/" + file);
			else
				Copy(i % 2 == 0 ? "photo_a.jpg" : "photo_b.jpg", folder + "/" + file);
			names.push_back(file);
		}
		return names;
	}
};

}

TEST_F(DecodePool, ABurstOfRequestsIsPublishedInRequestOrder)
{
	std::string shown = home.MakeFolder("empty");
	std::vector<std::string> names = MixedFolder("mixed", 18);
	// Posted in an order no listing gives: from the last file to the first.
	std::reverse(names.begin(), names.end());
	Start();
	Open(shown);
	ASSERT_TRUE(TestApp::WaitFor([&] { return !Read<bool>([&] { return window->IsLoading(); }); }));
	Locked([&] {
		for (const std::string& name : names) {
			std::string path = home / ("mixed/" + name);
			BEntry entry(path.c_str());
			entry_ref ref;
			node_ref node;
			ASSERT_EQ(entry.GetRef(&ref), B_OK);
			ASSERT_EQ(BNode(&entry).GetNodeRef(&node), B_OK);
			window->tumbnailWorker->PostData(ptvTumbnailWorker::MakeRequest(ref, name.c_str(), node));
		}
	});
	// Every prefix the grid shows on the way is a prefix of the requests.
	bool inOrder = true;
	ASSERT_TRUE(TestApp::WaitFor([&] {
		std::vector<std::string> grid = GridNames();
		if (grid.size() > names.size() || !std::equal(grid.begin(), grid.end(), names.begin()))
			inOrder = false;
		return !inOrder || grid.size() == names.size();
	}));
	EXPECT_TRUE(inOrder);
	EXPECT_EQ(GridNames(), names);
	EXPECT_TRUE(TestApp::WaitFor([&] { return CountDecoderThreads() == 0; }));
}

TEST_F(DecodePool, AFolderSwitchMidRunPublishesNothingOfTheOldFolder)
{
	MixedFolder("old", 30);
	std::string next = PhotoFolder("next", 3);
	Start();
	Open(home / "old");
	ASSERT_TRUE(TestApp::WaitFor([&] { return GridCount() >= 1; }));
	Open(next);
	// Once every thread of both runs has ended, the grid holds the new folder only.
	ASSERT_TRUE(TestApp::WaitFor([&] {
		return GridCount() == 3 && !Read<bool>([&] { return window->IsLoading(); })
			&& Read<int32>([&] { return window->tumbnailWorker->CountQueued(); }) == 0
			&& CountDecoderThreads() == 0;
	}));
	ASSERT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(GridNames(), (std::vector<std::string>{"p01.jpg", "p02.jpg", "p03.jpg"}));
}

TEST_F(DecodePool, QuittingMidRunStopsEveryDecoder)
{
	MixedFolder("many", 30);
	Start();
	Open(home / "many");
	ASSERT_TRUE(TestApp::WaitFor([&] { return GridCount() >= 1 && CountDecoderThreads() > 0; }));
	EXPECT_LT(GridCount(), 30);
	Stop();	// quits the application and waits for it
	EXPECT_EQ(CountDecoderThreads(), 0);
}
