// The viewer opening a 5120 x 2880 photo and stepping to its next one, against libjpeg-turbo decoding the same
// file in this process (its 1/4-scale decode, as tjbench or `djpeg -scale 1/4` without start-up, and its full
// decode). Interleaved rounds; medians with min-max, ratios of medians with the range of per-round ratios.
//   QT_QPA_PLATFORM=offscreen bench_viewer_load [photo.jpg [next.jpg [after-next.jpg]]] [rounds]
// Figures:
// - first drawn frame: a hidden viewer's LoadFrom until the frame is drawn and presented (the reduced decode);
//   goal <= 1.2 x the 1/4-scale decode;
// - full image in place: LoadFrom until the full image has replaced the reduced one (against the full decode);
// - step to a decoded neighbour: LoadFrom of the next photo, decoded ahead, until its frame is presented;
//   goal < 20 ms.
#include <Application.h>
#include <Bitmap.h>
#include <Entry.h>
#include <OS.h>
#include <Screen.h>

#include "BBitmapView.h"
#include "TestApp.h"
#include "ptvApplication.h"
#include "ptvBigPicture.h"
#include "ptvImageLoader.h"
#include "ptvPictureWindow.h"

#include <jpeglib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// libjpeg-turbo's own decode of the file at 1/denominator, into blue-green-red-alpha rows in memory.
double LibjpegDecode(const char* path, unsigned denominator)
{
	bigtime_t start = system_time();
	FILE* file = fopen(path, "rb");
	if (file == NULL)
		return -1;
	jpeg_decompress_struct info;
	jpeg_error_mgr error;
	info.err = jpeg_std_error(&error);
	jpeg_create_decompress(&info);
	jpeg_stdio_src(&info, file);
	jpeg_read_header(&info, TRUE);
	info.scale_num = 1;
	info.scale_denom = denominator;
	info.out_color_space = JCS_EXT_BGRA;
	jpeg_start_decompress(&info);
	size_t bpr = size_t(info.output_width) * 4;
	unsigned char* pixels = static_cast<unsigned char*>(calloc(info.output_height, bpr));
	while (info.output_scanline < info.output_height) {
		JSAMPROW row = pixels + size_t(info.output_scanline) * bpr;
		jpeg_read_scanlines(&info, &row, 1);
	}
	jpeg_finish_decompress(&info);
	jpeg_destroy_decompress(&info);
	fclose(file);
	free(pixels);
	return (system_time() - start) / 1000.0;
}

double Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	size_t n = values.size();
	return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Print(const char* what, const std::vector<double>& values)
{
	printf("%-34s %8.1f ms (%.1f-%.1f)", what, Median(values), *std::min_element(values.begin(), values.end()),
		*std::max_element(values.begin(), values.end()));
}

void PrintRatio(const std::vector<double>& ours, const std::vector<double>& anchor, const char* goal)
{
	std::vector<double> ratios;
	for (size_t i = 0; i < ours.size(); i++)
		ratios.push_back(ours[i] / anchor[i]);
	printf("   ratio %.2f (%.2f-%.2f)%s\n", Median(ours) / Median(anchor),
		*std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()), goal);
}

entry_ref RefOf(const char* path)
{
	entry_ref ref;
	get_ref_for_path(path, &ref);
	return ref;
}

// LoadFrom as the viewer's own steps call it, then the time until the frame is drawn and presented.
double ShowAndTime(ptvPictureWindow* window, const char* path, const std::vector<entry_ref>& neighbours)
{
	BEntry entry(path);
	bigtime_t start = system_time();
	window->Lock();
	ptvBigPicture* view = window->PictureView();
	view->LoadFrom(&entry, neighbours);
	view->FrameResized(view->Bounds().Width(), view->Bounds().Height());
	view->Invalidate();
	window->Unlock();
	TestApp::WaitForIdle();
	return (system_time() - start) / 1000.0;
}

bool Reduced(ptvPictureWindow* window)
{
	window->Lock();
	bool reduced = window->PictureView()->IsReduced();
	window->Unlock();
	return reduced;
}

}

