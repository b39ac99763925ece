// Loopers, handlers and messengers: threads, order, locking, quitting, replies and dead targets.
#include <Looper.h>

#include <app/private/LocalApplications.h>
#include <app/private/LooperPrivate.h>

#include <Autolock.h>
#include <Handler.h>
#include <Message.h>
#include <MessageQueue.h>
#include <Messenger.h>
#include <Roster.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// bigtime_t counts microseconds, so this is ten seconds. It caps waits that normally end far
// sooner, so that a lost message or a stuck looper fails the test instead of hanging the run.
const bigtime_t kDeadline = 10 * 1000 * 1000;

// Records what it handled and on which thread; waits are bounded by a deadline.
class Recorder {
public:
	// Runs on the thread that is handling the message, which is why find_thread(nullptr) names the
	// handler's thread. Value and thread are appended under one lock, so index i in both vectors
	// belongs to the same call.
	void Add(int32 value)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fValues.push_back(value);
		fThreads.push_back(find_thread(nullptr));
		fChanged.notify_all();
	}

	// Waits for a total since construction, not for new values: after one value has been seen, the
	// next one is awaited with WaitFor(2). The predicate is tested under the lock before sleeping,
	// so values added earlier count. False means the ten seconds ran out, so check it before
	// indexing Values().
	bool WaitFor(size_t count)
	{
		std::unique_lock<std::mutex> guard(fMutex);
		return fChanged.wait_for(guard, std::chrono::seconds(10), [&] { return fValues.size() >= count; });
	}

	// Returns a copy made under the lock, so the caller can walk it while a looper thread keeps
	// adding.
	std::vector<int32> Values()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fValues;
	}

	std::vector<thread_id> Threads()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fThreads;
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	std::vector<int32> fValues;
	std::vector<thread_id> fThreads;
};

// Picks its behaviour by message code, so a test can steer it by what it sends. Create it with
// new: Quit deletes the object. The recorder and the deleted flag are borrowed and must outlive
// it.
class RecordingLooper : public BLooper {
public:
	RecordingLooper(Recorder* recorder, std::atomic<bool>* deleted = nullptr, const char* name = "recording")
		: BLooper(name), fRecorder(recorder), fDeleted(deleted)
	{
	}
	~RecordingLooper() override
	{
		// The flag lives outside the looper because tests read it after the object is gone. It is
		// null when a test does not watch the destruction.
		if (fDeleted != nullptr)
			*fDeleted = true;
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'rec ':
				// A message without a value is recorded as -1, a number that no test posts.
				fRecorder->Add(message->GetInt32("value", -1));
				break;
			case 'echo': {
				BMessage reply('rply');
				// Doubling tells an answer from a mere copy of the request: 21 comes back as 42.
				reply.AddInt32("value", message->GetInt32("value", 0) * 2);
				message->SendReply(&reply);
				break;
			}
			case 'late': {
				// Keep the message and answer it from another message.
				fKept = DetachCurrentMessage();
				// Set after fKept is stored, so another thread that reads true knows the message
				// is there. Other threads look at this flag only; fKept itself is touched on the
				// looper's thread.
				fKeeping = true;
				break;
			}
			case 'answ':
				// With nothing kept, 'answ' does nothing.
				if (fKept != nullptr) {
					fKept->SendReply('kept');
					// DetachCurrentMessage made the message ours, so it is deleted here, and only
					// after the reply has been sent through it.
					delete fKept;
					fKept = nullptr;
					fKeeping = false;
				}
				break;
			// Returns without a reply, leaving the message to die unanswered. In the default case
			// BLooper would answer that it was not understood, and the sender would not see
			// B_NO_REPLY.
			case 'ignr':
				break;
			default:
				BLooper::MessageReceived(message);
		}
	}

	// Asked on the looper's thread when B_QUIT_REQUESTED arrives; the answer travels back as
	// "result" in the reply. The flag is atomic because a test changes it while the looper runs.
	bool QuitRequested() override { return fAllowQuit; }

	std::atomic<bool> fAllowQuit{true};
	std::atomic<bool> fKeeping{false};

