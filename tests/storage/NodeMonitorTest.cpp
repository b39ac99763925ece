// The node monitor on a real inotify, with real files in a private home, delivered to a real looper.
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <NodeMonitor.h>

#include <gtest/gtest.h>

#include <TestHome.h>

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A plain copy of one node-monitor message, so that the checks can run on the test's own thread
// after the message is gone. The three move checks depend on from and to; the attribute check
// depends on the list of names, since one message may carry several.
struct Event {
	int32 opcode = 0;
	int32 device = 0;
	int64 node = 0;
	int64 directory = 0;
	int64 from = 0;
	int64 to = 0;
	std::string name;
	std::vector<std::string> attributes;
};

// A looper that keeps every node-monitor message it receives.
class Collector : public BLooper {
public:
	Collector() : BLooper("collector") {}

	// Runs on the looper's thread while the test waits on its own, so the two share nothing but
	// fEvents, under fLock. Messages of another kind go on to BLooper, which needs them for its
	// own work.
	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_NODE_MONITOR) {
			BLooper::MessageReceived(message);
			return;
		}
		Event event;
		// The results are not checked, because which fields a message has depends on its opcode.
		message->FindInt32("opcode", &event.opcode);
		message->FindInt32("device", &event.device);
		message->FindInt64("node", &event.node);
		message->FindInt64("directory", &event.directory);
		message->FindInt64("from directory", &event.from);
		message->FindInt64("to directory", &event.to);
		const char* text;
		// The string belongs to the message, so it is copied into the event before this method
		// returns.
		if (message->FindString("name", &text) == B_OK)
			event.name = text;
		// Reads the names by index until one is missing: with three names, i runs through 0, 1 and
		// 2 and the lookup for 3 ends the loop.
		for (int32 i = 0; message->FindString("attr", i, &text) == B_OK; i++)
			event.attributes.push_back(text);
		// The event is complete before the lock is taken, so the lock is held just for the append
		// and the wake-up.
		std::lock_guard<std::mutex> guard(fLock);
		fEvents.push_back(event);
		fChanged.notify_all();
	}

	// Waits (up to ten seconds) until the events received so far satisfy the condition.
	bool WaitFor(const std::function<bool(const std::vector<Event>&)>& condition)
	{
		// The condition is tested under the lock before any sleep, so events that came before the
		// call count too. It must not call Events(), which would lock the same non-recursive mutex
		// again. After the ten seconds the result is that of one last test, so a timeout shows up
		// as false.
		std::unique_lock<std::mutex> guard(fLock);
		return fChanged.wait_for(guard, std::chrono::seconds(10), [&] { return condition(fEvents); });
	}

	// Hands out a copy, because the looper's thread may append, and so move the vector's storage,
	// at any moment. Nothing removes events, so later copies still hold the earlier ones.
	std::vector<Event> Events()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fEvents;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<Event> fEvents;
};

// Starts a collector and ends it (and its watches) with the test.
struct Watcher {
	// Not deleted by the watcher: Quit() frees the looper.
	Collector* looper;
	BMessenger messenger;

	Watcher() : looper(new Collector)
	{
		looper->Run();
		// The watches are registered under this messenger, and stop_watching() finds them by it
		// again.
		messenger = BMessenger(looper);
	}

	~Watcher()
	{
		// The watches end first, while the looper they report to still exists.
		stop_watching(messenger);
		// Quit() must be called with the looper locked. It ends the looper's thread and deletes
		// the object, so there is no Unlock() and no delete after it.
		looper->Lock();
		looper->Quit();
	}
};

// Takes the identity straight from the file system, without a BEntry. The tests use it for the
// numbers that a message is expected to carry.
node_ref NodeOf(const std::string& path)
{
	struct stat st;
	// Uses lstat(), so a symbolic link would give its own node and not its target's. The check is
	// an EXPECT because a fatal gtest assertion cannot stand in a function that returns a value.
	EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
	return node_ref(st.st_dev, st.st_ino);
}

