// BLooper: a message loop on a thread of its own, the process-wide handler registry, and idle detection.
#include <Looper.h>

#include <app/private/LockCheck.h>
#include <app/private/LooperPrivate.h>
#include <app/private/MessageDelivery.h>
#include <kernel/private/ThreadPrivate.h>

#include <Application.h>
#include <Message.h>
#include <Messenger.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace {

// Idle detection: posts in flight and an epoch that every post and every start of a looper advances. A
// waiter that sees no post in flight, every looper idle, and the same epoch before and after its look knows
// that nothing happened in between.
struct Activity {
	std::mutex mutex;
	std::condition_variable changed;
	// Posts that are between BeginPost() and EndPost(); above zero, a message may be on its way
	// without being in a queue yet.
	int32 posting = 0;
	uint64 epoch = 0;
};

Activity& TheActivity()
{
	static Activity* activity = new Activity;  // never destroyed: loopers may end during exit
	return *activity;
}

// Must be paired with EndPost(), also when the post fails, or posting stays above zero and
// WaitForAllIdle() never succeeds again.
void BeginPost()
{
	Activity& activity = TheActivity();
	std::lock_guard<std::mutex> guard(activity.mutex);
	activity.posting++;
	activity.epoch++;
}

void EndPost()
{
	Activity& activity = TheActivity();
	std::lock_guard<std::mutex> guard(activity.mutex);
	activity.posting--;
	activity.changed.notify_all();
}

// Changes no counter; it only makes a waiter in WaitForAllIdle() look again.
void NotifyIdle()
{
	Activity& activity = TheActivity();
	std::lock_guard<std::mutex> guard(activity.mutex);
	activity.changed.notify_all();
}

int32 LoopEntry(void* data);

}

AppRegistry& the_app_registry()
{
	static AppRegistry* registry = new AppRegistry;  // never destroyed, for the same reason
	return *registry;
}

// #pragma mark - LooperLock

status_t LooperLock::Acquire(bigtime_t timeout, bool stoppable)
{
	thread_id self = find_thread(nullptr);
	// Declared before guard, so it is destroyed only after guard has released the mutex.
	std::optional<BPrivate::StopWaker> waker;
	if (stoppable)
		waker.emplace(mutex, released);
	std::unique_lock<std::mutex> guard(mutex);
	if (dead)
		return B_BAD_VALUE;
	// Tested before the recursion case, so even a thread that holds the lock already gets
	// B_INTERRUPTED once it is asked to stop; its count stays as it was.
	if (stoppable && is_stop_requested())
		return B_INTERRUPTED;
	if (owner == self) {
		count++;
		return B_OK;
	}
	waiting++;
	// A waiter wakes for a free lock, for a dead one, or, if stoppable, for a stop request. The
	// checks after the wait sort out which it was, with dead first.
	auto available = [this, stoppable] { return owner < 0 || dead || (stoppable && is_stop_requested()); };
	bool got = true;
	if (timeout == B_INFINITE_TIMEOUT)
		released.wait(guard, available);
	else
		got = released.wait_for(guard, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)), available);
	waiting--;
	if (dead)
		return B_BAD_VALUE;
	if (stoppable && is_stop_requested()) {
		// Another waiter may have been passed over by the notification that woke us.
		if (owner < 0)
			released.notify_one();
		return B_INTERRUPTED;
	}
	// With the lock held elsewhere, a timeout of 0 gives B_WOULD_BLOCK at once, while 5000 gives
	// B_TIMED_OUT after 5 milliseconds.
	if (!got)
		return timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	owner = self;
	count = 1;
	return B_OK;
}

void LooperLock::Release()
{
	std::lock_guard<std::mutex> guard(mutex);
	// A release by a thread that is not the owner is ignored.
	if (owner != find_thread(nullptr) || count <= 0)
		return;
	// Only the outermost release frees the lock: after two acquisitions the count goes from 2 to 1
	// and the thread still owns it. One waiter is enough to wake, as only one can become the
	// owner.
	if (--count == 0) {
		owner = -1;
		released.notify_one();
	}
}

// Gives up all levels of a recursive lock at once and returns how many there were, or 0 when the
// caller is not the owner.
int32 LooperLock::ReleaseAll()
{
	std::lock_guard<std::mutex> guard(mutex);
	if (owner != find_thread(nullptr))
		return 0;
	int32 held = count;
	count = 0;
	owner = -1;
	released.notify_one();
	return held;
}