private:
	Recorder* fRecorder;
	std::atomic<bool>* fDeleted;
	BMessage* fKept = nullptr;
};

// Adds an offset so that one Recorder can show who received what: a posted 5 is recorded as 5 by
// the looper but as 1005 by this handler, and an echo reply carrying 8 becomes 2008.
class RecordingHandler : public BHandler {
public:
	RecordingHandler(Recorder* recorder) : BHandler("handler"), fRecorder(recorder) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'rec ')
			fRecorder->Add(1000 + message->GetInt32("value", -1));
		else if (message->what == 'rply')
			fRecorder->Add(2000 + message->GetInt32("value", -1));
		else
			BHandler::MessageReceived(message);
	}

private:
	Recorder* fRecorder;
};

BMessage Numbered(int32 value)
{
	BMessage message('rec ');
	message.AddInt32("value", value);
	return message;
}

// Checks the condition before the time, so it is tested at least once even if the deadline is
// close.
bool WaitUntil(const std::function<bool()>& condition)
{
	bigtime_t end = system_time() + kDeadline;
	while (!condition()) {
		if (system_time() > end)
			return false;
		// Serves as the pause between checks, at most 10 ms long. Its result is ignored, since
		// idle loopers alone do not prove the condition.
		BLooper::Private::WaitForAllIdle(10000);
	}
	return true;
}

}

TEST(Looper, HandlesPostedMessagesInOrderOnItsOwnNamedThread)
{
	Recorder recorder;
	RecordingLooper* looper = new RecordingLooper(&recorder, nullptr, "order check");
	EXPECT_TRUE(looper->IsLocked());  // the creator holds the lock until Run
	// Run starts the thread and gives up the creator's lock, so from here on this thread must lock
	// before it touches the looper's state.
	thread_id thread = looper->Run();
	ASSERT_GT(thread, 0);
	EXPECT_FALSE(looper->IsLocked());
	EXPECT_EQ(looper->Thread(), thread);
	EXPECT_EQ(BLooper::LooperForThread(thread), looper);

	for (int32 i = 0; i < 500; i++) {
		BMessage message = Numbered(i);
		ASSERT_EQ(looper->PostMessage(&message), B_OK);
	}
	// Posting does not wait for handling, so the values can be compared only after all 500 have
	// arrived.
	ASSERT_TRUE(recorder.WaitFor(500));
	std::vector<int32> values = recorder.Values();
	for (int32 i = 0; i < 500; i++)
		ASSERT_EQ(values[i], i);
	for (thread_id handled : recorder.Threads())
		ASSERT_EQ(handled, thread);
	EXPECT_NE(thread, find_thread(nullptr));

	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_STREQ(info.name, "order check");

	// Quit needs the lock. Called from another thread it returns once the looper is gone, so the
	// lookup below needs no wait, and the looper pointer must not be used again.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	EXPECT_EQ(BLooper::LooperForThread(thread), nullptr);
}

TEST(Looper, LockIsRecursiveAndExcludesOtherThreads)
{
	Recorder recorder;
	RecordingLooper* looper = new RecordingLooper(&recorder);
	looper->Run();
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));
	status_t other = B_OK;
	// Needs a second thread, since the lock is recursive and this thread would simply get it
	// again. The limit is 20 ms. The join comes before the plain variable is read.
	std::thread([&] { other = looper->LockWithTimeout(20000); }).join();
	EXPECT_EQ(other, B_TIMED_OUT);

	// While we hold the lock the looper cannot dispatch.
	BMessage message = Numbered(1);
	looper->PostMessage(&message);
	// The queued message keeps the looper from being idle, so this must run out after 50 ms. That
	// is also the time in which a wrong dispatch would show up in the recorder.
	EXPECT_FALSE(BLooper::Private::WaitForAllIdle(50000));
	EXPECT_TRUE(recorder.Values().empty());
	// Two locks need two unlocks; after the first one the count is still 1 and the message stays
	// undispatched.
	looper->Unlock();
	looper->Unlock();
	ASSERT_TRUE(recorder.WaitFor(1));
	{
		// The inner scope releases the lock before the IsLocked check that follows it.
		BAutolock lock(looper);
		ASSERT_TRUE(lock.IsLocked());
		EXPECT_EQ(looper->CountLocks(), 1);
	}
	EXPECT_FALSE(looper->IsLocked());
	looper->Lock();
	looper->Quit();
}

