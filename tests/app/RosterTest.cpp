// BRoster::Launch: desktop entries, programs on PATH and default applications, with exact argument lists
// and no shell anywhere.
#include <Roster.h>

#include <app/private/DesktopEntry.h>

#include <Entry.h>
#include <List.h>
#include <Message.h>

#include <TestHome.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A script that writes its arguments, one per line, to the file named by its first argument's folder.
std::string MakeRecorder(const TestHome& home, const std::string& name, const std::string& output)
{
	// The output path is written into the script text, so the launched program needs no extra
	// argument to find it. ": >" creates the file even when no arguments arrive, and the closing
	// mv makes the finished file appear under its real name in one step, so a reader never sees
	// half the lines.
	std::string path = home.WriteFile("bin/" + name,
		"#!/bin/sh\nout=\"" + output + "\"\n: > \"$out.tmp\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
		"mv \"$out.tmp\" \"$out\"\n");
	chmod(path.c_str(), 0755);
	return path;
}

// Polls until the file exists, then reads it once. That works because the scripts rename a
// finished file into place. A file left by an earlier launch ends the wait at once, so remove it
// before reusing a path. After ten seconds the result is the single line "(timed out)", which
// differs from an empty file's empty list.
std::vector<std::string> WaitForLines(const std::string& path)
{
	bigtime_t end = system_time() + 10 * 1000 * 1000;
	struct stat info;
	while (stat(path.c_str(), &info) != 0) {
		if (system_time() > end)
			return {"(timed out)"};
		snooze(2000);
	}
	std::vector<std::string> lines;
	std::ifstream in(path);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

// True once the process is gone entirely: not running, and not left as a zombie.
bool WaitUntilReaped(team_id team)
{
	bigtime_t end = system_time() + 10 * 1000 * 1000;
	// A zombie keeps its /proc entry until its parent waits for it, so the path disappears only
	// after the process has been reaped, not merely when it exits.
	std::string status = "/proc/" + std::to_string(team) + "/status";
	while (access(status.c_str(), F_OK) == 0) {
		if (system_time() > end)
			return false;
		snooze(2000);
	}
	return true;
}

BMessage RefsFor(const std::vector<std::string>& paths)
{
	BMessage message(B_REFS_RECEIVED);
	for (const std::string& path : paths) {
		entry_ref ref;
		// EXPECT rather than ASSERT, because the fatal form needs a function returning void. A
		// path that fails is reported and the loop carries on.
		EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		message.AddRef("refs", &ref);
	}
	return message;
}

// Puts a folder in front of PATH for the length of a scope: "/h/bin" before "/usr/bin" gives
// "/h/bin:/usr/bin". The change affects the whole process, so the destructor must run before
// another test relies on PATH.
class PathGuard {
public:
	PathGuard(const std::string& prepend) : fOld(getenv("PATH") != nullptr ? getenv("PATH") : "")
	{
		setenv("PATH", (prepend + ":" + fOld).c_str(), 1);
	}
	~PathGuard() { setenv("PATH", fOld.c_str(), 1); }

private:
	std::string fOld;
};

}

TEST(Roster, DesktopEntryGetsFilesAsExactArguments)
{
	TestHome home;
	std::string output = home / "args.txt";
	std::string script = MakeRecorder(home, "viewer-script", output);
	home.WriteFile(".local/share/applications/Pictavo-Test-Viewer.desktop",
		"[Desktop Entry]\nType=Application\nName=Viewer\n"
		"Exec=" + script + " --open %F \"quoted \\\\$HOME arg\" %i %c --literal=100%%\n");
	// Spaces, a semicolon, a command substitution and backquotes would each be split or run by a
	// shell, so the name arrives intact only if it is passed as one argument.
	std::string odd = home.WriteFile("pics/a b; $(touch pwned) `x`.jpg", "x");
	std::string plain = home.WriteFile("pics/plain.png", "x");

	BMessage refs = RefsFor({odd, plain});
	team_id team = -1;
	// The signature's last part is lower case while the desktop file's name has capitals, so the
	// launch also depends on matching without regard to case.
	ASSERT_EQ(be_roster->Launch("application/x-vnd.pictavo-test-viewer", &refs, &team), B_OK);
	EXPECT_GT(team, 0);
	EXPECT_EQ(WaitForLines(output), (std::vector<std::string>{"--open", odd, plain, "quoted $HOME arg",
		"--literal=100%"}));
	EXPECT_TRUE(WaitUntilReaped(team));
	struct stat info;
	// The touch in the file name would create "pwned" in the process's working folder. Both the
	// test home and the test's own current folder are checked.
	EXPECT_NE(stat((home / "pwned").c_str(), &info), 0);
	EXPECT_NE(stat("pwned", &info), 0);
}

