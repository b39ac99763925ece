#include <Handler.h>

#include <app/private/LooperPrivate.h>

#include <Looper.h>
#include <Message.h>

#include <stdlib.h>
#include <string.h>

BHandler::BHandler(const char* name)
	: fName(name != nullptr ? strdup(name) : nullptr), fLooper(nullptr), fNextHandler(nullptr), fToken(-1)
{
	AppRegistry& registry = the_app_registry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	fToken = registry.nextToken++;
	registry.handlers[fToken] = this;
}

BHandler::~BHandler()
{
	// A handler deleted while still attached leaves its looper first (the deleting thread holds its lock).
	BLooper* looper = fLooper;
	if (looper != nullptr && static_cast<BHandler*>(looper) != this)
		looper->RemoveHandler(this);
	{
		AppRegistry& registry = the_app_registry();
		std::lock_guard<std::mutex> guard(registry.mutex);
		registry.handlers.erase(fToken);
	}
	free(fName);
}

void BHandler::MessageReceived(BMessage* message)
{
	// Unhandled messages travel along the chain of next handlers. At its end a scripting request is answered
	// B_MESSAGE_NOT_UNDERSTOOD, as scripted targets expect; anything else is dropped (a waiting sender then
	// gets B_NO_REPLY).
	if (fNextHandler != nullptr && fNextHandler != this) {
		fNextHandler->MessageReceived(message);
		return;
	}
	bool scripting = message->HasSpecifiers() || message->what == B_GET_PROPERTY
		|| message->what == B_SET_PROPERTY || message->what == B_CREATE_PROPERTY
		|| message->what == B_DELETE_PROPERTY || message->what == B_COUNT_PROPERTIES
		|| message->what == B_EXECUTE_PROPERTY;
	if (scripting && message->IsSourceWaiting()) {
		BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
		reply.AddInt32("error", B_BAD_SCRIPT_SYNTAX);
		reply.AddString("message", "Didn't understand the specifier(s)");
		message->SendReply(&reply);
	}
}

void BHandler::SetName(const char* name)
{
	free(fName);
	fName = name != nullptr ? strdup(name) : nullptr;
}

const char* BHandler::Name() const
{
	return fName;
}

void BHandler::SetNextHandler(BHandler* handler)
{
	fNextHandler = handler;
}

bool BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	int32 looperToken;
	{
		AppRegistry& registry = the_app_registry();
		std::lock_guard<std::mutex> guard(registry.mutex);
		if (fLooper == nullptr)
			return B_BAD_VALUE;
		looperToken = fLooper->_Token();
	}
	BLooper* looper = nullptr;
	status_t status = BLooper::Private::LockToken(looperToken, timeout, &looper);
	if (status != B_OK)
		return status == B_BAD_PORT_ID ? B_BAD_VALUE : status;
	// The handler may have moved while we waited for the lock.
	if (fLooper != looper) {
		looper->Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void BHandler::UnlockLooper()
{
	if (fLooper != nullptr)
		fLooper->Unlock();
}

// Called with the registry's mutex held, so that messengers never see a half-changed handler.
void BHandler::_SetLooper(BLooper* looper)
{
	fLooper = looper;
}