TEST(Looper, HandlersReceiveTheirMessagesAndForeignHandlersAreRefused)
{
	Recorder recorder;
	RecordingLooper* looper = new RecordingLooper(&recorder);
	RecordingHandler handler(&recorder);
	RecordingHandler stranger(&recorder);
	// No Lock call is needed here, because the creator still holds the lock until Run.
	looper->AddHandler(&handler);
	EXPECT_EQ(handler.Looper(), looper);
	// A looper is itself a handler and sits at index 0, so one added handler makes the count 2 and
	// gets index 1.
	EXPECT_EQ(looper->CountHandlers(), 2);
	EXPECT_EQ(looper->IndexOf(&handler), 1);
	looper->Run();

	BMessage message = Numbered(5);
	EXPECT_EQ(looper->PostMessage(&message, &handler), B_OK);
	// The stranger belongs to no looper, so the post is refused and records nothing; the single
	// value awaited below is the one sent to handler.
	EXPECT_EQ(looper->PostMessage(&message, &stranger), B_MISMATCHED_VALUES);
	ASSERT_TRUE(recorder.WaitFor(1));
	EXPECT_EQ(recorder.Values()[0], 1005);

	// The preferred handler takes messages posted with no handler; PostMessage(message) targets the looper.
	looper->Lock();
	looper->SetPreferredHandler(&handler);
	looper->Unlock();
	message = Numbered(6);
	looper->PostMessage(&message, nullptr);
	message = Numbered(7);
	looper->PostMessage(&message);
	ASSERT_TRUE(recorder.WaitFor(3));
	EXPECT_EQ(recorder.Values()[1], 1006);
	EXPECT_EQ(recorder.Values()[2], 7);

	status_t status = B_OK;
	// A messenger to a handler finds the looper through the handler, so one without a looper
	// cannot be a target.
	BMessenger toStranger(&stranger, nullptr, &status);
	EXPECT_EQ(status, B_BAD_HANDLER);
	BMessenger toHandler(&handler, nullptr, &status);
	EXPECT_EQ(status, B_OK);
	BLooper* targetLooper = nullptr;
	EXPECT_EQ(toHandler.Target(&targetLooper), &handler);
	EXPECT_EQ(targetLooper, looper);
	BLooper* other = new BLooper("other");
	// When both are named they must belong together; the handler is attached to looper, not to
	// other.
	BMessenger mismatched(&handler, other, &status);
	EXPECT_EQ(status, B_MISMATCHED_VALUES);
	// Never run, so this thread still holds its creation lock and can quit it directly.
	other->Quit();

	looper->Lock();
	// The handler is on the stack, so it leaves the looper before the looper is deleted.
	EXPECT_TRUE(looper->RemoveHandler(&handler));
	looper->Unlock();
	EXPECT_EQ(handler.Looper(), nullptr);
	// The handler object and the looper both still exist, yet the messenger fails: its target was
	// the handler as attached to that looper.
	EXPECT_FALSE(toHandler.IsValid());
	message = Numbered(8);
	EXPECT_EQ(toHandler.SendMessage(&message), B_BAD_PORT_ID);
	looper->Lock();
	looper->Quit();
}

