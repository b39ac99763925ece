// Threads of the platform on std::thread. A spawned thread waits, suspended, until resume_thread (or
// wait_for_thread) starts it; its record outlives it long enough for a late wait_for_thread to get the result.
#include <OS.h>

#include "private/ThreadPrivate.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ThreadExit {
	status_t status;
};

struct ThreadRecord {
	thread_id id = -1;
	std::string name;
	thread_func func = nullptr;
	void* data = nullptr;
	int32 priority = B_NORMAL_PRIORITY;
	std::atomic<bool> stopRequested{false};

	std::mutex mutex;
	// A wait that a stop request ends (BPrivate::StopWaker), guarded by mutex.
	std::mutex* wakeMutex = nullptr;
	std::condition_variable* wakeCondition = nullptr;
	std::condition_variable finished;
	enum State { kCreated, kRunning, kDone } state = kCreated;
	// Set when the thread has finished its work and only tears down (a looper whose loop has ended).
	bool ending = false;
	status_t exitValue = B_OK;

	// Joined once the thread is done, so that its thread-local data (Qt's among it) is gone before a waiter
	// goes on, and before the program tears down the libraries that data belongs to.
	std::thread handle;
	std::mutex joinMutex;

	~ThreadRecord()
	{
		if (handle.joinable())
			handle.detach();
	}
};

// Finished threads are remembered for a while so that wait_for_thread after the end still gets the result.
const size_t kRememberedFinished = 1024;

struct Registry {
	std::mutex mutex;
	std::map<thread_id, std::shared_ptr<ThreadRecord>> threads;
	std::deque<thread_id> finished;
	std::atomic<thread_id> nextId{1};
};

void JoinFinishedAtExit()
{
	BPrivate::join_finished_threads();
}

Registry& TheRegistry()
{
	// Never destroyed: threads may end during exit. A program without an application (a tool, a test)
	// still joins the threads that ended by themselves (a looper that quit) as it exits, so none is left
	// half torn down, unjoined, while the libraries go.
	static Registry* registry = [] {
		atexit(JoinFinishedAtExit);
		return new Registry;
	}();
	return *registry;
}

thread_local thread_id tCurrentId = -1;
thread_local std::shared_ptr<ThreadRecord> tCurrent;

std::shared_ptr<ThreadRecord> Lookup(thread_id id)
{
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	auto found = registry.threads.find(id);
	return found == registry.threads.end() ? nullptr : found->second;
}

void SetNativeName(const std::string& name)
{
	// Linux keeps 15 bytes of a thread's name; that is what ps -L and gdb show.
	pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

void Trampoline(std::shared_ptr<ThreadRecord> record)
{
	tCurrentId = record->id;
	tCurrent = record;
	SetNativeName(record->name);
	status_t result = B_OK;
	try {
		result = record->func(record->data);
	} catch (const ThreadExit& exit) {
		result = exit.status;
	}
	{
		std::lock_guard<std::mutex> guard(record->mutex);
		record->exitValue = result;
		record->state = ThreadRecord::kDone;
	}
	record->finished.notify_all();

	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	registry.finished.push_back(record->id);
	while (registry.finished.size() > kRememberedFinished) {
		registry.threads.erase(registry.finished.front());
		registry.finished.pop_front();
	}
	tCurrent.reset();
}

status_t Start(const std::shared_ptr<ThreadRecord>& record)
{
	std::lock_guard<std::mutex> guard(record->mutex);
	if (record->state != ThreadRecord::kCreated)
		return B_BAD_THREAD_STATE;
	try {
		record->handle = std::thread(Trampoline, record);
	} catch (...) {
		return B_NO_MORE_THREADS;
	}
	record->state = ThreadRecord::kRunning;
	return B_OK;
}

// Only for a record seen in state kDone (under its mutex), which orders this after Start's handle.
void Join(const std::shared_ptr<ThreadRecord>& record)
{
	std::lock_guard<std::mutex> guard(record->joinMutex);
	if (record->handle.joinable() && record->handle.get_id() != std::this_thread::get_id())
		record->handle.join();
}

}

