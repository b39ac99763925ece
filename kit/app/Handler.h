// A handler receives messages inside a looper. It belongs to at most one looper at a time; a looper is itself
// its own first handler.
#ifndef _HANDLER_H
#define _HANDLER_H

#include <Message.h>
#include <SupportDefs.h>

class BLooper;
class BMessage;

class BHandler {
public:
	BHandler(const char* name = NULL);
	virtual ~BHandler();

	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return fLooper; }
	void SetName(const char* name);
	const char* Name() const;
	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const { return fNextHandler; }

	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

	// Kit-private: a process-unique token by which messengers find this handler safely.
	int32 _Token() const { return fToken; }
	void _SetLooper(BLooper* looper);

private:
	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	char* fName;
	BLooper* fLooper;
	BHandler* fNextHandler;
	int32 fToken;
};

#endif
