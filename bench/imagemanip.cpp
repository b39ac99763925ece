// LibImageManip's manipulators on a real 5120 x 2880 photo, each against the same operation done by libvips
// in the same run (from the photo's pixels in memory to a new image in memory). Run by hand:
//   bench_imagemanip [photo.jpg] [rounds]
// Prints, per manipulator, the median and the range over the rounds of both, and the ratio of the medians
// with the range of the per-round ratios. Goals: ratio <= 1.5 and under 300 ms.
#include "BenchSupport.h"

#include <Bitmap.h>
#include <Message.h>
#include <OS.h>
#include <TranslationUtils.h>

#include <ImageManip.h>

#include <vips/vips.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <math.h>
#include <string>
#include <vector>

namespace {

using bench::Figures;
using bench::Summary;

// A pipeline on the colour bands of in; the fourth band is joined back as the library does.
typedef std::function<VipsImage*(VipsImage* colour)> ColourPipeline;

// Hands the reference to keep, so that RunVips can release every image of a run in one place, and
// returns the same pointer so that calls can be nested or returned directly. An image that a
// pipeline creates without passing it through here would leak in every round.
VipsImage* Keep(std::vector<VipsImage*>& keep, VipsImage* image)
{
	keep.push_back(image);
	return image;
}

// Times one complete libvips run, in milliseconds. Operations in libvips are lazy: build mostly
// just links them together, and writing the result to memory makes the pixels get computed, so
// both steps are inside the timed span while releasing the images is not. The photo's bits are
// wrapped, not copied, which needs four bytes per pixel and no padding between rows. Returns -1
// when the pipeline could not be built or evaluated.
double RunVips(const BBitmap* photo, const std::function<VipsImage*(VipsImage*, std::vector<VipsImage*>&)>& build)
{
	// Bounds are inclusive: a right edge of 5119 means 5120 pixels.
	int width = photo->Bounds().IntegerWidth() + 1, height = photo->Bounds().IntegerHeight() + 1;
	bigtime_t start = system_time();
	std::vector<VipsImage*> keep;
	VipsImage* in = Keep(keep, vips_image_new_from_memory(photo->Bits(), photo->BitsLength(), width, height, 4,
		VIPS_FORMAT_UCHAR));
	VipsImage* out = build(in, keep);
	size_t size = 0;
	void* pixels = out != NULL ? vips_image_write_to_memory(out, &size) : NULL;
	double ms = (system_time() - start) / 1000.0;
	g_free(pixels);
	for (VipsImage* image : keep)
		g_object_unref(image);
	if (pixels == NULL) {
		fprintf(stderr, "vips: %s\n", vips_error_buffer());
		vips_error_clear();
		return -1;
	}
	return ms;
}

// Wraps a pipeline for three bands so that it accepts the four-band photo: the colours go through
// it, and the untouched fourth band is joined back. The lambda holds its own copy of pipeline
// because it is called long after this function has returned. When a step fails it returns NULL;
// the images made up to then are already in keep and are still released.
std::function<VipsImage*(VipsImage*, std::vector<VipsImage*>&)> OnColours(const std::function<VipsImage*(
	VipsImage*, std::vector<VipsImage*>&)>& pipeline)
{
	return [pipeline](VipsImage* in, std::vector<VipsImage*>& keep) -> VipsImage* {
		VipsImage *colour, *alpha, *changed, *bytes, *joined;
		if (vips_extract_band(in, &colour, 0, "n", 3, NULL) != 0)
			return NULL;
		Keep(keep, colour);
		if (vips_extract_band(in, &alpha, 3, NULL) != 0)
			return NULL;
		Keep(keep, alpha);
		changed = pipeline(colour, keep);
		// The cast clips to 0..255, so pipelines may return wider types and values outside that
		// range.
		if (changed == NULL || vips_cast_uchar(changed, &bytes, NULL) != 0)
			return NULL;
		Keep(keep, bytes);
		if (vips_bandjoin2(bytes, alpha, &joined, NULL) != 0)
			return NULL;
		return Keep(keep, joined);
	};
}

// Each row of m gives one output band as a weighted sum of the input bands, in the photo's order
// of blue, green, red.
VipsImage* Recomb(VipsImage* colour, std::vector<VipsImage*>& keep, const double m[9])
{
	VipsImage* matrix = Keep(keep, vips_image_new_matrixv(3, 3, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]));
	VipsImage* out;
	return vips_recomb(colour, &out, matrix, NULL) == 0 ? Keep(keep, out) : NULL;
}

