// An invoker holds a message and a target and sends a copy of the message when invoked: the base of controls,
// menu items and list views. It is not a handler itself. Whoever owns the invoker calls it with the lock
// of the invoker's looper held (for views: their window's lock).
#ifndef _INVOKER_H
#define _INVOKER_H

#include <AppDefs.h>
#include <Messenger.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
	BInvoker();
	// Takes ownership of message.
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = NULL);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();

	// Takes ownership of message (NULL clears it).
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const;
	uint32 Command() const;

	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper = NULL) const;
	BMessenger Messenger() const;

	virtual status_t SetHandlerForReply(BHandler* handler);
	BHandler* HandlerForReply() const;

	// Sends message (or, when NULL, a copy of Message()) to the target. Fails with B_BAD_VALUE without a
	// message and B_BAD_PORT_ID when the target is gone.
	virtual status_t Invoke(BMessage* message = NULL);
	status_t InvokeNotify(BMessage* message, uint32 kind = B_CONTROL_INVOKED);
	status_t SetTimeout(bigtime_t timeout);
	bigtime_t Timeout() const;

protected:
	// The kind of the InvokeNotify in progress (B_CONTROL_INVOKED outside of one).
	uint32 InvokeKind(bool* notify = NULL);
	void BeginInvokeNotify(uint32 kind = B_CONTROL_INVOKED);
	void EndInvokeNotify();

private:
	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	BMessage* fMessage;
	BMessenger fMessenger;
	BHandler* fReplyTo;
	bigtime_t fTimeout;
	uint32 fNotifyKind;
	bool fNotifying;
};

#endif
