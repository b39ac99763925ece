// A polygon: a list of points for BView's polygon calls. A plain value; not thread-safe.
#ifndef _POLYGON_H
#define _POLYGON_H

#include <Rect.h>

class BPolygon {
public:
	BPolygon(const BPoint* points, int32 count);
	BPolygon();
	BPolygon(const BPolygon& other);
	BPolygon(const BPolygon* other);
	~BPolygon();

	BPolygon& operator=(const BPolygon& other);

	BRect Frame() const;
	void AddPoints(const BPoint* points, int32 count);
	int32 CountPoints() const;
	void MapTo(BRect source, BRect destination);
	void PrintToStream() const;

	// Kit extension: the points, CountPoints() of them.
	const BPoint* Points() const { return fPoints; }

private:
	BPoint* fPoints;
	int32 fCount;
};

#endif