// The manipulators' radius is passed as sigma. Integer precision makes libvips convolve with an
// integer mask instead of a floating-point one.
VipsImage* Blur(VipsImage* colour, std::vector<VipsImage*>& keep, double sigma)
{
	VipsImage* out;
	return vips_gaussblur(colour, &out, sigma, "precision", VIPS_PRECISION_INTEGER, NULL) == 0 ? Keep(keep, out)
																							  : NULL;
}

// Replaces each value v of band c by table[c][v].
VipsImage* Lut(VipsImage* colour, std::vector<VipsImage*>& keep, const uint8 table[3][256])
{
	// A three-band table: values interleaved by band.
	uint8 interleaved[256 * 3];
	for (int v = 0; v < 256; v++)
		for (int c = 0; c < 3; c++)
			interleaved[v * 3 + c] = table[c][v];
	// The copy is needed: the table is a local array, and libvips reads it only when RunVips
	// evaluates the pipeline, after this function has returned.
	VipsImage* bands = Keep(keep, vips_image_new_from_memory_copy(interleaved, sizeof(interleaved), 256, 1, 3,
		VIPS_FORMAT_UCHAR));
	VipsImage* out;
	return vips_maplut(colour, &out, bands, NULL) == 0 ? Keep(keep, out) : NULL;
}

// One line of the output: the settings given to the library and the libvips pipeline that stands
// against it. The library's name for the manipulator must be a prefix of name, which leaves room
// for a suffix such as "(vertical)".
struct Case {
	const char* name;
	BMessage settings;
	std::function<VipsImage*(VipsImage*, std::vector<VipsImage*>&)> vips;
};

}

