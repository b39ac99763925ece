// The picture view: loads one image file into a bitmap, sizes a hidden window to it, and lays the image out at
// its own size (scrollable, centred when smaller) or fitted with its aspect kept. Owns the bitmap; its only
// child, a BBitmapView, draws it. Lives on the picture window's thread; others lock the window first.
//
// A large JPEG is first decoded reduced (the smallest DCT scale that covers the window once fitted into it)
// and drawn at the full image's size, so that scroll range and position are those of the full image from the
// first frame; the full image, decoded meanwhile in the background, then takes its place without a jump.
// Effects and saving call EnsureFullImage first and so always see the full image.
#ifndef PTV_BIG_PICTURE_H
#define PTV_BIG_PICTURE_H

#include <Entry.h>
#include <View.h>

#include "ptvImageLoader.h"

#include <vector>

class BBitmap;
class BBitmapView;

class ptvBigPicture : public BView {
public:
	ptvBigPicture(BRect frame);
	virtual ~ptvBigPicture();

	// neighbours: the images a step would show next (decoded ahead in the background, at most two).
	bool LoadFrom(BEntry* entry, const std::vector<entry_ref>& neighbours = std::vector<entry_ref>());
	// Puts a new bitmap in place of the shown one (effects), deleting the old one afterwards.
	void ReplaceBitmap(BBitmap* newBitmap);
	// Frees the shown image (the window was hidden); an effect still running for it is then dropped.
	void ReleaseBitmap();
	// Frees the shown image and everything decoded ahead.
	void ReleaseImages();
	// Why the last LoadFrom failed on a file of an image type: the decoder refused it (B_OK otherwise).
	bool LastLoadRefused() const { return lastLoadRefused; }
	// Takes the bitmap away without deleting it, and gives it back (saving through a bitmap stream).
	BBitmap* DetachBitmap();
	void AttachBitmap(BBitmap* bitmap);

	// The shown image is the reduced first frame, its full decode still under way.
	bool IsReduced() const { return reduced; }
	// Waits, if need be, for the full image and puts it in place; false when it could not be decoded.
	bool EnsureFullImage();
	// The full image's bounds, whatever size the shown bitmap has.
	BRect ImageBounds() const { return imageBounds; }
	ptvImageLoader* Loader() const { return loader; }

	virtual void MessageReceived(BMessage* message);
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
	// The box a reduced first frame must cover: the window's picture area, or the screen's for a hidden window
	// (it takes the image's size, up to the screen's).
	BRect CoverBox();
	void InstallFull(BBitmap* full);

	ptvImageLoader* loader;
	bool reduced;
	// The bitmap is as the file has it (no effect applied): it may be kept as a neighbour after a step.
	bool asDecoded;
	BRect imageBounds;
	// What the shown image's file was when it was loaded.
	ptvImageLoader::Stamp stamp;
};

#endif
