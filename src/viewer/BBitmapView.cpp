#include "BBitmapView.h"

#include <Bitmap.h>

BBitmapView::BBitmapView(BRect frame)
	: BView(frame, NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW), bitmap(NULL)
{
	// The image covers the whole view: no background to erase first.
	SetViewColor(B_TRANSPARENT_COLOR);
}

BBitmapView::~BBitmapView() {}

void BBitmapView::SetBitmap(BBitmap* newBitmap)
{
	bitmap = newBitmap;
}

void BBitmapView::Draw(BRect)
{
	if (bitmap != NULL)
		DrawBitmap(bitmap, Bounds());
}

void BBitmapView::MouseDown(BPoint where)
{
	if (Parent() != NULL)
		Parent()->MouseDown(where);
}