TEST(Looper, QuitRequestedDecidesAndQuitDeletesFromAnyThread)
{
	Recorder recorder;
	std::atomic<bool> deleted{false};
	RecordingLooper* looper = new RecordingLooper(&recorder, &deleted);
	looper->fAllowQuit = false;
	looper->Run();
	// The looper pointer dangles once the looper has quit; the messenger can still be asked
	// whether its target exists.
	BMessenger messenger(looper);

	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
	// The default is the opposite of the expected answer, so a reply that lacks "result" fails
	// too.
	EXPECT_FALSE(reply.GetBool("result", true));
	EXPECT_FALSE(deleted);
	EXPECT_TRUE(messenger.IsValid());
	BMessage message = Numbered(1);
	EXPECT_EQ(messenger.SendMessage(&message), B_OK);
	ASSERT_TRUE(recorder.WaitFor(1));

	looper->fAllowQuit = true;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
	EXPECT_TRUE(reply.GetBool("result", false));
	// Once the messenger fails, the whole looper is gone, its subclass's destructor included.
	EXPECT_TRUE(WaitUntil([&] { return !messenger.IsValid(); }));
	EXPECT_TRUE(deleted);
	EXPECT_EQ(messenger.SendMessage(&message), B_BAD_PORT_ID);
	EXPECT_EQ(messenger.SendMessage(&message, &reply), B_BAD_PORT_ID);
	EXPECT_FALSE(messenger.LockTarget());

	// From another thread, Quit returns once the looper is gone.
	deleted = false;
	looper = new RecordingLooper(&recorder, &deleted);
	looper->Run();
	// The lock below may be won between two of these messages while the rest are still queued. The
	// last one carries 100 + 49 = 149.
	for (int i = 0; i < 50; i++) {
		BMessage numbered = Numbered(100 + i);
		looper->PostMessage(&numbered);
	}
	looper->Lock();
	looper->Quit();
	EXPECT_TRUE(deleted);
	// Messages queued before the quit were still handled.
	EXPECT_EQ(recorder.Values().back(), 149);

	// A looper that never ran is deleted at once.
	deleted = false;
	looper = new RecordingLooper(&recorder, &deleted);
	// The constructor left the lock with this thread, so Quit needs no Lock call, and there is no
	// looper thread to wait for.
	looper->Quit();
	EXPECT_TRUE(deleted);
}

TEST(Looper, WaitersForALockOfADyingLooperFailInsteadOfHanging)
{
	// The looper quits from inside a handler while another thread waits for its lock.
	class Holder : public BLooper {
	public:
		Holder(std::atomic<bool>* holding) : BLooper("holder"), fHolding(holding) {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what != 'hold')
				return;
			*fHolding = true;
			bigtime_t end = system_time() + kDeadline;
			// The count includes the holder: 1 is this looper while it dispatches, 2 means the
			// waiter has joined the queue. Quitting earlier would not exercise a blocked waiter.
			while (CountLockRequests() < 2 && system_time() < end)
				snooze(100);
			// On the looper's own thread Quit destroys the object and does not return, so it has
			// to stay the last statement.
			Quit();
		}
		std::atomic<bool>* fHolding;
	};
	std::atomic<bool> holding{false};
	Holder* looper = new Holder(&holding);
	looper->Run();
	BMessenger messenger(looper);
	ASSERT_EQ(messenger.SendMessage('hold'), B_OK);
	// Starts at 1, which is neither success nor the expected error, so an unset result is noticed.
	std::atomic<int> result{1};
	std::thread waiter([&] {
		// Ask for the lock only once the handler holds it.
		bigtime_t end = system_time() + kDeadline;
		while (!holding && system_time() < end)
			snooze(100);
		// The long limit tells the failures apart: a waiter left hanging would report B_TIMED_OUT
		// instead of B_BAD_PORT_ID.
		result = messenger.LockTargetWithTimeout(kDeadline);
	});
	// No Quit follows, since the looper has already deleted itself.
	waiter.join();
	EXPECT_EQ(result, B_BAD_PORT_ID);
	EXPECT_FALSE(messenger.IsValid());
}