// Makes every waiting and later Acquire() fail with B_BAD_VALUE. Whoever holds a shared pointer to
// this lock can still call it after the looper is gone.
void LooperLock::Kill()
{
	std::lock_guard<std::mutex> guard(mutex);
	dead = true;
	released.notify_all();
}

// #pragma mark - construction

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
	: BHandler(name), fData(new Data)
{
	fData->name = name != nullptr ? name : "looper";
	fData->priority = priority;
	// As on the platform, the creating thread holds the lock until Run().
	fData->lock->Acquire(B_INFINITE_TIMEOUT);
	// From here on the looper can be found by its token. It is entry 0 of its own handler list, so
	// HandlerAt(0) returns the looper itself.
	AppRegistry& registry = the_app_registry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	registry.loopers[_Token()] = this;
	registry.looperOrder.push_back(this);
	fData->handlers.push_back(this);
	_SetLooper(this);
}

BLooper::~BLooper()
{
	{
		// Unregistering comes first: Deliver(), LockToken() and WaitForAllIdle() reach fData
		// through the registry under this mutex, so none of them can find the looper once fData is
		// deleted below.
		AppRegistry& registry = the_app_registry();
		std::lock_guard<std::mutex> guard(registry.mutex);
		registry.loopers.erase(_Token());
		registry.looperOrder.erase(std::remove(registry.looperOrder.begin(), registry.looperOrder.end(), this),
			registry.looperOrder.end());
		if (fData->thread >= 0) {
			auto found = registry.byThread.find(fData->thread);
			// The entry is erased only if it still names this looper.
			if (found != registry.byThread.end() && found->second == this)
				registry.byThread.erase(found);
		}
		// Handlers stay alive (their owners delete them); they just no longer belong here.
		for (BHandler* handler : fData->handlers) {
			if (handler != this)
				handler->_SetLooper(nullptr);
		}
		fData->handlers.clear();
	}
	{
		// The inner scope ends the guard before fData, which contains this mutex, is deleted.
		std::lock_guard<std::recursive_mutex> guard(fData->queue._Storage().mutex);
		fData->running = false;
		fData->busy = false;
	}
	NotifyIdle();
	// Wakes the threads still waiting for the lock; they return B_BAD_VALUE instead of waiting for
	// a looper that no longer exists.
	fData->lock->Kill();
	delete fData;
	_SetLooper(nullptr);
}

// #pragma mark - posting

status_t BLooper::PostMessage(uint32 command)
{
	// A message on the stack will do, since Deliver() queues a copy.
	BMessage message(command);
	return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message)
{
	// Names this looper as the handler explicitly. A null handler would mean the preferred handler
	// instead.
	return PostMessage(message, this, nullptr);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// A token of -1 leaves the choice to ResolveTarget(), which picks the preferred handler when
	// the message is dispatched, not when it is posted.
	int32 handlerToken = -1;
	if (handler != nullptr) {
		if (handler->Looper() != this)
			return B_MISMATCHED_VALUES;
		handlerToken = handler->_Token();
	}
	// Without a replyTo, replies go to the application's messenger.
	BMessenger replyMessenger = replyTo != nullptr ? BMessenger(replyTo) : BPrivate::application_messenger();
	return Private::Deliver(_Token(), handlerToken, *message, replyMessenger, nullptr, false);
}

// Works with tokens instead of pointers, so a looper or handler deleted in the meantime yields
// B_BAD_PORT_ID and is never touched.
status_t BLooper::Private::Deliver(int32 looperToken, int32 handlerToken, const BMessage& message,
	const BMessenger& replyTo, std::shared_ptr<ReplyRendezvous> rendezvous, bool isReply)
{
	// Copy before taking any lock: messages can be large.
	auto copy = std::make_unique<BMessage>(message);
	BMessage::Delivery& delivery = copy->_MakeDelivery();
	delivery.handlerToken = handlerToken;
	delivery.replyTo = replyTo;
	delivery.replySlot = rendezvous ? std::make_shared<ReplySlot>(std::move(rendezvous)) : nullptr;
	delivery.delivered = false;
	delivery.isReply = isReply;

	// Covers the whole time until the message is queued, so that an idle waiter cannot take the
	// gap for silence.
	BeginPost();
	status_t status = B_OK;
	{
		AppRegistry& registry = the_app_registry();
		// Held across lookup and AddMessage(): ~BLooper needs the same mutex to unregister, so the
		// looper cannot vanish in between.
		std::lock_guard<std::mutex> guard(registry.mutex);
		auto looper = registry.loopers.find(looperToken);
		if (looper == registry.loopers.end()) {
			status = B_BAD_PORT_ID;
		} else if (handlerToken >= 0) {
			auto handler = registry.handlers.find(handlerToken);
			if (handler == registry.handlers.end() || handler->second->Looper() != looper->second)
				status = B_BAD_PORT_ID;
		}
		// The queue takes over the copy. After a failure it stays with the unique_ptr, which
		// deletes it on return.
		if (status == B_OK)
			looper->second->fData->queue.AddMessage(copy.release());
	}
	EndPost();
	return status;
}

