// A tiny application for the tests: it reports, one line each on standard output, what the application kit
// handed it at launch, then quits when ready.
#include <Application.h>
#include <Roster.h>

#include <stdio.h>
#include <unistd.h>

namespace {

class HelperApp : public BApplication {
public:
	HelperApp() : BApplication("application/x-vnd.Pictavo-AppTestHelper") {}

	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
			printf("ref\t%s\t%s\t%lld\t%lld\n", ref.name, ref._Path() != nullptr ? ref._Path() : "(none)",
				static_cast<long long>(ref.device), static_cast<long long>(ref.directory));
		}
	}

	void ArgvReceived(int32 argc, char** argv) override
	{
		printf("argv\t%d", static_cast<int>(argc));
		for (int32 i = 1; i < argc; i++)
			printf("\t%s", argv[i]);
		printf("\n");
	}

	void ReadyToRun() override
	{
		printf("ready\t%s\n", find_thread(nullptr) == Thread() ? "app thread" : "other thread");
		app_info info;
		if (be_roster->GetAppInfo(Signature(), &info) == B_OK) {
			printf("info\t%d\t%s\t%s\t%s\n", info.team == getpid() ? 1 : 0, info.signature, info.ref.name,
				info.ref._Path() != nullptr ? info.ref._Path() : "(none)");
		}
		PostMessage(B_QUIT_REQUESTED);
	}
};

}

int main()
{
	setvbuf(stdout, nullptr, _IOLBF, 0);
	HelperApp* app = new HelperApp;
	app->Run();
	printf("returned\n");
	delete app;
	return 0;
}
