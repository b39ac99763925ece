// Kit-private: window pixels (the platform's coordinates, which every view works in) to device pixels of a
// window shown at a desktop scale (QT_SCALE_FACTOR or the screen's own scale).
//
// Every edge of a rectangle is mapped alone, by the same rule, so that rectangles that touch in window pixels
// touch in device pixels: neighbouring views, a view's pieces and the parts of a region never leave a gap or
// overlap, at 1.5 as at 2. At scale 1 every mapping is the identity.
#ifndef _KIT_DEVICE_SCALE_H
#define _KIT_DEVICE_SCALE_H

#include <QRect>
#include <QRegion>
#include <QVector>

#include <math.h>

namespace device_scale {

// The device pixel edge of window pixel edge `edge`.
inline int Edge(int edge, double scale)
{
	if (scale == 1.0)
		return edge;
	return static_cast<int>(floor(edge * scale + 0.5));
}

// The device size of a window of `size` window pixels.
inline QSize Size(QSize size, double scale)
{
	return QSize(Edge(size.width(), scale), Edge(size.height(), scale));
}

inline QRect Rect(const QRect& rect, double scale)
{
	if (scale == 1.0 || rect.isEmpty())
		return rect;
	int left = Edge(rect.left(), scale), top = Edge(rect.top(), scale);
	return QRect(left, top, Edge(rect.right() + 1, scale) - left, Edge(rect.bottom() + 1, scale) - top);
}

inline QRegion Region(const QRegion& region, double scale)
{
	if (scale == 1.0 || region.isEmpty())
		return region;
	if (scale < 1.0) {
		// Gaps and rectangles may vanish: let QRegion sort it out.
		QRegion mapped;
		for (const QRect& rect : region)
			mapped += Rect(rect, scale);
		return mapped;
	}
	// Mapped edges keep their order and every pixel keeps at least one, so the rectangles still form a valid
	// region as they stand.
	QVector<QRect> rects;
	rects.reserve(region.rectCount());
	for (const QRect& rect : region) {
		QRect mapped = Rect(rect, scale);
		if (!mapped.isEmpty())
			rects.append(mapped);
	}
	QRegion mapped;
	mapped.setRects(rects.constData(), static_cast<int>(rects.size()));
	return mapped;
}

// Whether a shift by `delta` window pixels is a whole number of device pixels (so that pixels can be moved
// instead of drawn again).
inline bool IsWhole(int delta, double scale)
{
	double shifted = delta * scale;
	return shifted == floor(shifted);
}

}

#endif