int main(int argc, char** argv)
{
	std::vector<std::string> photos;
	int rounds = 5;
	for (int i = 1; i < argc; i++) {
		if (strspn(argv[i], "0123456789") == strlen(argv[i]))
			rounds = atoi(argv[i]);
		else
			photos.push_back(argv[i]);
	}
	const char* defaults[] = {"/usr/share/wallpapers/Honeywave/contents/images/5120x2880.jpg",
		"/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg",
		"/usr/share/wallpapers/Shell/contents/images/5120x2880.jpg"};
	for (size_t i = photos.size(); i < 3; i++)
		photos.push_back(defaults[i]);
	char home[] = "/tmp/pictavo-bench-XXXXXX";
	if (mkdtemp(home) == NULL)
		return 1;
	setenv("HOME", home, 1);
	setenv("XDG_CONFIG_HOME", (std::string(home) + "/.config").c_str(), 1);
	setenv("XDG_DATA_HOME", (std::string(home) + "/.local/share").c_str(), 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 0);

	std::vector<double> quarter, full, first, complete, step;
	int fullBeforeFirst = 0, stepsReduced = 0;
	BRect reducedBounds, screen;
	{
		TestApp app([] { return new ptvApplication(); }, "application/x-wnd.Pictavo");
		ptvPictureWindow* window = new ptvPictureWindow(NULL, true);
		TestApp::WaitForIdle();
		screen = BScreen(B_MAIN_SCREEN_ID).Frame();
		entry_ref refs[3] = {RefOf(photos[0].c_str()), RefOf(photos[1].c_str()), RefOf(photos[2].c_str())};
		ptvImageLoader* loader = window->PictureView()->Loader();
		for (int i = 0; i < rounds; i++) {
			quarter.push_back(LibjpegDecode(photos[0].c_str(), 4));
			full.push_back(LibjpegDecode(photos[0].c_str(), 1));

			// A hidden viewer, as after "Close": nothing held.
			window->Lock();
			if (!window->IsHidden())
				window->Hide();
			window->Unlock();
			TestApp::WaitForIdle();
			bigtime_t start = system_time();
			first.push_back(ShowAndTime(window, photos[0].c_str(), {refs[1]}));
			window->Lock();
			reducedBounds = window->PictureView()->bitmap->Bounds();
			window->Unlock();
			if (!Reduced(window))
				fullBeforeFirst++;
			while (Reduced(window))
				snooze(100);
			complete.push_back((system_time() - start) / 1000.0);

			// The next photo is decoded ahead meanwhile; the step comes once it is there.
			for (;;) {
				std::vector<entry_ref> ready = loader->ReadyNeighbours();
				if (std::find(ready.begin(), ready.end(), refs[1]) != ready.end())
					break;
				snooze(500);
			}
			step.push_back(ShowAndTime(window, photos[1].c_str(), {refs[2], refs[0]}));
			if (Reduced(window))
				stepsReduced++;
		}
		if (window->Lock())
			window->Quit();
	}
	printf("%s, %d rounds, screen %.0f x %.0f, first frame decoded at %.0f x %.0f\n", photos[0].c_str(), rounds,
		screen.Width() + 1, screen.Height() + 1, reducedBounds.Width() + 1, reducedBounds.Height() + 1);
	Print("libjpeg-turbo 1/4 decode", quarter);
	printf("\n");
	Print("first drawn frame", first);
	PrintRatio(first, quarter, "   goal <= 1.2");
	Print("libjpeg-turbo full decode", full);
	printf("\n");
	Print("full image in place", complete);
	PrintRatio(complete, full, "");
	Print("step to a decoded neighbour", step);
	PrintRatio(step, quarter, "   goal < 20 ms");
	if (fullBeforeFirst > 0 || stepsReduced > 0)
		printf("(%d rounds had the full image before the first frame was presented; %d steps found no neighbour)\n",
			fullBeforeFirst, stepsReduced);
	return 0;
}