// Makes sure the kit has met the entry (as a folder listing does before the browser watches it).
node_ref Met(const std::string& path)
{
	BEntry entry(path.c_str());
	node_ref node;
	EXPECT_EQ(entry.GetNodeRef(&node), B_OK) << path;
	return node;
}

// Counts exact matches of opcode and name. A result of 1 shows both that the change was reported
// and that it was not reported twice.
size_t CountOf(const std::vector<Event>& events, int32 opcode, const std::string& name)
{
	size_t count = 0;
	for (const Event& event : events)
		count += event.opcode == opcode && event.name == name ? 1 : 0;
	return count;
}

// Returns the first match, or nullptr if there is none. The pointer leads into the vector passed
// in, so keep that vector alive: the tests that read fields through it search a local copy, not
// the temporary that Events() returns.
const Event* Find(const std::vector<Event>& events, int32 opcode, const std::string& name)
{
	for (const Event& event : events) {
		if (event.opcode == opcode && event.name == name)
			return &event;
	}
	return nullptr;
}

// Text for failed waits. It begins with the folder's node number, so that the directory, from and
// to of each event can be compared with it.
std::string Describe(const std::vector<Event>& events, int64 folder)
{
	std::string text = "watched folder " + std::to_string(folder) + ", events:";
	for (const Event& event : events) {
		text += "\n  opcode " + std::to_string(event.opcode) + " node " + std::to_string(event.node) + " name "
			+ event.name + " directory " + std::to_string(event.directory) + " from " + std::to_string(event.from)
			+ " to " + std::to_string(event.to);
	}
	return text;
}

// The inotify watches this process holds, from /proc (one "inotify wd:" line per watch).
int InotifyWatches()
{
	int count = 0;
	DIR* fds = opendir("/proc/self/fd");
	// If the folder could not be opened, entry is null at once and the count stays 0.
	while (struct dirent64* entry = fds != nullptr ? readdir64(fds) : nullptr) {
		char link[256] = {};
		std::string path = std::string("/proc/self/fd/") + entry->d_name;
		// readlink() adds no terminating zero; the zeroed buffer and the size less one provide it.
		// The entries "." and ".." are no links, so the call fails for them and they are passed
		// over.
		if (readlink(path.c_str(), link, sizeof(link) - 1) <= 0 || std::string(link) != "anon_inode:inotify")
			continue;
		// The file of the same number in fdinfo describes the descriptor.
		std::ifstream info(std::string("/proc/self/fdinfo/") + entry->d_name);
		std::string line;
		// Searching backwards from position 0 can match at the start of the line alone, so this is
		// a prefix test. An inotify descriptor with three watches has three such lines and adds 3.
		while (std::getline(info, line))
			count += line.rfind("inotify wd:", 0) == 0 ? 1 : 0;
	}
	if (fds != nullptr)
		closedir(fds);
	return count;
}

} // namespace

