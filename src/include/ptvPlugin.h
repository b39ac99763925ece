// The contract between Pictavo and its plug-in files. A plug-in file is an add-on that exports ReturnPlugin,
// which creates one object of a ptvPlugin subclass; the host owns it and deletes it before unloading the file.
//
// Two kinds, told apart by PluginType() bits: 2 = an image effect (ProcessImage), 4 = an image-list
// processor (ProcessRefs). ProcessImage runs on a thread made for the call, possibly several at once on one
// object, so effects keep no per-call state in the object. On success an effect stores a bitmap of its own
// allocation in *out (ownership passes to the host); *out left null with B_OK means the user cancelled.
#ifndef PTV_PLUGIN_H
#define PTV_PLUGIN_H

#include <SupportDefs.h>

class BBitmap;
class BMessage;

#define PTV_PLUGIN_TYPE_EFFECT 0x2
#define PTV_PLUGIN_TYPE_IMAGELIST 0x4

class ptvPlugin {
public:
	ptvPlugin(uint32 value) : creationValue(value) {}

	// Takes ownership of refs (one entry_ref "refs" per list item).
	virtual status_t ProcessRefs(BMessage* refs) = 0;
	// Reads in (the host's, never changed or deleted); stores a new bitmap in *out, null on entry.
	virtual status_t ProcessImage(BBitmap* in, BBitmap** out) = 0;
	virtual void Configure() = 0;
	virtual const char* PluginName() = 0;
	virtual int32 PluginVersion() = 0;
	virtual int32 PluginType() = 0;
	virtual ~ptvPlugin() {}

private:
	[[maybe_unused]] uint32 creationValue;
};

// Every plug-in file exports this factory under its plain name. The host calls it once, with 1.
extern "C" ptvPlugin* ReturnPlugin(uint32 value);
typedef ptvPlugin* (*ptvReturnPluginFunc)(uint32 value);

#endif
