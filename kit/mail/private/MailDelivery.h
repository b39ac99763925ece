// The mail service's delivery: one thread ("MailDelivery") that sends everything in the outbox, oldest
// first, when the application starts with mail queued, whenever asked (Send(true), send_queued_mail), and
// every ten minutes while mail is queued. Mail that cannot be delivered stays for the next round. Only one
// process delivers at a time (a lock file in the outbox).
//
// The application starts and stops the service around its run; Stop() interrupts a delivery in progress
// (the mail stays queued) and joins the thread, so that nothing outlives the application.
#ifndef _MAIL_MAIL_DELIVERY_H
#define _MAIL_MAIL_DELIVERY_H

#include <SupportDefs.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace mail {

class MailDelivery {
public:
	static MailDelivery& Default();
	~MailDelivery();

	// Starts the thread when the outbox holds mail.
	void StartIfQueued();
	// A mail has been queued: the regular delivery will take it.
	void Queued();
	// Delivers the whole outbox now and waits. The result is that of the mail named (B_OK once it has left
	// the outbox), or with an empty name the first failure of the round (B_OK when every mail left).
	status_t DeliverNow(const std::string& name);
	void Stop();

	// The time between regular deliveries (ten minutes).
	void SetInterval(bigtime_t interval);

private:
	MailDelivery();
	void _StartLocked(bool deliverAtOnce);
	void _Loop(bool deliverAtOnce);
	std::map<std::string, status_t> _DeliverAll();

	std::mutex fLock;
	std::condition_variable fChanged;
	std::thread fThread;
	bool fStop = false;
	std::atomic<bool> fStopRequested{false};
	uint64 fStopCount = 0;
	uint64 fRequested = 0;
	uint64 fCompleted = 0;
	bigtime_t fInterval = 600000000;
	std::map<std::string, status_t> fResults;
};

}

#endif