// Takes one file through creation, a rename and a move out, and a second through a move in and a
// deletion, then checks that each step gave exactly one message.
TEST(NodeMonitor, AWatchedFolderReportsEachChangeOnceWithItsFields)
{
	TestHome home;
	std::string folder = home.MakeFolder("shown");
	std::string outside = home.MakeFolder("elsewhere");
	node_ref folderNode = Met(folder);
	Watcher watcher;
	ASSERT_EQ(watch_node(&folderNode, B_WATCH_DIRECTORY, watcher.messenger), B_OK);

	// Messages carry node numbers as int64, so the folder's number is converted once for all
	// comparisons.
	int64 shown = static_cast<int64>(folderNode.node);
	// The three kinds of move, told apart by their directories as the application tells them apart.
	auto movesOf = [shown](const std::vector<Event>& events, bool fromShown, bool toShown) {
		// The flags say whether each side must be the watched folder: true and true is a rename
		// inside it, false and true a move in, true and false a move out.
		std::vector<Event> found;
		for (const Event& event : events) {
			if (event.opcode == B_ENTRY_MOVED && (event.from == shown) == fromShown && (event.to == shown) == toShown)
				found.push_back(event);
		}
		return found;
	};
	// One change after the other, at the pace of a user, each awaited.
	home.WriteFile("shown/new.jpg", "n");
	// Read before the rename. A rename keeps the node, so this number is also expected in the
	// rename and in the move out.
	node_ref created = NodeOf(folder + "/new.jpg");
	ASSERT_TRUE(watcher.looper->WaitFor(
		[&](const std::vector<Event>& events) { return Find(events, B_ENTRY_CREATED, "new.jpg") != nullptr; }))
		<< Describe(watcher.looper->Events(), shown);
	ASSERT_EQ(rename((folder + "/new.jpg").c_str(), (folder + "/renamed.jpg").c_str()), 0);
	ASSERT_TRUE(watcher.looper->WaitFor(
		[&](const std::vector<Event>& events) { return !movesOf(events, true, true).empty(); }))
		<< Describe(watcher.looper->Events(), shown);
	// The other folder is not watched, so this creation must give no message; the total at the end
	// would reveal one.
	home.WriteFile("elsewhere/in.jpg", "i");
	node_ref movedIn = NodeOf(outside + "/in.jpg");
	ASSERT_EQ(rename((outside + "/in.jpg").c_str(), (folder + "/in.jpg").c_str()), 0);
	ASSERT_TRUE(watcher.looper->WaitFor(
		[&](const std::vector<Event>& events) { return !movesOf(events, false, true).empty(); }))
		<< Describe(watcher.looper->Events(), shown);
	ASSERT_EQ(rename((folder + "/renamed.jpg").c_str(), (outside + "/out.jpg").c_str()), 0);
	ASSERT_TRUE(watcher.looper->WaitFor(
		[&](const std::vector<Event>& events) { return !movesOf(events, true, false).empty(); }))
		<< Describe(watcher.looper->Events(), shown);
	ASSERT_EQ(unlink((folder + "/in.jpg").c_str()), 0);
	ASSERT_TRUE(watcher.looper->WaitFor(
		[&](const std::vector<Event>& events) { return Find(events, B_ENTRY_REMOVED, "in.jpg") != nullptr; }))
		<< Describe(watcher.looper->Events(), shown);

	// Anything still to come for these arrives before a later creation.
	home.WriteFile("shown/sentinel", "");
	ASSERT_TRUE(watcher.looper->WaitFor(
		[](const std::vector<Event>& events) { return Find(events, B_ENTRY_CREATED, "sentinel") != nullptr; }));
	// From here on the checks use this one copy, which also keeps the pointers from Find() valid.
	std::vector<Event> events = watcher.looper->Events();

	EXPECT_EQ(CountOf(events, B_ENTRY_CREATED, "new.jpg"), 1u);
	// Cannot be null, since the wait above ended only when this event was there.
	const Event* create = Find(events, B_ENTRY_CREATED, "new.jpg");
	EXPECT_EQ(create->directory, shown);
	EXPECT_EQ(create->node, static_cast<int64>(created.node));
	EXPECT_EQ(create->device, static_cast<int32>(folderNode.device));

	std::vector<Event> renamed = movesOf(events, true, true);
	ASSERT_EQ(renamed.size(), 1u);
	EXPECT_EQ(renamed[0].name, "renamed.jpg");
	EXPECT_EQ(renamed[0].node, static_cast<int64>(created.node));

	std::vector<Event> in = movesOf(events, false, true);
	ASSERT_EQ(in.size(), 1u);
	EXPECT_EQ(in[0].name, "in.jpg");
	EXPECT_EQ(in[0].node, static_cast<int64>(movedIn.node));

	std::vector<Event> out = movesOf(events, true, false);
	ASSERT_EQ(out.size(), 1u);
	EXPECT_EQ(out[0].node, static_cast<int64>(created.node));

	EXPECT_EQ(CountOf(events, B_ENTRY_REMOVED, "in.jpg"), 1u);
	const Event* removed = Find(events, B_ENTRY_REMOVED, "in.jpg");
	// The file is gone by now and its node cannot be looked up by name, so the monitor must have
	// kept the number from when the file moved in.
	EXPECT_EQ(removed->node, static_cast<int64>(movedIn.node));
	EXPECT_EQ(removed->directory, shown);
	// Creation, rename, move in, move out, removal and the sentinel make 6; a duplicate or a stray
	// message would make it more.
	EXPECT_EQ(events.size(), 6u);
}

