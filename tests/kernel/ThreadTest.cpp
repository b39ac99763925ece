/*
 * Exercises the kernel kit's calls for threads, semaphores and add-on images. The thread tests
 * spawn small functions and read their return values back through wait_for_thread(), which also
 * tells them when shared data may be checked. A spawned thread starts suspended, so
 * resume_thread() has to come before the wait. Results that a return value can't carry go through
 * an atomic counter, an atomic flag or a static string.
 */
#include <OS.h>
#include <image.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

namespace {

int32 ReturnData(void* data)
{
	// The number travels in the pointer itself, so nothing is allocated or shared: 42 goes in as a
	// void* and comes back as 42.
	return static_cast<int32>(reinterpret_cast<intptr_t>(data));
}

int32 RunUntilStopped(void* data)
{
	auto* rounds = static_cast<std::atomic<int>*>(data);
	while (!is_stop_requested()) {
		(*rounds)++;
		snooze(1000);
	}
	// A result of 7 proves that the loop saw the request and the function returned by itself.
	return 7;
}

std::string NativeName(thread_id)
{
	char name[32] = {};
	// Reads the name of the calling thread, whatever id is passed, so it has to run on the thread
	// being tested.
	pthread_getname_np(pthread_self(), name, sizeof(name));
	return name;
}

}

TEST(Thread, SpawnedThreadWaitsForResumeAndReturnsItsResult)
{
	thread_id thread = spawn_thread(ReturnData, "returner", B_NORMAL_PRIORITY, reinterpret_cast<void*>(42));
	ASSERT_GT(thread, 0);
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.state, B_THREAD_SUSPENDED);
	EXPECT_STREQ(info.name, "returner");
	EXPECT_EQ(resume_thread(thread), B_OK);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 42);
	// A late wait still gets the result.
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 42);
	EXPECT_EQ(wait_for_thread(-5, &result), B_BAD_THREAD_ID);
}

TEST(Thread, KillRequestsAStopThatTheThreadObserves)
{
	std::atomic<int> rounds{0};
	thread_id thread = spawn_thread(RunUntilStopped, "DirLooper", B_NORMAL_PRIORITY, &rounds);
	resume_thread(thread);
	bigtime_t deadline = system_time() + 30000000;
	while (rounds < 3 && system_time() < deadline)
		snooze(1000);
	// Three rounds prove that the thread is inside its loop before the stop is requested.
	ASSERT_GE(rounds, 3);
	EXPECT_EQ(find_thread("DirLooper"), thread);
	EXPECT_EQ(kill_thread(thread), B_OK);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 7);
	EXPECT_EQ(find_thread("DirLooper"), B_NAME_NOT_FOUND);
	EXPECT_FALSE(is_stop_requested());
}

namespace {

// Thread-local data that takes a while to go, as Qt's per-thread data does at a thread's end.
std::atomic<bool> sSlowDataGone{false};

struct SlowThreadData {
	~SlowThreadData()
	{
		// The flag is set 100 ms after teardown starts, so a wait that ended with the function's
		// return would still find it false.
		snooze(100000);
		sSlowDataGone = true;
	}
};

int32 UseSlowThreadData(void*)
{
	thread_local SlowThreadData data;
	(void)data;
	return 3;
}

}

TEST(Thread, WaitReturnsOnceTheThreadHasWhollyEnded)
{
	// A waiter that goes on (or a program that exits) while the thread still tears down its thread-local
	// data races that teardown.
	sSlowDataGone = false;
	thread_id thread = spawn_thread(UseSlowThreadData, "slow data", B_NORMAL_PRIORITY, nullptr);
	ASSERT_EQ(resume_thread(thread), B_OK);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 3);
	EXPECT_TRUE(sSlowDataGone);
}

TEST(Thread, NativeNameIsVisibleToTheSystem)
{
	// Static, because a lambda without captures is needed to convert to a plain function pointer.
	static std::string seen;
	thread_id thread = spawn_thread([](void*) -> int32 {
		seen = NativeName(find_thread(nullptr));
		return 0;
	}, "TumbnailWorker", B_NORMAL_PRIORITY, nullptr);
	resume_thread(thread);
	wait_for_thread(thread, nullptr);
	EXPECT_EQ(seen, "TumbnailWorker");
}

TEST(Semaphore, CountsAndTimesOut)
{
	sem_id sem = create_sem(1, "test");
	ASSERT_GT(sem, 0);
	EXPECT_EQ(acquire_sem(sem), B_OK);
	// The count is 0 by now, so this waits its 10 ms and gives up.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 10000), B_TIMED_OUT);
	EXPECT_EQ(release_sem(sem), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(delete_sem(sem), B_OK);
	EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
}

TEST(AddOn, NotAnAddOnIsRefused)
{
	std::string path = testing::TempDir() + "/not-an-add-on.effect";
	// The temporary stream is closed at the end of this statement, so the text is on disk before
	// the load.
	std::ofstream(path) << "just text";
	EXPECT_LT(load_add_on(path.c_str()), 0);
	EXPECT_LT(load_add_on("/nonexistent/file"), 0);
	void* symbol = nullptr;
	EXPECT_EQ(get_image_symbol(12345, "ReturnPlugin", B_SYMBOL_TYPE_TEXT, &symbol), B_BAD_IMAGE_ID);
}
