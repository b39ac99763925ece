// The negative effect: every colour byte becomes 255 minus itself.
#include <Bitmap.h>

#include <ptvEffectKernels.h>
#include <ptvEffectSupport.h>
#include <ptvPlugin.h>

#include <math.h>

class ptvNegativePlugin : public ptvPlugin {
public:
	ptvNegativePlugin(uint32 value) : ptvPlugin(value) {}

	virtual status_t ProcessRefs(BMessage*) { return B_ERROR; }
	virtual status_t ProcessImage(BBitmap* in, BBitmap** out);
	virtual void Configure() {}
	virtual const char* PluginName() { return "Negative Plugin"; }
	virtual int32 PluginVersion() { return 0x10000; }
	virtual int32 PluginType() { return PTV_PLUGIN_TYPE_EFFECT; }
};

// Writes *out only once the whole result is ready; on B_ERROR it is left untouched, so the status
// has to be checked first.
status_t ptvNegativePlugin::ProcessImage(BBitmap* in, BBitmap** out)
{
	if (in == NULL || in->Bits() == NULL || !ptvIs32BitSpace(in->ColorSpace()))
		return B_ERROR;
	// The result is B_RGBA32 whichever accepted colour space the input has.
	BBitmap* result = new BBitmap(in->Bounds(), B_RGBA32);
	if (!result->IsValid() || result->Bits() == NULL) {
		delete result;
		return B_ERROR;
	}

	BRect bounds = result->Bounds();
	// Both edges belong to the image: from 0 to 639 gives 639 + 1 = 640 pixels.
	int32 width = static_cast<int32>(ceilf(bounds.right - bounds.left)) + 1;
	int32 height = static_cast<int32>(ceilf(bounds.bottom - bounds.top)) + 1;
	// The fourth byte is left open by the rule; keeping the input's keeps opaque images opaque.
	ptvNegate(static_cast<const uint8*>(in->Bits()), in->BytesPerRow(), static_cast<uint8*>(result->Bits()),
		result->BytesPerRow(), width, height);
	*out = result;
	return B_OK;
}

// C linkage keeps the name unmangled, so it can be looked up in the add-on by its plain name.
extern "C" ptvPlugin* ReturnPlugin(uint32 value)
{
	return new ptvNegativePlugin(value);
}