// inotify signals a changed extended attribute and changed metadata with the same event, so the
// monitor has to tell the two apart. The first half expects attribute changes and no stat change,
// the second half stat changes from real writes.
TEST(NodeMonitor, AThumbnailWrittenIntoAFileIsAnAttributeChangeNotAStatChange)
{
	TestHome home;
	std::string folder = home.MakeFolder("pics");
	std::string image = home.WriteFile("pics/photo.jpg", "jpeg data");
	node_ref folderNode = Met(folder);
	node_ref imageNode = Met(image);
	Watcher watcher;
	// The watch on the folder is there for the sentinels, whose creation the watch on the image
	// would not report.
	ASSERT_EQ(watch_node(&folderNode, B_WATCH_DIRECTORY | B_WATCH_NAME, watcher.messenger), B_OK);
	ASSERT_EQ(watch_node(&imageNode, B_WATCH_ALL, watcher.messenger), B_OK);

	{
		BNode node(image.c_str());
		int64 size = 9;
		// 100 * 76 * 4 gives 30400 bytes, far more than the other attributes.
		std::vector<uint8> pixels(100 * 76 * 4, 0x80);
		ASSERT_EQ(node.WriteAttr("meta:tumbnail:off_t", B_RAW_TYPE, 0, &size, 8), 8);
		// The lengths include the terminating zero: 7 characters and 1 make 8 here, 5 and 1 make 6
		// for the next one.
		ASSERT_EQ(node.WriteAttr("meta:tumbnail:real_dim", B_STRING_TYPE, 0, "640x480", 8), 8);
		ASSERT_EQ(node.WriteAttr("meta:tumbnail:dim", B_STRING_TYPE, 0, "99x75", 6), 6);
		ASSERT_GT(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, pixels.data(), pixels.size()), 0);
	}
	// Looks through every name of every attribute message for this image, because it does not
	// matter whether the four writes arrive as one message or as several.
	auto attributeNamed = [&](const std::vector<Event>& events, const std::string& name) {
		for (const Event& event : events) {
			if (event.opcode == B_ATTR_CHANGED && event.node == static_cast<int64>(imageNode.node)) {
				for (const std::string& attribute : event.attributes)
					if (attribute == name)
						return true;
			}
		}
		return false;
	};
	// The data attribute is written last, so the wait is for that one.
	ASSERT_TRUE(watcher.looper->WaitFor(
		[&](const std::vector<Event>& events) { return attributeNamed(events, "meta:tumbnail:data"); }));
	// The absence of a message can be checked only once a later change has come through; the
	// sentinel is that change.
	home.WriteFile("pics/sentinel", "");
	ASSERT_TRUE(watcher.looper->WaitFor(
		[](const std::vector<Event>& events) { return Find(events, B_ENTRY_CREATED, "sentinel") != nullptr; }));
	for (const Event& event : watcher.looper->Events())
		EXPECT_NE(event.opcode, B_STAT_CHANGED) << "an attribute write looked like a change of the file";

	// A real change of the file still is one, and a burst of writes arrives as few notifications.
	{
		// Appends 200 times 4 bytes through one open file, so the file's node stays the same.
		BFile file(image.c_str(), B_WRITE_ONLY | B_OPEN_AT_END);
		for (int i = 0; i < 200; i++)
			ASSERT_EQ(file.Write("more", 4), 4);
	}
	ASSERT_TRUE(watcher.looper->WaitFor([&](const std::vector<Event>& events) {
		for (const Event& event : events) {
			if (event.opcode == B_STAT_CHANGED && event.node == static_cast<int64>(imageNode.node))
				return true;
		}
		return false;
	}));
	// Needs a name of its own: events are never cleared, so a wait for the first sentinel would be
	// met at once.
	home.WriteFile("pics/sentinel2", "");
	ASSERT_TRUE(watcher.looper->WaitFor(
		[](const std::vector<Event>& events) { return Find(events, B_ENTRY_CREATED, "sentinel2") != nullptr; }));
	size_t statChanges = 0;
	for (const Event& event : watcher.looper->Events())
		statChanges += event.opcode == B_STAT_CHANGED ? 1 : 0;
	// For 200 writes, 1 to 19 messages are accepted. The exact number depends on timing, so the
	// test sets bounds and no fixed value.
	EXPECT_GE(statChanges, 1u);
	EXPECT_LT(statChanges, 20u);
}

