// Reducing bitmaps to thumbnails: ConvertBitmap scales plainly through the drawing engine over a grey
// background; ConvertBitmap2 is the program's own reduction with a 3×3 smoothing filter, for four-byte pixels.
// Both return a new bitmap (the caller owns it) whose bounds are the target, corrected to the source's
// proportions when keepAspect is set; neither touches anything on screen, so any thread may call them.
#ifndef PTV_BITMAP_UTIL_H
#define PTV_BITMAP_UTIL_H

#include <GraphicsDefs.h>
#include <Rect.h>

class BBitmap;

BBitmap* ConvertBitmap(BBitmap* source, BRect target, color_space space, bool keepAspect);
BBitmap* ConvertBitmap2(BBitmap* source, BRect target, color_space space, bool keepAspect);

// The target shortened on one side to the source's proportions. The corrected coordinate stays fractional:
// a 640 × 480 source and a 100 × 100 target give (0, 0, 99, 74.2112…).
BRect Bitmap_KeepAspect(BRect source, BRect target);

// Pixel columns and rows of a bitmap with these bounds, fractional bounds included: ceil(extent) + 1.
int32 Bitmap_PixelWidth(BRect bounds);
int32 Bitmap_PixelHeight(BRect bounds);

#endif
