// The picture view: loads one image file into a bitmap, sizes a hidden window to it, and lays the image out at
// its own size (scrollable, centred when smaller) or fitted with its aspect kept. Owns the bitmap; its only
// child, a BBitmapView, draws it. Lives on the picture window's thread; others lock the window first.
#ifndef PTV_BIG_PICTURE_H
#define PTV_BIG_PICTURE_H

#include <Entry.h>
#include <View.h>

class BBitmap;
class BBitmapView;

class ptvBigPicture : public BView {
public:
	ptvBigPicture(BRect frame);
	virtual ~ptvBigPicture();

	bool LoadFrom(BEntry* entry);
	// Puts a new bitmap in place of the shown one (effects), deleting the old one afterwards.
	void ReplaceBitmap(BBitmap* newBitmap);
	// Frees the shown image (the window was hidden); an effect still running for it is then dropped.
	void ReleaseBitmap();
	// Why the last LoadFrom failed on a file of an image type: the decoder refused it (B_OK otherwise).
	bool LastLoadRefused() const { return lastLoadRefused; }
	// Takes the bitmap away without deleting it, and gives it back (saving through a bitmap stream).
	BBitmap* DetachBitmap();
	void AttachBitmap(BBitmap* bitmap);

	virtual void MouseDown(BPoint where);
	virtual void FrameResized(float width, float height);

	BBitmap* bitmap;
	bool stretch;
	entry_ref ref;
	BBitmapView* child;
	// Counts every change of the shown bitmap, so that an effect started on an earlier image can tell.
	uint32 generation;
	bool lastLoadRefused;

private:
	void SetScrollRange();
	void HideWindow();
};

#endif