// A worker that the lock's holder stops (and then waits for) must not stay blocked on the lock: the stop
// request ends its wait, and a stopped worker never takes the lock, even a free one.
TEST(Looper, LockUnlessStoppedEndsWhenTheWaitingThreadIsStopped)
{
	// What one thread reports back. Initialising it with just the looper leaves result at 1,
	// meaning that the lock call has not returned yet.
	struct Attempt {
		BLooper* looper;
		std::atomic<status_t> result{1};
		std::atomic<bool> heldAfter{false};
	};
	auto attempt = [](void* data) -> int32 {
		Attempt* a = static_cast<Attempt*>(data);
		a->result = a->looper->LockUnlessStopped();
		// IsLocked answers for the calling thread, so it is asked here in the worker, before the
		// unlock.
		a->heldAfter = a->looper->IsLocked();
		if (a->result == B_OK)
			a->looper->Unlock();
		return 0;
	};
	// Tests the condition once more on the way out, so one that comes true right at the deadline
	// still counts.
	auto waitUntil = [](const std::function<bool()>& condition) {
		bigtime_t end = system_time() + kDeadline;
		while (!condition() && system_time() < end)
			snooze(200);
		return condition();
	};

	// Never run, so that only this thread and the two waiters ask for its lock; its creator holds it.
	BLooper* looper = new BLooper("lock target");
	ASSERT_TRUE(looper->IsLocked());

	// Stopped while waiting: the wait ends at once, without the lock, while we still hold it.
	Attempt stopped{looper};
	thread_id stoppedThread = spawn_thread(attempt, "stopped waiter", B_NORMAL_PRIORITY, &stopped);
	resume_thread(stoppedThread);
	// Not stopped: it waits until the lock is free.
	Attempt patient{looper};
	thread_id patientThread = spawn_thread(attempt, "patient waiter", B_NORMAL_PRIORITY, &patient);
	resume_thread(patientThread);
	// Three requests are this thread's own hold plus the two waiters, so both are known to be
	// blocked before one is stopped.
	ASSERT_TRUE(waitUntil([&] { return looper->CountLockRequests() == 3; }));
	kill_thread(stoppedThread);
	status_t ignored;
	// The stopped thread still returns from LockUnlessStopped and writes its result, so it must
	// have ended before that is read.
	wait_for_thread(stoppedThread, &ignored);
	EXPECT_EQ(stopped.result, B_INTERRUPTED);
	EXPECT_FALSE(stopped.heldAfter);
	EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));
	// Still 1: the other waiter was not disturbed by the stop and has not got the lock.
	EXPECT_EQ(patient.result, 1);

	looper->Unlock();
	wait_for_thread(patientThread, &ignored);
	EXPECT_EQ(patient.result, B_OK);
	EXPECT_TRUE(patient.heldAfter);

	// Asked to stop before it asks for a free lock: it does not take it.
	Attempt late{looper};
	thread_id lateThread = spawn_thread([](void* data) -> int32 {
		Attempt* a = static_cast<Attempt*>(data);
		// The thread asks itself to stop, so the request surely comes before the lock call. The
		// lock is free by now, which leaves the stop as the only reason for the refusal.
		request_thread_stop(find_thread(NULL));
		a->result = a->looper->LockUnlessStopped();
		a->heldAfter = a->looper->IsLocked();
		return 0;
	}, "late waiter", B_NORMAL_PRIORITY, &late);
	resume_thread(lateThread);
	wait_for_thread(lateThread, &ignored);
	EXPECT_EQ(late.result, B_INTERRUPTED);
	EXPECT_FALSE(late.heldAfter);

	looper->Lock();
	looper->Quit();
}

