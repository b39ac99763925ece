// The blur effect: each pixel becomes the average of its 3 x 3 neighbourhood, pixels outside the image
// counting as zero, so the image darkens towards its edges.
#include <Bitmap.h>

#include <ptvPlugin.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

class ptvBlurPlugin : public ptvPlugin {
public:
	ptvBlurPlugin(uint32 value) : ptvPlugin(value) {}

	virtual status_t ProcessRefs(BMessage*) { return B_ERROR; }
	virtual status_t ProcessImage(BBitmap* in, BBitmap** out);
	virtual void Configure() {}
	virtual const char* PluginName() { return "Blur Plugin"; }
	virtual int32 PluginVersion() { return 0x10000; }
	virtual int32 PluginType() { return PTV_PLUGIN_TYPE_EFFECT; }
};

BBitmap* BlurBitmap(BBitmap* in);

BBitmap* BlurBitmap(BBitmap* in)
{
	if (in == NULL)
		return NULL;
	if (in->ColorSpace() != B_RGB32 && in->ColorSpace() != B_RGBA32)
		return NULL;
	BBitmap* out = new BBitmap(in->Bounds(), in->ColorSpace());
	BRect bounds = in->Bounds();
	int32 width = static_cast<int32>(ceilf(bounds.right - bounds.left)) + 1;
	int32 height = static_cast<int32>(ceilf(bounds.bottom - bounds.top)) + 1;
	if (!out->IsValid() || in->Bits() == NULL || out->Bits() == NULL) {
		delete out;
		return NULL;
	}

	// Three rows with a zero pixel on either side; pixel x of a row sits in slot x + 1.
	size_t rowBytes = 4 * static_cast<size_t>(width + 2);
	uint8* above = static_cast<uint8*>(calloc(1, rowBytes));
	uint8* current = static_cast<uint8*>(calloc(1, rowBytes));
	uint8* below = static_cast<uint8*>(calloc(1, rowBytes));
	if (above == NULL || current == NULL || below == NULL) {
		free(above);
		free(current);
		free(below);
		delete out;
		return NULL;
	}

	// Rows are addressed by the bitmaps' own pitch, which is 4 x width for these colour spaces.
	const uint8* source = static_cast<const uint8*>(in->Bits());
	uint8* destination = static_cast<uint8*>(out->Bits());
	int32 sourcePitch = in->BytesPerRow();
	int32 destinationPitch = out->BytesPerRow();
	size_t copyBytes = 4 * static_cast<size_t>(width);
	for (int32 y = 0; y < height; y++) {
		if (y > 0)
			memcpy(above + 4, source + (y - 1) * sourcePitch, copyBytes);
		memcpy(current + 4, source + y * sourcePitch, copyBytes);
		if (y == height - 1)
			memset(below, 0, rowBytes);
		else
			memcpy(below + 4, source + (y + 1) * sourcePitch, copyBytes);

		uint8* d = destination + y * destinationPitch;
		for (int32 x = 0; x < width; x++, d += 4) {
			for (int c = 0; c < 3; c++) {
				int sum = 0;
				for (int slot = x; slot <= x + 2; slot++)
					sum += above[4 * slot + c] + current[4 * slot + c] + below[4 * slot + c];
				d[c] = static_cast<uint8>(sum / 9);
			}
			d[3] = 255;
		}
	}
	free(above);
	free(current);
	free(below);
	return out;
}

status_t ptvBlurPlugin::ProcessImage(BBitmap* in, BBitmap** out)
{
	*out = BlurBitmap(in);
	return *out != NULL ? B_OK : B_ERROR;
}

extern "C" ptvPlugin* ReturnPlugin(uint32 value)
{
	return new ptvBlurPlugin(value);
}