int main(int argc, char** argv)
{
	const char* path = argc > 1 ? argv[1] : "/usr/share/wallpapers/Flow/contents/images/5120x2880.jpg";
	int rounds = argc > 2 ? atoi(argv[2]) : 7;
	BBitmap* decoded = BTranslationUtils::GetBitmap(path);
	if (decoded == NULL) {
		fprintf(stderr, "cannot decode %s\n", path);
		return 1;
	}
	// Converted to four bytes per pixel whatever the decoder returned, since RunVips and the
	// pipelines count on that layout.
	BBitmap photo(decoded->Bounds(), B_RGBA32);
	photo.ImportBits(decoded);
	delete decoded;
	if (Image_Init(NULL) != B_OK) {
		fprintf(stderr, "Image_Init failed\n");
		return 1;
	}
	printf("photo %s: %dx%d, %d rounds, vips concurrency %d\n", path, photo.Bounds().IntegerWidth() + 1,
		photo.Bounds().IntegerHeight() + 1, rounds, vips_concurrency_get());

	std::vector<Case> cases;
	auto add = [&](const char* name, std::initializer_list<std::pair<const char*, int32>> values,
				   std::function<VipsImage*(VipsImage*, std::vector<VipsImage*>&)> vips) {
		Case c{name, BMessage(), vips};
		for (auto& [key, value] : values)
			c.settings.AddInt32(key, value);
		cases.push_back(std::move(c));
	};

	add("Grey Scale", {}, OnColours([](VipsImage* colour, std::vector<VipsImage*>& keep) {
		// The weights add up to 1, so white stays 255.
		static const double m[9] = {.114, .587, .299, .114, .587, .299, .114, .587, .299};
		return Recomb(colour, keep, m);
	}));
	add("Sepia", {}, OnColours([](VipsImage* colour, std::vector<VipsImage*>& keep) {
		// Blue, green, red rows and columns.
		static const double m[9] = {.131, .534, .272, .168, .686, .349, .189, .769, .393};
		// Rows may add up to more than 1: white gives a green of 1.203 * 255, about 307, which the
		// cast in OnColours clips to 255.
		return Recomb(colour, keep, m);
	}));
	for (int32 radius : {2, 5}) {
		// An amount of 100 adds the whole difference from the blurred image: 2 * colour - blurred.
		// A value of 100 with a blurred 90 becomes 110.
		add("Sharpen", {{"amount", 100}, {"radius", radius}},
			OnColours([radius](VipsImage* colour, std::vector<VipsImage*>& keep) -> VipsImage* {
				VipsImage* blurred = Blur(colour, keep, radius);
				VipsImage *a, *b, *sum;
				if (blurred == NULL || vips_linear1(colour, &a, 2.0, 0, NULL) != 0)
					return NULL;
				Keep(keep, a);
				if (vips_linear1(blurred, &b, -1.0, 0, NULL) != 0)
					return NULL;
				Keep(keep, b);
				return vips_add(a, b, &sum, NULL) == 0 ? Keep(keep, sum) : NULL;
			}));
	}
	for (int32 radius : {4, 10, 20}) {
		add("Gaussian Blur", {{"radius", radius}},
			OnColours([radius](VipsImage* colour, std::vector<VipsImage*>& keep) {
				return Blur(colour, keep, radius);
			}));
	}
	// libvips' quickest form of the masks: all four bands (the library does the same and keeps the fourth).
	add("Emboss", {}, [](VipsImage* in, std::vector<VipsImage*>& keep) -> VipsImage* {
		// The mask adds up to 1, so even areas keep their value, including an opaque fourth band.
		VipsImage* mask = Keep(keep, vips_image_new_matrixv(3, 3, -2.0, -1.0, 0.0, -1.0, 1.0, 1.0, 0.0, 1.0, 2.0));
		VipsImage *out, *bytes;
		if (vips_conv(in, &out, mask, "precision", VIPS_PRECISION_INTEGER, NULL) != 0)
			return NULL;
		Keep(keep, out);
		return vips_cast_uchar(out, &bytes, NULL) == 0 ? Keep(keep, bytes) : NULL;
	});
	add("Edge Detection", {}, [](VipsImage* in, std::vector<VipsImage*>& keep) -> VipsImage* {
		VipsImage *out, *bytes;
		if (vips_sobel(in, &out, NULL) != 0)
			return NULL;
		Keep(keep, out);
		return vips_cast_uchar(out, &bytes, NULL) == 0 ? Keep(keep, bytes) : NULL;
	});
	add("Auto Levels", {}, OnColours([](VipsImage* colour, std::vector<VipsImage*>& keep) -> VipsImage* {
		VipsImage* histogram;
		if (vips_hist_find(colour, &histogram, NULL) != 0)
			return NULL;
		Keep(keep, histogram);
		size_t size;
		// Evaluates the histogram while the pipeline is still being built, which RunVips also
		// times. The counts are interleaved by band, hence the index v * 3 + c.
		uint32* counts = static_cast<uint32*>(vips_image_write_to_memory(histogram, &size));
		if (counts == NULL)
			return NULL;
		// Half a percent of the pixels may be cut off at each end of a band: 73,728 of 5120 x
		// 2880.
		uint64 clip = static_cast<uint64>(colour->Xsize) * colour->Ysize / 200;
		uint8 table[3][256];
		for (int c = 0; c < 3; c++) {
			int low = 0, high = 255;
			uint64 seen = 0;
			// Stops at the first value whose pixels would exceed the clip; the loop below does the
			// same from the top.
			while (low < 255 && seen + counts[low * 3 + c] <= clip)
				seen += counts[3 * low++ + c];
			seen = 0;
			while (high > 0 && seen + counts[high * 3 + c] <= clip)
				seen += counts[3 * high-- + c];
			// Stretches low..high to 0..255 with rounding: for 20 and 220, 120 becomes (100 * 255
			// + 100) / 200 = 128. A band with a single value has high equal to low and keeps its
			// values, which also avoids dividing by zero.
			for (int v = 0; v < 256; v++)
				table[c][v] = high <= low ? v : v <= low ? 0 : v >= high ? 255 : ((v - low) * 255 + (high - low) / 2) / (high - low);
		}
		g_free(counts);
		return Lut(colour, keep, table);
	}));
	add("Posterize", {{"levels", 4}}, OnColours([](VipsImage* colour, std::vector<VipsImage*>& keep) {
		uint8 table[3][256];
		// Rounds to the nearest of four levels, 0, 85, 170 and 255: 100 gives step 1 and so 85,
		// 128 gives step 2 and so 170. The 3 and the 85 belong to "levels" 4 and must change with
		// it.
		for (int v = 0; v < 256; v++)
			table[0][v] = table[1][v] = table[2][v] = static_cast<uint8>(lround(lround(v * 3 / 255.0) * 85.0));
		return Lut(colour, keep, table);
	}));
	for (int32 direction : {0, 1}) {
		add(direction == 0 ? "Mirror (horizontal)" : "Mirror (vertical)", {{"direction", direction}},
			[direction](VipsImage* in, std::vector<VipsImage*>& keep) -> VipsImage* {
				VipsImage* out;
				return vips_flip(in, &out, direction == 0 ? VIPS_DIRECTION_HORIZONTAL : VIPS_DIRECTION_VERTICAL,
						   NULL) == 0
					? Keep(keep, out)
					: NULL;
			});
	}
	add("Pixelate", {{"size", 8}}, OnColours([](VipsImage* colour, std::vector<VipsImage*>& keep) -> VipsImage* {
		VipsImage *small, *big;
		// Shrinking averages each 8 x 8 block and zooming repeats the average; 5120 x 2880 goes
		// through 640 x 360 and back exactly.
		if (vips_shrink(colour, &small, 8, 8, NULL) != 0)
			return NULL;
		Keep(keep, small);
		return vips_zoom(small, &big, 8, 8, NULL) == 0 ? Keep(keep, big) : NULL;
	}));

	image_addon_id* ids = NULL;
	int32 count = 0;
	BBitmapAccessor listing(&photo);
	// The bitmap is on main's stack, so the accessor must not dispose of it.
	listing.SetDispose(false);
	Image_GetManipulators(&listing, NULL, &ids, &count);

	printf("%-22s %-10s %22s %22s %18s\n", "manipulator", "settings", "ours ms (min-max)", "vips ms (min-max)",
		"ratio (min-max)");
	BBitmap work(photo.Bounds(), B_RGBA32);
	for (Case& c : cases) {
		image_addon_id id = -1;
		for (int32 i = 0; i < count; i++) {
			const char* name = NULL;
			// Compares only as many characters as the library's name has, so "Mirror" would match
			// both mirror cases.
			if (Image_GetAddonInfo(ids[i], &name, NULL, NULL, NULL) == B_OK
				&& strncmp(name, c.name, strlen(name)) == 0)
				id = ids[i];
		}
		if (id < 0) {
			printf("%-22s not offered by the library\n", c.name);
			continue;
		}
		std::vector<double> ours, theirs, ratios;
		for (int round = 0; round < rounds; round++) {
			// Each round starts from the original pixels, not from the previous round's result;
			// the copy is not timed.
			memcpy(work.Bits(), photo.Bits(), photo.BitsLength());
			BBitmapAccessor target(&work);
			target.SetDispose(false);
			bigtime_t start = system_time();
			Image_Manipulate(id, &c.settings, &target, NULL, false);
			double mine = (system_time() - start) / 1000.0;
			// Run right after ours, so that both times of a round's ratio are taken under similar
			// load.
			double reference = RunVips(&photo, c.vips);
			ours.push_back(mine);
			theirs.push_back(reference);
			ratios.push_back(mine / reference);
		}
		std::string settings;
		for (int32 i = 0; i < c.settings.CountNames(B_INT32_TYPE); i++) {
			char* name;
			type_code type;
			c.settings.GetInfo(B_INT32_TYPE, i, &name, &type);
			settings += (settings.empty() ? "" : ",") + std::to_string(c.settings.GetInt32(name, 0));
		}
		Figures a = Summary(ours), b = Summary(theirs), r = Summary(ratios);
		// The ratio shown is that of the two medians; the per-round ratios supply only its range.
		printf("%-22s %-10s %8.1f (%6.1f-%6.1f) %8.1f (%6.1f-%6.1f) %6.2f (%4.2f-%4.2f)\n", c.name,
			settings.c_str(), a.median, a.low, a.high, b.median, b.low, b.high, a.median / b.median, r.low, r.high);
	}
	delete[] ids;
	Image_Shutdown();
	return 0;
}
