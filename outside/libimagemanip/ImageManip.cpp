// The library's entry points: checks of what the caller hands in, then the table and the operations.
#include <ImageManip.h>

#include <Bitmap.h>
#include <Message.h>
#include <View.h>

#include "ConfigurationView.h"
#include "ManipSettings.h"
#include "Manipulators.h"
#include "Operations.h"
#include "Parallel.h"

#include <string.h>

#include <mutex>

namespace {

// A build may be told to report other numbers (the tests check how callers treat them).
#ifndef IMAGE_MANIP_VERSION
#define IMAGE_MANIP_VERSION 100
#endif
#ifndef IMAGE_MANIP_OLDEST_SERVED
// Every call of this interface has kept its meaning since 0.60.
#define IMAGE_MANIP_OLDEST_SERVED 60
#endif
const int32 kVersion = IMAGE_MANIP_VERSION;
const int32 kOldestServed = IMAGE_MANIP_OLDEST_SERVED;

std::mutex sInitLock;
// Calls of Image_Init not yet matched by Image_Shutdown; read and changed only under sInitLock.
int32 sInitCount = 0;

bool Initialized()
{
	std::lock_guard<std::mutex> guard(sInitLock);
	return sInitCount > 0;
}

// Both accepted colour spaces share the blue, green, red, fourth byte layout that Surface expects,
// so the operations need no separate case for either.
bool Readable(const BBitmapAccessor* accessor)
{
	if (accessor == NULL || !accessor->IsValid() || accessor->SectionBits() == NULL)
		return false;
	color_space space = accessor->ColorSpace();
	return space == B_RGB32 || space == B_RGBA32;
}

Surface SurfaceOf(const BBitmapAccessor* accessor)
{
	return {accessor->SectionBits(), accessor->Width(), accessor->Height(), accessor->BytesPerRow()};
}

}

status_t Image_Version(int32* version, int32* oldestServed)
{
	if (version != NULL)
		*version = kVersion;
	if (oldestServed != NULL)
		*oldestServed = kOldestServed;
	return B_OK;
}

// Stores the thread count first because Vips_Start is given it. Only the first call in the process
// hands its count to libvips; later ones change just the Parallel_For workers. The count of users
// rises only after a good start, so a failed call needs no Image_Shutdown.
status_t Image_Init(const BMessage* options)
{
	int32 threads = 0;
	if (options != NULL && options->FindInt32("threads", &threads) == B_OK)
		Parallel_SetThreads(threads);
	if (Vips_Start(Parallel_Threads()) != B_OK)
		return B_ERROR;
	std::lock_guard<std::mutex> guard(sInitLock);
	sInitCount++;
	return B_OK;
}

void Image_Shutdown()
{
	// libvips stays set up (it cannot be set up twice in one process), and so do the kept settings: the
	// next Image_Init finds the values the user chose.
	std::lock_guard<std::mutex> guard(sInitLock);
	// A surplus call stops at zero; a count of -1 would make the next Image_Init end at 0, which
	// Initialized takes for not started.
	if (sInitCount > 0)
		sInitCount--;
}

status_t Image_GetManipulators(BBitmapAccessor* bitmap, const BMessage* criteria, image_addon_id** outList,
	int32* outCount)
{
	if (outList == NULL || outCount == NULL)
		return B_BAD_VALUE;
	*outList = NULL;
	*outCount = 0;
	if (!Initialized())
		return B_NO_INIT;
	if (bitmap == NULL)
		return B_BAD_VALUE;
	int32 category = 0;
	if (criteria != NULL)
		criteria->FindInt32("category", &category);
	bool readable = Readable(bitmap);
	// Room for the whole table, as the filter can only shorten the list. An unreadable bitmap
	// skips the loop but still gets a non-NULL array, which the caller must delete[].
	image_addon_id* list = new image_addon_id[Manipulators_Count()];
	int32 count = 0;
	for (int32 i = 0; readable && i < Manipulators_Count(); i++) {
		const Manipulator* manipulator = Manipulators_At(i);
		if (category == 0 || manipulator->category == category)
			list[count++] = manipulator->id;
	}
	*outList = list;
	*outCount = count;
	return B_OK;
}

