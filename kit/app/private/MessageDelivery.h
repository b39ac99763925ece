// Kit-private: what a BMessage knows about its delivery. BLooper and BMessenger fill it when they queue a
// message; the interface kit marks dropped messages with BMessage::Private::SetDropped().
//
// A synchronous sender waits on a ReplyRendezvous. The delivered message (and every copy made of it) shares
// one ReplySlot; the first SendReply hands the reply over, and when the last copy goes away unanswered the
// slot sends B_NO_REPLY, so a waiting sender never waits for a message that no longer exists.
#ifndef _KIT_MESSAGE_DELIVERY_H
#define _KIT_MESSAGE_DELIVERY_H

#include <Message.h>
#include <Messenger.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

struct ReplyRendezvous {
	std::mutex mutex;
	std::condition_variable arrived;
	bool done = false;
	std::unique_ptr<BMessage> reply;

	// The first reply wins; later ones are refused (false).
	bool Deliver(std::unique_ptr<BMessage> message);
	// B_OK with the reply moved into *reply, or B_TIMED_OUT.
	status_t Wait(bigtime_t timeout, BMessage* reply);
};

struct ReplySlot {
	std::shared_ptr<ReplyRendezvous> rendezvous;
	std::atomic<bool> replied{false};

	explicit ReplySlot(std::shared_ptr<ReplyRendezvous> target) : rendezvous(std::move(target)) {}
	~ReplySlot();
};

struct BMessage::Delivery {
	// Handler token of the target; -1 addresses the looper's preferred handler.
	int32 handlerToken = -1;
	BMessenger replyTo;
	std::shared_ptr<ReplySlot> replySlot;
	bool delivered = false;
	bool isReply = false;
	bool dropped = false;
	BPoint dropPoint;
	BPoint dropOffset;
};

class BMessage::Private {
public:
	// Marks a message as dropped at a point in screen coordinates, grabbed at offset within the dragged
	// image. The interface kit calls this for drag and drop before it delivers the message.
	static void SetDropped(BMessage* message, BPoint dropPoint, BPoint dropOffset);
	// Prepares a copy for queueing: target handler, reply address and the synchronous rendezvous, if any.
	static void SetDelivery(BMessage* message, int32 handlerToken, const BMessenger& replyTo,
		std::shared_ptr<ReplyRendezvous> rendezvous);
	static void SetDelivered(BMessage* message);
};

#endif
