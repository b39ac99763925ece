// BPolygon: a growable array of points.
#include <Polygon.h>

#include <stdio.h>
#include <string.h>

BPolygon::BPolygon(const BPoint* points, int32 count) : fPoints(NULL), fCount(0)
{
	// Copies the points; a NULL array or a count of zero or less leaves the polygon empty.
	AddPoints(points, count);
}

BPolygon::BPolygon() : fPoints(NULL), fCount(0) {}

BPolygon::BPolygon(const BPolygon& other) : fPoints(NULL), fCount(0)
{
	AddPoints(other.fPoints, other.fCount);
}

BPolygon::BPolygon(const BPolygon* other) : fPoints(NULL), fCount(0)
{
	if (other)
		AddPoints(other->fPoints, other->fCount);
}

BPolygon::~BPolygon()
{
	delete[] fPoints;
}

BPolygon& BPolygon::operator=(const BPolygon& other)
{
	// Assigning a polygon to itself must be skipped, as its points would be deleted before being
	// copied. The reset to NULL and 0 is needed because AddPoints appends and frees the old array.
	if (this != &other) {
		delete[] fPoints;
		fPoints = NULL;
		fCount = 0;
		AddPoints(other.fPoints, other.fCount);
	}
	return *this;
}

BRect BPolygon::Frame() const
{
	if (fCount == 0)
		return BRect();
	// Starts from the first point, not from zero, so the origin is not drawn into the frame.
	BRect frame(fPoints[0], fPoints[0]);
	for (int32 i = 1; i < fCount; i++) {
		if (fPoints[i].x < frame.left)
			frame.left = fPoints[i].x;
		if (fPoints[i].x > frame.right)
			frame.right = fPoints[i].x;
		if (fPoints[i].y < frame.top)
			frame.top = fPoints[i].y;
		if (fPoints[i].y > frame.bottom)
			frame.bottom = fPoints[i].y;
	}
	return frame;
}

void BPolygon::AddPoints(const BPoint* points, int32 count)
{
	if (points == NULL || count <= 0)
		return;
	BPoint* grown = new BPoint[fCount + count];
	for (int32 i = 0; i < fCount; i++)
		grown[i] = fPoints[i];
	for (int32 i = 0; i < count; i++)
		grown[fCount + i] = points[i];
	// Freed only after both copies, so points may refer to this polygon's own array.
	delete[] fPoints;
	fPoints = grown;
	fCount += count;
}

int32 BPolygon::CountPoints() const
{
	return fCount;
}

void BPolygon::MapTo(BRect source, BRect destination)
{
	// A source without width or height keeps scale 1 on that axis, avoiding a division by zero.
	// Mapping 0 to 10 onto 100 to 120 gives scale 2, so x = 5 becomes 110.
	float sx = source.Width() != 0 ? destination.Width() / source.Width() : 1;
	float sy = source.Height() != 0 ? destination.Height() / source.Height() : 1;
	for (int32 i = 0; i < fCount; i++) {
		fPoints[i].x = destination.left + (fPoints[i].x - source.left) * sx;
		fPoints[i].y = destination.top + (fPoints[i].y - source.top) * sy;
	}
}

void BPolygon::PrintToStream() const
{
	for (int32 i = 0; i < fCount; i++)
		printf("BPoint(x:%.1f, y:%.1f)\n", fPoints[i].x, fPoints[i].y);
}
