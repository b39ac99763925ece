// A BBitmap, or a rectangle of one, as the library's manipulators see it: the first byte of the section,
// the distance between its rows and its size. By default the accessor deletes the bitmap when it is
// destroyed; SetDispose(false) leaves the bitmap to its owner.
#ifndef _BITMAP_ACCESSOR_H
#define _BITMAP_ACCESSOR_H

#include <GraphicsDefs.h>
#include <Rect.h>

class BBitmap;

class BBitmapAccessor {
public:
	// section (in the bitmap's coordinates) is clipped to the bounds; NULL means the whole bitmap.
	BBitmapAccessor(BBitmap* bitmap, const BRect* section = NULL);
	virtual ~BBitmapAccessor();

	void SetDispose(bool dispose);
	bool Dispose() const;

	// False without a bitmap, for an invalid one, or when the section lies outside it.
	bool IsValid() const;
	BBitmap* Bitmap() const;
	BRect Section() const;
	color_space ColorSpace() const;

	uint8* SectionBits() const;
	int32 BytesPerRow() const;
	int32 Width() const;
	int32 Height() const;

private:
	BBitmap* fBitmap;
	int32 fLeft;
	int32 fTop;
	int32 fWidth;
	int32 fHeight;
	bool fDispose;
};

#endif
