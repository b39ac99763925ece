// Counting semaphores of the platform; deleting one wakes its waiters with B_BAD_SEM_ID.
#include <OS.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Maps ids to shared records, each with its own mutex, condition and count. A call on an existing
// id looks it up under the registry lock, lets that lock go and then works under the record's
// mutex, so a thread asleep on one semaphore holds up no other. Acquiring sleeps until the whole
// count asked for is there; releasing and deleting wake the sleepers to look again.
struct Semaphore {
	std::mutex mutex;
	std::condition_variable changed;
	int32 count = 0;
	bool deleted = false;
};

std::mutex sSemaphoresLock;
std::map<sem_id, std::shared_ptr<Semaphore>> sSemaphores;
sem_id sNextSemaphore = 1;

// The returned reference keeps the record alive for a thread still waiting on it after delete_sem
// has erased it from the map.
std::shared_ptr<Semaphore> Find(sem_id id)
{
	std::lock_guard<std::mutex> guard(sSemaphoresLock);
	auto found = sSemaphores.find(id);
	return found == sSemaphores.end() ? nullptr : found->second;
}

}

sem_id create_sem(int32 count, const char*)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto semaphore = std::make_shared<Semaphore>();
	semaphore->count = count;
	std::lock_guard<std::mutex> guard(sSemaphoresLock);
	sem_id id = sNextSemaphore++;
	sSemaphores[id] = semaphore;
	return id;
}

status_t delete_sem(sem_id id)
{
	std::shared_ptr<Semaphore> semaphore;
	{
		std::lock_guard<std::mutex> guard(sSemaphoresLock);
		auto found = sSemaphores.find(id);
		if (found == sSemaphores.end())
			return B_BAD_SEM_ID;
		semaphore = found->second;
		sSemaphores.erase(found);
	}
	std::lock_guard<std::mutex> guard(semaphore->mutex);
	semaphore->deleted = true;
	semaphore->changed.notify_all();
	return B_OK;
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
	std::shared_ptr<Semaphore> semaphore = Find(id);
	if (!semaphore)
		return B_BAD_SEM_ID;
	if (count <= 0)
		return B_BAD_VALUE;
	std::unique_lock<std::mutex> guard(semaphore->mutex);
	auto ready = [&] { return semaphore->deleted || semaphore->count >= count; };
	if ((flags & (B_RELATIVE_TIMEOUT | B_ABSOLUTE_TIMEOUT)) != 0 && timeout != B_INFINITE_TIMEOUT) {
		// A deadline of 5000 at system time 3000 leaves 2000 microseconds to wait. With no time
		// left the call tries once without sleeping and gives B_WOULD_BLOCK, not B_TIMED_OUT.
		if (flags & B_ABSOLUTE_TIMEOUT)
			timeout -= system_time();
		if (timeout <= 0) {
			if (!ready())
				return B_WOULD_BLOCK;
		} else if (!semaphore->changed.wait_for(guard, std::chrono::microseconds(timeout), ready)) {
			return B_TIMED_OUT;
		}
	} else {
		semaphore->changed.wait(guard, ready);
	}
	// Checked before taking the count, as ready() also holds for a deleted semaphore whose count
	// is too small.
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	semaphore->count -= count;
	return B_OK;
}

status_t acquire_sem(sem_id id)
{
	return acquire_sem_etc(id, 1, 0, B_INFINITE_TIMEOUT);
}

status_t release_sem_etc(sem_id id, int32 count, uint32)
{
	std::shared_ptr<Semaphore> semaphore = Find(id);
	if (!semaphore)
		return B_BAD_SEM_ID;
	if (count <= 0)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> guard(semaphore->mutex);
	semaphore->count += count;
	// Waiters may want different counts: after a release of 1, waking only one that needs 3 could
	// leave another that needs 1 asleep.
	semaphore->changed.notify_all();
	return B_OK;
}

status_t release_sem(sem_id id)
{
	return release_sem_etc(id, 1, 0);
}

status_t get_sem_count(sem_id id, int32* count)
{
	std::shared_ptr<Semaphore> semaphore = Find(id);
	if (!semaphore || count == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard<std::mutex> guard(semaphore->mutex);
	*count = semaphore->count;
	return B_OK;
}
