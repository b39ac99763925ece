/*
 * Sends queued mail from one background thread that alternates between waiting and a round over
 * the whole outbox. Callers and thread share their state under fLock and signal each change
 * through fChanged; the round itself runs unlocked so that callers are not held up by the network.
 * Requests are numbered, and a finished round publishes the number it covers together with its
 * results, which is how DeliverNow() knows that its own request was served. Stop() ends the
 * thread, after which a later call can start a new one.
 */
#include "MailDelivery.h"

#include "MailAccount.h"
#include "MailAddress.h"
#include "MailTransport.h"
#include "Outbox.h"

#include <E-mail.h>
#include <app/private/ApplicationServices.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

namespace mail {

namespace {

// The application runs the service for as long as it runs.
struct Registration {
	Registration()
	{
		// Only the callbacks are registered here; the delivery object is created when one of them,
		// or another caller, first asks for Default().
		register_application_service([] { MailDelivery::Default().StartIfQueued(); },
			[] { MailDelivery::Default().Stop(); });
	}
} sRegistration;

}

MailDelivery& MailDelivery::Default()
{
	static MailDelivery sDelivery;
	return sDelivery;
}

MailDelivery::MailDelivery() {}

MailDelivery::~MailDelivery()
{
	Stop();
}

void MailDelivery::SetInterval(bigtime_t interval)
{
	std::lock_guard<std::mutex> guard(fLock);
	fInterval = interval;
	fChanged.notify_all();
}

void MailDelivery::StartIfQueued()
{
	if (!outbox::HasMail())
		return;
	std::lock_guard<std::mutex> guard(fLock);
	_StartLocked(true);
}

void MailDelivery::Queued()
{
	// The mail waits for the next regular round, like any other queued mail.
	std::lock_guard<std::mutex> guard(fLock);
	_StartLocked(false);
}

void MailDelivery::_StartLocked(bool deliverAtOnce)
{
	// The caller holds fLock. Stop() moves fThread away before joining it, so fThread alone looks
	// free at that time; fStop keeps a second thread from starting beside the old one.
	if (fThread.joinable() || fStop)
		return;
	fStopRequested = false;
	fThread = std::thread([this, deliverAtOnce] { _Loop(deliverAtOnce); });
}

status_t MailDelivery::DeliverNow(const std::string& name)
{
	std::unique_lock<std::mutex> guard(fLock);
	// A new thread first needs fLock, which is held here until the wait below, so its first round
	// already includes this request.
	_StartLocked(true);
	if (!fThread.joinable())
		return B_INTERRUPTED;
	// A counter rather than fStop, because the flag may be cleared again before this waiter wakes.
	uint64 stops = fStopCount;
	uint64 request = ++fRequested;
	fChanged.notify_all();
	// A round already under way does not count. If it took request 4 and this one is 5, it
	// completes as 4 and the wait goes on until the next round.
	fChanged.wait(guard, [&] { return fCompleted >= request || fStopCount != stops; });
	if (fCompleted < request)
		return B_INTERRUPTED;
	if (name.empty()) {
		for (auto& result : fResults) {
			if (result.second != B_OK)
				return result.second;
		}
		return B_OK;
	}
	auto result = fResults.find(name);
	// A name not found here was not in the outbox when the round listed it.
	return result != fResults.end() ? result->second : B_ENTRY_NOT_FOUND;
}

void MailDelivery::Stop()
{
	std::thread thread;
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (!fThread.joinable())
			return;
		fStop = true;
		fStopRequested = true;
		fChanged.notify_all();
		// Moved out so that the join happens without fLock, which the thread needs to store its
		// results and to see fStop; joining under the lock would deadlock.
		thread = std::move(fThread);
	}
	thread.join();
	std::lock_guard<std::mutex> guard(fLock);
	fStop = false;
	fStopCount++;
	fChanged.notify_all();
}

void MailDelivery::_Loop(bool deliverAtOnce)
{
	pthread_setname_np(pthread_self(), "MailDelivery");
	std::unique_lock<std::mutex> guard(fLock);
	for (bool first = true;; first = false) {
		// Wait for the next round: a request, the interval, or the end.
		if (!first || !deliverAtOnce) {
			// A request made during the last round already differs from this number, so the wait
			// ends at once instead of lasting the interval.
			uint64 completed = fCompleted;
			fChanged.wait_for(guard, std::chrono::microseconds(fInterval),
				[&] { return fStop || fRequested != completed; });
		}
		if (fStop)
			break;
		// Read before unlocking: requests that arrive during the round may concern mail it has not
		// listed.
		uint64 request = fRequested;
		guard.unlock();
		std::map<std::string, status_t> results = _DeliverAll();
		guard.lock();
		fResults = std::move(results);
		fCompleted = request;
		fChanged.notify_all();
	}
}

std::map<std::string, status_t> MailDelivery::_DeliverAll()
{
	std::map<std::string, status_t> results;
	std::vector<std::string> names = outbox::List();
	if (names.empty())
		return results;
	MailAccount account;
	status_t accountStatus = MailAccount::Load(&account);
	std::vector<MailAddress> defaultSender;
	if (accountStatus == B_OK && !account.from.empty())
		ParseAddressList(account.from, &defaultSender);

	// Another process delivering now sends these mails itself.
	int lock = open((outbox::Folder() + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	// Does not wait for the lock: every listed mail reports B_BUSY and this round ends.
	if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
		if (lock >= 0)
			close(lock);
		for (const std::string& name : names)
			results[name] = B_BUSY;
		return results;
	}
	for (const std::string& name : names) {
		std::string path = outbox::Folder() + "/" + name;
		// An unusable account becomes the result of each mail, and none is read or sent.
		status_t status = accountStatus;
		QueuedMail mail;
		// After a stop request the remaining mails are only marked as interrupted and stay queued.
		if (status == B_OK && fStopRequested.load())
			status = B_INTERRUPTED;
		if (status == B_OK)
			status = QueuedMail::Read(path, &mail);
		if (status == B_ENTRY_NOT_FOUND) {
			// Delivered by another process meanwhile.
			results[name] = B_OK;
			continue;
		}
		// Only the first address of "from" is used, and only when the mail names no sender. SMTP
		// refuses a mail that still has none; sendmail is run without one.
		if (status == B_OK && mail.sender.empty() && !defaultSender.empty())
			mail.sender = defaultSender.front().address;
		if (status == B_OK && mail.sender.empty() && account.transport == MailAccount::kSmtp)
			status = B_MAIL_INVALID_MAIL;
		if (status == B_OK) {
			status = account.transport == MailAccount::kSmtp ? SendBySmtp(account, mail, fStopRequested)
				: SendBySendmail(account, mail, fStopRequested);
		}
		// Once the mail has left, moving it out of the outbox failing only means it could go twice.
		if (status == B_OK)
			mail.Delivered();
		results[name] = status;
	}
	flock(lock, LOCK_UN);
	close(lock);
	return results;
}

}
