// A rectangle with inclusive edges: (0, 0, 9, 9) covers 10 x 10 pixels, and Width() is right - left (9).
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

#include <math.h>

// Holds four public edges that callers may set directly; constructors and setters neither order
// nor check them, so IsValid has to be asked. InsetBy, OffsetBy and OffsetTo change this
// rectangle, their Self forms do the same and return it for chaining, and their Copy forms leave
// it alone and return a changed copy.
class BRect {
public:
	float left;
	float top;
	float right;
	float bottom;

	// The default rectangle is invalid (right < left), as on the platform.
	BRect() : left(0), top(0), right(-1), bottom(-1) {}
	BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}
	// The side is an edge position, not a pixel count: a side of 9 covers 10 x 10 pixels.
	BRect(float side) : left(0), top(0), right(side), bottom(side) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }
	void PrintToStream() const;

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }
	void SetLeftTop(BPoint p) { left = p.x; top = p.y; }
	void SetRightBottom(BPoint p) { right = p.x; bottom = p.y; }
	void SetLeftBottom(BPoint p) { left = p.x; bottom = p.y; }
	void SetRightTop(BPoint p) { right = p.x; top = p.y; }

	void InsetBy(BPoint p) { InsetBy(p.x, p.y); }
	// Negative amounts grow the rectangle. Too large an inset makes it invalid: (0, 0, 9, 9) inset
	// by 5 is (5, 5, 4, 4).
	void InsetBy(float dx, float dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
	void OffsetBy(BPoint p) { OffsetBy(p.x, p.y); }
	void OffsetBy(float dx, float dy) { left += dx; right += dx; top += dy; bottom += dy; }
	void OffsetTo(BPoint p) { OffsetTo(p.x, p.y); }
	// The right and bottom edges go first because they need the old left and top: moving (10, 10,
	// 19, 19) to (0, 0) gives right = 19 + 0 - 10 = 9.
	void OffsetTo(float x, float y) { right += x - left; bottom += y - top; left = x; top = y; }
	BRect& InsetBySelf(float dx, float dy) { InsetBy(dx, dy); return *this; }
	BRect& OffsetBySelf(float dx, float dy) { OffsetBy(dx, dy); return *this; }
	BRect& OffsetToSelf(float x, float y) { OffsetTo(x, y); return *this; }
	BRect InsetByCopy(float dx, float dy) const { BRect r(*this); r.InsetBy(dx, dy); return r; }
	BRect OffsetByCopy(float dx, float dy) const { BRect r(*this); r.OffsetBy(dx, dy); return r; }
	BRect OffsetToCopy(float x, float y) const { BRect r(*this); r.OffsetTo(x, y); return r; }
	BRect OffsetToCopy(BPoint p) const { return OffsetToCopy(p.x, p.y); }

	float Width() const { return right - left; }
	// Rounded up, as on the platform: bounds (0, 0, 99, 74.2) hold 100 x 76 pixels.
	int32 IntegerWidth() const { return static_cast<int32>(ceilf(right - left)); }
	float Height() const { return bottom - top; }
	int32 IntegerHeight() const { return static_cast<int32>(ceilf(bottom - top)); }

	// Equal edges are valid: a width of 0 is one pixel column.
	bool IsValid() const { return left <= right && top <= bottom; }
	bool Intersects(BRect r) const
	{
		return IsValid() && r.IsValid() && left <= r.right && r.left <= right && top <= r.bottom && r.top <= bottom;
	}
	bool Contains(BPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
	bool Contains(BRect r) const
	{
		return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
	}

	// Intersection and union.
	BRect operator&(BRect r) const
	{
		// Rectangles that don't meet give an invalid result: (0, 0, 9, 9) and (20, 0, 29, 9) give
		// (20, 0, 9, 9).
		return BRect(fmaxf(left, r.left), fmaxf(top, r.top), fminf(right, r.right), fminf(bottom, r.bottom));
	}
	BRect operator|(BRect r) const
	{
		// Covers the gap between the two as well: the same pair gives (0, 0, 29, 9).
		return BRect(fminf(left, r.left), fminf(top, r.top), fmaxf(right, r.right), fmaxf(bottom, r.bottom));
	}
	bool operator==(BRect r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	bool operator!=(BRect r) const { return !(*this == r); }
};

#endif
