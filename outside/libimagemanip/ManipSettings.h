// The values each manipulator works with when the caller passes none: set by the configuration views,
// kept for the rest of the process. Guarded by one lock; any thread may read or write.
#ifndef IMAGE_MANIP_SETTINGS_H
#define IMAGE_MANIP_SETTINGS_H

#include "Manipulators.h"

// Fills values (kMaxParameters entries) with the kept values.
void Settings_Get(const Manipulator* manipulator, int32* values);
// Clamps value into the parameter's range and returns what was kept.
int32 Settings_Set(const Manipulator* manipulator, int32 parameter, int32 value);
int32 Settings_Clamp(const ManipParameter& parameter, int32 value);

#endif
