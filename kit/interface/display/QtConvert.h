// Kit-private: conversions between the platform's geometry (inclusive float rectangles whose whole numbers
// are pixel centres) and Qt's integer pixel rectangles, and between colours.
#ifndef _KIT_QT_CONVERT_H
#define _KIT_QT_CONVERT_H

#include <GraphicsDefs.h>
#include <Rect.h>
#include <Region.h>

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <math.h>

struct BRegion::Data {
	QRegion region;
};

namespace qt_convert {

// The pixel a coordinate falls in: pixel n covers [n, n + 1) in the platform's coordinates.
inline int ToPixel(float v)
{
	return static_cast<int>(floorf(v));
}

inline QPoint ToPixel(BPoint p)
{
	return QPoint(ToPixel(p.x), ToPixel(p.y));
}

// The pixels of an inclusive rectangle; an invalid rectangle gives an empty QRect.
inline QRect ToPixels(BRect r)
{
	if (!r.IsValid())
		return QRect();
	return QRect(QPoint(ToPixel(r.left), ToPixel(r.top)), QPoint(ToPixel(r.right), ToPixel(r.bottom)));
}

inline QRect ToPixels(clipping_rect r)
{
	if (r.right < r.left || r.bottom < r.top)
		return QRect();
	return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

inline BRect ToBRect(const QRect& r)
{
	if (r.isEmpty())
		return BRect();
	return BRect(r.left(), r.top(), r.right(), r.bottom());
}

inline clipping_rect ToClipping(const QRect& r)
{
	clipping_rect c = {r.left(), r.top(), r.right(), r.bottom()};
	if (r.isEmpty())
		c = {0, 0, -1, -1};
	return c;
}

inline const QRegion& ToQRegion(const BRegion& region)
{
	return region._Data()->region;
}

inline QRegion& ToQRegion(BRegion& region)
{
	return region._Data()->region;
}

inline QColor ToQColor(rgb_color c)
{
	return QColor(c.red, c.green, c.blue, c.alpha);
}

}

#endif