// Watches 2000 files one by one and checks through /proc that the process holds just one inotify
// watch more than before, and none of it after stop_watching().
TEST(NodeMonitor, ThousandsOfWatchedFilesInAFolderCostOneWatch)
{
	TestHome home;
	std::string folder = home.MakeFolder("many");
	const int kFiles = 2000;
	for (int i = 0; i < kFiles; i++)
		home.WriteFile("many/f" + std::to_string(i), "");
	BDirectory dir(folder.c_str());
	std::vector<node_ref> nodes;
	// The records hold 64-bit numbers, so the buffer they are read from has to be aligned for
	// them.
	alignas(8) char buffer[4096];
	int32 count;
	// Each call fills the buffer with several records. Both 0 at the end and a negative error end
	// the loop; after an error the size check below would find too few nodes.
	while ((count = dir.GetNextDirents(reinterpret_cast<struct dirent*>(buffer), sizeof(buffer))) > 0) {
		char* at = buffer;
		for (int32 i = 0; i < count; i++) {
			struct dirent* record = reinterpret_cast<struct dirent*>(at);
			// With "." and ".." the list would hold 2002 nodes, and two folders would be watched
			// besides the files.
			if (std::string(record->d_name) != "." && std::string(record->d_name) != "..")
				nodes.push_back(node_ref(record->d_dev, record->d_ino));
			// Records differ in length with their names, so the next one is found by d_reclen and
			// not by the size of the struct.
			at += record->d_reclen;
		}
	}
	ASSERT_EQ(nodes.size(), static_cast<size_t>(kFiles));
	Watcher watcher;
	// Counted after the watcher is set up and before the first watch, so the checks need no
	// particular starting number.
	int before = InotifyWatches();
	for (const node_ref& node : nodes)
		ASSERT_EQ(watch_node(&node, B_WATCH_NAME | B_WATCH_STAT | B_WATCH_ATTR, watcher.messenger), B_OK);
	EXPECT_EQ(InotifyWatches(), before + 1);  // the folder that holds them

	// Each file is still told apart: a rename of the last one reaches its watcher once.
	std::string last = folder + "/f" + std::to_string(kFiles - 1);
	// The last file is f1999, since the numbering starts at 0.
	ASSERT_EQ(rename(last.c_str(), (folder + "/renamed").c_str()), 0);
	ASSERT_TRUE(watcher.looper->WaitFor(
		[](const std::vector<Event>& events) { return Find(events, B_ENTRY_MOVED, "renamed") != nullptr; }));
	std::string first = folder + "/f0";
	// This second rename also serves as the sentinel for the first: a duplicate of the first would
	// have arrived before it.
	ASSERT_EQ(rename(first.c_str(), (folder + "/renamed-first").c_str()), 0);
	ASSERT_TRUE(watcher.looper->WaitFor(
		[](const std::vector<Event>& events) { return Find(events, B_ENTRY_MOVED, "renamed-first") != nullptr; }));
	EXPECT_EQ(CountOf(watcher.looper->Events(), B_ENTRY_MOVED, "renamed"), 1u);
	// Two renames, two messages: the 1998 other files stay silent although they share the watch.
	EXPECT_EQ(watcher.looper->Events().size(), 2u);

	// Called here, ahead of the watcher's destructor, so that the release of the shared watch can
	// be counted.
	stop_watching(watcher.messenger);
	EXPECT_EQ(InotifyWatches(), before);
}

