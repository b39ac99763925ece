// The table of manipulators the library offers: names, categories, their settings with ranges and
// starting values, and the function that does the work.
#ifndef IMAGE_MANIP_MANIPULATORS_H
#define IMAGE_MANIP_MANIPULATORS_H

#include <ImageManip.h>

#include "Surface.h"

const int32 kMaxParameters = 2;

// One setting: a range shown as a slider, or (with choices) a pop-up menu whose value is the item's index.
struct ManipParameter {
	const char* key;
	const char* label;
	int32 minimum;
	int32 maximum;
	int32 initial;
	const char* unit;
	const char* const* choices;
};

struct Manipulator {
	image_addon_id id;
	const char* name;
	int32 category;
	int32 parameterCount;
	ManipParameter parameters[kMaxParameters];
	// values holds one value per parameter, in range.
	status_t (*apply)(const Surface& surface, const int32* values);
};

int32 Manipulators_Count();
const Manipulator* Manipulators_At(int32 index);
const Manipulator* Manipulators_Find(image_addon_id id);

#endif