TEST(Messenger, SynchronousRepliesTimeoutsAndNoReply)
{
	Recorder recorder;
	RecordingLooper* looper = new RecordingLooper(&recorder);
	looper->Run();
	BMessenger messenger(looper);

	BMessage echo('echo');
	echo.AddInt32("value", 21);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(&echo, &reply), B_OK);
	EXPECT_EQ(reply.what, 'rply');
	EXPECT_EQ(reply.GetInt32("value", 0), 42);
	EXPECT_TRUE(reply.IsReply());

	// Ignored: the message dies unanswered and the sender hears B_NO_REPLY.
	ASSERT_EQ(messenger.SendMessage('ignr', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));

	// Kept without an answer: the reply times out, and a later answer still reaches nobody harmlessly.
	BMessage late('late');
	// The third argument limits the delivery, the fourth the wait for the reply, here 30 ms.
	EXPECT_EQ(messenger.SendMessage(&late, &reply, B_INFINITE_TIMEOUT, 30000), B_TIMED_OUT);
	messenger.SendMessage('answ');

	// Kept and answered later: the sender waits for it.
	ASSERT_TRUE(WaitUntil([&] { return !looper->fKeeping.load(); }));
	// Started before the send because that blocks this thread. It waits for fKeeping so that
	// 'answ' cannot overtake 'late' and find nothing to answer.
	std::thread answerer([&] {
		WaitUntil([&] { return looper->fKeeping.load(); });
		messenger.SendMessage('answ');
	});
	ASSERT_EQ(messenger.SendMessage(&late, &reply, B_INFINITE_TIMEOUT, kDeadline), B_OK);
	EXPECT_EQ(reply.what, 'kept');
	answerer.join();

	looper->Lock();
	looper->Quit();
}

TEST(Messenger, AsynchronousRepliesReachTheReplyHandler)
{
	Recorder recorder;
	RecordingLooper* server = new RecordingLooper(&recorder, nullptr, "server");
	RecordingLooper* client = new RecordingLooper(&recorder, nullptr, "client");
	RecordingHandler replies(&recorder);
	client->AddHandler(&replies);
	server->Run();
	client->Run();

	BMessenger messenger(server);
	BMessage echo('echo');
	echo.AddInt32("value", 4);
	// The second argument is the handler for the reply, not a reply to fill in. The server doubles
	// 4 to 8, and the handler records 2008 on the client's thread.
	ASSERT_EQ(messenger.SendMessage(&echo, &replies), B_OK);
	ASSERT_TRUE(recorder.WaitFor(1));
	EXPECT_EQ(recorder.Values()[0], 2008);
	EXPECT_EQ(recorder.Threads()[0], client->Thread());

	echo.ReplaceInt32("value", 5);
	// The same with a messenger as the reply target: 5 becomes 10 and is recorded as 2010.
	ASSERT_EQ(messenger.SendMessage(&echo, BMessenger(&replies)), B_OK);
	ASSERT_TRUE(recorder.WaitFor(2));
	EXPECT_EQ(recorder.Values()[1], 2010);

	// A message with nobody to answer refuses replies.
	BMessage lonely('x');
	EXPECT_EQ(lonely.SendReply('y'), B_BAD_REPLY);

	client->Lock();
	// The handler is on the stack, so it is detached before its looper goes.
	client->RemoveHandler(&replies);
	client->Quit();
	server->Lock();
	server->Quit();
}

TEST(Messenger, SynchronousSendToItselfIsRefused)
{
	class SelfSender : public BLooper {
	public:
		SelfSender() : BLooper("self sender") {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'self') {
				BMessage reply;
				// The answer could come only from the thread that would be waiting for it, so the
				// send is refused instead of blocking for good.
				fResult = BMessenger(this).SendMessage('echo', &reply);
				// Set after fResult, so the test thread, which waits for this flag, reads a
				// finished result.
				fDone = true;
			}
		}
		std::atomic<status_t> fResult{B_OK};
		std::atomic<bool> fDone{false};
	};
	SelfSender* looper = new SelfSender;
	looper->Run();
	looper->PostMessage('self');
	ASSERT_TRUE(WaitUntil([&] { return looper->fDone.load(); }));
	EXPECT_EQ(looper->fResult, B_MESSAGE_TO_SELF);
	looper->Lock();
	looper->Quit();
}

