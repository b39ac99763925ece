// Draws a bitmap scaled into its own bounds; the picture view moves and sizes it to position the image.
// Does not own the bitmap (its parent ptvBigPicture does). Lives on its window's thread.
#ifndef B_BITMAP_VIEW_H
#define B_BITMAP_VIEW_H

#include <View.h>

class BBitmap;

class BBitmapView : public BView {
public:
	BBitmapView(BRect frame);
	virtual ~BBitmapView();

	void SetBitmap(BBitmap* bitmap);
	BBitmap* Bitmap() const { return bitmap; }

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);

private:
	BBitmap* bitmap;
};

#endif
