// The roster knows running applications and launches programs. On Linux, launching follows the freedesktop
// conventions: a signature or desktop-entry id names a program when one can be found, else the user's default
// application for the file's MIME type opens it. Arguments are passed as a list, never through a shell.
#ifndef _ROSTER_H
#define _ROSTER_H

#include <EntryRef.h>
#include <Messenger.h>

class BList;
class BMessage;

#define B_MIME_TYPE_LENGTH 256

// Launch flags.
enum {
	B_SINGLE_LAUNCH = 0x0,
	B_MULTIPLE_LAUNCH = 0x1,
	B_EXCLUSIVE_LAUNCH = 0x2,
	B_LAUNCH_MASK = 0x3,
	B_BACKGROUND_APP = 0x4,
	B_ARGV_ONLY = 0x8
};

// Kit extension: the program's application flags, which its resources declared on the platform (there are no
// resource files here). A program defines it once, beside main():
//     const uint32 be_app_flags = B_SINGLE_LAUNCH;
// An application of a program that declares none is B_MULTIPLE_LAUNCH, as a program without resources was.
extern "C" const uint32 be_app_flags;

struct app_info {
	app_info();
	~app_info();

	thread_id thread;
	team_id team;
	port_id port;
	uint32 flags;
	entry_ref ref;
	char signature[B_MIME_TYPE_LENGTH];
};

class BRoster {
public:
	BRoster();
	~BRoster();

	bool IsRunning(const char* signature) const;
	team_id TeamFor(const char* signature) const;
	status_t GetAppInfo(const char* signature, app_info* info) const;
	status_t GetRunningAppInfo(team_id team, app_info* info) const;
	status_t GetActiveAppInfo(app_info* info) const;

	// Launch the program named by mimeType (a signature, a desktop-entry id or a program name), handing it
	// the refs of the initial message as file arguments.
	status_t Launch(const char* mimeType, BMessage* initialMessage = NULL, team_id* appTeam = NULL) const;
	status_t Launch(const char* mimeType, BList* messageList, team_id* appTeam = NULL) const;
	status_t Launch(const char* mimeType, int argc, const char* const* args, team_id* appTeam = NULL) const;
	// Open a file with the user's default application for its type (or run it when it is a program).
	status_t Launch(const entry_ref* ref, const BMessage* initialMessage = NULL, team_id* appTeam = NULL) const;
	status_t Launch(const entry_ref* ref, int argc, const char* const* args, team_id* appTeam = NULL) const;

	status_t FindApp(const char* mimeType, entry_ref* app) const;
	status_t FindApp(entry_ref* ref, entry_ref* app) const;
};

extern const BRoster* be_roster;

#endif