TEST(Looper, QueueDrainedRunsAfterEachBatchAndIdleWaitsForIt)
{
	class Drawer : public BLooper {
	public:
		Drawer() : BLooper("drawer") {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'work') {
				fHandled++;
				snooze(200);
			}
		}
		// Notes how many messages had been handled when the hook ran. If it trails fHandled once
		// the loopers are idle, idle was reported too early. The initial -1 shows a hook that
		// never ran.
		void _QueueDrained() override
		{
			fDrainedAfter = fHandled.load();
		}
		std::atomic<int> fHandled{0};
		std::atomic<int> fDrainedAfter{-1};
	};
	Drawer* looper = new Drawer;
	looper->Run();
	for (int round = 0; round < 20; round++) {
		// Gives 1 to 5 messages: round 0 posts one, round 4 five, round 5 one again. The short
		// sleep per message lets later posts pile up behind it.
		int posts = 1 + round % 5;
		for (int i = 0; i < posts; i++)
			looper->PostMessage('work');
		ASSERT_TRUE(BLooper::Private::WaitForAllIdle(kDeadline));
		// Idle means handled and drawn: the hook ran after the last message.
		ASSERT_EQ(looper->fDrainedAfter.load(), looper->fHandled.load());
	}
	EXPECT_FALSE(looper->IsMessageWaiting());
	looper->Lock();
	looper->Quit();
}

TEST(Looper, IdleCountsMessagesPostedFromOtherLoopers)
{
	// A chain: each looper forwards to the next. Idle must not be reported mid-chain.
	class Relay : public BLooper {
	public:
		// The messenger names the next looper; arrived is shared by the whole chain and counts
		// messages whose hops have run out.
		Relay(BMessenger next, std::atomic<int>* arrived) : BLooper("relay"), fNext(next), fArrived(arrived) {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what != 'pass')
				return;
			int32 hops = message->GetInt32("hops", 0);
			if (hops == 0) {
				(*fArrived)++;
				return;
			}
			message->ReplaceInt32("hops", hops - 1);
			// Sent while this message is still being handled, so the next looper has work before
			// this one is done. Idle counting relies on that overlap.
			fNext.SendMessage(message);
		}
		BMessenger fNext;
		std::atomic<int>* fArrived;
	};
	std::atomic<int> arrived{0};
	Relay* a = new Relay(BMessenger(), &arrived);
	Relay* b = new Relay(BMessenger(a), &arrived);
	// The two form a ring, and a is built before b exists, so its target is filled in here. This
	// happens before Run, while no other thread can read fNext.
	a->fNext = BMessenger(b);
	a->Run();
	b->Run();
	for (int round = 0; round < 50; round++) {
		BMessage pass('pass');
		// Starting at a with 30 hops, b sees 29, a sees 28, and a sees 0 after 30 forwards. Each
		// round therefore adds exactly one arrival.
		pass.AddInt32("hops", 30);
		a->PostMessage(&pass);
		ASSERT_TRUE(BLooper::Private::WaitForAllIdle(kDeadline));
		ASSERT_EQ(arrived.load(), round + 1);
	}
	a->Lock();
	a->Quit();
	b->Lock();
	b->Quit();
}

TEST(MessageQueue, KeepsOrderAndFindsByCode)
{
	BMessageQueue queue;
	queue.AddMessage(new BMessage('aaaa'));
	queue.AddMessage(new BMessage('bbbb'));
	queue.AddMessage(new BMessage('aaaa'));
	EXPECT_EQ(queue.CountMessages(), 3);
	// The index counts matching messages only: match 1 for 'aaaa' is the third message, at
	// position 2 of the queue.
	BMessage* second = queue.FindMessage('aaaa', 1);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(queue.FindMessage(2), second);
	queue.RemoveMessage(second);
	// RemoveMessage only takes the message out of the queue, so deleting it is left to us.
	delete second;
	// NextMessage takes the front message out and hands it over, which moves 'bbbb' to position 0.
	BMessage* next = queue.NextMessage();
	EXPECT_EQ(next->what, 'aaaa');
	delete next;
	EXPECT_EQ(queue.FindMessage(0)->what, 'bbbb');
	EXPECT_FALSE(queue.IsEmpty());
}

