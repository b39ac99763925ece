// The negative effect: every colour byte becomes 255 minus itself.
#include <Bitmap.h>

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

status_t ptvNegativePlugin::ProcessImage(BBitmap* in, BBitmap** out)
{
	if (in == NULL || in->Bits() == NULL || !ptvIs32BitSpace(in->ColorSpace()))
		return B_ERROR;
	BBitmap* result = new BBitmap(in->Bounds(), B_RGBA32);
	if (!result->IsValid() || result->Bits() == NULL) {
		delete result;
		return B_ERROR;
	}

	BRect bounds = result->Bounds();
	int32 lastColumn = static_cast<int32>(ceilf(bounds.right - bounds.left));
	int32 lastRow = static_cast<int32>(ceilf(bounds.bottom - bounds.top));
	int32 sourcePitch = (in->BytesPerRow() / 4) * 4;
	int32 destinationPitch = result->BytesPerRow();
	const uint8* source = static_cast<const uint8*>(in->Bits());
	uint8* destination = static_cast<uint8*>(result->Bits());
	for (int32 y = 0; y <= lastRow; y++) {
		const uint8* s = source + y * sourcePitch;
		uint8* d = destination + y * destinationPitch;
		for (int32 x = 0; x <= lastColumn; x++, s += 4, d += 4) {
			d[0] = 255 - s[0];
			d[1] = 255 - s[1];
			d[2] = 255 - s[2];
			// The fourth byte is left open by the rule; keeping the input's keeps opaque images opaque.
			d[3] = s[3];
		}
	}
	*out = result;
	return B_OK;
}

extern "C" ptvPlugin* ReturnPlugin(uint32 value)
{
	return new ptvNegativePlugin(value);
}