namespace BPrivate {

StopWaker::StopWaker(std::mutex& mutex, std::condition_variable& condition)
{
	std::shared_ptr<ThreadRecord> record = tCurrent;
	if (!record)
		return;
	std::lock_guard<std::mutex> guard(record->mutex);
	fPreviousMutex = record->wakeMutex;
	fPreviousCondition = record->wakeCondition;
	record->wakeMutex = &mutex;
	record->wakeCondition = &condition;
	fRegistered = true;
}

StopWaker::~StopWaker()
{
	if (!fRegistered || !tCurrent)
		return;
	std::lock_guard<std::mutex> guard(tCurrent->mutex);
	tCurrent->wakeMutex = fPreviousMutex;
	tCurrent->wakeCondition = fPreviousCondition;
}

void note_thread_ending()
{
	std::shared_ptr<ThreadRecord> record = tCurrent;
	if (!record)
		return;
	std::lock_guard<std::mutex> guard(record->mutex);
	record->ending = true;
}

void join_finished_threads()
{
	std::vector<std::shared_ptr<ThreadRecord>> records;
	{
		Registry& registry = TheRegistry();
		std::lock_guard<std::mutex> guard(registry.mutex);
		for (const auto& entry : registry.threads)
			records.push_back(entry.second);
	}
	// A thread that is only tearing down (a window that quit just now) is waited for too, so that it does not
	// end while the program exits; the bound covers a teardown that waits for the exiting thread.
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
	for (const auto& record : records) {
		bool done;
		{
			std::unique_lock<std::mutex> guard(record->mutex);
			if (record->ending && record->id != tCurrentId) {
				record->finished.wait_until(guard, deadline,
					[&] { return record->state == ThreadRecord::kDone; });
			}
			done = record->state == ThreadRecord::kDone;
		}
		if (done)
			Join(record);
	}
}

}

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
	if (func == nullptr)
		return B_BAD_VALUE;
	auto record = std::make_shared<ThreadRecord>();
	Registry& registry = TheRegistry();
	record->id = registry.nextId++;
	record->name = name != nullptr ? name : "unnamed thread";
	record->func = func;
	record->data = data;
	record->priority = priority;
	std::lock_guard<std::mutex> guard(registry.mutex);
	registry.threads[record->id] = record;
	return record->id;
}

status_t resume_thread(thread_id thread)
{
	std::shared_ptr<ThreadRecord> record = Lookup(thread);
	if (!record)
		return B_BAD_THREAD_ID;
	return Start(record);
}

status_t wait_for_thread(thread_id thread, status_t* returnValue)
{
	std::shared_ptr<ThreadRecord> record = Lookup(thread);
	if (!record)
		return B_BAD_THREAD_ID;
	if (record->id == find_thread(nullptr))
		return B_DONT_DO_THAT;
	Start(record);  // waiting on a thread that was never resumed starts it, as on the platform
	std::unique_lock<std::mutex> guard(record->mutex);
	record->finished.wait(guard, [&] { return record->state == ThreadRecord::kDone; });
	if (returnValue != nullptr)
		*returnValue = record->exitValue;
	guard.unlock();
	Join(record);
	return B_OK;
}

status_t request_thread_stop(thread_id thread)
{
	std::shared_ptr<ThreadRecord> record = Lookup(thread);
	if (!record)
		return B_BAD_THREAD_ID;
	record->stopRequested = true;
	std::lock_guard<std::mutex> guard(record->mutex);
	// Taking the waiter's mutex after setting the flag means the waiter either sees the flag before it
	// sleeps or is asleep and gets the notification: no stop request is lost.
	if (record->wakeMutex != nullptr) {
		std::lock_guard<std::mutex> wakeGuard(*record->wakeMutex);
		record->wakeCondition->notify_all();
	}
	return record->state == ThreadRecord::kDone ? status_t(B_BAD_THREAD_ID) : status_t(B_OK);
}

