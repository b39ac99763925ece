// BApplication: running and quitting headless, asking windows, the display host seam, launch refs.
#include <Application.h>

#include <app/private/LooperPrivate.h>

#include <DisplayHost.h>
#include <Roster.h>
#include <WindowRegistry.h>

#include <TestHome.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

namespace {

// No display host unless a test installs its own, whatever the interface kit registered.
class NoDisplayHost {
public:
	// Has to be constructed before the application, which already has its host when its
	// constructor returns. The destructor puts the saved factory back even when an ASSERT leaves
	// the test early.
	NoDisplayHost() : fSaved(registered_display_host_factory()) { set_display_host_factory(nullptr); }
	~NoDisplayHost() { set_display_host_factory(fSaved); }

private:
	display_host_factory fSaved;
};

// An application that ends by itself: ReadyToRun counts the call, notes its thread and posts the
// quit request, so Run() returns without help from the test.
class TestApp : public BApplication {
public:
	TestApp() : BApplication("application/x-vnd.Pictavo-Test") {}

	void ReadyToRun() override
	{
		fReadyThread = find_thread(nullptr);
		fReady++;
		PostMessage(B_QUIT_REQUESTED);
	}

	bool QuitRequested() override
	{
		fQuitRequests++;
		// Each refusal posts the next request, or the loop would wait for ever. With fRefusals at
		// 2, requests 1 and 2 are refused and the third reaches the base class, so fQuitRequests
		// ends at 3.
		if (fQuitRequests <= fRefusals) {
			PostMessage(B_QUIT_REQUESTED);
			return false;
		}
		return BApplication::QuitRequested();
	}

	void AboutRequested() override { fAbout++; }

	// Atomic because the application's thread writes these while the test's thread reads them.
	// fRefusals is a plain int and must be set before Run().
	std::atomic<int> fReady{0};
	std::atomic<thread_id> fReadyThread{-1};
	std::atomic<int> fQuitRequests{0};
	std::atomic<int> fAbout{0};
	int fRefusals = 0;
};

// A plain looper entered in the window registry under its own address. The cast only supplies a
// key: the object is no BWindow and must not be used as one. Its answer to a quit request is fixed
// at construction, and questions and deletion go to the log, which must outlive it.
class FakeWindow : public BLooper {
public:
	FakeWindow(bool agree, std::vector<std::string>* log, const char* name)
		: BLooper(name), fAgree(agree), fLog(log)
	{
		window_registry::Add(reinterpret_cast<BWindow*>(this), this);
	}
	~FakeWindow() override
	{
		window_registry::Remove(reinterpret_cast<BWindow*>(this));
		fLog->push_back(std::string("deleted ") + Name());
	}
	bool QuitRequested() override
	{
		fLog->push_back(std::string("asked ") + Name());
		return fAgree;
	}

private:
	bool fAgree;
	std::vector<std::string>* fLog;
};

}

TEST(Application, RunsHeadlessUntilItQuits)
{
	NoDisplayHost noHost;
	TestApp* app = new TestApp;
	ASSERT_EQ(app->InitCheck(), B_OK);
	EXPECT_EQ(be_app, app);
	EXPECT_TRUE(be_app_messenger.IsValid());
	EXPECT_EQ(current_display_host(), nullptr);
	app->fRefusals = 2;
	thread_id thread = app->Run();
	EXPECT_GT(thread, 0);
	EXPECT_EQ(app->fReady, 1);
	// Without a display host the loop gets a thread of its own, the one Run() returns, and not the
	// caller's.
	EXPECT_EQ(app->fReadyThread, thread);
	EXPECT_NE(app->fReadyThread, find_thread(nullptr));
	EXPECT_EQ(app->fQuitRequests, 3);  // two refusals kept it running
	delete app;
	EXPECT_EQ(be_app, nullptr);
	EXPECT_FALSE(be_app_messenger.IsValid());
}

