// The lock checks of debug and sanitizer builds: a state-changing call of a window, a view or a looper made
// without the lock is reported with the call and the threads involved, the same call with the lock is not, and
// a test program stops at the first one.
#include "InterfaceTestSupport.h"

#include <Autolock.h>
#include <OS.h>

#include <app/private/LockCheck.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

class ReportRecorder {
public:
	ReportRecorder() { BPrivate::set_lock_check_observer(&ReportRecorder::Record, this); }
	~ReportRecorder() { BPrivate::set_lock_check_observer(NULL, NULL); }

	std::vector<std::string> Reports()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fReports;
	}

private:
	static void Record(const char* report, void* cookie)
	{
		ReportRecorder* self = static_cast<ReportRecorder*>(cookie);
		std::lock_guard<std::mutex> guard(self->fMutex);
		self->fReports.push_back(report);
	}

	std::mutex fMutex;
	std::vector<std::string> fReports;
};

// Runs call on a kit thread of the given name and waits for it.
thread_id RunOnThread(const char* name, std::function<void()> call)
{
	thread_id thread = spawn_thread(
		[](void* data) -> int32 {
			(*static_cast<std::function<void()>*>(data))();
			return 0;
		},
		name, B_NORMAL_PRIORITY, &call);
	resume_thread(thread);
	status_t ignored;
	wait_for_thread(thread, &ignored);
	return thread;
}

struct Call {
	const char* expected;  // in the report
	std::function<void(BWindow*, BView*)> make;
};

// State-changing calls of each kind: the window's own, its looper's, a view's state, drawing and tree.
const std::vector<Call>& Calls()
{
	static const std::vector<Call> calls = {
		{"BWindow::SetTitle", [](BWindow* w, BView*) { w->SetTitle("Test"); }},
		{"BWindow::MoveTo", [](BWindow* w, BView*) { w->MoveTo(100, 100); }},
		{"BWindow::SetSizeLimits", [](BWindow* w, BView*) { w->SetSizeLimits(10, 1000, 10, 1000); }},
		{"BWindow::Hide", [](BWindow* w, BView*) { w->Hide(); }},
		{"BWindow::Show", [](BWindow* w, BView*) { w->Show(); }},
		{"BLooper::SetPreferredHandler", [](BWindow* w, BView* v) { w->SetPreferredHandler(v); }},
		{"BView::SetHighColor", [](BWindow*, BView* v) { v->SetHighColor(10, 20, 30); }},
		{"BView::SetFont", [](BWindow*, BView* v) { v->SetFont(be_bold_font); }},
		{"BView::FillRect", [](BWindow*, BView* v) { v->FillRect(BRect(0, 0, 4, 4)); }},
		{"BView::DrawString", [](BWindow*, BView* v) { v->DrawString("x", BPoint(5, 15)); }},
		{"BView::Invalidate", [](BWindow*, BView* v) { v->Invalidate(); }},
		{"BView::ResizeTo", [](BWindow*, BView* v) { v->ResizeTo(v->Bounds().Width(), v->Bounds().Height() + 1); }},
		{"BView::AddChild", [](BWindow*, BView* v) { v->AddChild(new BView(BRect(0, 0, 9, 9), "child", 0, 0)); }},
	};
	return calls;
}

class LockCheckTest : public WindowTest {
protected:
	void SetUp() override
	{
		if (!BPrivate::lock_checks_built())
			GTEST_SKIP() << "this build does not check locks";
		WindowTest::SetUp();
	}
};

TEST_F(LockCheckTest, CallsWithoutTheLockAreReportedWithTheCallAndTheThreads)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	ReportRecorder recorder;
	// The test's thread holds the lock, so that the window's own thread stays out while the unlocked calls
	// run; they come from another thread, which does not hold it.
	{
		BAutolock lock(window);
		ASSERT_TRUE(lock.IsLocked());
		thread_id holder = find_thread(NULL);
		for (const Call& call : Calls()) {
			size_t before = recorder.Reports().size();
			thread_id caller = RunOnThread("unlocked caller", [&] { call.make(window, probe); });
			std::vector<std::string> reports = recorder.Reports();
			ASSERT_EQ(before + 1, reports.size()) << call.expected;
			const std::string& report = reports.back();
			EXPECT_NE(std::string::npos, report.find(call.expected)) << report;
			EXPECT_NE(std::string::npos, report.find("BWindow \"Test\"")) << report;
			EXPECT_NE(std::string::npos, report.find("thread " + std::to_string(caller) + " \"unlocked caller\" calls"))
				<< report;
			EXPECT_NE(std::string::npos, report.find("; thread " + std::to_string(holder) + " ")) << report;
			EXPECT_NE(std::string::npos, report.find(" holds it")) << report;
		}
	}

	// A looper that no thread holds says so.
	BLooper* looper = new BLooper("idle looper");
	looper->Run();
	BHandler* handler = new BHandler("handler");
	RunOnThread("unlocked caller", [&] { looper->AddHandler(handler); });
	std::vector<std::string> reports = recorder.Reports();
	ASSERT_FALSE(reports.empty());
	EXPECT_NE(std::string::npos, reports.back().find("BLooper::AddHandler")) << reports.back();
	EXPECT_NE(std::string::npos, reports.back().find("BLooper \"idle looper\"")) << reports.back();
	EXPECT_NE(std::string::npos, reports.back().find("nobody holds it")) << reports.back();
	looper->Lock();
	looper->RemoveHandler(handler);
	delete handler;
	looper->Quit();
}

TEST_F(LockCheckTest, CallsWithTheLockAndViewsOutsideWindowsAreNotReported)
{
	ProbeView* probe;
	BWindow* window = OpenWindow(100, 100, &probe);
	ReportRecorder recorder;
	{
		BAutolock lock(window);
		for (const Call& call : Calls())
			call.make(window, probe);
	}
	{
		// From another thread that locked the window, too.
		RunOnThread("locking caller", [&] {
			BAutolock lock(window);
			for (const Call& call : Calls())
				call.make(window, probe);
		});
	}
	// A view of no window belongs to whoever holds it.
	RunOnThread("loose view", [] {
		BView loose(BRect(0, 0, 9, 9), "loose", 0, 0);
		loose.SetHighColor(1, 2, 3);
		loose.FillRect(loose.Bounds());
		loose.ResizeTo(20, 20);
	});
	// The first Show() of a new window starts its thread, whoever calls it.
	BWindow* fresh = new BWindow(BRect(300, 100, 349, 149), "Fresh", B_TITLED_WINDOW, 0);
	fresh->Unlock();
	fresh->Show();
	EXPECT_TRUE(TestApp::WaitForIdle());
	EXPECT_EQ(std::vector<std::string>(), recorder.Reports());
	fresh->Lock();
	fresh->Quit();
}

TEST(LockCheckDeathTest, ATestProgramStopsAtTheFirstCallWithoutTheLock)
{
	if (!BPrivate::lock_checks_built())
		GTEST_SKIP() << "this build does not check locks";
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
		{
			BPrivate::set_lock_check_action(BPrivate::B_LOCK_CHECK_ABORT);
			BLooper* looper = new BLooper("unguarded");
			looper->Unlock();
			looper->AddHandler(new BHandler("handler"));
		},
		"BLooper::AddHandler.*BLooper \"unguarded\".*nobody holds it");
}

}
