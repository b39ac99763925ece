#include "BitmapUtil.h"

#include <Bitmap.h>
#include <View.h>

#include <string.h>

#include <algorithm>

BRect
KeepAspect(BRect source, BRect target)
{
	float sw = source.right - source.left;
	float sh = source.bottom - source.top;
	// A single pixel has no proportions; it keeps the requested target.
	if (sw == 0 && sh == 0)
		return target;
	if (sh < sw)
		target.bottom = sh / sw * (target.bottom - target.top);
	else
		target.right = sw / sh * (target.right - target.left);
	return target;
}

BBitmap*
ConvertBitmap(BBitmap* source, BRect target, color_space space, bool keepAspect)
{
	if (source == NULL)
		return NULL;
	if (keepAspect)
		target = KeepAspect(source->Bounds(), target);

	BBitmap* drawing = new BBitmap(target, space, true);
	BBitmap* result = new BBitmap(target, space);
	if (drawing->InitCheck() != B_OK || result->InitCheck() != B_OK) {
		delete drawing;
		delete result;
		return NULL;
	}
	// Drawing reaches only pixels whose centres lie inside the target, so the last row or column past a
	// fractional edge would stay blank: the canvas starts out grey as well.
	if (space == B_RGB32 || space == B_RGBA32) {
		uint32* pixels = static_cast<uint32*>(drawing->Bits());
		std::fill(pixels, pixels + drawing->BitsLength() / 4, 0xFFDEDEDEu);
	}
	BView* view = new BView(target, "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	drawing->AddChild(view);
	drawing->Lock();
	view->SetHighColor(222, 222, 222, 255);
	view->FillRect(target, B_SOLID_HIGH);
	view->DrawBitmap(source, source->Bounds(), target);
	view->Sync();
	drawing->Unlock();

	memcpy(result->Bits(), drawing->Bits(), size_t(std::min(result->BitsLength(), drawing->BitsLength())));
	// The view goes with the bitmap it is attached to.
	delete drawing;
	return result;
}
