// A FIFO queue of messages; every looper has one (BLooper::MessageQueue()). The queue owns the messages in it:
// NextMessage() and RemoveMessage() hand ownership back to the caller. Thread-safe; Lock() lets a caller look
// through it without others changing it meanwhile.
#ifndef _MESSAGE_QUEUE_H
#define _MESSAGE_QUEUE_H

#include <SupportDefs.h>

#include <memory>

class BMessage;

class BMessageQueue {
public:
	BMessageQueue();
	virtual ~BMessageQueue();

	void AddMessage(BMessage* message);
	void RemoveMessage(BMessage* message);
	int32 CountMessages() const;
	bool IsEmpty() const;
	BMessage* FindMessage(int32 index) const;
	BMessage* FindMessage(uint32 what, int32 index = 0) const;
	BMessage* NextMessage();

	bool Lock();
	void Unlock();
	bool IsLocked() const;

	// Kit-private: the storage shared with the looper's thread (app/private/LooperPrivate.h).
	struct Storage;
	Storage& _Storage() const { return *fStorage; }

private:
	BMessageQueue(const BMessageQueue&) = delete;
	BMessageQueue& operator=(const BMessageQueue&) = delete;

	std::unique_ptr<Storage> fStorage;
};

#endif