// One looper watches the file, another its folder. The second goes on receiving after the first
// has stopped, and so shows when the removal has been handled.
TEST(NodeMonitor, AWatchedFileIsFollowedThroughRenamesAndStopWatchingEndsIt)
{
	TestHome home;
	std::string folder = home.MakeFolder("f");
	std::string file = home.WriteFile("f/a.png", "a");
	node_ref node = Met(file);
	node_ref folderNode = Met(folder);
	Watcher fileWatcher;
	Watcher folderWatcher;
	ASSERT_EQ(watch_node(&node, B_WATCH_NAME | B_WATCH_STAT, fileWatcher.messenger), B_OK);
	ASSERT_EQ(watch_node(&folderNode, B_WATCH_DIRECTORY, folderWatcher.messenger), B_OK);

	ASSERT_EQ(rename(file.c_str(), (folder + "/b.png").c_str()), 0);
	ASSERT_TRUE(fileWatcher.looper->WaitFor(
		[](const std::vector<Event>& events) { return Find(events, B_ENTRY_MOVED, "b.png") != nullptr; }));
	// Changes the file under its new name. The stat change still has to reach the watch made under
	// the old one, because the watch belongs to the node and not to the path.
	ASSERT_EQ(chmod((folder + "/b.png").c_str(), 0600), 0);
	ASSERT_TRUE(fileWatcher.looper->WaitFor([](const std::vector<Event>& events) {
		for (const Event& event : events)
			if (event.opcode == B_STAT_CHANGED)
				return true;
		return false;
	}));

	// Must come before the unlink, so that the removal falls into the time when the file is no
	// longer watched.
	ASSERT_EQ(stop_watching(fileWatcher.messenger), B_OK);
	ASSERT_EQ(unlink((folder + "/b.png").c_str()), 0);
	ASSERT_TRUE(folderWatcher.looper->WaitFor(
		[](const std::vector<Event>& events) { return Find(events, B_ENTRY_REMOVED, "b.png") != nullptr; }));
	home.WriteFile("f/sentinel", "");
	ASSERT_TRUE(folderWatcher.looper->WaitFor(
		[](const std::vector<Event>& events) { return Find(events, B_ENTRY_CREATED, "sentinel") != nullptr; }));
	// Means something only because the folder's looper has already seen the removal and a later
	// creation.
	EXPECT_EQ(CountOf(fileWatcher.looper->Events(), B_ENTRY_REMOVED, "b.png"), 0u);
}

