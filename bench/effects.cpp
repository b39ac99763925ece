// Viewer and effect timings on a real 5120 x 2880 photo: the full decode the viewer does (GetBitmap) against
// djpeg's full decode of the same file, and each effect against the same operation by libvips in the same
// process on its default threads (from the photo's pixels in memory to a new image in memory). Run by hand:
//   bench_effects [photo.jpg] [rounds]
// Rounds are interleaved (each round runs every case, ours and the anchor); each case prints the medians, the
// ratio of the medians and the range of the per-round ratios. Goal: every effect's ratio <= 1.0.
#include "BenchSupport.h"

#include <Bitmap.h>
#include <OS.h>
#include <TranslationUtils.h>
#include <image.h>

#include <ptvEffectKernels.h>
#include <ptvPlugin.h>

#include <vips/vips.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::Figures;
using bench::Summary;

double RunDjpeg(const char* photo)
{
	bigtime_t start = system_time();
	pid_t child = fork();
	if (child == 0) {
		execlp("djpeg", "djpeg", "-outfile", "/dev/null", photo, (char*)NULL);
		_exit(127);
	}
	int status = 0;
	waitpid(child, &status, 0);
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		return -1;
	return (system_time() - start) / 1000.0;
}

ptvPlugin* LoadEffect(const std::string& folder, const char* file)
{
	image_id image = load_add_on((folder + "/" + file).c_str());
	void* symbol = NULL;
	if (image < 0 || get_image_symbol(image, "ReturnPlugin", B_SYMBOL_TYPE_TEXT, &symbol) != B_OK)
		return NULL;
	return reinterpret_cast<ptvReturnPluginFunc>(symbol)(1);
}

// One vips operation from the bitmap's pixels to pixels in memory; the time includes the output's allocation,
// as ours does.
double RunVips(const BBitmap* photo, const std::function<int(VipsImage*, VipsImage**)>& operation)
{
	int width = photo->Bounds().IntegerWidth() + 1, height = photo->Bounds().IntegerHeight() + 1;
	bigtime_t start = system_time();
	VipsImage* in = vips_image_new_from_memory(photo->Bits(), photo->BitsLength(), width, height, 4,
		VIPS_FORMAT_UCHAR);
	VipsImage* out = NULL;
	void* pixels = NULL;
	size_t size = 0;
	if (in != NULL && operation(in, &out) == 0)
		pixels = vips_image_write_to_memory(out, &size);
	double ms = (system_time() - start) / 1000.0;
	g_free(pixels);
	if (out != NULL)
		g_object_unref(out);
	if (in != NULL)
		g_object_unref(in);
	if (pixels == NULL) {
		fprintf(stderr, "vips: %s\n", vips_error_buffer());
		vips_error_clear();
		return -1;
	}
	return ms;
}

// Times one of our effects: make() returns the output bitmap, which is then freed outside the timing.
double RunOurs(const std::function<BBitmap*()>& make)
{
	bigtime_t start = system_time();
	BBitmap* out = make();
	double ms = (system_time() - start) / 1000.0;
	if (out == NULL)
		return -1;
	delete out;
	return ms;
}

struct Case {
	const char* name;
	const char* anchor;
	std::function<BBitmap*()> ours;
	std::function<int(VipsImage*, VipsImage**)> vips;
	std::vector<double> oursRuns, vipsRuns;
};

}

