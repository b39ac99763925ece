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

struct LocalApplications {
	std::mutex mutex;
	std::vector<LocalApplication> list;
};

LocalApplications& TheLocalApplications()
{
	static LocalApplications* applications = new LocalApplications;  // never destroyed, as the registry
	return *applications;
}

}

void register_local_application(const char* signature, BLooper* looper)
{
	if (signature == nullptr || looper == nullptr)
		return;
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
	std::lock_guard<std::mutex> guard(applications.mutex);
	for (const LocalApplication& application : applications.list) {
		if (strcasecmp(application.signature.c_str(), signature) == 0 && application.messenger.IsValid()) {
			if (messenger != nullptr)
				*messenger = application.messenger;
			return true;
		}
	}
	return false;
}
