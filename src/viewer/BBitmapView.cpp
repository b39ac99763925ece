#include "BBitmapView.h"

#include <Bitmap.h>
#include <GraphicsDefs.h>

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
	if (bitmap == NULL)
		return;
	// A transparent image is seen over the viewer's background colour (its parent's), as anywhere else.
	if (bitmap->ColorSpace() != B_RGB32 && Parent() != NULL) {
		SetHighColor(Parent()->ViewColor());
		FillRect(Bounds());
		SetDrawingMode(B_OP_ALPHA);
		SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
	}
	DrawBitmap(bitmap, Bounds());
	SetDrawingMode(B_OP_COPY);
}

void BBitmapView::MouseDown(BPoint where)
{
	if (Parent() != NULL)
		Parent()->MouseDown(where);
}
