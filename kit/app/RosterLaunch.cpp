// BRoster::Launch, the freedesktop way. The name given is tried as a desktop-entry id and as a program on
// PATH (itself, then its last component: "application/x-vnd.Foo-Bar" also tries "x-vnd.Foo-Bar" and
// "Foo-Bar"); failing that, the files go to the user's default application for the first file's type.
// Programs get their arguments as a list (posix_spawn, no shell), and every child is reaped.
#include <Roster.h>

#include <app/private/DesktopEntry.h>
#include <app/private/LooperPrivate.h>

#include <Application.h>
#include <Entry.h>
#include <List.h>
#include <Message.h>
#include <Mime.h>
#include <Node.h>
#include <NodeInfo.h>

#include <errno.h>
#include <spawn.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

// Turns a name or a file reference into a started process. The Launch overloads first flatten
// messages or argument arrays into one list of strings. Names then go through LaunchNamed, which
// picks this application itself, a desktop entry, a program on PATH or a default application,
// while file references are run or opened by their type. Every start ends in Spawn, reached
// directly or through RunEntry and RunProgram. FindApp makes a similar search but returns a
// reference and starts nothing.
extern char** environ;

namespace {

// Lists the names to search for, most specific first. "org.demo.Viewer" gives itself and then
// "Viewer"; a name with a slash is never tried whole, and one that ends in a slash gives an empty
// list.
std::vector<std::string> Candidates(const char* name)
{
	std::vector<std::string> candidates;
	auto add = [&](const std::string& candidate) {
		if (candidate.empty())
			return;
		for (const std::string& known : candidates) {
			if (strcasecmp(known.c_str(), candidate.c_str()) == 0)
				return;
		}
		candidates.push_back(candidate);
	};
	std::string whole(name);
	if (whole.find('/') == std::string::npos)
		add(whole);
	// Without a slash, rfind returns npos and npos + 1 wraps to 0, so last is the whole name and
	// add drops it as a duplicate.
	std::string last = whole.substr(whole.rfind('/') + 1);
	add(last);
	size_t dot = last.rfind('.');
	if (dot != std::string::npos)
		add(last.substr(dot + 1));
	return candidates;
}

// Appends to files without clearing it, so calls for several messages build up one list.
void AddPaths(const BMessage* message, std::vector<std::string>* files)
{
	if (message == nullptr)
		return;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		// A ref without a known path cannot be named to another program.
		if (ref._Path() != nullptr)
			files->push_back(ref._Path());
	}
}

// B_OK means that the process was started, not that it succeeded later. The team is written only
// on success, and a program name without a slash is searched for on PATH.
status_t Spawn(const std::vector<std::string>& arguments, const std::string& workingDirectory, team_id* team)
{
	if (arguments.empty())
		return B_LAUNCH_FAILED_EXECUTABLE;
	// The pointers borrow the strings' own buffers, so arguments must stay unchanged until
	// posix_spawnp returns.
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// The folder change happens in the child, so this process keeps its own working directory.
	if (!workingDirectory.empty())
		posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
	pid_t child = -1;
	int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0)
		return error == ENOENT ? B_LAUNCH_FAILED_APP_NOT_FOUND : B_LAUNCH_FAILED_EXECUTABLE;
	// Reap the child whenever it ends, so that no zombie stays behind.
	std::thread([child] {
		// The exit status is discarded. The thread is detached and holds only a copy of the
		// process id, so it can outlive this call.
		int status;
		while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
		}
	}).detach();
	if (team != nullptr)
		*team = static_cast<team_id>(child);
	return B_OK;
}

status_t RunEntry(const DesktopEntry& entry, const std::vector<std::string>& files, team_id* team)
{
	// An entry that takes one file at a time gives one line per file: three files start three
	// processes.
	std::vector<std::vector<std::string>> lines = entry.CommandLines(files);
	if (lines.empty())
		return B_LAUNCH_FAILED_EXECUTABLE;
	status_t status = B_OK;
	for (const std::vector<std::string>& line : lines) {
		// Each successful start overwrites team, so the caller gets the last one. A failure ends
		// the loop, but processes already started keep running.
		status = Spawn(line, entry.workingDirectory, team);
		if (status != B_OK)
			return status;
	}
	return status;
}

status_t RunProgram(const std::string& program, const std::vector<std::string>& files, team_id* team)
{
	// The program's path becomes argv[0] and the files follow it. The empty folder passed to Spawn
	// leaves the child in our working directory.
	std::vector<std::string> arguments{program};
	arguments.insert(arguments.end(), files.begin(), files.end());
	return Spawn(arguments, std::string(), team);
}