TEST(Messenger, ScriptingRequestsReachAStandInBySignature)
{
	// A looper answering for another application's signature, reading specifiers as a scripted target does.
	class Server : public BLooper {
	public:
		Server() : BLooper("stand-in") {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what != B_GET_PROPERTY)
				return;
			std::vector<std::string> path;
			int32 index;
			BMessage specifier;
			int32 what;
			const char* property;
			// Reads the current specifier, the one added last, and PopSpecifier moves on to the
			// one before it. The loop ends when none is left, so the path runs from the outermost
			// object inwards.
			while (message->GetCurrentSpecifier(&index, &specifier, &what, &property) == B_OK) {
				std::string step = property;
				if (what == B_INDEX_SPECIFIER)
					step += "[" + std::to_string(specifier.GetInt32("index", -1)) + "]";
				path.push_back(step);
				if (message->PopSpecifier() != B_OK)
					break;
			}
			BMessage reply(B_REPLY);
			for (const std::string& step : path)
				reply.AddString("path", step.c_str());
			message->SendReply(&reply);
		}
	};
	Server* server = new Server;
	server->Run();
	register_local_application("application/x-vnd.Pictavo-test-server", server);

	status_t status = B_ERROR;
	// The letter case differs from the registration on purpose: signatures are matched without
	// regard to it. The -1 stands for any team.
	BMessenger tracker("application/x-vnd.pictavo-TEST-server", -1, &status);
	ASSERT_EQ(status, B_OK);
	EXPECT_TRUE(be_roster->IsRunning("application/x-vnd.Pictavo-test-server"));

	BMessage request(B_GET_PROPERTY);
	EXPECT_FALSE(request.HasSpecifiers());
	int32 index = 0;
	EXPECT_EQ(request.GetCurrentSpecifier(&index), B_BAD_SCRIPT_SYNTAX);
	request.AddSpecifier("Path");
	request.AddSpecifier("Poses");
	request.AddSpecifier("Window", 3);
	EXPECT_TRUE(request.HasSpecifiers());
	EXPECT_EQ(request.PopSpecifier(), B_BAD_VALUE);  // only a delivered message is taken apart
	BMessage reply;
	ASSERT_EQ(tracker.SendMessage(&request, &reply), B_OK);
	const char* step;
	std::vector<std::string> path;
	for (int32 i = 0; reply.FindString("path", i, &step) == B_OK; i++)
		path.push_back(step);
	EXPECT_EQ(path, (std::vector<std::string>{"Window[3]", "Poses", "Path"}));

	// What a target does not handle comes back as not understood, with the reason.
	BMessage unknown(B_SET_PROPERTY);
	unknown.AddSpecifier("Nothing");
	BMessenger plain(new BLooper("plain target"));
	BLooper* plainLooper = nullptr;
	// Only the messenger was kept, so the looper is fetched back from it in order to run and later
	// quit it.
	plain.Target(&plainLooper);
	plainLooper->Run();
	ASSERT_EQ(plain.SendMessage(&unknown, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	EXPECT_EQ(reply.GetInt32("error", 0), B_BAD_SCRIPT_SYNTAX);
	plainLooper->Lock();
	plainLooper->Quit();

	server->Lock();
	server->Quit();
	// The registration is still in place here; the signature stops resolving because its looper is
	// gone.
	EXPECT_FALSE(BMessenger("application/x-vnd.Pictavo-test-server").IsValid());
	EXPECT_FALSE(be_roster->IsRunning("application/x-vnd.Pictavo-test-server"));
	unregister_local_application("application/x-vnd.Pictavo-test-server");
}
