// A bitmap: pixels with bounds (inclusive, so (0, 0, 99, 49) is 100 x 50 pixels) and a colour space.
//
// B_RGB32 and B_RGBA32 pixels are four bytes in the order blue, green, red, alpha; rows are BytesPerRow()
// apart (the pixel size times the width, rounded up to four bytes). B_CMAP8 pixels index system_colors().
//
// A bitmap that accepts views owns a hidden off-screen window of its own: views added to it draw straight
// into the bitmap's pixels. Lock the bitmap around drawing, and call the view's Sync() before reading Bits().
// Any thread may use a bitmap it owns; a bitmap that accepts views is guarded by its Lock().
#ifndef _BITMAP_H
#define _BITMAP_H

#include <GraphicsDefs.h>
#include <Rect.h>
#include <Screen.h>

class BView;
class BWindow;

enum {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
	B_BITMAP_IS_OFFSCREEN = 0x00000020,
	B_BITMAP_WILL_OVERLAY = 0x00000040 | B_BITMAP_IS_OFFSCREEN,
	B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080,
	B_BITMAP_NO_SERVER_LINK = 0x00000100
};

#define B_ANY_BYTES_PER_ROW -1

class BBitmap {
public:
	BBitmap(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow = B_ANY_BYTES_PER_ROW,
		screen_id screenID = B_MAIN_SCREEN_ID);
	BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews = false, bool needsContiguous = false);
	BBitmap(const BBitmap& source, uint32 flags);
	BBitmap(const BBitmap& source);
	BBitmap(const BBitmap* source, bool acceptsViews = false, bool needsContiguous = false);
	virtual ~BBitmap();

	BBitmap& operator=(const BBitmap& source);

	status_t InitCheck() const;
	bool IsValid() const;

	status_t LockBits(uint32* state = NULL);
	void UnlockBits();

	area_id Area() const;
	void* Bits() const;
	int32 BitsLength() const;
	int32 BytesPerRow() const;
	color_space ColorSpace() const;
	BRect Bounds() const;
	uint32 Flags() const;

	// Copies length bytes of data in colorSpace into the bitmap, starting offset bytes into it. Rows of the
	// data are taken as packed in the bitmap's own row length; B_RGB32/B_RGBA32, B_CMAP8 and B_GRAY8 data
	// are converted as needed.
	void SetBits(const void* data, int32 length, int32 offset, color_space colorSpace);
	status_t ImportBits(const void* data, int32 length, int32 bpr, int32 offset, color_space colorSpace);
	status_t ImportBits(const void* data, int32 length, int32 bpr, color_space colorSpace, BPoint from,
		BPoint to, int32 width, int32 height);
	status_t ImportBits(const BBitmap* bitmap);
	status_t ImportBits(const BBitmap* bitmap, BPoint from, BPoint to, int32 width, int32 height);

	// Views drawing into the bitmap (bitmaps that accept views only). The bitmap owns added views.
	void AddChild(BView* view);
	bool RemoveChild(BView* view);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* viewName) const;
	BView* FindView(BPoint point) const;
	bool Lock();
	void Unlock();
	bool IsLocked() const;

	// Kit-private: the off-screen window of a bitmap that accepts views.
	BWindow* _Window() const { return fWindow; }

private:
	void _Allocate(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow);
	void _CopyFrom(const BBitmap& source, uint32 flags);
	void _Release();
	void _AttachWindow();
	void _DetachWindow();
	int32 _Width() const;

	uint8* fBits;
	int32 fBitsLength;
	int32 fBytesPerRow;
	color_space fSpace;
	BRect fBounds;
	uint32 fFlags;
	status_t fInitStatus;
	BWindow* fWindow;
};

#endif