// #pragma mark - dispatching

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Only a quit request aimed at the looper itself is handled here; one aimed at another handler
	// goes to its MessageReceived(). The answer is sent before Quit(), while the message is still
	// current.
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		bool quit = QuitRequested();
		if (message->IsSourceWaiting()) {
			BMessage reply(B_REPLY);
			reply.AddBool("result", quit);
			message->SendReply(&reply);
		}
		if (quit)
			Quit();
		return;
	}
	if (handler != nullptr)
		handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::CurrentMessage() const
{
	return fData->current;
}

BMessage* BLooper::DetachCurrentMessage()
{
	// The caller becomes the owner. Clearing current is how Loop() notices that it must not delete
	// the message; a second call returns null.
	BMessage* message = fData->current;
	fData->current = nullptr;
	return message;
}

BMessageQueue* BLooper::MessageQueue() const
{
	return &fData->queue;
}

bool BLooper::IsMessageWaiting() const
{
	return !fData->queue.IsEmpty();
}

void BLooper::_QueueDrained() {}

// Removes the next message and hands it to the caller, who must delete it. Null means the wait
// timed out or the looper is quitting with nothing queued; messages still queued are returned even
// while quitting.
BMessage* BLooper::_NextMessage(bigtime_t timeout)
{
	BMessageQueue::Storage& storage = fData->queue._Storage();
	std::unique_lock<std::recursive_mutex> guard(storage.mutex);
	auto ready = [&] { return !storage.messages.empty() || fData->quitting; };
	if (timeout == B_INFINITE_TIMEOUT)
		storage.changed.wait(guard, ready);
	else if (!storage.changed.wait_for(guard, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)), ready))
		return nullptr;
	if (storage.messages.empty())
		return nullptr;
	BMessage* message = storage.messages.front();
	storage.messages.pop_front();
	return message;
}

namespace {

// The handler a queued message goes to, or null when its target is gone. Called with the looper locked.
BHandler* ResolveTarget(BLooper* looper, BMessage* message)
{
	BMessage::Delivery* delivery = message->_Delivery();
	int32 token = delivery != nullptr ? delivery->handlerToken : -1;
	if (token < 0) {
		BHandler* preferred = looper->PreferredHandler();
		return preferred != nullptr ? preferred : looper;
	}
	AppRegistry& registry = the_app_registry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	// The handler may have been deleted or moved to another looper since the post, so the token is
	// resolved again now. Null makes Loop() drop the message.
	auto found = registry.handlers.find(token);
	if (found == registry.handlers.end() || found->second->Looper() != looper)
		return nullptr;
	return found->second;
}

}

