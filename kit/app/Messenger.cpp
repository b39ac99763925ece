/*
 * Addresses a target by looper and handler tokens instead of pointers, so a messenger can outlive
 * what it points to. The tokens are looked up in the application registry, under its mutex,
 * whenever validity or the target objects are asked for. Sends check their arguments and pass on
 * to BLooper::Private::Deliver(); a synchronous one adds a rendezvous and waits on it for the
 * reply. A looper token of -1 means no target, and a handler token of -1 the looper's preferred
 * handler.
 */
#include <Messenger.h>

#include <app/private/LocalApplications.h>
#include <app/private/LooperPrivate.h>
#include <app/private/MessageDelivery.h>

#include <Application.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include <strings.h>

BMessenger::BMessenger() : fLooperToken(-1), fHandlerToken(-1), fTeam(-1) {}

BMessenger::BMessenger(const char* signature, team_id team, status_t* result)
	: fLooperToken(-1), fHandlerToken(-1), fTeam(-1)
{
	// Only this process's own application, and the kit's stand-ins for system servers, answer by signature.
	status_t status = B_BAD_VALUE;
	// A negative team means any team. Naming another process's team always fails with B_BAD_VALUE,
	// and the messenger stays without a target.
	if (signature != nullptr && (team < 0 || team == current_team())) {
		if (be_app != nullptr && be_app->Signature() != nullptr && strcasecmp(signature, be_app->Signature()) == 0) {
			*this = BPrivate::application_messenger();
			status = IsValid() ? B_OK : B_BAD_VALUE;
		} else if (find_local_application(signature, this)) {
			status = B_OK;
		}
	}
	if (result != nullptr)
		*result = status;
}

// On any error the tokens keep their initial -1, so a caller that passes no result can still find
// out through IsValid(). A looper given along with a handler serves only as a check that the
// handler belongs to it.
BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
	: fLooperToken(-1), fHandlerToken(-1), fTeam(-1)
{
	status_t status = B_OK;
	if (handler != nullptr) {
		AppRegistry& registry = the_app_registry();
		// The registry mutex is held from reading the handler's looper until both tokens are
		// taken, so that they describe one consistent pairing.
		std::lock_guard<std::mutex> guard(registry.mutex);
		BLooper* owner = handler->Looper();
		// A handler not attached to a looper has no thread to receive its messages.
		if (owner == nullptr)
			status = B_BAD_HANDLER;
		else if (looper != nullptr && looper != owner)
			status = B_MISMATCHED_VALUES;
		else {
			fLooperToken = owner->_Token();
			fHandlerToken = handler->_Token();
			fTeam = current_team();
		}
	} else if (looper != nullptr) {
		// No handler: the looper's preferred handler.
		fLooperToken = looper->_Token();
		fTeam = current_team();
	} else {
		status = B_BAD_VALUE;
	}
	if (result != nullptr)
		*result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;
BMessenger::~BMessenger() = default;
BMessenger& BMessenger::operator=(const BMessenger& other) = default;

// Two messengers are equal when both tokens match, even if their target is gone. One for a
// looper's preferred handler differs from one that names that same handler explicitly.
bool BMessenger::operator==(const BMessenger& other) const
{
	return fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken;
}

// Orders by looper token, then handler token, using the same fields as operator==, so sorted
// containers agree with equality.
bool BMessenger::operator<(const BMessenger& other) const
{
	if (fLooperToken != other.fLooperToken)
		return fLooperToken < other.fLooperToken;
	return fHandlerToken < other.fHandlerToken;
}

void BMessenger::_SetTo(int32 looperToken, int32 handlerToken)
{
	fLooperToken = looperToken;
	fHandlerToken = handlerToken;
	// The team follows from the looper token, because targets lie in this process.
	fTeam = looperToken >= 0 ? current_team() : -1;
}

// Tells only whether a target was set; use IsValid() to learn whether it still exists.
bool BMessenger::IsTargetLocal() const
{
	return fLooperToken >= 0;
}

bool BMessenger::IsValid() const
{
	if (fLooperToken < 0)
		return false;
	AppRegistry& registry = the_app_registry();
	std::lock_guard<std::mutex> guard(registry.mutex);
	auto looper = registry.loopers.find(fLooperToken);
	if (looper == registry.loopers.end())
		return false;
	// With no specific handler, the looper's existence is enough.
	if (fHandlerToken < 0)
		return true;
	auto handler = registry.handlers.find(fHandlerToken);
	// A handler that has moved to another looper makes the messenger invalid, even though both
	// tokens are still registered.
	return handler != registry.handlers.end() && handler->second->Looper() == looper->second;
}

team_id BMessenger::Team() const
{
	return fTeam;
}

// Null is returned both for the preferred handler and for a handler that is gone or has moved;
// looperOut then still receives the looper if that exists. Callers that need to tell these cases
// apart can check the handler token.
BHandler* BMessenger::Target(BLooper** looperOut) const
{
	BLooper* looper = nullptr;
	BHandler* handler = nullptr;
	if (fLooperToken >= 0) {
		AppRegistry& registry = the_app_registry();
		std::lock_guard<std::mutex> guard(registry.mutex);
		auto foundLooper = registry.loopers.find(fLooperToken);
		if (foundLooper != registry.loopers.end()) {
			looper = foundLooper->second;
			if (fHandlerToken >= 0) {
				auto foundHandler = registry.handlers.find(fHandlerToken);
				if (foundHandler != registry.handlers.end() && foundHandler->second->Looper() == looper)
					handler = foundHandler->second;
			}
		}
	}
	if (looperOut != nullptr)
		*looperOut = looper;
	return handler;
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	// Only the looper token matters for locking; the handler isn't examined.
	if (fLooperToken < 0)
		return B_BAD_VALUE;
	return BLooper::Private::LockToken(fLooperToken, timeout, nullptr);
}

// #pragma mark - sending

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	// Without a reply handler, replies go to the application, as on the platform.
	return SendMessage(message, replyTo != nullptr ? BMessenger(replyTo) : BPrivate::application_messenger(),
		timeout);
}

status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// Catches a messenger that never had a target; one whose looper has gone since is left to
	// Deliver() to report.
	if (fLooperToken < 0)
		return B_BAD_PORT_ID;
	// Queues are unbounded, so delivery never waits and the delivery timeout has nothing to limit.
	return BLooper::Private::Deliver(fLooperToken, fHandlerToken, *message, replyTo, nullptr, false);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

// Sends a message and blocks until it is answered, deleted unanswered or replyTimeout runs out.
// B_OK means that reply was filled, possibly with B_NO_REPLY.
status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
	bigtime_t replyTimeout) const
{
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	if (fLooperToken < 0)
		return B_BAD_PORT_ID;
	// The target's thread could never answer while it waits here for itself.
	if (BLooper::Private::ThreadOfToken(fLooperToken) == find_thread(nullptr))
		return B_MESSAGE_TO_SELF;
	// Shared ownership keeps the rendezvous alive after a timeout, so a late reply still has a
	// valid object to arrive in.
	auto rendezvous = std::make_shared<ReplyRendezvous>();
	status_t status = BLooper::Private::Deliver(fLooperToken, fHandlerToken, *message, BMessenger(), rendezvous,
		false);
	// A failed delivery must return here, as no reply could end the wait.
	if (status != B_OK)
		return status;
	return rendezvous->Wait(replyTimeout, reply);
}