int main(int argc, char** argv)
{
	const char* photo = argc > 1 ? argv[1] : "/usr/share/wallpapers/Flow/contents/images/5120x2880.jpg";
	int rounds = argc > 2 ? atoi(argv[2]) : 3;
	char self[4096];
	ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	self[length > 0 ? length : 0] = '\0';
	std::string plugins = std::string(self).substr(0, std::string(self).rfind('/')) + "/plugins";

	std::vector<double> djpeg, decode;
	BBitmap* bitmap = NULL;
	for (int i = 0; i < rounds; i++) {
		djpeg.push_back(RunDjpeg(photo));
		delete bitmap;
		bigtime_t start = system_time();
		bitmap = BTranslationUtils::GetBitmap(photo);
		decode.push_back((system_time() - start) / 1000.0);
	}
	if (bitmap == NULL) {
		fprintf(stderr, "cannot decode %s\n", photo);
		return 1;
	}
	printf("image %s: %dx%d\n", photo, bitmap->Bounds().IntegerWidth() + 1, bitmap->Bounds().IntegerHeight() + 1);
	std::vector<double> decodeRatios;
	for (size_t i = 0; i < decode.size(); i++)
		decodeRatios.push_back(decode[i] / djpeg[i]);
	Figures full = Summary(decode), anchor = Summary(djpeg), decodeRatio = Summary(decodeRatios);
	printf("viewer decode    %7.1f ms (%.1f-%.1f)   %-22s %7.1f ms (%.1f-%.1f)   ratio %.2f (%.2f-%.2f)  goal <= 1.5\n",
		full.median, full.low, full.high, "djpeg full decode", anchor.median, anchor.low, anchor.high,
		full.median / anchor.median, decodeRatio.low, decodeRatio.high);

	if (VIPS_INIT(argv[0]) != 0) {
		fprintf(stderr, "cannot start vips\n");
		return 1;
	}
	// Every round must compute afresh.
	vips_cache_set_max(0);
	BBitmap source(bitmap->Bounds(), B_RGBA32);
	source.ImportBits(bitmap);
	int32 width = source.Bounds().IntegerWidth() + 1, height = source.Bounds().IntegerHeight() + 1;
	const uint8* pixels = static_cast<const uint8*>(source.Bits());
	int32 pitch = source.BytesPerRow();

	ptvPlugin* negative = LoadEffect(plugins, "negative.effect");
	ptvPlugin* blur = LoadEffect(plugins, "blur.effect");
	if (negative == NULL || blur == NULL) {
		fprintf(stderr, "effects not found in %s\n", plugins.c_str());
		return 1;
	}
	VipsImage* box = vips_image_new_matrixv(3, 3, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0);
	vips_image_set_double(box, "scale", 9);
	// The dialog effects (brightness, rotate) are timed from "Ok": a new bitmap and the loop their dialog runs.
	std::vector<Case> cases;
	cases.push_back({"negative", "vips invert",
		[&]() -> BBitmap* {
			BBitmap* out = NULL;
			return negative->ProcessImage(&source, &out) == B_OK ? out : NULL;
		},
		[](VipsImage* in, VipsImage** out) { return vips_invert(in, out, NULL); }, {}, {}});
	cases.push_back({"blur", "vips conv 3x3 box",
		[&]() -> BBitmap* {
			BBitmap* out = NULL;
			return blur->ProcessImage(&source, &out) == B_OK ? out : NULL;
		},
		[&](VipsImage* in, VipsImage** out) {
			return vips_conv(in, out, box, "precision", VIPS_PRECISION_INTEGER, NULL);
		}, {}, {}});
	cases.push_back({"brightness 150%", "vips linear 1.5 uchar",
		[&]() -> BBitmap* {
			BBitmap* out = new BBitmap(source.Bounds(), B_RGBA32);
			ptvBrighten(pixels, pitch, static_cast<uint8*>(out->Bits()), out->BytesPerRow(), width, height, 1.5f);
			return out;
		},
		[](VipsImage* in, VipsImage** out) { return vips_linear1(in, out, 1.5, 0.0, "uchar", TRUE, NULL); }, {},
		{}});
	cases.push_back({"rotate 90", "vips rot d90",
		[&]() -> BBitmap* {
			BBitmap* out = new BBitmap(BRect(0, 0, height - 1, width - 1), B_RGBA32);
			ptvTurn(pixels, pitch, static_cast<uint8*>(out->Bits()), out->BytesPerRow(), width, height, 90);
			return out;
		},
		[](VipsImage* in, VipsImage** out) { return vips_rot(in, out, VIPS_ANGLE_D90, NULL); }, {}, {}});

	for (int i = 0; i < rounds; i++) {
		for (Case& c : cases) {
			c.vipsRuns.push_back(RunVips(&source, c.vips));
			c.oursRuns.push_back(RunOurs(c.ours));
		}
	}
	printf("effects: %d interleaved rounds, %u cores, vips concurrency %d\n", rounds,
		std::thread::hardware_concurrency(), vips_concurrency_get());
	bool met = true;
	for (Case& c : cases) {
		std::vector<double> ratios;
		for (size_t i = 0; i < c.oursRuns.size(); i++)
			ratios.push_back(c.oursRuns[i] / c.vipsRuns[i]);
		Figures ours = Summary(c.oursRuns), vips = Summary(c.vipsRuns), ratio = Summary(ratios);
		double median = ours.median / vips.median;
		met = met && median <= 1.0;
		printf("%-16s %7.1f ms (%.1f-%.1f)   %-22s %7.1f ms (%.1f-%.1f)   ratio %.2f (%.2f-%.2f)  goal <= 1.0\n",
			c.name, ours.median, ours.low, ours.high, c.anchor, vips.median, vips.low, vips.high, median,
			ratio.low, ratio.high);
	}
	printf("effects goal %s\n", met ? "met" : "NOT met");
	g_object_unref(box);
	delete negative;
	delete blur;
	delete bitmap;
	return 0;
}
