/*
 * Keeps message pointers in a deque, adding at the back and taking from the front, with one
 * recursive mutex in Storage guarding the deque. Each access to the deque takes that mutex itself,
 * so a thread that holds Lock() can still call the other methods while other threads wait. Lock()
 * also records the owner thread and nesting depth, which Unlock() and IsLocked() consult. Messages
 * still queued at destruction are deleted.
 */
#include <MessageQueue.h>

#include <app/private/LooperPrivate.h>

#include <Message.h>
#include <OS.h>

#include <algorithm>

BMessageQueue::BMessageQueue() : fStorage(std::make_unique<Storage>()) {}

BMessageQueue::~BMessageQueue()
{
	// The messages are swapped out under the mutex and deleted after its release, since their
	// destructors can run reply delivery that takes other locks.
	std::deque<BMessage*> left;
	{
		std::lock_guard<std::recursive_mutex> guard(fStorage->mutex);
		left.swap(fStorage->messages);
	}
	// Deleting an unanswered message tells a waiting sender that no reply will come.
	for (BMessage* message : left)
		delete message;
}

// Takes ownership of message; null is ignored. The notification wakes threads that wait on changed
// for new work.
void BMessageQueue::AddMessage(BMessage* message)
{
	if (message == nullptr)
		return;
	std::lock_guard<std::recursive_mutex> guard(fStorage->mutex);
	fStorage->messages.push_back(message);
	fStorage->changed.notify_all();
}

// Only unlinks the pointer and deletes nothing, so the caller owns the message again. A message
// that isn't queued is left alone.
void BMessageQueue::RemoveMessage(BMessage* message)
{
	std::lock_guard<std::recursive_mutex> guard(fStorage->mutex);
	auto found = std::find(fStorage->messages.begin(), fStorage->messages.end(), message);
	if (found != fStorage->messages.end())
		fStorage->messages.erase(found);
}

int32 BMessageQueue::CountMessages() const
{
	std::lock_guard<std::recursive_mutex> guard(fStorage->mutex);
	return static_cast<int32>(fStorage->messages.size());
}

bool BMessageQueue::IsEmpty() const
{
	return CountMessages() == 0;
}

// The message stays in the queue and is still owned by it. Hold Lock() while using the result, or
// another thread may take the message out and delete it.
BMessage* BMessageQueue::FindMessage(int32 index) const
{
	std::lock_guard<std::recursive_mutex> guard(fStorage->mutex);
	if (index < 0 || static_cast<size_t>(index) >= fStorage->messages.size())
		return nullptr;
	return fStorage->messages[index];
}

BMessage* BMessageQueue::FindMessage(uint32 what, int32 index) const
{
	std::lock_guard<std::recursive_mutex> guard(fStorage->mutex);
	for (BMessage* message : fStorage->messages) {
		// index drops only on a matching what, because && skips the decrement otherwise. For codes
		// A, B, A and index 1, the third message is returned.
		if (message->what == what && index-- == 0)
			return message;
	}
	return nullptr;
}

// Hands the oldest message to the caller, who must delete it; null means the queue is empty, as
// this never waits.
BMessage* BMessageQueue::NextMessage()
{
	std::lock_guard<std::recursive_mutex> guard(fStorage->mutex);
	if (fStorage->messages.empty())
		return nullptr;
	BMessage* message = fStorage->messages.front();
	fStorage->messages.pop_front();
	return message;
}

bool BMessageQueue::Lock()
{
	fStorage->mutex.lock();
	fStorage->lockOwner = find_thread(nullptr);
	fStorage->lockCount++;
	return true;
}

void BMessageQueue::Unlock()
{
	// A call from a thread that doesn't hold the lock does nothing, since unlocking a mutex owned
	// by another thread is undefined.
	if (fStorage->lockOwner != find_thread(nullptr) || fStorage->lockCount == 0)
		return;
	// The owner is cleared only at the outermost unlock, and before the mutex is released, so that
	// it can't overwrite the entry of the next owner.
	if (--fStorage->lockCount == 0)
		fStorage->lockOwner = -1;
	fStorage->mutex.unlock();
}

bool BMessageQueue::IsLocked() const
{
	return fStorage->lockOwner == find_thread(nullptr);
}
