// The 3 x 3 mask manipulators go to libvips: its integer convolution is vectorized, handles the edges and
// runs on its own thread pool. libvips reads an image that has no row padding, so the section is copied out
// first (which also keeps the pipeline's reads clear of the rows it writes back), and the result is written
// straight into the bitmap's rows. The fourth byte of each pixel is kept.
#include "ImageBuffer.h"
#include "Operations.h"
#include "Parallel.h"

#include <vips/vips.h>

#include <string.h>

#include <mutex>

namespace {

std::once_flag sStarted;
bool sStartedWell = false;

struct Target {
	const Surface* surface;
};

// Writes the colour bytes of finished rows into the bitmap, whose rows still hold the original fourth bytes.
int WriteRows(VipsRegion* region, VipsRect* area, void* data)
{
	const Surface* surface = static_cast<Target*>(data)->surface;
	for (int y = 0; y < area->height; y++) {
		uint32* to = reinterpret_cast<uint32*>(surface->Row(area->top + y)) + area->left;
		const uint32* from = reinterpret_cast<const uint32*>(VIPS_REGION_ADDR(region, area->left, area->top + y));
		for (int x = 0; x < area->width; x++)
			to[x] = KeepAlpha(from[x], to[x]);
	}
	return 0;
}

// Holds the images of one pipeline and lets them go together.
class Images {
public:
	~Images()
	{
		for (int i = 0; i < fCount; i++) {
			if (fImages[i] != NULL)
				g_object_unref(fImages[i]);
		}
	}
	VipsImage** Next()
	{
		fImages[fCount] = NULL;
		return &fImages[fCount++];
	}

private:
	VipsImage* fImages[8];
	int fCount = 0;
};

typedef int (*ColourOperation)(VipsImage* colour, VipsImage** out, Images& images);

status_t RunOnColours(const Surface& surface, ColourOperation operation)
{
	if (!sStartedWell)
		return B_NO_INIT;
	size_t rowBytes = static_cast<size_t>(surface.width) * 4;
	size_t bytes = rowBytes * surface.height;
	ImageBuffer buffer = NewImageBuffer(bytes);
	uint8* copy = buffer.get();
	if (copy == NULL)
		return B_NO_MEMORY;
	Parallel_For(surface.height, 64, [&](int32 begin, int32 end) {
		for (int32 y = begin; y < end; y++)
			memcpy(copy + y * rowBytes, surface.Row(y), rowBytes);
	});

	status_t result = B_ERROR;
	{
		Images images;
		VipsImage** in = images.Next();
		*in = vips_image_new_from_memory(copy, bytes, surface.width, surface.height, 4, VIPS_FORMAT_UCHAR);
		VipsImage** changed = images.Next();
		VipsImage** bytesOut = images.Next();
		Target target = {&surface};
		// All four bands go through the operation (four bands vectorize better than three); the fourth
		// comes back from the bitmap itself as the rows are written.
		if (*in != NULL && operation(*in, changed, images) == 0 && vips_cast_uchar(*changed, bytesOut, NULL) == 0
			&& vips_sink_disc(*bytesOut, WriteRows, &target) == 0) {
			result = B_OK;
		}
	}
	if (result != B_OK)
		vips_error_clear();
	return result;
}

int Emboss(VipsImage* colour, VipsImage** out, Images& images)
{
	// Light from the top left; the weights add up to one, so flat areas keep their colour.
	VipsImage** mask = images.Next();
	*mask = vips_image_new_matrixv(3, 3, -2.0, -1.0, 0.0, -1.0, 1.0, 1.0, 0.0, 1.0, 2.0);
	if (*mask == NULL)
		return -1;
	return vips_conv(colour, out, *mask, "precision", VIPS_PRECISION_INTEGER, NULL);
}

int Edges(VipsImage* colour, VipsImage** out, Images&)
{
	// Sobel: bright where a channel changes, black where it is flat.
	return vips_sobel(colour, out, NULL);
}

}

status_t Vips_Start(int32 threads)
{
	std::call_once(sStarted, [threads] {
		if (vips_init("libimagemanip") != 0) {
			vips_error_clear();
			return;
		}
		// Every image here wraps memory that is freed after the call; a cached operation could hand back the
		// result of an earlier image that happened to sit at the same address.
		vips_cache_set_max(0);
		if (threads > 0)
			vips_concurrency_set(threads);
		sStartedWell = true;
	});
	return sStartedWell ? B_OK : B_ERROR;
}

status_t Manip_Emboss(const Surface& surface, const int32*)
{
	return RunOnColours(surface, Emboss);
}

status_t Manip_EdgeDetection(const Surface& surface, const int32*)
{
	return RunOnColours(surface, Edges);
}
