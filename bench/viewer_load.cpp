// Time from LoadFrom to the first drawn frame in a viewer, for a 5120 x 2880 photo, and for stepping to the
// next image, against djpeg's full decode of the same file. Run by hand (offscreen):
//   QT_QPA_PLATFORM=offscreen bench_viewer_load [photo.jpg] [rounds]
#include <Application.h>
#include <Entry.h>
#include <OS.h>

#include "BBitmapView.h"
#include "TestApp.h"
#include "ptvApplication.h"
#include "ptvBigPicture.h"
#include "ptvPictureWindow.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

double Djpeg(const char* photo)
{
	bigtime_t start = system_time();
	pid_t child = fork();
	if (child == 0) {
		execlp("djpeg", "djpeg", "-outfile", "/dev/null", photo, (char*)NULL);
		_exit(127);
	}
	int status = 0;
	waitpid(child, &status, 0);
	return (system_time() - start) / 1000.0;
}

}

int main(int argc, char** argv)
{
	const char* photo = argc > 1 ? argv[1] : "/usr/share/wallpapers/Flow/contents/images/5120x2880.jpg";
	const char* next = "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg";
	int rounds = argc > 2 ? atoi(argv[2]) : 5;
	char home[] = "/tmp/pictavo-bench-XXXXXX";
	if (mkdtemp(home) == NULL)
		return 1;
	setenv("HOME", home, 1);
	setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
	setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 0);

	std::vector<double> djpeg, first, step;
	{
		TestApp app([] { return new ptvApplication(); }, "application/x-wnd.Pictavo");
		ptvPictureWindow* window = new ptvPictureWindow(NULL, true);
		TestApp::WaitForIdle();
		for (int i = 0; i < rounds; i++) {
			djpeg.push_back(Djpeg(photo));
			for (int which = 0; which < 2; which++) {
				BEntry entry(which == 0 ? photo : next);
				bigtime_t start = system_time();
				window->Lock();
				if (which == 0 && !window->IsHidden())
					window->Hide();
				ptvBigPicture* view = window->PictureView();
				view->LoadFrom(&entry);
				view->FrameResized(view->Bounds().Width(), view->Bounds().Height());
				view->child->Invalidate();
				window->Unlock();
				TestApp::WaitForIdle();
				(which == 0 ? first : step).push_back((system_time() - start) / 1000.0);
			}
		}
		if (window->Lock())
			window->Quit();
	}
	double best = *std::min_element(djpeg.begin(), djpeg.end());
	double load = *std::min_element(first.begin(), first.end());
	double stepping = *std::min_element(step.begin(), step.end());
	printf("djpeg full decode                 %8.1f ms\n", best);
	printf("LoadFrom to first drawn frame     %8.1f ms   ratio %.2f (goal <= 1.5)\n", load, load / best);
	printf("stepping to the next photo        %8.1f ms   ratio %.2f\n", stepping, stepping / best);
	return 0;
}