// A watched folder is renamed and a file is then created in it. The message must carry the
// folder's unchanged node number, from which an entry can be built without knowing the path.
TEST(NodeMonitor, AShownFolderThatIsRenamedKeepsReportingItsContents)
{
	TestHome home;
	std::string folder = home.MakeFolder("before");
	node_ref folderNode = Met(folder);
	Watcher watcher;
	// B_WATCH_NAME is for the rename of the folder itself, B_WATCH_DIRECTORY for what happens
	// inside it.
	ASSERT_EQ(watch_node(&folderNode, B_WATCH_DIRECTORY | B_WATCH_NAME, watcher.messenger), B_OK);
	ASSERT_EQ(rename(folder.c_str(), (home / "after").c_str()), 0);
	ASSERT_TRUE(watcher.looper->WaitFor(
		[](const std::vector<Event>& events) { return Find(events, B_ENTRY_MOVED, "after") != nullptr; }));
	std::string file = home.WriteFile("after/inside.jpg", "x");
	ASSERT_TRUE(watcher.looper->WaitFor(
		[](const std::vector<Event>& events) { return Find(events, B_ENTRY_CREATED, "inside.jpg") != nullptr; }));
	std::vector<Event> events = watcher.looper->Events();
	const Event* created = Find(events, B_ENTRY_CREATED, "inside.jpg");
	ASSERT_NE(created, nullptr);
	EXPECT_EQ(created->node, static_cast<int64>(NodeOf(file).node));
	EXPECT_EQ(created->directory, static_cast<int64>(folderNode.node));

	// A reference made from the message's numbers finds the folder under its new name.
	entry_ref ref(folderNode.device, folderNode.node, "inside.jpg");
	BEntry entry(&ref);
	EXPECT_TRUE(entry.Exists());
}

TEST(NodeMonitor, SavingThroughATemporaryFileReportsTheFinalEntryAndWhatItReplaced)
{
	TestHome home;
	std::string folder = home.MakeFolder("saves");
	std::string old = home.WriteFile("saves/picture.jpg", "old");
	// Taken before the save: afterwards the name picture.jpg leads to the replacement's node.
	node_ref oldNode = NodeOf(old);
	node_ref folderNode = Met(folder);
	Watcher watcher;
	ASSERT_EQ(watch_node(&folderNode, B_WATCH_DIRECTORY, watcher.messenger), B_OK);

	// As editors save: write a temporary file, then rename it over the picture; and a new one likewise.
	home.WriteFile("saves/.picture.jpg.XYZ", "new");
	node_ref replacement = NodeOf(folder + "/.picture.jpg.XYZ");
	// The rename puts the new node in place of the old one in a single step. No unlink is made for
	// the old picture, yet its node is gone, and that has to be reported as a removal.
	ASSERT_EQ(rename((folder + "/.picture.jpg.XYZ").c_str(), old.c_str()), 0);
	home.WriteFile("saves/.fresh.png.ABC", "fresh");
	node_ref fresh = NodeOf(folder + "/.fresh.png.ABC");
	ASSERT_EQ(rename((folder + "/.fresh.png.ABC").c_str(), (folder + "/fresh.png").c_str()), 0);

	// Whatever the timing, the watcher learns the final entries with their nodes (created, or renamed from
	// a name it was told about), and that the old picture's node is gone.
	auto arrived = [](const std::vector<Event>& events, const std::string& name, const node_ref& node) {
		for (const Event& event : events) {
			if ((event.opcode == B_ENTRY_CREATED || event.opcode == B_ENTRY_MOVED) && event.name == name
				&& event.node == static_cast<int64>(node.node))
				return true;
		}
		return false;
	};
	ASSERT_TRUE(watcher.looper->WaitFor([&](const std::vector<Event>& events) {
		// The removal is recognised by node and not by name, since an entry called picture.jpg
		// still exists.
		bool oldRemoved = false;
		for (const Event& event : events)
			oldRemoved = oldRemoved || (event.opcode == B_ENTRY_REMOVED && event.node == static_cast<int64>(oldNode.node));
		return oldRemoved && arrived(events, "picture.jpg", replacement) && arrived(events, "fresh.png", fresh);
	})) << Describe(watcher.looper->Events(), static_cast<int64>(folderNode.node));
	for (const Event& event : watcher.looper->Events()) {
		// A temporary name may be gone again before its event is handled. Even then no message may
		// go out without a node number.
		EXPECT_NE(event.node, 0) << "opcode " << event.opcode << " " << event.name;
		// The old picture is the only thing that went away. A removal for a temporary file would
		// be false, because its node lives on under the final name.
		if (event.opcode == B_ENTRY_REMOVED) {
			EXPECT_EQ(event.node, static_cast<int64>(oldNode.node));
		}
	}
}

