// Kit-private thread calls.
#ifndef _THREAD_PRIVATE_H
#define _THREAD_PRIVATE_H

#include <condition_variable>
#include <mutex>

namespace BPrivate {

// Waits until every thread that has already returned, or is ending, has wholly ended (its thread-local data
// destroyed).
// The application calls it as it goes, so that no such thread is still ending while the program exits.
void join_finished_threads();
// The calling thread has done its work and only tears down (a looper whose loop ended): the joins above wait
// for it, briefly.
void note_thread_ending();

// While it lives, a stop request for the calling thread (kill_thread, request_thread_stop) notifies
// condition with mutex held, so that a wait on it can test is_stop_requested() and end. Create it before
// taking mutex: the stop request takes the thread's record first, then mutex. Threads the kit did not spawn
// are never asked to stop, and the waker does nothing for them.
class StopWaker {
public:
	StopWaker(std::mutex& mutex, std::condition_variable& condition);
	~StopWaker();

	StopWaker(const StopWaker&) = delete;
	StopWaker& operator=(const StopWaker&) = delete;

private:
	std::mutex* fPreviousMutex = nullptr;
	std::condition_variable* fPreviousCondition = nullptr;
	bool fRegistered = false;
};

}

#endif