TEST(Roster, SingleFileEntriesStartOncePerFile)
{
	TestHome home;
	std::string first = home.WriteFile("a.txt", "a");
	std::string second = home.WriteFile("b c.txt", "b");
	// Each start writes to a file named after its argument's own name.
	std::string script = home.WriteFile("bin/one",
		"#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$2.args.tmp\"\nmv \"$2.args.tmp\" \"$2.args\"\n");
	chmod(script.c_str(), 0755);
	home.WriteFile(".local/share/applications/sub/one.desktop",
		"[Desktop Entry]\nType=Application\nExec=" + script + " -f %f\n");
	BMessage refs = RefsFor({first, second});
	// The id "sub-one" stands for sub/one.desktop, the subfolder's slash becoming a dash. Since %f
	// takes one file, two refs need two processes. In the script $1 is "-f" and $2 the file, hence
	// two separate .args files.
	ASSERT_EQ(be_roster->Launch("sub-one", &refs), B_OK);
	EXPECT_EQ(WaitForLines(first + ".args"), (std::vector<std::string>{"-f", first}));
	EXPECT_EQ(WaitForLines(second + ".args"), (std::vector<std::string>{"-f", second}));
}

TEST(Roster, ProgramOnPathAndDefaultApplicationForTheFilesType)
{
	TestHome home;
	PathGuard path(home / "bin");
	std::string output = home / "tool.txt";
	MakeRecorder(home, "pictavo-test-tool", output);
	std::string file = home.WriteFile("notes with spaces.txt", "plain text\n");
	BMessage refs = RefsFor({file});
	// No desktop entry exists yet, so the signature's last part has to be found as a program on
	// PATH, again despite different capitals.
	ASSERT_EQ(be_roster->Launch("application/x-vnd.Pictavo-Test-Tool", &refs), B_OK);
	EXPECT_EQ(WaitForLines(output), (std::vector<std::string>{file}));

	// Nothing of that name: the default application for text/plain opens the file.
	std::string defaultOutput = home / "default.txt";
	std::string script = MakeRecorder(home, "editor", defaultOutput);
	home.WriteFile(".local/share/applications/test-editor.desktop",
		"[Desktop Entry]\nType=Application\nExec=" + script + " %U\n");
	home.WriteFile(".config/mimeapps.list",
		"[Added Associations]\ntext/plain=nothing.desktop\n[Default Applications]\n"
		"text/plain=missing.desktop;test-editor.desktop;\n");
	// The default list names missing.desktop first, which has no entry here, so the choice must
	// move on to test-editor.desktop.
	ASSERT_EQ(be_roster->Launch("application/x-vnd.nobody-has-this", &refs), B_OK);
	EXPECT_EQ(WaitForLines(defaultOutput), (std::vector<std::string>{file}));

	// Without this the next wait would return the previous launch's lines and pass even if nothing
	// started.
	unlink(defaultOutput.c_str());
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);
	ASSERT_EQ(be_roster->Launch(&ref), B_OK);
	EXPECT_EQ(WaitForLines(defaultOutput), (std::vector<std::string>{file}));

	unlink(defaultOutput.c_str());
	// With no refs %U expands to no argument at all, so the recorder leaves an empty file.
	ASSERT_EQ(be_roster->Launch("text/plain"), B_OK);
	EXPECT_EQ(WaitForLines(defaultOutput), std::vector<std::string>{});

	entry_ref app;
	ASSERT_EQ(be_roster->FindApp("text/plain", &app), B_OK);
	// The ref found is the program from the Exec line, "editor", not the desktop file
	// test-editor.desktop.
	EXPECT_STREQ(app.name, "editor");
}

TEST(Roster, EntriesRunInTheirWorkingFolderAndNeedTheirTryExec)
{
	TestHome home;
	std::string folder = home.MakeFolder("work here");
	std::string script = home.WriteFile("bin/where", "#!/bin/sh\npwd > \"$1.tmp\"\nmv \"$1.tmp\" \"$1\"\n");
	chmod(script.c_str(), 0755);
	std::string output = home / "where.txt";
	home.WriteFile(".local/share/applications/where.desktop",
		"[Desktop Entry]\nType=Application\nPath=" + folder + "\nExec=" + script + " %f\n");
	// The output file does not exist yet, so its ref is built by hand.
	BMessage refs(B_REFS_RECEIVED);
	entry_ref ref(0, 0, "where.txt");
	ref._SetPath(output.c_str());
	refs.AddRef("refs", &ref);
	ASSERT_EQ(be_roster->Launch("where", &refs), B_OK);
	EXPECT_EQ(WaitForLines(output), std::vector<std::string>{folder});

	home.WriteFile(".local/share/applications/absent.desktop",
		"[Desktop Entry]\nType=Application\nTryExec=/nonexistent/tool\nExec=" + script + " %f\n");
	// A file of a type no installed application opens, so that nothing of the system's stands in.
	BMessage unknown = RefsFor({home.WriteFile("x.unknownextension", "\x01\x02")});
	// The Exec script does exist, so the missing TryExec program alone rules the entry out.
	EXPECT_EQ(be_roster->Launch("absent", &unknown), B_LAUNCH_FAILED_NO_PREFERRED_APP);
}

