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

	// Rows are addressed by the bitmaps' own pitch, which is 4 x width for these colour spaces. The three
	// buffers roll down the image (the old current row becomes the new above), and each output row is made
	// from per-column sums of the three rows; a table gives the exact quotient by 9.
	const uint8* source = static_cast<const uint8*>(in->Bits());
	uint8* destination = static_cast<uint8*>(out->Bits());
	int32 sourcePitch = in->BytesPerRow();
	int32 destinationPitch = out->BytesPerRow();
	size_t copyBytes = 4 * static_cast<size_t>(width);
	uint16* columns = static_cast<uint16*>(malloc(sizeof(uint16) * 3 * (width + 2)));
	if (columns == NULL) {
		free(above);
		free(current);
		free(below);
		delete out;
		return NULL;
	}
	static uint8 quotient[9 * 255 + 1];
	for (int sum = 0; sum <= 9 * 255; sum++)
		quotient[sum] = static_cast<uint8>(sum / 9);

	memcpy(current + 4, source, copyBytes);
	for (int32 y = 0; y < height; y++) {
		if (y == height - 1)
			memset(below, 0, rowBytes);
		else
			memcpy(below + 4, source + (y + 1) * sourcePitch, copyBytes);

		for (int32 slot = 0; slot < width + 2; slot++) {
			for (int c = 0; c < 3; c++) {
				columns[3 * slot + c] = static_cast<uint16>(above[4 * slot + c] + current[4 * slot + c]
					+ below[4 * slot + c]);
			}
		}
		uint8* d = destination + y * destinationPitch;
		for (int32 x = 0; x < width; x++, d += 4) {
			const uint16* column = columns + 3 * x;
			d[0] = quotient[column[0] + column[3] + column[6]];
			d[1] = quotient[column[1] + column[4] + column[7]];
			d[2] = quotient[column[2] + column[5] + column[8]];
			d[3] = 255;
		}

		uint8* oldAbove = above;
		above = current;
		current = below;
		below = oldAbove;
	}
	free(columns);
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
