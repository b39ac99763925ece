/*
 * Holds the process-wide settings as overrides on top of the manipulator table, keyed by
 * manipulator id and parameter index. Settings_Set clamps before it stores, so Settings_Get can
 * hand values out without checking them again.
 */
#include "ManipSettings.h"

#include <map>
#include <mutex>

namespace {

std::mutex sLock;
// Only what was changed is stored; everything else is the table's starting value.
std::map<std::pair<image_addon_id, int32>, int32> sValues;

}

int32 Settings_Clamp(const ManipParameter& parameter, int32 value)
{
	if (value < parameter.minimum)
		return parameter.minimum;
	if (value > parameter.maximum)
		return parameter.maximum;
	return value;
}

void Settings_Get(const Manipulator* manipulator, int32* values)
{
	// Held over the whole loop, so no Settings_Set can land between two parameters of one reading.
	std::lock_guard<std::mutex> guard(sLock);
	for (int32 i = 0; i < manipulator->parameterCount; i++) {
		auto found = sValues.find({manipulator->id, i});
		values[i] = found != sValues.end() ? found->second : manipulator->parameters[i].initial;
	}
}

int32 Settings_Set(const Manipulator* manipulator, int32 parameter, int32 value)
{
	if (parameter < 0 || parameter >= manipulator->parameterCount)
		return 0;
	value = Settings_Clamp(manipulator->parameters[parameter], value);
	std::lock_guard<std::mutex> guard(sLock);
	sValues[{manipulator->id, parameter}] = value;
	return value;
}