// Each round gives _QueueDrained() a turn if the queue is empty, waits for a message, then
// dispatches it with the looper locked. The storage mutex is never held while taking the looper
// lock, because a thread that has the looper locked may need the queue in order to post.
int32 BLooper::Private::Loop(BLooper* looper)
{
	BLooper::Data* data = looper->fData;
	BMessageQueue::Storage& storage = data->queue._Storage();
	// A looper that quits from its own thread keeps its lock to the end, so that nobody waiting for the lock
	// can slip in between the last message and the deletion.
	bool locked = false;
	for (;;) {
		bool empty;
		{
			std::lock_guard<std::recursive_mutex> guard(storage.mutex);
			empty = storage.messages.empty();
		}
		if (empty) {
			looper->Lock();
			looper->_QueueDrained();
			// The hook itself may have called Quit(), so this is tested while the lock is still
			// held.
			if (data->quitting) {
				locked = true;
				break;
			}
			looper->Unlock();
		}

		std::unique_ptr<BMessage> message;
		{
			std::unique_lock<std::recursive_mutex> guard(storage.mutex);
			while (storage.messages.empty() && !data->quitting) {
				// The looper counts as idle only here, when it has nothing queued and is about to
				// wait. Waiters are notified once per busy spell, not on every wakeup.
				if (data->busy) {
					data->busy = false;
					NotifyIdle();
				}
				storage.changed.wait(guard);
			}
			if (data->quitting)
				break;
			message.reset(storage.messages.front());
			storage.messages.pop_front();
			// Set under the same mutex as the removal, so WaitForAllIdle() cannot see an empty
			// queue and an idle looper while a message is in hand.
			data->busy = true;
		}
		// Sent by PostQuit(). Messages queued ahead of it have been dispatched by now; those
		// behind it are not.
		if (message->what == _QUIT_) {
			data->quitting = true;
			break;
		}

		looper->Lock();
		BHandler* handler = ResolveTarget(looper, message.get());
		if (handler != nullptr) {
			BMessage::Private::SetDelivered(message.get());
			data->current = message.get();
			looper->DispatchMessage(message.get(), handler);
			if (data->current != message.get())
				message.release();  // detached: its new owner deletes it
			data->current = nullptr;
		}
		// Deletes the message while the looper is still locked and before a quit can delete the
		// looper.
		message.reset();
		if (data->quitting) {
			locked = true;
			break;
		}
		looper->Unlock();
	}

	BPrivate::note_thread_ending();
	if (data->onLoopEnd)
		data->onLoopEnd();
	// Both ways out of the wait above arrive without the lock. The end of the loop needs it, so
	// that no other thread is inside the looper when it is deleted.
	if (!locked)
		looper->Lock();
	{
		std::lock_guard<std::recursive_mutex> guard(storage.mutex);
		data->running = false;
		data->busy = false;
	}
	NotifyIdle();
	if (data->deleteOnQuit) {
		// Messengers stay valid until ~BLooper: once one fails, the subclass destructors (a window leaving
		// the window registry, say) have all run.
		delete looper;
	} else {
		// Without deleteOnQuit the looper object survives and stays registered by token. Its
		// thread id also stays set, so another Run() returns B_ALREADY_RUNNING.
		AppRegistry& registry = the_app_registry();
		{
			std::lock_guard<std::mutex> guard(registry.mutex);
			registry.byThread.erase(data->thread);
		}
		data->lock->ReleaseAll();
	}
	return B_OK;
}

namespace {

int32 LoopEntry(void* data)
{
	return BLooper::Private::Loop(static_cast<BLooper*>(data));
}

}

// #pragma mark - handlers

void BLooper::AddHandler(BHandler* handler)
{
	KIT_CHECK_LOCK(this);
	if (handler == nullptr)
		return;
	AppRegistry& registry = the_app_registry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	// A handler that already belongs to a looper, this one included, is left alone; it has to be
	// removed there first.
	if (handler->Looper() != nullptr)
		return;
	fData->handlers.push_back(handler);
	handler->_SetLooper(this);
	// A chain set up by the caller beforehand is kept; otherwise the looper becomes the next
	// handler.
	if (handler->NextHandler() == nullptr)
		handler->SetNextHandler(this);
}

// The looper cannot remove itself. The removed handler is not deleted, and messages still queued
// for it are dropped when their turn comes.
bool BLooper::RemoveHandler(BHandler* handler)
{
	KIT_CHECK_LOCK(this);
	if (handler == nullptr || handler == this)
		return false;
	AppRegistry& registry = the_app_registry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	auto found = std::find(fData->handlers.begin(), fData->handlers.end(), handler);
	if (found == fData->handlers.end())
		return false;
	fData->handlers.erase(found);
	handler->_SetLooper(nullptr);
	handler->SetNextHandler(nullptr);
	// Otherwise ResolveTarget() would go on sending untargeted messages to a handler that has
	// left.
	if (fData->preferred == handler)
		fData->preferred = nullptr;
	return true;
}