// The desktop's name for a type where the platform has its own.
std::string DesktopMimeType(const std::string& type)
{
	if (strcasecmp(type.c_str(), B_DIRECTORY_MIME_TYPE) == 0)
		return "inode/directory";
	if (strcasecmp(type.c_str(), B_SYMLINK_MIME_TYPE) == 0)
		return "inode/symlink";
	return type;
}

// An empty result means that the type is unknown; callers test for it before they look up a
// default application.
std::string TypeOfFile(const std::string& path)
{
	BNode node(path.c_str());
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	if (info.InitCheck() != B_OK || info.GetType(type) != B_OK)
		return std::string();
	return DesktopMimeType(type);
}

// Needs exactly one slash with text on both sides: "image/png" passes, while "/png", "image/" and
// "a/b/c" do not.
bool LooksLikeMimeType(const char* text)
{
	const char* slash = strchr(text, '/');
	return slash != nullptr && slash != text && slash[1] != '\0' && strchr(slash + 1, '/') == nullptr;
}

// Resolves and runs; the heart of every Launch variant.
status_t LaunchNamed(const char* name, const std::vector<std::string>& files, const BMessage* initialMessage,
	team_id* team)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	// Our own signature: the running application takes the message, as a single-launch application does.
	if (be_app != nullptr && strcasecmp(name, be_app->Signature()) == 0) {
		// The caller gets B_ALREADY_RUNNING rather than B_OK here, even though team is filled in.
		if (initialMessage != nullptr)
			BPrivate::application_messenger().SendMessage(const_cast<BMessage*>(initialMessage));
		if (team != nullptr)
			*team = current_team();
		return B_ALREADY_RUNNING;
	}
	// "image/jpeg" names a type, not a program: its default application comes first.
	if (LooksLikeMimeType(name) && strncasecmp(name, "application/", 12) != 0) {
		// Without a default application the search goes on below, where "image/jpeg" is tried as
		// the name "jpeg".
		if (std::optional<DesktopEntry> entry = default_application_for(DesktopMimeType(name)))
			return RunEntry(*entry, files, team);
	}
	std::vector<std::string> candidates = Candidates(name);
	// Desktop entries are tried for all candidates before PATH is searched for any. The first
	// match is final: if it fails to start, its error is returned and nothing further is tried.
	for (const std::string& candidate : candidates) {
		if (std::optional<DesktopEntry> entry = find_desktop_entry(candidate))
			return RunEntry(*entry, files, team);
	}
	for (const std::string& candidate : candidates) {
		std::string program = find_program_on_path(candidate);
		if (!program.empty())
			return RunProgram(program, files, team);
	}
	// An application type with a default application ("application/pdf"), else the first file's type.
	std::optional<DesktopEntry> entry;
	// An "application/x-vnd." name is taken as a program's signature, so it skips this lookup and
	// depends on the first file's type.
	if (LooksLikeMimeType(name) && strncasecmp(name, "application/x-vnd.", 18) != 0)
		entry = default_application_for(DesktopMimeType(name));
	if (!entry && !files.empty()) {
		// Only the first file decides the application, which is then handed all of them.
		std::string type = TypeOfFile(files.front());
		if (!type.empty())
			entry = default_application_for(type);
	}
	if (entry)
		return RunEntry(*entry, files, team);
	return B_LAUNCH_FAILED_NO_PREFERRED_APP;
}

}

status_t BRoster::Launch(const char* mimeType, BMessage* initialMessage, team_id* appTeam) const
{
	std::vector<std::string> files;
	// A null message adds nothing, so the program simply starts without files.
	AddPaths(initialMessage, &files);
	return LaunchNamed(mimeType, files, initialMessage, appTeam);
}

status_t BRoster::Launch(const char* mimeType, BList* messageList, team_id* appTeam) const
{
	std::vector<std::string> files;
	if (messageList != nullptr) {
		// The refs of all messages are merged in list order into a single launch.
		for (int32 i = 0; i < messageList->CountItems(); i++)
			AddPaths(static_cast<BMessage*>(messageList->ItemAt(i)), &files);
	}
	return LaunchNamed(mimeType, files, nullptr, appTeam);
}

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* args, team_id* appTeam) const
{
	std::vector<std::string> arguments;
	// A null args counts as no arguments, and null elements are skipped. The rest take the place
	// of files, so a desktop entry fills its field codes with them.
	for (int i = 0; i < argc && args != nullptr; i++) {
		if (args[i] != nullptr)
			arguments.push_back(args[i]);
	}
	return LaunchNamed(mimeType, arguments, nullptr, appTeam);
}

