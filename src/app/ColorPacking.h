// A colour that crosses a message or a setting travels as one int32: red in bits 31-24, green 23-16, blue 15-8,
// alpha 7-0. These live with the main window's code and are shared by every window that stores a colour.
#ifndef PTV_COLOR_PACKING_H
#define PTV_COLOR_PACKING_H

#include <GraphicsDefs.h>
#include <SupportDefs.h>

inline int32 rgb_to(const rgb_color& color)
{
	// Shift as unsigned: red above 127 would otherwise overflow a signed shift.
	return (int32)(((uint32)color.red << 24) | ((uint32)color.green << 16) | ((uint32)color.blue << 8)
		| (uint32)color.alpha);
}

// Both overloads exist because callers hand in const and non-const colours alike; they compute the same value.
inline int32 rgb_to(rgb_color& color)
{
	return rgb_to(static_cast<const rgb_color&>(color));
}

inline void to_rgb(long packed, rgb_color& color)
{
	uint32 value = (uint32)packed;
	color.red = (uint8)(value >> 24);
	color.green = (uint8)(value >> 16);
	color.blue = (uint8)(value >> 8);
	color.alpha = (uint8)value;
}

#endif
