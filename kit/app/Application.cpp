// BApplication: the application looper, its launch messages, quitting every window, and the display host.
#include <Application.h>

#include <app/private/ApplicationServices.h>
#include <app/private/LaunchRefs.h>
#include <app/private/LocalApplications.h>
#include <app/private/LooperPrivate.h>
#include <app/private/SingleLaunch.h>
#include <kernel/private/ThreadPrivate.h>

#include <DisplayHost.h>
#include <Roster.h>
#include <WindowRegistry.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

// Weak: a program that declares no flags leaves it undefined.
extern "C" __attribute__((weak)) const uint32 be_app_flags;


namespace {

std::mutex sAppMutex;
// Guards be_app_messenger for the kit's own readers, which run on any thread (the node monitor's replies,
// posts without a reply target) while an application starts or ends.
std::mutex sAppMessengerMutex;
DisplayHost* sDisplayHost = nullptr;

void PostLaunchMessages(BLooper* app, const std::vector<std::string>& arguments, const std::string& cwd);
std::string WorkingFolder();

uint32 AppFlags()
{
	return &be_app_flags != nullptr ? be_app_flags : uint32(B_MULTIPLE_LAUNCH);
}

std::string LooperNameFor(const char* signature)
{
	// The thread shows in ps -L by the signature's last part ("x-wnd.Pictavo").
	if (signature == nullptr)
		return "application";
	const char* slash = strrchr(signature, '/');
	return slash != nullptr && slash[1] != '\0' ? slash + 1 : signature;
}

bool ValidSignature(const char* signature)
{
	return signature != nullptr && strncasecmp(signature, "application/", 12) == 0 && signature[12] != '\0'
		&& strlen(signature) < B_MIME_TYPE_LENGTH;
}

}

DisplayHost* application_display_host()
{
	std::lock_guard<std::mutex> guard(sAppMutex);
	return sDisplayHost;
}

struct BApplication::AppData {
	std::string signature;
	status_t initStatus = B_OK;
	std::unique_ptr<DisplayHost> host;
	bool launching = true;
	bool cursorHidden = false;

	// The pulse thread posts B_PULSE at the set rate while the application runs.
	std::mutex pulseMutex;
	std::condition_variable pulseChanged;
	bigtime_t pulseRate = 0;
	bool pulseStop = false;
	std::thread pulseThread;

	// Listens for later starts of the same signature, which hand their command line over.
	std::unique_ptr<SingleLaunchListener> launchListener;
};

BMessenger BPrivate::application_messenger()
{
	std::lock_guard<std::mutex> guard(sAppMessengerMutex);
	return be_app_messenger;
}

BApplication::BApplication(const char* signature) : BApplication(signature, nullptr) {}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(LooperNameFor(signature).c_str()), fAppData(new AppData)
{
	fAppData->signature = signature != nullptr ? signature : "";
	if (!ValidSignature(signature))
		fAppData->initStatus = B_BAD_VALUE;
	BLooper::Private::SetDeleteOnQuit(this, false);
	{
		std::lock_guard<std::mutex> guard(sAppMutex);
		if (be_app != nullptr)
			fAppData->initStatus = B_ALREADY_RUNNING;
	}
	if (fAppData->initStatus == B_ALREADY_RUNNING) {
		if (error != nullptr)
			*error = fAppData->initStatus;
		return;
	}
	// A single-launch program runs once per user: a later start hands its command line to the running one
	// and leaves before it builds anything.
	if (fAppData->initStatus == B_OK && (AppFlags() & B_LAUNCH_MASK) != B_MULTIPLE_LAUNCH) {
		bool handedOver = false;
		fAppData->launchListener = claim_single_launch(signature, process_arguments(), WorkingFolder(),
			[this](const std::vector<std::string>& arguments, const std::string& cwd) {
				PostLaunchMessages(this, arguments, cwd);
			},
			&handedOver);
		if (handedOver)
			exit(0);
	}
	be_app = this;
	{
		std::lock_guard<std::mutex> guard(sAppMessengerMutex);
		be_app_messenger = BMessenger(this);
	}

	if (display_host_factory factory = registered_display_host_factory()) {
		fAppData->host.reset(factory());
		std::lock_guard<std::mutex> guard(sAppMutex);
		sDisplayHost = fAppData->host.get();
	}
	// When the application's loop ends, the display host on the main thread must stop too.
	BLooper::Private::SetLoopEndHook(this, [this] {
		if (fAppData->host)
			fAppData->host->Quit();
	});
	if (error != nullptr)
		*error = fAppData->initStatus;
}

