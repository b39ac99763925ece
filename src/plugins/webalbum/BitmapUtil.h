// The plug-in's own copy of the program's plain reduction: the plug-in file links nothing of the program.
// ConvertBitmap scales through the drawing engine over a grey background and returns a new bitmap (the
// caller owns it) whose bounds are the target, corrected to the source's proportions when keepAspect is set.
// It touches nothing on screen, so any thread may call it.
#ifndef WEBALBUM_BITMAP_UTIL_H
#define WEBALBUM_BITMAP_UTIL_H

#include <GraphicsDefs.h>
#include <Rect.h>

class BBitmap;

BBitmap* ConvertBitmap(BBitmap* source, BRect target, color_space space, bool keepAspect);

// The target shortened on one side to the proportions of source (bounds of a bitmap, inclusive).
BRect KeepAspect(BRect source, BRect target);

#endif
