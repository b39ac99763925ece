#include "XServer.h"

#include <gtest/gtest.h>

#include <Autolock.h>
#include <Bitmap.h>
#include <OS.h>
#include <Window.h>

#include <TestApp.h>

#include <math.h>

#include <memory>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace xserver {

namespace {

std::string sWindowManager;

pid_t Spawn(const std::vector<std::string>& arguments, posix_spawn_file_actions_t* actions = nullptr)
{
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	pid_t pid = -1;
	if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0)
		return -1;
	return pid;
}

void Stop(pid_t pid)
{
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	waitpid(pid, nullptr, 0);
}

class Environment : public ::testing::Environment {
public:
	void SetUp() override
	{
		// Xvfb writes the number of the display it found free to the descriptor it is given. Without
		// -noreset it starts over whenever its last client leaves, and refuses the next one meanwhile.
		int fds[2];
		ASSERT_EQ(pipe(fds), 0);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addclose(&actions, fds[0]);
		fServer = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
			"-nolisten", "tcp", "-noreset"}, &actions);
		posix_spawn_file_actions_destroy(&actions);
		close(fds[1]);
		ASSERT_GT(fServer, 0) << "Xvfb did not start";
		std::string display;
		pollfd ready = {fds[0], POLLIN, 0};
		char c;
		while (poll(&ready, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
			display += c;
		close(fds[0]);
		ASSERT_FALSE(display.empty()) << "Xvfb gave no display";
		setenv("DISPLAY", (":" + display).c_str(), 1);
		setenv("QT_QPA_PLATFORM", "xcb", 1);
		// Without a session bus address libdbus would fork an autolaunch helper from Qt's bus thread.
		setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pictavo-test-bus", 1);
		if (!sWindowManager.empty()) {
			fManager = Spawn({sWindowManager});
			ASSERT_GT(fManager, 0) << sWindowManager << " did not start";
			// The manager is there once it names itself on the root window.
			bigtime_t deadline = system_time() + 20000000;
			while (!Run({"sh", "-c", "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"})) {
				ASSERT_LT(system_time(), deadline) << sWindowManager << " did not take the display";
				snooze(50000);
			}
		}
	}

	void TearDown() override
	{
		Stop(fManager);
		Stop(fServer);
	}

private:
	pid_t fServer = -1;
	pid_t fManager = -1;
};

}

bool Run(const std::vector<std::string>& arguments)
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t pid = Spawn(arguments, &actions);
	posix_spawn_file_actions_destroy(&actions);
	if (pid <= 0)
		return false;
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void MoveTo(BPoint screenWhere)
{
	Run({"xdotool", "mousemove", "--sync", std::to_string(static_cast<int>(screenWhere.x)),
		std::to_string(static_cast<int>(screenWhere.y))});
}

void Click(int button, int count)
{
	Run({"xdotool", "click", "--repeat", std::to_string(count), "--delay", "40", std::to_string(button)});
}

bool ClickToActivate(BWindow* window)
{
	// A window manager maps a window some time after the program showed it, and may move it: a click before
	// then goes to whatever the screen showed there. Click once the screen shows the window's own pixel at
	// its middle.
	BPoint centre;
	bool shown = TestApp::WaitFor([&] {
		BRect frame;
		{
			BAutolock lock(window);
			frame = window->Frame();
		}
		centre = BPoint(floorf((frame.left + frame.right) / 2), floorf((frame.top + frame.bottom) / 2));
		std::unique_ptr<BBitmap> drawn = TestApp::Capture(window);
		if (!drawn)
			return false;
		rgb_color own = TestApp::PixelAt(drawn.get(), static_cast<int32>(centre.x - frame.left),
			static_cast<int32>(centre.y - frame.top));
		rgb_color screen = TestApp::ScreenPixelAt(centre);
		return own.red == screen.red && own.green == screen.green && own.blue == screen.blue;
	});
	if (!shown)
		return false;
	// Openbox on a loaded machine now and then lets a click through without focusing the window (seen about
	// once in ten runs side by side with other suites); a second click is what a user would do.
	for (int attempt = 0; attempt < 3; attempt++) {
		MoveTo(centre);
		Click();
		if (TestApp::WaitFor([&] { return TestApp::NativeActive(window); }, 10000000))
			return TestApp::WaitForIdle();
	}
	return false;
}

const std::string& WindowManager()
{
	return sWindowManager;
}

}

int main(int argc, char** argv)
{
	::testing::InitGoogleTest(&argc, argv);
	for (int i = 1; i < argc; i++) {
		if (strncmp(argv[i], "--window-manager=", 17) == 0)
			xserver::sWindowManager = argv[i] + 17;
		// The desktop's scale, read by Qt when the first application starts.
		if (strncmp(argv[i], "--scale=", 8) == 0)
			setenv("QT_SCALE_FACTOR", argv[i] + 8, 1);
	}
	::testing::AddGlobalTestEnvironment(new xserver::Environment);
	return RUN_ALL_TESTS();
}