BApplication::~BApplication()
{
	// No start is handed to an application that is going away.
	fAppData->launchListener.reset();
	// The kit's stand-ins for system servers (started on demand) end with the application.
	if (be_app == this)
		quit_started_local_applications();
	{
		std::lock_guard<std::mutex> guard(fAppData->pulseMutex);
		fAppData->pulseStop = true;
	}
	fAppData->pulseChanged.notify_all();
	if (fAppData->pulseThread.joinable())
		fAppData->pulseThread.join();
	// Windows and other loopers that have quit may still be ending their threads; the program exits next.
	BPrivate::join_finished_threads();
	if (be_app == this) {
		{
			std::lock_guard<std::mutex> guard(sAppMutex);
			sDisplayHost = nullptr;
		}
		fAppData->host.reset();
		be_app = nullptr;
		std::lock_guard<std::mutex> guard(sAppMessengerMutex);
		be_app_messenger = BMessenger();
	}
	delete fAppData;
}

status_t BApplication::InitCheck() const
{
	return fAppData->initStatus;
}

const char* BApplication::Signature() const
{
	return fAppData->signature.c_str();
}

// #pragma mark - running

namespace {

// The launch messages: refs for every argument that names an existing entry (as a file manager hands
// them over), and the raw arguments when some are not paths. Relative paths are taken from cwd, the
// working folder of the start that gave them (another process's, for a start handed over).
void PostLaunchMessages(BLooper* app, const std::vector<std::string>& arguments, const std::string& cwd)
{
	if (arguments.size() <= 1)
		return;
	BMessage refs(B_REFS_RECEIVED);
	bool otherArguments = false;
	for (size_t i = 1; i < arguments.size(); i++) {
		std::string path = arguments[i];
		if (!path.empty() && path[0] != '/' && !cwd.empty())
			path = cwd + "/" + path;
		entry_ref ref;
		if (ref_for_launch_path(path.c_str(), &ref) == B_OK)
			refs.AddRef("refs", &ref);
		else
			otherArguments = true;
	}
	if (!refs.IsEmpty())
		app->PostMessage(&refs);
	if (otherArguments) {
		BMessage argv(B_ARGV_RECEIVED);
		argv.AddInt32("argc", static_cast<int32>(arguments.size()));
		for (const std::string& argument : arguments)
			argv.AddString("argv", argument.c_str());
		if (!cwd.empty())
			argv.AddString("cwd", cwd.c_str());
		app->PostMessage(&argv);
	}
}

std::string WorkingFolder()
{
	char cwd[PATH_MAX];
	return getcwd(cwd, sizeof(cwd)) != nullptr ? std::string(cwd) : std::string();
}

}

thread_id BApplication::Run()
{
	if (fAppData->initStatus != B_OK)
		return fAppData->initStatus;
	// Quit() before Run(): nothing to run.
	if (BLooper::Private::IsQuitting(this))
		return B_OK;
	PostLaunchMessages(this, process_arguments(), WorkingFolder());
	PostMessage(B_READY_TO_RUN);
	thread_id thread = BLooper::Run();
	if (thread < 0)
		return thread;
	{
		std::lock_guard<std::mutex> guard(fAppData->pulseMutex);
		if (!fAppData->pulseThread.joinable())
			fAppData->pulseThread = std::thread([this] {
				std::unique_lock<std::mutex> guard(fAppData->pulseMutex);
				while (!fAppData->pulseStop) {
					if (fAppData->pulseRate <= 0) {
						fAppData->pulseChanged.wait(guard);
						continue;
					}
					bigtime_t rate = fAppData->pulseRate;
					if (!fAppData->pulseChanged.wait_for(guard, std::chrono::microseconds(rate),
							[&] { return fAppData->pulseStop || fAppData->pulseRate != rate; })) {
						guard.unlock();
						BPrivate::application_messenger().SendMessage(B_PULSE);
						guard.lock();
					}
				}
			});
	}
	start_application_services();
	if (fAppData->host)
		fAppData->host->Run();
	status_t ignored;
	wait_for_thread(thread, &ignored);
	stop_application_services();
	{
		std::lock_guard<std::mutex> guard(fAppData->pulseMutex);
		fAppData->pulseStop = true;
	}
	fAppData->pulseChanged.notify_all();
	if (fAppData->pulseThread.joinable())
		fAppData->pulseThread.join();
	return thread;
}

