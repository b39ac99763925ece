/*
 * Keeps a process-wide table from signatures to loopers that act as applications, compared without
 * regard to case. A lookup takes a registered entry first; failing that, it runs the starter
 * registered for the signature, registers the looper it returns and remembers it for
 * quit_started_local_applications(). One mutex guards the lists for short stretches, and
 * startMutex is taken before it, never after.
 */
#include <app/private/LocalApplications.h>

#include <Looper.h>
#include <Messenger.h>

#include <strings.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

struct LocalApplication {
	std::string signature;
	BMessenger messenger;
};

struct Starter {
	std::string signature;
	local_application_starter start;
};

struct LocalApplications {
	std::mutex mutex;
	std::vector<LocalApplication> list;
	std::vector<Starter> starters;
	// Loopers made by starters, to be quit with the application.
	std::vector<BMessenger> started;
	// Held while a starter runs (never together with mutex), so that one signature starts one looper.
	std::mutex startMutex;
};

LocalApplications& TheLocalApplications()
{
	static LocalApplications* applications = new LocalApplications;  // never destroyed, as the registry
	return *applications;
}

bool FindRegistered(LocalApplications& applications, const char* signature, BMessenger* messenger)
{
	std::lock_guard<std::mutex> guard(applications.mutex);
	for (const LocalApplication& application : applications.list) {
		// An entry whose messenger is no longer valid is passed over, so a signature whose looper
		// has gone can be started anew.
		if (strcasecmp(application.signature.c_str(), signature) == 0 && application.messenger.IsValid()) {
			if (messenger != nullptr)
				*messenger = application.messenger;
			return true;
		}
	}
	return false;
}

local_application_starter StarterFor(LocalApplications& applications, const char* signature)
{
	std::lock_guard<std::mutex> guard(applications.mutex);
	// With several starters for one signature, the one registered first wins.
	for (const Starter& starter : applications.starters) {
		if (strcasecmp(starter.signature.c_str(), signature) == 0)
			return starter.start;
	}
	return nullptr;
}

}

void register_local_application(const char* signature, BLooper* looper)
{
	if (signature == nullptr || looper == nullptr)
		return;
	// Replaces an earlier entry for the signature. This has to happen before the guard below,
	// since the mutex is not recursive and the call takes it too.
	unregister_local_application(signature);
	LocalApplications& applications = TheLocalApplications();
	std::lock_guard<std::mutex> guard(applications.mutex);
	applications.list.push_back({signature, BMessenger(looper)});
}

void unregister_local_application(const char* signature)
{
	if (signature == nullptr)
		return;
	LocalApplications& applications = TheLocalApplications();
	std::lock_guard<std::mutex> guard(applications.mutex);
	for (auto it = applications.list.begin(); it != applications.list.end(); ++it) {
		if (strcasecmp(it->signature.c_str(), signature) == 0) {
			applications.list.erase(it);
			return;
		}
	}
}

bool find_local_application(const char* signature, BMessenger* messenger)
{
	if (signature == nullptr)
		return false;
	LocalApplications& applications = TheLocalApplications();
	if (FindRegistered(applications, signature, messenger))
		return true;
	local_application_starter start = StarterFor(applications, signature);
	if (start == nullptr)
		return false;
	// Stays held while start() runs, so a starter must not itself look up a signature that still
	// has to be started.
	std::lock_guard<std::mutex> starting(applications.startMutex);
	// Another thread may have started it meanwhile.
	if (FindRegistered(applications, signature, messenger))
		return true;
	BLooper* looper = start();
	if (looper == nullptr)
		return false;
	register_local_application(signature, looper);
	{
		std::lock_guard<std::mutex> guard(applications.mutex);
		applications.started.push_back(BMessenger(looper));
	}
	return FindRegistered(applications, signature, messenger);
}

void register_local_application_starter(const char* signature, local_application_starter starter)
{
	if (signature == nullptr || starter == nullptr)
		return;
	LocalApplications& applications = TheLocalApplications();
	std::lock_guard<std::mutex> guard(applications.mutex);
	applications.starters.push_back({signature, starter});
}

void quit_started_local_applications()
{
	LocalApplications& applications = TheLocalApplications();
	std::lock_guard<std::mutex> starting(applications.startMutex);
	// The list is moved out so that mutex is free while the loopers quit; startMutex stays held,
	// so no starter is halfway through meanwhile.
	std::vector<BMessenger> started;
	{
		std::lock_guard<std::mutex> guard(applications.mutex);
		started.swap(applications.started);
	}
	for (const BMessenger& messenger : started) {
		// Locking through the messenger fails safely for a looper that is already gone.
		if (!messenger.LockTarget())
			continue;
		// There is no Unlock() after Quit(): quitting consumes the lock, and the looper may be
		// deleted by then.
		BLooper* looper = nullptr;
		messenger.Target(&looper);
		if (looper != nullptr)
			looper->Quit();
	}
}
