// Time for "Ok" in the background window with "Copy image to (Home)/Backgrounds" on, for a 20 MB file, from
// the press until the window has closed (copy made, record written, the file manager asked), against cp of
// the same file. Run by hand (offscreen):
//   QT_QPA_PLATFORM=offscreen bench_background_copy [megabytes] [rounds]
#include "BenchSupport.h"

#include <Application.h>
#include <CheckBox.h>
#include <Entry.h>
#include <Messenger.h>
#include <OS.h>

#include "TestApp.h"
#include "ptvApplication.h"
#include "ptvSetBackgroundWindow.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

double Cp(const std::string& from, const std::string& to)
{
	bigtime_t start = system_time();
	pid_t child = fork();
	if (child == 0) {
		execlp("cp", "cp", from.c_str(), to.c_str(), (char*)NULL);
		_exit(127);
	}
	int status = 0;
	waitpid(child, &status, 0);
	return (system_time() - start) / 1000.0;
}

using bench::Median;

}

int main(int argc, char** argv)
{
	int megabytes = argc > 1 ? atoi(argv[1]) : 20;
	int rounds = argc > 2 ? atoi(argv[2]) : 5;
	char home[] = "/tmp/pictavo-bench-XXXXXX";
	if (mkdtemp(home) == NULL)
		return 1;
	std::string h = home;
	setenv("HOME", home, 1);
	setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
	setenv("XDG_DATA_HOME", (h + "/.local/share").c_str(), 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 0);
	// The private home's settings only: no real desktop is changed.
	setenv("GSETTINGS_BACKEND", "keyfile", 1);
	setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
	unsetenv("DISPLAY");
	unsetenv("SWAYSOCK");

	std::string photo = h + "/big.jpg";
	{
		std::ofstream out(photo, std::ios::binary);
		std::string block(1 << 20, '\0');
		for (int i = 0; i < megabytes; i++) {
			for (size_t j = 0; j < block.size(); j++)
				block[j] = static_cast<char>((i * 131 + j * 7) & 0xFF);
			out << block;
		}
	}

	std::vector<double> ok, cp;
	{
		TestApp app([] { return new ptvApplication(); }, "application/x-wnd.Pictavo");
		TestApp::WaitForIdle();
		for (int i = 0; i < rounds; i++) {
			cp.push_back(Cp(photo, h + "/cp-copy.jpg"));
			ptvSetBackgroundWindow* window = new ptvSetBackgroundWindow();
			window->Show();
			BEntry entry(photo.c_str());
			window->ShowWith(&entry);
			window->Lock();
			window->CopyCheckBox()->SetValue(B_CONTROL_ON);
			window->Unlock();
			TestApp::WaitForIdle();
			BMessenger messenger(window);
			bigtime_t start = system_time();
			messenger.SendMessage(ptvSetBackgroundWindow::kOk);
			TestApp::WaitFor([&] { return !messenger.IsValid(); }, 60000000);
			ok.push_back((system_time() - start) / 1000.0);
		}
	}
	printf("%d MB: Ok with copy %.1f ms (median of %d), cp %.1f ms\n", megabytes, Median(ok), rounds, Median(cp));
	std::error_code ignored;
	std::filesystem::remove_all(h, ignored);
	return 0;
}
