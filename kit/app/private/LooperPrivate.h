// Kit-private: the insides of BLooper shared by the app kit's files, the process-wide registry that makes
// messengers safe, and the idle detection that the headless test driver uses.
//
// Lock order: registry mutex → a queue's mutex → the activity mutex. A looper's own lock (LooperLock) is never
// taken while the registry mutex is held.
#ifndef _KIT_LOOPER_PRIVATE_H
#define _KIT_LOOPER_PRIVATE_H

#include <Looper.h>
#include <MessageQueue.h>
#include <Messenger.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace BPrivate {

// be_app_messenger, read under the lock its writers take: the kit reads it on any thread.
BMessenger application_messenger();

}

struct ReplyRendezvous;

// A looper's recursive lock. It outlives the looper (shared by everyone who waits on it), so that a thread
// waiting to lock a looper that is being deleted wakes up and fails instead of touching freed memory.
struct LooperLock {
	std::mutex mutex;
	std::condition_variable released;
	thread_id owner = -1;
	int32 count = 0;
	int32 waiting = 0;
	bool dead = false;

	// With stoppable, a stop request for the calling thread ends the wait with B_INTERRUPTED (and a thread
	// already asked to stop never takes the lock).
	status_t Acquire(bigtime_t timeout, bool stoppable = false);
	void Release();
	// Releases every lock the calling thread holds and returns how many that were.
	int32 ReleaseAll();
	void Kill();
};

struct BMessageQueue::Storage {
	mutable std::recursive_mutex mutex;
	std::condition_variable_any changed;
	std::deque<BMessage*> messages;
	std::atomic<thread_id> lockOwner{-1};
	int32 lockCount = 0;
};

struct BLooper::Data {
	std::shared_ptr<LooperLock> lock = std::make_shared<LooperLock>();
	BMessageQueue queue;
	std::vector<BHandler*> handlers;
	BHandler* preferred = nullptr;
	BMessage* current = nullptr;
	std::string name;
	int32 priority = B_NORMAL_PRIORITY;
	thread_id thread = -1;
	bool deleteOnQuit = true;
	// Run on the looper's thread when its loop has ended, before anything is deleted.
	std::function<void()> onLoopEnd;
	std::atomic<bool> quitting{false};
	// Guarded by the queue's mutex: the thread runs, and it has work (a message, or drawing after one).
	bool running = false;
	bool busy = false;
};

// Process-wide map from tokens to handlers and loopers. A messenger holds only tokens, so it can never reach
// a dead object: every lookup happens under this mutex, and objects leave the map before they die.
struct AppRegistry {
	std::mutex mutex;
	int32 nextToken = 1;
	std::unordered_map<int32, BHandler*> handlers;
	std::unordered_map<int32, BLooper*> loopers;
	std::vector<BLooper*> looperOrder;
	std::unordered_map<thread_id, BLooper*> byThread;
};

AppRegistry& the_app_registry();

class BLooper::Private {
public:
	// Waits until no message is being posted, every running looper's queue is empty and none is dispatching
	// or drawing (its _QueueDrained hook has run after its last message). False when the deadline passed
	// first. Loopers that were never run do not count. Used by the headless test driver.
	static bool WaitForAllIdle(bigtime_t timeout);

	// Queues a copy of message for the looper and handler named by tokens (handler -1: preferred handler).
	// B_BAD_PORT_ID when the looper, or the handler, is gone or no longer belongs to that looper.
	static status_t Deliver(int32 looperToken, int32 handlerToken, const BMessage& message,
		const BMessenger& replyTo, std::shared_ptr<ReplyRendezvous> rendezvous, bool isReply);

	// Locks the looper of a token; B_BAD_PORT_ID when it is gone (also when it died while we waited).
	static status_t LockToken(int32 looperToken, bigtime_t timeout, BLooper** looper);
	static thread_id ThreadOfToken(int32 looperToken);

	// The application looper is deleted by its owner after Run(), not by its thread.
	static void SetDeleteOnQuit(BLooper* looper, bool deleteOnQuit) { looper->fData->deleteOnQuit = deleteOnQuit; }
	static bool IsRunning(BLooper* looper);
	static void SetLoopEndHook(BLooper* looper, std::function<void()> hook)
	{
		looper->fData->onLoopEnd = std::move(hook);
	}
	static bool IsQuitting(BLooper* looper) { return looper->fData->quitting; }
	// The message loop of a looper's thread.
	static int32 Loop(BLooper* looper);
	// Asks a running looper to end its loop without waiting (BApplication::Quit from another thread).
	static void PostQuit(BLooper* looper);
};

#endif
