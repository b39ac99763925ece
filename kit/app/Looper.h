// A looper runs a message loop on a thread of its own, guarded by one recursive lock. It dispatches each
// message to its target handler with the lock held; other threads lock it before touching its state.
#ifndef _LOOPER_H
#define _LOOPER_H

#include <Handler.h>
#include <List.h>
#include <OS.h>

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

class BMessage;
class BMessageQueue;

class BLooper : public BHandler {
public:
	BLooper(const char* name = NULL, int32 priority = B_NORMAL_PRIORITY,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	virtual ~BLooper();

	// Posting. PostMessage(message) targets the looper itself; with a handler argument of NULL the message goes
	// to the preferred handler (the looper itself when none is set). The handler must belong to this looper
	// (else B_MISMATCHED_VALUES). The looper copies the message; the caller keeps its own.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = NULL);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = NULL);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	BMessage* CurrentMessage() const;
	BMessage* DetachCurrentMessage();
	BMessageQueue* MessageQueue() const;
	bool IsMessageWaiting() const;

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;
	BHandler* PreferredHandler() const;
	void SetPreferredHandler(BHandler* handler);

	// Starts the thread (the looper is locked by its creator until Run) and returns its id.
	virtual thread_id Run();
	// Ends the loop and deletes the looper. Called with the looper locked. From the looper's own thread it
	// returns, and the looper is deleted once the current message has been handled; from another thread it
	// waits until the looper's thread has ended. A looper that never ran is deleted at once.
	virtual void Quit();
	virtual bool QuitRequested();

	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	// Kit extension: locks like Lock(), unless the calling thread is asked to stop (kill_thread) before or
	// while it waits. A worker that the lock's holder may stop and wait for takes the lock this way: B_OK,
	// B_INTERRUPTED once asked to stop (the lock is not held), B_BAD_VALUE when the looper is gone.
	status_t LockUnlessStopped();
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;
	int32 CountLockRequests() const;

	thread_id Thread() const;
	team_id Team() const;
	static BLooper* LooperForThread(thread_id thread);

protected:
	// Kit hook: the queue has just become empty and the thread is about to wait (windows draw here).
	virtual void _QueueDrained();
	// Kit hook: the next message, or NULL when the looper should quit. The default blocks on the queue.
	BMessage* _NextMessage(bigtime_t timeout);

public:
	class Private;

private:
	friend class Private;
	struct Data;
	Data* fData;
};

#endif
