/*
 * Builds a recursive lock with timeouts from a mutex and a condition variable. fMutex guards the
 * owner, depth and waiter count and is not kept while the lock is held; the holder is the thread
 * whose id is in fOwner, and -1 means free. Waiters sleep on fReleased until the holder's last
 * Unlock clears the owner.
 */
#include <Locker.h>

#include <OS.h>

#include <string.h>

#include <chrono>

BLocker::BLocker() : BLocker("some BLocker", true) {}
BLocker::BLocker(const char* name) : BLocker(name, true) {}
BLocker::BLocker(bool benaphoreStyle) : BLocker("some BLocker", benaphoreStyle) {}

BLocker::BLocker(const char* name, bool)
	: fOwner(-1), fCount(0), fWaiting(0)
{
	strncpy(fName, name != nullptr ? name : "", sizeof(fName) - 1);
	fName[sizeof(fName) - 1] = '\0';
}

BLocker::~BLocker() {}

bool BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	thread_id self = find_thread(nullptr);
	std::unique_lock<std::mutex> guard(fMutex);
	if (fOwner == self) {
		fCount++;
		return B_OK;
	}
	fWaiting++;
	auto available = [this] { return fOwner < 0; };
	if (timeout == B_INFINITE_TIMEOUT) {
		fReleased.wait(guard, available);
	} else if (!fReleased.wait_for(guard, std::chrono::microseconds(timeout > 0 ? timeout : 0), available)) {
		fWaiting--;
		// A timeout of zero or less tests once without sleeping, hence its own code.
		return timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	}
	fWaiting--;
	fOwner = self;
	fCount = 1;
	return B_OK;
}

void BLocker::Unlock()
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fOwner != find_thread(nullptr) || fCount <= 0)
		return;
	// Only the outermost Unlock frees the lock, and one waiter is woken because only one can take
	// it.
	if (--fCount == 0) {
		fOwner = -1;
		fReleased.notify_one();
	}
}

thread_id BLocker::LockingThread() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner;
}

bool BLocker::IsLocked() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner >= 0 && fOwner == find_thread(nullptr);
}

int32 BLocker::CountLocks() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount;
}

int32 BLocker::CountLockRequests() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount + fWaiting;
}
