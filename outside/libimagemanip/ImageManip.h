// LibImageManip: image manipulators (colour, filters, geometry) that work in place on a BBitmap, with a
// configuration view for each one that has settings. The library keeps every manipulator's settings itself,
// from the first Image_Init to the end of the process, so that a caller which passes no settings gets the
// values the user last chose in a configuration view.
//
// The library reads and writes B_RGB32 and B_RGBA32 bitmaps (bytes blue, green, red, alpha). Manipulators
// change colour and leave the fourth byte as it was; only "Mirror" moves it along with its pixel.
//
// Threads: every call may come from any thread; calls may overlap. Each manipulation uses the worker
// threads itself (every core unless Image_Init was told otherwise) and returns when the bitmap is done.
#ifndef _IMAGE_MANIP_H
#define _IMAGE_MANIP_H

#include <BitmapAccessor.h>
#include <SupportDefs.h>

class BMessage;
class BRect;
class BView;

typedef int32 image_addon_id;

// Categories (Image_GetAddonInfo, and the "category" criterion of Image_GetManipulators).
enum {
	IMAGE_MANIP_COLOR = 1,
	IMAGE_MANIP_FILTER = 2,
	IMAGE_MANIP_GEOMETRY = 3
};

// Flags of Image_GetAddonInfo.
enum {
	IMAGE_MANIP_CONFIGURABLE = 0x1
};

// The library's version, and the oldest version whose callers it still serves (both as 100 x major +
// minor). Either pointer may be NULL.
status_t Image_Version(int32* version, int32* oldestServed);

// Prepares the library; counted, so every Image_Init wants one Image_Shutdown. options may be NULL or hold
// "threads" (int32): how many worker threads a manipulation uses (0: one per core).
status_t Image_Init(const BMessage* options);
void Image_Shutdown();

// A new array (delete[] it) of the manipulators that apply to the bitmap, in the library's order.
// criteria may be NULL or hold "category" (int32) to list one category only. A bitmap the library cannot
// read gives B_OK with no manipulators.
status_t Image_GetManipulators(BBitmapAccessor* bitmap, const BMessage* criteria, image_addon_id** outList,
	int32* outCount);

// name: the manipulator's display name, valid while the library is loaded. Any pointer may be NULL.
status_t Image_GetAddonInfo(image_addon_id id, const char** name, int32* category, int32* version,
	uint32* flags);

// Runs the manipulator on target's section. settings may be NULL (the kept values) or hold int32 fields
// named as the manipulator's settings, which override the kept values for this call only. source may be
// NULL (target is worked in place) or a section of the same size and colour space that is copied into
// target first. checkOnly only answers whether the manipulator applies to target.
status_t Image_Manipulate(image_addon_id id, const BMessage* settings, BBitmapAccessor* target,
	BBitmapAccessor* source, bool checkOnly);

// A new view of controls that change the manipulator's kept settings as the user moves them; the caller
// owns it (put it into a window). initial may be NULL or hold values to keep first. outExtent, when given,
// receives the view's frame. B_ERROR for a manipulator without settings.
status_t Image_MakeConfigurationView(image_addon_id id, const BMessage* initial, BRect* outExtent,
	BView** outView);

#endif