TEST(Roster, NothingToLaunchFailsClearly)
{
	TestHome home;
	EXPECT_EQ(be_roster->Launch("application/x-vnd.nobody-has-this"), B_LAUNCH_FAILED_NO_PREFERRED_APP);
	std::string file = home.WriteFile("x.unknownextension", "\x01\x02");
	BMessage refs = RefsFor({file});
	EXPECT_EQ(be_roster->Launch("application/x-vnd.nobody-has-this", &refs), B_LAUNCH_FAILED_NO_PREFERRED_APP);
	EXPECT_EQ(be_roster->Launch(nullptr, &refs), B_BAD_VALUE);

	// An entry whose program does not exist.
	home.WriteFile(".local/share/applications/broken.desktop",
		"[Desktop Entry]\nType=Application\nExec=/nonexistent/program %F\n");
	// An entry was found here but its program was not, which gives a different error from finding
	// no application.
	EXPECT_EQ(be_roster->Launch("broken"), B_LAUNCH_FAILED_APP_NOT_FOUND);
	// Hidden entries and other types are not applications to run.
	home.WriteFile(".local/share/applications/hidden.desktop",
		"[Desktop Entry]\nType=Application\nHidden=true\nExec=/bin/true\n");
	EXPECT_EQ(be_roster->Launch("hidden"), B_LAUNCH_FAILED_NO_PREFERRED_APP);
}

TEST(Roster, ExecQuotingRules)
{
	struct Case {
		const char* exec;
		std::vector<std::string> arguments;
	};
	// Row three reaches split_exec as "a \"q\" \`b\` \$c \\d" in quotes, where a backslash
	// protects the next character. Row four shows quotes inside a word joining it: ab, "c d" and e
	// become "abc de".
	std::vector<Case> cases = {
		{"prog a  b", {"prog", "a", "b"}},
		{"\"/opt/My App/bin\" --x", {"/opt/My App/bin", "--x"}},
		{"prog \"a \\\"q\\\" \\`b\\` \\$c \\\\d\"", {"prog", "a \"q\" `b` $c \\d"}},
		{"prog ab\"c d\"e", {"prog", "abc de"}},
	};
	for (const Case& row : cases) {
		std::optional<std::vector<std::string>> split = split_exec(row.exec);
		// Fatal, because the next line dereferences the optional.
		ASSERT_TRUE(split.has_value()) << row.exec;
		EXPECT_EQ(*split, row.arguments) << row.exec;
	}
	EXPECT_FALSE(split_exec("prog \"unclosed").has_value());
	EXPECT_FALSE(split_exec("   ").has_value());

	DesktopEntry entry;
	entry.exec = "prog %f --name=%c %%u %U";
	// Without files there is still one command line: %f and %U vanish, --name=%c keeps its prefix
	// with an empty name, and %%u becomes a literal %u that is not expanded again.
	EXPECT_EQ(entry.CommandLines({}), (std::vector<std::vector<std::string>>{{"prog", "--name=", "%u"}}));
}

// With no default written down, an installed application that names the file's type opens it, as desktops
// choose: not one that needs a terminal, and not one the user removed for that type.
TEST(Roster, AnApplicationThatNamesTheTypeOpensItWhenNoDefaultIsWritten)
{
	TestHome home;
	std::string file = home.WriteFile("picture.pictavo-test", "x");
	home.WriteFile(".local/share/mime/packages/pictavo-test.xml",
		"<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
		"<mime-type type=\"image/x-pictavo-test\"><glob pattern=\"*.pictavo-test\"/></mime-type>\n</mime-info>\n");
	// The glob takes effect only once the XML has been compiled into the MIME database, so a
	// failure here ends the test.
	ASSERT_EQ(system(("update-mime-database " + home / ".local/share/mime" + " >/dev/null 2>&1").c_str()), 0);
	std::string output = home / "opened.txt";
	std::string script = MakeRecorder(home, "opener", output);
	// In name order "a-terminal" comes first, but it needs a terminal.
	home.WriteFile(".local/share/applications/a-terminal.desktop", "[Desktop Entry]\nType=Application\nTerminal=true\n"
		"MimeType=image/x-pictavo-test;\nExec=" + script + " terminal %f\n");
	home.WriteFile(".local/share/applications/b-viewer.desktop", "[Desktop Entry]\nType=Application\n"
		"MimeType=text/plain;image/x-pictavo-test;\nExec=" + script + " viewer %f\n");
	BMessage refs = RefsFor({file});
	ASSERT_EQ(be_roster->Launch("application/x-vnd.nobody-has-this", &refs), B_OK);
	// Both entries run the same script, and the word "viewer" or "terminal" tells which one was
	// chosen.
	EXPECT_EQ(WaitForLines(output), (std::vector<std::string>{"viewer", file}));

	home.WriteFile(".config/mimeapps.list", "[Removed Associations]\nimage/x-pictavo-test=b-viewer.desktop;\n");
	// With b-viewer removed for the type, only the terminal entry still names it, and that one is
	// not eligible.
	EXPECT_EQ(be_roster->Launch("application/x-vnd.nobody-has-this", &refs), B_LAUNCH_FAILED_NO_PREFERRED_APP);
}
