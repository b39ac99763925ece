// BRegion on QRegion: both are sets of non-overlapping integer rectangles.
#include <Region.h>

#include "display/QtConvert.h"

#include <stdio.h>


BRegion::BRegion() : fData(new Data) {}

// Copies the Data and not just the pointer, because each region deletes its own Data in the
// destructor.
BRegion::BRegion(const BRegion& other) : fData(new Data(*other.fData)) {}

BRegion::BRegion(BRect rect) : fData(new Data)
{
	Set(rect);
}

BRegion::~BRegion()
{
	delete fData;
}

// Replaces the contents and keeps this region's Data, so assigning a region to itself does no
// harm.
BRegion& BRegion::operator=(const BRegion& other)
{
	fData->region = other.fData->region;
	return *this;
}

// Compares the areas covered, not the Data pointers.
bool BRegion::operator==(const BRegion& other) const
{
	return fData->region == other.fData->region;
}

void BRegion::Set(BRect rect)
{
	fData->region = QRegion(qt_convert::ToPixels(rect));
}

void BRegion::Set(clipping_rect rect)
{
	fData->region = QRegion(qt_convert::ToPixels(rect));
}

BRect BRegion::Frame() const
{
	return qt_convert::ToBRect(fData->region.boundingRect());
}

clipping_rect BRegion::FrameInt() const
{
	return qt_convert::ToClipping(fData->region.boundingRect());
}

BRect BRegion::RectAt(int32 index) const
{
	// Checked before the iterator is advanced, since stepping past the end of the region is
	// undefined. A bad index gives an invalid rectangle.
	if (index < 0 || index >= CountRects())
		return BRect();
	return qt_convert::ToBRect(*(fData->region.begin() + index));
}

clipping_rect BRegion::RectAtInt(int32 index) const
{
	if (index < 0 || index >= CountRects()) {
		// Edges are inclusive, so a right edge below the left one marks a rectangle without
		// pixels.
		clipping_rect invalid = {0, 0, -1, -1};
		return invalid;
	}
	return qt_convert::ToClipping(*(fData->region.begin() + index));
}

int32 BRegion::CountRects() const
{
	return fData->region.rectCount();
}

bool BRegion::Intersects(BRect rect) const
{
	return fData->region.intersects(qt_convert::ToPixels(rect));
}

bool BRegion::Intersects(clipping_rect rect) const
{
	return fData->region.intersects(qt_convert::ToPixels(rect));
}

bool BRegion::Contains(BPoint point) const
{
	return fData->region.contains(qt_convert::ToPixel(point));
}

bool BRegion::Contains(int32 x, int32 y)
{
	return fData->region.contains(QPoint(x, y));
}

void BRegion::PrintToStream() const
{
	BRect frame = Frame();
	printf("BRegion: %d rects, frame (%g, %g, %g, %g)\n", static_cast<int>(CountRects()), frame.left, frame.top,
		frame.right, frame.bottom);
}

void BRegion::OffsetBy(const BPoint& point)
{
	// Rounds down and not towards zero, so that negative offsets behave like positive ones: -0.5
	// moves by -1, where a plain cast would give 0.
	fData->region.translate(static_cast<int>(floorf(point.x)), static_cast<int>(floorf(point.y)));
}

void BRegion::OffsetBy(int32 x, int32 y)
{
	fData->region.translate(x, y);
}

void BRegion::MakeEmpty()
{
	fData->region = QRegion();
}

// A union: the rectangle may overlap what is there already. QRegion splits the result again into
// separate rectangles, so the count and the indexes used with RectAt can change after any edit.
void BRegion::Include(BRect rect)
{
	fData->region += qt_convert::ToPixels(rect);
}

void BRegion::Include(clipping_rect rect)
{
	fData->region += qt_convert::ToPixels(rect);
}

void BRegion::Include(const BRegion* region)
{
	if (region)
		fData->region += region->fData->region;
}

void BRegion::Exclude(BRect rect)
{
	fData->region -= qt_convert::ToPixels(rect);
}

void BRegion::Exclude(clipping_rect rect)
{
	fData->region -= qt_convert::ToPixels(rect);
}

// As in Include, a NULL region changes nothing.
void BRegion::Exclude(const BRegion* region)
{
	if (region)
		fData->region -= region->fData->region;
}

// Here NULL acts as an empty region and leaves this one empty, unlike in Include and Exclude.
void BRegion::IntersectWith(const BRegion* region)
{
	if (region)
		fData->region &= region->fData->region;
	else
		fData->region = QRegion();
}

// Keeps the pixels that lie in exactly one of the two regions. On one row, columns 0 to 9 combined
// with 5 to 14 leave 0 to 4 and 10 to 14.
void BRegion::ExclusiveInclude(const BRegion* region)
{
	if (region)
		fData->region ^= region->fData->region;
}
