/*
 * Keeps a process-wide list of start and stop hook pairs that BApplication::Run() calls around the
 * display host's loop: starts in registration order, stops in reverse, so a service ends before
 * those registered ahead of it.
 */
#include "private/ApplicationServices.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Services {
	std::mutex lock;
	std::vector<std::pair<application_service_hook, application_service_hook>> hooks;
};

// Built on first use: registrations run during static initialisation, in no particular order.
Services& AllServices()
{
	static Services sServices;
	return sServices;
}

// Returns a copy, so hooks run unlocked and can register more without deadlock.
std::vector<std::pair<application_service_hook, application_service_hook>> Hooks()
{
	std::lock_guard<std::mutex> guard(AllServices().lock);
	return AllServices().hooks;
}

}

void register_application_service(application_service_hook start, application_service_hook stop)
{
	std::lock_guard<std::mutex> guard(AllServices().lock);
	AllServices().hooks.emplace_back(start, stop);
}

void start_application_services()
{
	for (auto& hook : Hooks()) {
		if (hook.first != nullptr)
			hook.first();
	}
}

void stop_application_services()
{
	auto hooks = Hooks();
	for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook) {
		if (hook->second != nullptr)
			hook->second();
	}
}