status_t kill_thread(thread_id thread)
{
	// A thread that was never started is simply never started.
	std::shared_ptr<ThreadRecord> record = Lookup(thread);
	if (record) {
		std::lock_guard<std::mutex> guard(record->mutex);
		if (record->state == ThreadRecord::kCreated) {
			record->stopRequested = true;
			record->state = ThreadRecord::kDone;
			record->exitValue = B_INTERRUPTED;
			record->finished.notify_all();
			return B_OK;
		}
	}
	return request_thread_stop(thread);
}

bool is_stop_requested(void)
{
	return tCurrent && tCurrent->stopRequested.load();
}

status_t rename_thread(thread_id thread, const char* newName)
{
	std::shared_ptr<ThreadRecord> record = Lookup(thread);
	if (!record || newName == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> guard(record->mutex);
	record->name = newName;
	if (thread == find_thread(nullptr))
		SetNativeName(record->name);
	return B_OK;
}

status_t set_thread_priority(thread_id thread, int32 newPriority)
{
	std::shared_ptr<ThreadRecord> record = Lookup(thread);
	if (!record)
		return B_BAD_THREAD_ID;
	int32 old = record->priority;
	record->priority = newPriority;
	return old;
}

void exit_thread(status_t status)
{
	throw ThreadExit{status};
}

thread_id find_thread(const char* name)
{
	if (name == nullptr) {
		// Threads the kit did not spawn (the main thread, the display's helpers) get an id on first use.
		if (tCurrentId < 0)
			tCurrentId = TheRegistry().nextId++;
		return tCurrentId;
	}
	Registry& registry = TheRegistry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	for (auto& [id, record] : registry.threads) {
		std::lock_guard<std::mutex> recordGuard(record->mutex);
		if (record->state != ThreadRecord::kDone && record->name == name)
			return id;
	}
	return B_NAME_NOT_FOUND;
}

status_t get_thread_info(thread_id thread, thread_info* info)
{
	std::shared_ptr<ThreadRecord> record = Lookup(thread);
	if (!record || info == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard<std::mutex> guard(record->mutex);
	if (record->state == ThreadRecord::kDone)
		return B_BAD_THREAD_ID;
	info->thread = record->id;
	info->team = current_team();
	strncpy(info->name, record->name.c_str(), B_OS_NAME_LENGTH - 1);
	info->name[B_OS_NAME_LENGTH - 1] = '\0';
	info->state = record->state == ThreadRecord::kCreated ? B_THREAD_SUSPENDED : B_THREAD_RUNNING;
	info->priority = record->priority;
	return B_OK;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds > 0)
		std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
	return B_OK;
}

status_t snooze_until(bigtime_t time, int)
{
	return snooze(time - system_time());
}

bigtime_t system_time(void)
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

uint32 real_time_clock(void)
{
	return static_cast<uint32>(::time(nullptr));
}

bigtime_t real_time_clock_usecs(void)
{
	timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

team_id current_team(void)
{
	return static_cast<team_id>(getpid());
}

status_t get_system_info(system_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	info->cpu_count = static_cast<int32>(std::thread::hardware_concurrency());
	long pages = sysconf(_SC_PHYS_PAGES);
	long available = sysconf(_SC_AVPHYS_PAGES);
	info->max_pages = pages;
	info->used_pages = pages - available;
	return B_OK;
}

int32 atomic_add(int32* value, int32 addValue) { return __atomic_fetch_add(value, addValue, __ATOMIC_SEQ_CST); }
int32 atomic_and(int32* value, int32 andValue) { return __atomic_fetch_and(value, andValue, __ATOMIC_SEQ_CST); }
int32 atomic_or(int32* value, int32 orValue) { return __atomic_fetch_or(value, orValue, __ATOMIC_SEQ_CST); }
int32 atomic_get(int32* value) { return __atomic_load_n(value, __ATOMIC_SEQ_CST); }
int32 atomic_set(int32* value, int32 newValue) { return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST); }
int64 atomic_add64(int64* value, int64 addValue) { return __atomic_fetch_add(value, addValue, __ATOMIC_SEQ_CST); }
int64 atomic_get64(int64* value) { return __atomic_load_n(value, __ATOMIC_SEQ_CST); }
int64 atomic_set64(int64* value, int64 newValue) { return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST); }