void BApplication::Quit()
{
	BLooper::Quit();
}

bool BApplication::QuitRequested()
{
	// Ask every window in turn, the newest first, the way objects are torn down: a window opened from another
	// (a viewer, a dialog, a panel) goes before the window it was opened from. The first one that refuses
	// keeps the application running.
	std::vector<int32> tokens;
	for (int32 i = window_registry::Count() - 1; i >= 0; i--) {
		if (BLooper* looper = window_registry::LooperAt(i))
			tokens.push_back(looper->_Token());
	}
	for (int32 token : tokens) {
		BLooper* window = nullptr;
		if (BLooper::Private::LockToken(token, B_INFINITE_TIMEOUT, &window) != B_OK)
			continue;
		if (!window->QuitRequested()) {
			window->Unlock();
			return false;
		}
		window->Quit();
	}
	return true;
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_READY_TO_RUN:
			ReadyToRun();
			fAppData->launching = false;
			break;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case B_ARGV_RECEIVED: {
			int32 argc = 0;
			message->FindInt32("argc", &argc);
			std::vector<char*> argv;
			const char* argument;
			for (int32 i = 0; message->FindString("argv", i, &argument) == B_OK; i++)
				argv.push_back(const_cast<char*>(argument));
			argv.push_back(nullptr);
			ArgvReceived(static_cast<int32>(argv.size() - 1), argv.data());
			break;
		}
		case B_PULSE:
			Pulse();
			break;
		case B_APP_ACTIVATED: {
			bool active = true;
			message->FindBool("active", &active);
			AppActivated(active);
			break;
		}
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}

void BApplication::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case B_ARGV_RECEIVED: {
			std::vector<char*> argv;
			const char* argument;
			for (int32 i = 0; message->FindString("argv", i, &argument) == B_OK; i++)
				argv.push_back(const_cast<char*>(argument));
			argv.push_back(nullptr);
			ArgvReceived(static_cast<int32>(argv.size() - 1), argv.data());
			break;
		}
		default:
			BLooper::MessageReceived(message);
			break;
	}
}

void BApplication::ReadyToRun() {}
void BApplication::ArgvReceived(int32, char**) {}
void BApplication::AppActivated(bool) {}
void BApplication::RefsReceived(BMessage*) {}
void BApplication::AboutRequested() {}
void BApplication::Pulse() {}

void BApplication::SetPulseRate(bigtime_t rate)
{
	{
		std::lock_guard<std::mutex> guard(fAppData->pulseMutex);
		fAppData->pulseRate = rate;
	}
	fAppData->pulseChanged.notify_all();
}

bool BApplication::IsLaunching() const
{
	return fAppData->launching;
}

int32 BApplication::CountWindows() const
{
	return window_registry::Count();
}

BWindow* BApplication::WindowAt(int32 index) const
{
	return window_registry::WindowAt(index);
}

// The cursor's state is kept here for the display host, which shows or hides the pointer over our windows.
void BApplication::ShowCursor() { fAppData->cursorHidden = false; }
void BApplication::HideCursor() { fAppData->cursorHidden = true; }
void BApplication::ObscureCursor() {}
bool BApplication::IsCursorHidden() const { return fAppData->cursorHidden; }

status_t BApplication::GetAppInfo(app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	info->thread = Thread();
	info->team = current_team();
	info->port = -1;
	info->flags = AppFlags();
	strncpy(info->signature, Signature(), B_MIME_TYPE_LENGTH - 1);
	info->signature[B_MIME_TYPE_LENGTH - 1] = '\0';
	char executable[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
	if (length <= 0)
		return B_ERROR;
	executable[length] = '\0';
	return ref_for_launch_path(executable, &info->ref);
}