int32 BLooper::CountHandlers() const
{
	AppRegistry& registry = the_app_registry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	return static_cast<int32>(fData->handlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	AppRegistry& registry = the_app_registry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	if (index < 0 || static_cast<size_t>(index) >= fData->handlers.size())
		return nullptr;
	return fData->handlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	AppRegistry& registry = the_app_registry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	auto found = std::find(fData->handlers.begin(), fData->handlers.end(), handler);
	return found == fData->handlers.end() ? -1 : static_cast<int32>(found - fData->handlers.begin());
}

BHandler* BLooper::PreferredHandler() const
{
	return fData->preferred;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	KIT_CHECK_LOCK(this);
	// A handler of another looper is ignored. Null is accepted and makes the looper itself the
	// default target again.
	if (handler != nullptr && handler->Looper() != this)
		return;
	fData->preferred = handler;
}

// #pragma mark - running and quitting

thread_id BLooper::Run()
{
	if (fData->thread >= 0)
		return B_ALREADY_RUNNING;
	thread_id thread = spawn_thread(LoopEntry, fData->name.c_str(), fData->priority, this);
	if (thread < 0)
		return thread;
	// The spawned thread does not run until resume_thread(), so the id and the registry entry are
	// in place before the loop starts.
	fData->thread = thread;
	{
		AppRegistry& registry = the_app_registry();
		std::lock_guard<std::mutex> guard(registry.mutex);
		registry.byThread[thread] = this;
	}
	{
		// A start counts as activity: the epoch advances, and busy is set in advance so that the
		// looper does not pass for idle before its thread first reaches the wait in Loop().
		BeginPost();
		std::lock_guard<std::recursive_mutex> guard(fData->queue._Storage().mutex);
		fData->running = true;
		fData->busy = true;
	}
	EndPost();
	status_t status = resume_thread(thread);
	// Gives back the creator's lock from the constructor. Until then the new thread is stopped at
	// its first Lock(), so the looper cannot be deleted while this method still uses it.
	Unlock();
	return status == B_OK ? thread : status;
}

void BLooper::Quit()
{
	KIT_CHECK_LOCK(this);
	if (fData->thread < 0) {
		// Never run: nothing else can be inside it.
		if (fData->deleteOnQuit)
			delete this;
		else
			fData->quitting = true;
		return;
	}
	if (find_thread(nullptr) == fData->thread) {
		// The loop ends, and deletes the looper, once the current message has been handled.
		fData->quitting = true;
		return;
	}
	// Both values are copied now, because the looper may be gone as soon as its lock is released
	// below.
	thread_id thread = fData->thread;
	bool waitForThread = fData->deleteOnQuit;
	Private::PostQuit(this);
	// A looper that is not deleted on quit ends on its own time; the caller returns at once and
	// still holds the lock.
	if (!waitForThread)
		return;
	// The loop needs the lock for the remaining messages and for its end. All levels must go: had
	// the caller locked twice, a single Unlock() would leave it the owner and the wait below would
	// never finish.
	fData->lock->ReleaseAll();
	status_t ignored;
	wait_for_thread(thread, &ignored);
}

void BLooper::Private::PostQuit(BLooper* looper)
{
	// Counted as a post, so an idle waiter does not overlook a looper that is about to handle its
	// quit message.
	BeginPost();
	looper->fData->queue.AddMessage(new BMessage(_QUIT_));
	EndPost();
}

// True from Run() until the loop has ended or the looper is destroyed.
bool BLooper::Private::IsRunning(BLooper* looper)
{
	std::lock_guard<std::recursive_mutex> guard(looper->fData->queue._Storage().mutex);
	return looper->fData->running;
}

bool BLooper::QuitRequested()
{
	return true;
}

// #pragma mark - locking

bool BLooper::Lock()
{
	return fData->lock->Acquire(B_INFINITE_TIMEOUT) == B_OK;
}

void BLooper::Unlock()
{
	fData->lock->Release();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	return fData->lock->Acquire(timeout);
}

status_t BLooper::LockUnlessStopped()
{
	// The copy keeps the lock object alive if the looper is deleted during the wait, so that the
	// wait can end with B_BAD_VALUE.
	std::shared_ptr<LooperLock> lock = fData->lock;
	return lock->Acquire(B_INFINITE_TIMEOUT, true);
}

bool BLooper::IsLocked() const
{
	std::lock_guard<std::mutex> guard(fData->lock->mutex);
	return fData->lock->owner == find_thread(nullptr);
}

thread_id BLooper::LockingThread() const
{
	std::lock_guard<std::mutex> guard(fData->lock->mutex);
	// Negative when nobody holds the lock.
	return fData->lock->owner;
}

int32 BLooper::CountLocks() const
{
	std::lock_guard<std::mutex> guard(fData->lock->mutex);
	return fData->lock->count;
}

int32 BLooper::CountLockRequests() const
{
	std::lock_guard<std::mutex> guard(fData->lock->mutex);
	// The holder counts once, however often it has locked: two waiting threads and a holder with a
	// count of 3 give 3.
	return fData->lock->waiting + (fData->lock->owner >= 0 ? 1 : 0);
}

status_t BLooper::Private::LockToken(int32 looperToken, bigtime_t timeout, BLooper** looperOut)
{
	std::shared_ptr<LooperLock> lock;
	BLooper* looper = nullptr;
	{
		AppRegistry& registry = the_app_registry();
		// Released before the wait below. The lock's holder may need the registry, in AddHandler()
		// for one, and would otherwise block forever against this thread.
		std::lock_guard<std::mutex> guard(registry.mutex);
		auto found = registry.loopers.find(looperToken);
		if (found == registry.loopers.end())
			return B_BAD_PORT_ID;
		looper = found->second;
		lock = looper->fData->lock;
	}
	status_t status = lock->Acquire(timeout);
	// The looper died during the wait; the caller sees the same error as for a token that was not
	// found.
	if (status == B_BAD_VALUE)
		return B_BAD_PORT_ID;
	if (status != B_OK)
		return status;
	if (looperOut != nullptr)
		*looperOut = looper;
	return B_OK;
}

thread_id BLooper::Private::ThreadOfToken(int32 looperToken)
{
	AppRegistry& registry = the_app_registry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	auto found = registry.loopers.find(looperToken);
	return found == registry.loopers.end() ? -1 : found->second->fData->thread;
}

thread_id BLooper::Thread() const
{
	return fData->thread;
}

team_id BLooper::Team() const
{
	return current_team();
}

// Finds a looper from its Run() until its loop has ended; other threads give null.
BLooper* BLooper::LooperForThread(thread_id thread)
{
	AppRegistry& registry = the_app_registry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	auto found = registry.byThread.find(thread);
	return found == registry.byThread.end() ? nullptr : found->second;
}

// #pragma mark - idle detection

bool BLooper::Private::WaitForAllIdle(bigtime_t timeout)
{
	// An infinite timeout becomes 2^50 microseconds, about 35 years, because adding the largest
	// bigtime_t to the current time would overflow. Negative timeouts count as 0.
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::microseconds(timeout == B_INFINITE_TIMEOUT ? bigtime_t(1) << 50 : std::max<bigtime_t>(timeout, 0));
	Activity& activity = TheActivity();
	for (;;) {
		uint64 epoch;
		bool posting;
		{
			// Notes the epoch before looking at the loopers. If it is 7 here and a post moves it
			// to 8 during the look, the comparison below fails and the look is repeated, even if
			// that message has already been handled.
			std::lock_guard<std::mutex> guard(activity.mutex);
			epoch = activity.epoch;
			posting = activity.posting > 0;
		}
		bool idle = !posting;
		if (idle) {
			AppRegistry& registry = the_app_registry();
			std::lock_guard<std::mutex> guard(registry.mutex);
			for (BLooper* looper : registry.looperOrder) {
				BMessageQueue::Storage& storage = looper->fData->queue._Storage();
				std::lock_guard<std::recursive_mutex> queueGuard(storage.mutex);
				// Loopers that are not running are left out: messages queued before Run() do not
				// keep the process from being idle.
				if (looper->fData->running && (looper->fData->busy || !storage.messages.empty())) {
					idle = false;
					break;
				}
			}
		}
		std::unique_lock<std::mutex> guard(activity.mutex);
		if (idle && activity.epoch == epoch && activity.posting == 0)
			return true;
		// Tested only after a complete look, so a timeout of 0 still reports true when everything
		// is idle.
		if (std::chrono::steady_clock::now() >= deadline)
			return false;
		// Loopers going idle notify; the short slice only covers a notification that came before we waited.
		activity.changed.wait_until(guard, std::min(deadline, std::chrono::steady_clock::now()
			+ std::chrono::milliseconds(5)));
	}
}