// Reads only constant data, so it works before Image_Init too.
status_t Image_GetAddonInfo(image_addon_id id, const char** name, int32* category, int32* version,
	uint32* flags)
{
	const Manipulator* manipulator = Manipulators_Find(id);
	if (manipulator == NULL)
		return B_BAD_VALUE;
	if (name != NULL)
		*name = manipulator->name;
	if (category != NULL)
		*category = manipulator->category;
	if (version != NULL)
		*version = kVersion;
	if (flags != NULL)
		*flags = manipulator->parameterCount > 0 ? IMAGE_MANIP_CONFIGURABLE : 0;
	return B_OK;
}

// The checks come before the first write, so a call they refuse leaves target untouched, and
// checkOnly gives the same answer about source and target as a real run.
status_t Image_Manipulate(image_addon_id id, const BMessage* settings, BBitmapAccessor* target,
	BBitmapAccessor* source, bool checkOnly)
{
	if (!Initialized())
		return B_NO_INIT;
	const Manipulator* manipulator = Manipulators_Find(id);
	if (manipulator == NULL || target == NULL)
		return B_BAD_VALUE;
	if (!Readable(target))
		return B_BAD_TYPE;
	if (source != NULL) {
		if (!Readable(source) || source->ColorSpace() != target->ColorSpace()
			|| source->Width() != target->Width() || source->Height() != target->Height()) {
			return B_MISMATCHED_VALUES;
		}
	}
	if (checkOnly)
		return B_OK;

	// A private copy taken under the settings lock: a slider moved during the run does not alter
	// it.
	int32 values[kMaxParameters] = {};
	Settings_Get(manipulator, values);
	for (int32 i = 0; settings != NULL && i < manipulator->parameterCount; i++) {
		int32 value;
		// Overrides are clamped because the operations are promised values in range: a Gaussian
		// Blur radius of 80 runs as 50.
		if (settings->FindInt32(manipulator->parameters[i].key, &value) == B_OK)
			values[i] = Settings_Clamp(manipulator->parameters[i], value);
	}

	Surface surface = SurfaceOf(target);
	if (source != NULL && source->SectionBits() != target->SectionBits()) {
		// Sections of one bitmap may overlap: copy in the direction that reads each row before it is written.
		Surface from = SurfaceOf(source);
		size_t bytes = static_cast<size_t>(surface.width) * 4;
		// With source one row above target in the same bitmap, target's row 0 is source's row 1,
		// so the copy must start at the bottom row. memmove covers a sideways shift, where a row
		// overlaps itself.
		bool upwards = from.bits < surface.bits;
		for (int32 i = 0; i < surface.height; i++) {
			int32 y = upwards ? surface.height - 1 - i : i;
			memmove(surface.Row(y), from.Row(y), bytes);
		}
	}
	return manipulator->apply(surface, values);
}

status_t Image_MakeConfigurationView(image_addon_id id, const BMessage* initial, BRect* outExtent,
	BView** outView)
{
	if (outView == NULL)
		return B_BAD_VALUE;
	*outView = NULL;
	const Manipulator* manipulator = Manipulators_Find(id);
	if (manipulator == NULL)
		return B_BAD_VALUE;
	if (manipulator->parameterCount == 0)
		return B_ERROR;
	// Unlike the settings of Image_Manipulate, these are kept. They go in before the view is
	// built, since its constructor reads the kept values.
	for (int32 i = 0; initial != NULL && i < manipulator->parameterCount; i++) {
		int32 value;
		if (initial->FindInt32(manipulator->parameters[i].key, &value) == B_OK)
			Settings_Set(manipulator, i, value);
	}
	ConfigurationView* view = new ConfigurationView(manipulator);
	if (outExtent != NULL)
		*outExtent = view->Frame();
	*outView = view;
	return B_OK;
}