TEST(Application, BadSignatureFailsInitCheck)
{
	status_t status = B_OK;
	BApplication* app = new BApplication("not-an-app-signature", &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_EQ(app->InitCheck(), B_BAD_VALUE);
	// A failed constructor still leaves an object to delete, but Run() must report an error
	// instead of starting a loop.
	EXPECT_LT(app->Run(), 0);
	delete app;
}

TEST(Application, QuitRequestedAsksEveryWindowNewestFirstUntilOneRefuses)
{
	NoDisplayHost noHost;
	class Asker : public BApplication {
	public:
		Asker() : BApplication("application/x-vnd.Pictavo-Asker") {}
		void ReadyToRun() override
		{
			fFirst = QuitRequested();
			fSecond = QuitRequested();
			// Quit() is called directly because QuitRequested() keeps answering false as long as
			// the refusing window exists.
			Quit();
		}
		bool fFirst = true;
		bool fSecond = false;
	};
	Asker* app = new Asker;
	std::vector<std::string> log;
	// A window opened from another (a viewer from the main window) goes first.
	FakeWindow* oldest = new FakeWindow(true, &log, "oldest");
	FakeWindow* refusing = new FakeWindow(false, &log, "refusing");
	FakeWindow* newest = new FakeWindow(true, &log, "newest");
	oldest->Run();
	refusing->Run();
	newest->Run();
	EXPECT_EQ(app->CountWindows(), 3);
	app->Run();
	EXPECT_FALSE(app->fFirst);
	// The first round asks newest, which agrees and is deleted, then refusing, which stops the
	// round before oldest is reached. The second round starts at refusing and stops there again,
	// so two windows remain registered.
	EXPECT_EQ(log, (std::vector<std::string>{"asked newest", "deleted newest", "asked refusing",
		"asked refusing"}));
	EXPECT_FALSE(app->fSecond);
	EXPECT_EQ(window_registry::Count(), 2);
	delete app;
	// The two survivors are ended by hand. Quit() needs the looper locked and deletes it, and the
	// destructor still writes to log, so this must happen before the test returns.
	refusing->Lock();
	refusing->Quit();
	oldest->Lock();
	oldest->Quit();
}

TEST(Application, DisplayHostRunsOnTheCallingThreadAndStopsWithTheApp)
{
	// Static, because a class defined inside a function cannot use that function's automatic
	// variables.
	static std::atomic<int> runs{0};
	static std::atomic<int> quits{0};
	static std::atomic<thread_id> runThread{-1};
	class Host : public DisplayHost {
	public:
		void Run() override
		{
			runs++;
			runThread = find_thread(nullptr);
			std::unique_lock<std::mutex> guard(fMutex);
			// The predicate covers a Quit() that arrives before the wait begins: fQuitting is then
			// already true and Run() returns at once.
			fQuit.wait(guard, [&] { return fQuitting; });
		}
		void Quit() override
		{
			quits++;
			std::lock_guard<std::mutex> guard(fMutex);
			fQuitting = true;
			fQuit.notify_all();
		}

	private:
		std::mutex fMutex;
		std::condition_variable fQuit;
		bool fQuitting = false;
	};
	display_host_factory saved = registered_display_host_factory();
	set_display_host_factory([]() -> DisplayHost* { return new Host; });
	TestApp* app = new TestApp;
	EXPECT_NE(current_display_host(), nullptr);
	app->Run();
	EXPECT_EQ(runs, 1);
	EXPECT_EQ(quits, 1);
	// With a host installed the roles change: the host occupies the thread that called Run(), here
	// the test's own.
	EXPECT_EQ(runThread, find_thread(nullptr));
	delete app;
	EXPECT_EQ(current_display_host(), nullptr);
	set_display_host_factory(saved);
}

TEST(Application, MessengerBySignatureReachesOnlyOurApp)
{
	NoDisplayHost noHost;
	TestApp* app = new TestApp;
	status_t status = B_ERROR;
	// The signature is written in lower case on purpose: matching ignores case, while GetAppInfo
	// below returns the spelling the application was created with.
	BMessenger bySignature("application/x-vnd.pictavo-test", -1, &status);
	EXPECT_EQ(status, B_OK);
	EXPECT_TRUE(bySignature == be_app_messenger);
	BMessenger other("application/x-vnd.Someone-Else", -1, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_FALSE(other.IsValid());

	app_info info;
	ASSERT_EQ(be_roster->GetAppInfo("application/x-vnd.Pictavo-Test", &info), B_OK);
	EXPECT_EQ(info.team, getpid());
	EXPECT_STREQ(info.signature, "application/x-vnd.Pictavo-Test");
	EXPECT_STREQ(info.ref.name, "test_app");
	EXPECT_TRUE(be_roster->IsRunning("application/x-vnd.Pictavo-Test"));
	EXPECT_NE(be_roster->GetAppInfo("application/x-vnd.Someone-Else", &info), B_OK);

	// Sent before the loop runs, so it waits in the queue ahead of the quit request that
	// ReadyToRun posts and is handled exactly once.
	be_app_messenger.SendMessage(B_ABOUT_REQUESTED);
	app->Run();
	EXPECT_EQ(app->fAbout, 1);
	delete app;
}

namespace {

// Runs the helper program in the folder cwd and returns what it wrote to standard output. The
// arguments go straight to execv with no shell between, so spaces and "$(...)" arrive unchanged. A
// helper that cannot start, or exits with anything but 0, fails the test.
std::string RunHelper(const std::vector<std::string>& arguments, const std::string& cwd)
{
	int pipes[2];
	EXPECT_EQ(pipe(pipes), 0);
	pid_t child = fork();
	if (child == 0) {
		dup2(pipes[1], 1);
		close(pipes[0]);
		if (chdir(cwd.c_str()) != 0)
			_exit(126);
		std::string program = std::string(BIN_DIR) + "/app_test_helper";
		std::vector<char*> argv{const_cast<char*>(program.c_str())};
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		execv(program.c_str(), argv.data());
		// Reached only when execv fails. _exit leaves without running the exit handlers or
		// flushing the buffers inherited from the test process.
		_exit(127);
	}
	// The parent's write end must be closed, or read() below would never see the end of the
	// output. Reading everything before waitpid keeps a helper with much output from blocking on a
	// full pipe.
	close(pipes[1]);
	std::string output;
	char buffer[4096];
	ssize_t got;
	while ((got = read(pipes[0], buffer, sizeof(buffer))) > 0)
		output.append(buffer, got);
	close(pipes[0]);
	int status = 0;
	waitpid(child, &status, 0);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
	return output;
}

std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

}

TEST(Application, CommandLinePathsArriveAsRefsBeforeReadyToRun)
{
	TestHome home;
	std::string folder = home.MakeFolder("pictures");
	// The space, semicolon and "$(...)" would be split or executed if the name ever passed through
	// a shell; it has to come back character for character.
	std::string odd = home.WriteFile("pictures/a b;$(echo x).jpg", "x");
	struct stat folderStat;
	ASSERT_EQ(stat(folder.c_str(), &folderStat), 0);

	std::string output = RunHelper({"pictures/a b;$(echo x).jpg", folder, "--not-a-path"}, home.Path());
	std::vector<std::string> lines = Lines(output);
	ASSERT_GE(lines.size(), 5u) << output;
	std::ostringstream expectedRef;
	// The device and inode expected are those of the containing folder, since an entry_ref names a
	// directory and a leaf in it.
	expectedRef << "ref\ta b;$(echo x).jpg\t" << odd << "\t" << folderStat.st_dev << "\t" << folderStat.st_ino;
	EXPECT_EQ(lines[0], expectedRef.str());
	// rfind with position 0 tests for a prefix; the folder's own device and inode numbers follow
	// and are left unchecked.
	EXPECT_EQ(lines[1].rfind("ref\tpictures\t" + folder + "\t", 0), 0u) << lines[1];
	// The count of 4 is the program and its three arguments. "--not-a-path" stays in argv but
	// produces no ref, so this line follows directly after the two refs.
	EXPECT_EQ(lines[2], "argv\t4\tpictures/a b;$(echo x).jpg\t" + folder + "\t--not-a-path");
	EXPECT_EQ(lines[3], "ready\tapp thread");
	EXPECT_EQ(lines[4].rfind("info\t1\tapplication/x-vnd.Pictavo-AppTestHelper\tapp_test_helper\t/", 0), 0u)
		<< lines[4];
	EXPECT_EQ(lines.back(), "returned");

	// Without arguments only the ready message comes.
	lines = Lines(RunHelper({}, home.Path()));
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[0], "ready\tapp thread");
}
