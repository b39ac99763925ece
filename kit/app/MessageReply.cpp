// Replies: to a synchronous sender waiting for this message, or to the reply address it was sent with.
#include <Message.h>

#include <app/private/LooperPrivate.h>
#include <app/private/MessageDelivery.h>

#include <AppDefs.h>
#include <Handler.h>
#include <Messenger.h>

#include <algorithm>
#include <chrono>

// The first message wins: done never goes back to false, and a later one is destroyed with the
// argument and reported as false.
bool ReplyRendezvous::Deliver(std::unique_ptr<BMessage> message)
{
	std::lock_guard<std::mutex> guard(mutex);
	if (done)
		return false;
	done = true;
	reply = std::move(message);
	arrived.notify_all();
	return true;
}

// Blocks until Deliver() has stored a reply, then copies it to out. A timeout of zero or less
// polls and gives B_WOULD_BLOCK if nothing is there; a positive one gives B_TIMED_OUT. Since the
// predicate tests done, a reply that came before the call is found at once and spurious wakeups
// are ignored.
status_t ReplyRendezvous::Wait(bigtime_t timeout, BMessage* out)
{
	std::unique_lock<std::mutex> guard(mutex);
	auto ready = [this] { return done; };
	if (timeout == B_INFINITE_TIMEOUT)
		arrived.wait(guard, ready);
	else if (!arrived.wait_for(guard, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)), ready))
		return timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	*out = *reply;
	return B_OK;
}

// Runs when the last reference to the slot goes. If nobody replied, the sender gets a B_NO_REPLY
// message instead of waiting forever; its Wait() still returns B_OK, so it must look at what.
ReplySlot::~ReplySlot()
{
	if (!replied.exchange(true))
		rendezvous->Deliver(std::make_unique<BMessage>(B_NO_REPLY));
}

void BMessage::Private::SetDropped(BMessage* message, BPoint dropPoint, BPoint dropOffset)
{
	Delivery& delivery = message->_MakeDelivery();
	delivery.dropped = true;
	delivery.dropPoint = dropPoint;
	delivery.dropOffset = dropOffset;
}

// Records where the message is headed and how it can be answered. With a rendezvous a sender is
// waiting, and the new slot guarantees it one answer; without one, replies go to replyTo.
void BMessage::Private::SetDelivery(BMessage* message, int32 handlerToken, const BMessenger& replyTo,
	std::shared_ptr<ReplyRendezvous> rendezvous)
{
	Delivery& delivery = message->_MakeDelivery();
	delivery.handlerToken = handlerToken;
	delivery.replyTo = replyTo;
	delivery.replySlot = rendezvous ? std::make_shared<ReplySlot>(std::move(rendezvous)) : nullptr;
}

void BMessage::Private::SetDelivered(BMessage* message)
{
	message->_MakeDelivery().delivered = true;
}

namespace {

// Sends reply to whoever waits for or expects an answer to original. With rendezvous, the sender of the
// reply will wait for a reply to it in turn.
status_t Answer(BMessage* original, BMessage* reply, const BMessenger& replyTo,
	std::shared_ptr<ReplyRendezvous> rendezvous)
{
	// A null reply is refused before the slot is marked, so the caller can still answer properly
	// afterwards.
	if (reply == nullptr)
		return B_BAD_VALUE;
	BMessage::Delivery* delivery = original->_Delivery();
	// A message that has no delivery data was never sent, so there is nobody to answer.
	if (delivery == nullptr)
		return B_BAD_REPLY;
	if (delivery->replySlot) {
		// The atomic exchange lets one of several competing threads through; the others get
		// B_DUPLICATE_REPLY.
		if (delivery->replySlot->replied.exchange(true))
			return B_DUPLICATE_REPLY;
		auto copy = std::make_unique<BMessage>(*reply);
		// The copy must not carry delivery data from an earlier trip of reply, so it starts afresh
		// with the values set below.
		copy->_ClearDelivery();
		BMessage::Delivery& answer = copy->_MakeDelivery();
		answer.isReply = true;
		answer.delivered = true;
		answer.replyTo = replyTo;
		// The answer gets a slot of its own, through which its receiver can reply in turn to the
		// thread that is answering now.
		if (rendezvous)
			answer.replySlot = std::make_shared<ReplySlot>(std::move(rendezvous));
		delivery->replySlot->rendezvous->Deliver(std::move(copy));
		return B_OK;
	}
	// Nobody is waiting, so the reply is sent like an ordinary message to the stored address. This
	// path sets no replied flag.
	const BMessenger& target = delivery->replyTo;
	if (!target.IsValid())
		return B_BAD_REPLY;
	return BLooper::Private::Deliver(target._LooperToken(), target._HandlerToken(), *reply, replyTo,
		std::move(rendezvous), true);
}

}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	return Answer(this, reply, replyTo != nullptr ? BMessenger(replyTo) : BMessenger(), nullptr);
}

status_t BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	return Answer(this, reply, replyTo, nullptr);
}

status_t BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}

// Sends the reply and blocks until its receiver answers it. The empty messenger is enough as reply
// address, because that answer comes back through the rendezvous.
status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
	bigtime_t replyTimeout)
{
	if (replyToReply == nullptr)
		return B_BAD_VALUE;
	auto rendezvous = std::make_shared<ReplyRendezvous>();
	status_t status = Answer(this, reply, BMessenger(), rendezvous);
	// After a failed send no one would fill the rendezvous, and waiting with an infinite timeout
	// would never end.
	if (status != B_OK)
		return status;
	return rendezvous->Wait(replyTimeout, replyToReply);
}