TEST(NodeMonitor, WatchedAsTheBrowserWatchesEveryChangeArrivesOnce)
{
	TestHome home;
	std::string folder = home.MakeFolder("album");
	home.MakeFolder("album/sub");
	home.WriteFile("album/a.jpg", "a");
	home.WriteFile("album/b.jpg", "b");
	node_ref folderNode = Met(folder);
	Watcher watcher;
	// The folder for its contents and name, then every entry read (".." included) for everything.
	ASSERT_EQ(watch_node(&folderNode, B_WATCH_DIRECTORY | B_WATCH_NAME, watcher.messenger), B_OK);
	BDirectory dir(folder.c_str());
	alignas(8) char buffer[4096];
	int32 count;
	int watched = 0;
	while ((count = dir.GetNextDirents(reinterpret_cast<struct dirent*>(buffer), sizeof(buffer))) > 0) {
		char* at = buffer;
		for (int32 i = 0; i < count; i++) {
			struct dirent* record = reinterpret_cast<struct dirent*>(at);
			// Moves on before the continue below; otherwise the skipped "." would be read again as
			// the next record.
			at += record->d_reclen;
			// The folder itself is already watched above, with its own flags.
			if (std::string(record->d_name) == ".")
				continue;
			node_ref node(record->d_dev, record->d_ino);
			EXPECT_EQ(watch_node(&node, B_WATCH_ALL, watcher.messenger), B_OK) << record->d_name;
			watched++;
		}
	}
	// The parent "..", sub, a.jpg and b.jpg make 4.
	EXPECT_EQ(watched, 4);
	int64 shown = static_cast<int64>(folderNode.node);
	int64 sub = static_cast<int64>(NodeOf(folder + "/sub").node);

	// Three changes in a row without waits: a rename inside the folder, a move into the sub-folder
	// and the removal of the renamed file.
	ASSERT_EQ(rename((folder + "/a.jpg").c_str(), (folder + "/c.jpg").c_str()), 0);
	ASSERT_EQ(rename((folder + "/b.jpg").c_str(), (folder + "/sub/b.jpg").c_str()), 0);
	ASSERT_EQ(unlink((folder + "/c.jpg").c_str()), 0);
	ASSERT_TRUE(watcher.looper->WaitFor([&](const std::vector<Event>& events) {
		// The flags gather the three changes in whatever order the events are stored. The moves
		// are told apart by their target, the folder or sub.
		bool renamed = false, intoSub = false, removed = false;
		for (const Event& event : events) {
			renamed = renamed || (event.opcode == B_ENTRY_MOVED && event.from == shown && event.to == shown);
			intoSub = intoSub || (event.opcode == B_ENTRY_MOVED && event.from == shown && event.to == sub);
			removed = removed || (event.opcode == B_ENTRY_REMOVED && event.name == "c.jpg");
		}
		return renamed && intoSub && removed;
	})) << Describe(watcher.looper->Events(), shown);
	home.WriteFile("album/sentinel", "");
	ASSERT_TRUE(watcher.looper->WaitFor(
		[](const std::vector<Event>& events) { return Find(events, B_ENTRY_CREATED, "sentinel") != nullptr; }));
	// Watched through the folder, the entry and (for the move) the sub-folder: still one message each.
	std::vector<Event> events = watcher.looper->Events();
	// Rename, move, removal and sentinel make 4, although up to three watches cover a single
	// change.
	EXPECT_EQ(events.size(), 4u) << Describe(events, shown);
}

TEST(NodeMonitor, UnknownNodesAreRefused)
{
	Watcher watcher;
	// Made-up numbers that no entry was read for. The refusal has to come back from watch_node()
	// itself, not later as a message.
	node_ref nowhere(12345, 987654321);
	EXPECT_EQ(watch_node(&nowhere, B_WATCH_ALL, watcher.messenger), B_ENTRY_NOT_FOUND);
}
