// The LibImageManip bridge: one effect that offers every manipulator of the outside library in a dialog of
// its own. The library's version is checked once, when the add-on is loaded; a library that does not fit
// is explained in an alert when the effect is chosen.
#ifndef PTV_IM_PLUGIN_H
#define PTV_IM_PLUGIN_H

#include <ptvPlugin.h>

class ptvIMPlugin : public ptvPlugin {
public:
	ptvIMPlugin(uint32 value);
	virtual ~ptvIMPlugin();

	virtual status_t ProcessRefs(BMessage* refs);
	virtual status_t ProcessImage(BBitmap* in, BBitmap** out);
	virtual void Configure();
	virtual const char* PluginName();
	virtual int32 PluginVersion();
	virtual int32 PluginType();

private:
	bool usable;
};

#endif
