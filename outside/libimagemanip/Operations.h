// The manipulators' work, each on a surface of 32-bit pixels, values as the table describes them.
// Colour operations and the geometry ones are plain loops over rows on the worker threads: each pixel (or
// block) depends on itself only, so they work in place. The Gaussian blur and the unsharp mask use box
// passes that cost the same at every radius. The 3 x 3 masks (emboss, edges) go to libvips.
#ifndef IMAGE_MANIP_OPERATIONS_H
#define IMAGE_MANIP_OPERATIONS_H

#include "Surface.h"

status_t Manip_GreyScale(const Surface& surface, const int32* values);
status_t Manip_Sepia(const Surface& surface, const int32* values);
status_t Manip_AutoLevels(const Surface& surface, const int32* values);
status_t Manip_Posterize(const Surface& surface, const int32* values);      // levels
status_t Manip_Mirror(const Surface& surface, const int32* values);         // 0 horizontal, 1 vertical
status_t Manip_Pixelate(const Surface& surface, const int32* values);       // block size
status_t Manip_GaussianBlur(const Surface& surface, const int32* values);   // radius (standard deviation)
status_t Manip_Sharpen(const Surface& surface, const int32* values);        // amount %, radius
status_t Manip_Emboss(const Surface& surface, const int32* values);
status_t Manip_EdgeDetection(const Surface& surface, const int32* values);

// libvips is set up once per process (it cannot be set up again after it has been shut down).
status_t Vips_Start(int32 threads);

#endif
