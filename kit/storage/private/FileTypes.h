// Type detection and type icons, on Qt's shared MIME database and the desktop icon theme (kit-private; keeps
// Qt out of the public headers).
#ifndef _FILE_TYPES_H
#define _FILE_TYPES_H

#include <SupportDefs.h>

#include <sys/types.h>

#include <string>

namespace BPrivate::Storage {

// The detected type of the file at path (name and content), or "" when only the generic binary type fits.
std::string DetectType(const char* path);

// Fills width x height B_RGBA32 pixels (blue, green, red, alpha) with the icon for a type, drawn from the
// icon theme or, where there is none, by the kit.
void RenderTypeIcon(const std::string& type, bool isFolder, bool isVolume, int width, int height, uint8* pixels);

} // namespace BPrivate::Storage

#endif
