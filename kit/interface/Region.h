// A region: a set of pixels made of non-overlapping rectangles with inclusive integer edges, used for
// clipping and for the parts of a view that need drawing. A plain value; not thread-safe.
#ifndef _REGION_H
#define _REGION_H

#include <Rect.h>
#include <SupportDefs.h>

typedef struct clipping_rect {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
} clipping_rect;

class BRegion {
public:
	BRegion();
	BRegion(const BRegion& other);
	BRegion(BRect rect);
	~BRegion();

	BRegion& operator=(const BRegion& other);
	bool operator==(const BRegion& other) const;

	void Set(BRect rect);
	void Set(clipping_rect rect);

	BRect Frame() const;
	clipping_rect FrameInt() const;
	BRect RectAt(int32 index) const;
	clipping_rect RectAtInt(int32 index) const;
	int32 CountRects() const;

	bool Intersects(BRect rect) const;
	bool Intersects(clipping_rect rect) const;
	bool Contains(BPoint point) const;
	bool Contains(int32 x, int32 y);

	void PrintToStream() const;

	void OffsetBy(const BPoint& point);
	void OffsetBy(int32 x, int32 y);
	void MakeEmpty();

	void Include(BRect rect);
	void Include(clipping_rect rect);
	void Include(const BRegion* region);
	void Exclude(BRect rect);
	void Exclude(clipping_rect rect);
	void Exclude(const BRegion* region);
	void IntersectWith(const BRegion* region);
	void ExclusiveInclude(const BRegion* region);

	// Kit-private: the implementation (a QRegion inside the kit).
	struct Data;
	Data* _Data() const { return fData; }

private:
	Data* fData;
};

#endif