status_t BRoster::Launch(const entry_ref* ref, const BMessage* initialMessage, team_id* appTeam) const
{
	if (ref == nullptr || ref->_Path() == nullptr)
		return B_BAD_VALUE;
	std::string path = ref->_Path();
	struct stat info;
	// stat follows links, so a link to a program counts as one. The regular-file test below is
	// needed because access also grants X_OK on a folder that can be entered.
	if (stat(path.c_str(), &info) != 0)
		return B_ENTRY_NOT_FOUND;
	// A program is run; any other file is opened with the default application of its type.
	if (S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0) {
		std::vector<std::string> files;
		AddPaths(initialMessage, &files);
		return RunProgram(path, files, appTeam);
	}
	// The referenced file comes first and alone decides the type; files from the message are
	// opened along with it.
	std::vector<std::string> files{path};
	AddPaths(initialMessage, &files);
	std::string type = TypeOfFile(path);
	std::optional<DesktopEntry> entry = type.empty() ? std::nullopt : default_application_for(type);
	if (!entry)
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	return RunEntry(*entry, files, appTeam);
}

status_t BRoster::Launch(const entry_ref* ref, int argc, const char* const* args, team_id* appTeam) const
{
	if (ref == nullptr || ref->_Path() == nullptr)
		return B_BAD_VALUE;
	// The path in front serves both outcomes: it is argv[0] when the file is executed and the
	// first file when a default application opens it.
	std::vector<std::string> arguments{ref->_Path()};
	for (int i = 0; i < argc && args != nullptr; i++) {
		if (args[i] != nullptr)
			arguments.push_back(args[i]);
	}
	if (access(ref->_Path(), X_OK) == 0)
		return Spawn(arguments, std::string(), appTeam);
	std::string type = TypeOfFile(ref->_Path());
	std::optional<DesktopEntry> entry = type.empty() ? std::nullopt : default_application_for(type);
	if (!entry)
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	return RunEntry(*entry, arguments, appTeam);
}

namespace {

status_t RefForProgram(const std::string& program, entry_ref* app)
{
	// A name with a slash is used as a path as it stands; only a bare name is looked up on PATH.
	std::string path = program.find('/') == std::string::npos ? find_program_on_path(program) : program;
	if (path.empty())
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	return get_ref_for_path(path.c_str(), app);
}

status_t RefForEntry(const DesktopEntry& entry, entry_ref* app)
{
	std::optional<std::vector<std::string>> arguments = split_exec(entry.exec);
	if (!arguments)
		return B_LAUNCH_FAILED_EXECUTABLE;
	// Only the first word of the Exec value matters: "viewer --open %F" resolves to wherever
	// "viewer" is found.
	return RefForProgram(arguments->front(), app);
}

}

status_t BRoster::FindApp(const char* mimeType, entry_ref* app) const
{
	if (mimeType == nullptr || app == nullptr)
		return B_BAD_VALUE;
	std::vector<std::string> candidates = Candidates(mimeType);
	// Unlike LaunchNamed, this tries names before default applications for every type, so
	// "image/jpeg" first looks for something called "jpeg". A matching entry ends the search even
	// if its program cannot be resolved.
	for (const std::string& candidate : candidates) {
		if (std::optional<DesktopEntry> entry = find_desktop_entry(candidate))
			return RefForEntry(*entry, app);
	}
	for (const std::string& candidate : candidates) {
		// A failure here just moves on to the next candidate.
		if (RefForProgram(candidate, app) == B_OK)
			return B_OK;
	}
	if (LooksLikeMimeType(mimeType)) {
		if (std::optional<DesktopEntry> entry = default_application_for(DesktopMimeType(mimeType)))
			return RefForEntry(*entry, app);
	}
	return B_LAUNCH_FAILED_NO_PREFERRED_APP;
}

status_t BRoster::FindApp(entry_ref* ref, entry_ref* app) const
{
	if (ref == nullptr || ref->_Path() == nullptr || app == nullptr)
		return B_BAD_VALUE;
	// A regular executable file is its own application. Folders can pass the access test too, so
	// stat has to confirm the kind before the reference is copied.
	if (access(ref->_Path(), X_OK) == 0) {
		struct stat info;
		if (stat(ref->_Path(), &info) == 0 && S_ISREG(info.st_mode)) {
			*app = *ref;
			return B_OK;
		}
	}
	std::string type = TypeOfFile(ref->_Path());
	std::optional<DesktopEntry> entry = type.empty() ? std::nullopt : default_application_for(type);
	if (!entry)
		return B_LAUNCH_FAILED_NO_PREFERRED_APP;
	return RefForEntry(*entry, app);
}
