/*
 * Ties each manipulator's id, name, category and settings to the function that does its work, in
 * one constant table that the library's entry points search. Nothing here changes at run time, so
 * lookups need no lock and the pointers they return stay valid while the library is loaded.
 */
#include "Manipulators.h"

#include "Operations.h"

namespace {

// An item's position is the value Manip_Mirror receives, 0 for Horizontal; the NULL ends the loop
// that builds the menu.
const char* const kDirections[] = {"Horizontal", "Vertical", NULL};

// Ids are part of the interface: callers may keep them between runs. Never renumber, only append.
const Manipulator kManipulators[] = {
	{1, "Grey Scale", IMAGE_MANIP_COLOR, 0, {}, Manip_GreyScale},
	{2, "Sepia", IMAGE_MANIP_COLOR, 0, {}, Manip_Sepia},
	{3, "Sharpen", IMAGE_MANIP_FILTER, 2,
		{{"amount", "Amount", 10, 500, 100, "%", NULL}, {"radius", "Radius", 1, 20, 2, "px", NULL}},
		Manip_Sharpen},
	{4, "Gaussian Blur", IMAGE_MANIP_FILTER, 1, {{"radius", "Radius", 1, 50, 4, "px", NULL}},
		Manip_GaussianBlur},
	{5, "Emboss", IMAGE_MANIP_FILTER, 0, {}, Manip_Emboss},
	{6, "Edge Detection", IMAGE_MANIP_FILTER, 0, {}, Manip_EdgeDetection},
	{7, "Auto Levels", IMAGE_MANIP_COLOR, 0, {}, Manip_AutoLevels},
	{8, "Posterize", IMAGE_MANIP_COLOR, 1, {{"levels", "Levels", 2, 16, 4, "", NULL}}, Manip_Posterize},
	{9, "Mirror", IMAGE_MANIP_GEOMETRY, 1, {{"direction", "Direction", 0, 1, 0, "", kDirections}},
		Manip_Mirror},
	{10, "Pixelate", IMAGE_MANIP_GEOMETRY, 1, {{"size", "Block Size", 2, 64, 8, "px", NULL}},
		Manip_Pixelate},
};

const int32 kCount = sizeof(kManipulators) / sizeof(kManipulators[0]);

}

int32 Manipulators_Count()
{
	return kCount;
}

const Manipulator* Manipulators_At(int32 index)
{
	return index >= 0 && index < kCount ? &kManipulators[index] : NULL;
}

const Manipulator* Manipulators_Find(image_addon_id id)
{
	// Ids start at 1 and positions at 0, so an id is searched for and not used as an index.
	for (const Manipulator& manipulator : kManipulators) {
		if (manipulator.id == id)
			return &manipulator;
	}
	return NULL;
}
