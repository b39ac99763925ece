// The blur effect: each pixel becomes the average of its 3 x 3 neighbourhood, pixels outside the image
// counting as zero, so the image darkens towards its edges.
#include <Bitmap.h>

#include <ptvEffectKernels.h>
#include <ptvPlugin.h>

#include <math.h>

// Stateless apart from its base: ProcessImage hands the work to BlurBitmap and there is no dialog.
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

// Returns a new bitmap that the caller owns, or NULL for a null input, a colour space other than
// the two accepted, missing pixel data or a failed kernel call.
BBitmap* BlurBitmap(BBitmap* in)
{
	if (in == NULL)
		return NULL;
	if (in->ColorSpace() != B_RGB32 && in->ColorSpace() != B_RGBA32)
		return NULL;
	BBitmap* out = new BBitmap(in->Bounds(), in->ColorSpace());
	BRect bounds = in->Bounds();
	// Bounds are inclusive, hence the 1: edges 0 and 99 span 99 but hold 100 pixels.
	int32 width = static_cast<int32>(ceilf(bounds.right - bounds.left)) + 1;
	int32 height = static_cast<int32>(ceilf(bounds.bottom - bounds.top)) + 1;
	// out already exists here, so each failure from this point on must delete it.
	if (!out->IsValid() || in->Bits() == NULL || out->Bits() == NULL) {
		delete out;
		return NULL;
	}

	if (!ptvBlur3x3(static_cast<const uint8*>(in->Bits()), in->BytesPerRow(), static_cast<uint8*>(out->Bits()),
			out->BytesPerRow(), width, height)) {
		delete out;
		return NULL;
	}
	return out;
}

status_t ptvBlurPlugin::ProcessImage(BBitmap* in, BBitmap** out)
{
	*out = BlurBitmap(in);
	// NULL is the one sign of failure BlurBitmap gives, so it becomes B_ERROR here.
	return *out != NULL ? B_OK : B_ERROR;
}

extern "C" ptvPlugin* ReturnPlugin(uint32 value)
{
	return new ptvBlurPlugin(value);
}
