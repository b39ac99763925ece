// BView's drawing calls on QPainter.
//
// The platform's whole coordinates are pixel centres: pixel n covers [n, n + 1) in Qt's terms. Rectangles
// and lines are therefore filled as whole pixels (rectangles of pixels, Bresenham for slanted lines) rather
// than stroked with a pen, which keeps every edge exact and lets B_OP_INVERT touch each pixel only once.
// Curves, polygons and thick lines go through QPainter without antialiasing, text with it.
//
// On a window shown at a desktop scale the canvas is in device pixels: whole pixels (rectangles, thin lines,
// bitmaps, copies) are mapped edge by edge to device pixels and filled there, so that neighbours never leave
// seams; shapes and text are drawn through a scaling transformation, so that letters and curves get the
// detail of every device pixel.
#include <View.h>

#include <Bitmap.h>
#include <Polygon.h>
#include <Region.h>
#include <Window.h>

#include "app/private/LockCheck.h"
#include "display/DeviceScale.h"
#include "display/FontEngine.h"
#include "display/PixelFormat.h"
#include "display/QtConvert.h"
#include "display/WindowData.h"

#include <QPainterPath>
#include <QPolygonF>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

bool IsSolidHigh(const pattern& p)
{
	return memcmp(&p, &B_SOLID_HIGH, sizeof(p)) == 0;
}

bool IsSolidLow(const pattern& p)
{
	return memcmp(&p, &B_SOLID_LOW, sizeof(p)) == 0;
}

// One drawing call: the painter set up for the view, the offset from view to window coordinates and what
// the view's drawing mode makes of the colours.
class Drawing {
public:
	Drawing(BView* view, const BView::State& state)
		: fView(view), fState(state), fPainter(window_private::PainterFor(view)), fCanvasHasAlpha(false)
	{
		if (fPainter == NULL)
			return;
		QPointF offset = window_private::ViewToWindowOffset(view);
		fOffset = QPointF(offset.x() + state.origin.x, offset.y() + state.origin.y);
		fCanvasHasAlpha = fPainter->device() != NULL
			&& static_cast<QImage*>(fPainter->device())->hasAlphaChannel();
		fScale = window_private::DataOf(view->Window())->canvas.scale;
		fPainter->resetTransform();
		fPainter->setRenderHint(QPainter::Antialiasing, false);
		fPainter->setOpacity(1.0);
	}

	bool IsValid() const { return fPainter != NULL; }
	QPainter* Painter() const { return fPainter; }
	bool CanvasHasAlpha() const { return fCanvasHasAlpha; }
	double Scale() const { return fScale; }

	// Window pixels to the canvas's device pixels.
	QRect Device(const QRect& pixels) const { return device_scale::Rect(pixels, fScale); }
	// Lets what follows be drawn in window coordinates (shapes, text); whole pixels are always filled in
	// device pixels.
	void UseWindowCoordinates()
	{
		if (fScale != 1.0)
			fPainter->setWorldTransform(QTransform::fromScale(fScale, fScale));
	}
	// A one-pixel outline: one device pixel at scale 1, a window pixel's worth of them when scaled.
	QPen HairlinePen(const QBrush& brush) const
	{
		QPen pen(brush, fScale == 1.0 ? 0 : 1.0);
		pen.setCosmetic(fScale == 1.0);
		return pen;
	}

	// View coordinates to window pixels.
	QRect Pixels(BRect r) const
	{
		r.OffsetBy(static_cast<float>(fOffset.x()), static_cast<float>(fOffset.y()));
		return qt_convert::ToPixels(r);
	}
	QPoint Pixel(BPoint p) const
	{
		return QPoint(qt_convert::ToPixel(static_cast<float>(p.x + fOffset.x())),
			qt_convert::ToPixel(static_cast<float>(p.y + fOffset.y())));
	}
	// The centre of the pixel of a view coordinate, in Qt's continuous coordinates.
	QPointF Centre(BPoint p) const
	{
		QPoint pixel = Pixel(p);
		return QPointF(pixel.x() + 0.5, pixel.y() + 0.5);
	}
	// The area of whole pixels of an inclusive rectangle, in Qt's continuous coordinates.
	QRectF Area(BRect r) const
	{
		QRect pixels = Pixels(r);
		return QRectF(pixels.left(), pixels.top(), pixels.width(), pixels.height());
	}

	// Sets composition and returns the brush for filling with pattern p; false when nothing is drawn.
	bool Brush(const pattern& p, QBrush* brush)
	{
		drawing_mode mode = fState.mode;
		rgb_color high = fState.high, low = fState.low;
		if (mode == B_OP_ERASE)
			high = low;
		fPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
		switch (mode) {
			case B_OP_INVERT:
				fPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
				*brush = QBrush(Qt::black);
				return true;
			case B_OP_OVER:
			case B_OP_ERASE:
				if (IsSolidHigh(p) && high == B_TRANSPARENT_COLOR)
					return false;
				if (IsSolidLow(p) && low == B_TRANSPARENT_COLOR)
					return false;
				high.alpha = 255;
				low.alpha = 0;  // pattern gaps stay unpainted
				break;
			case B_OP_BLEND:
				high.alpha = 128;
				low.alpha = 128;
				break;
			case B_OP_ADD:
				fPainter->setCompositionMode(QPainter::CompositionMode_Plus);
				high.alpha = low.alpha = 255;
				break;
			case B_OP_SUBTRACT:
				// Destination minus source, down to 0: inverted, the source added, inverted again
				// (255 - ((255 - d) + s) = d - s). The three passes are Subtracting()'s.
				fPainter->setCompositionMode(QPainter::CompositionMode_Plus);
				high.alpha = low.alpha = 255;
				break;
			case B_OP_MIN:
				fPainter->setCompositionMode(QPainter::CompositionMode_Darken);
				high.alpha = low.alpha = 255;
				break;
			case B_OP_MAX:
				fPainter->setCompositionMode(QPainter::CompositionMode_Lighten);
				high.alpha = low.alpha = 255;
				break;
			case B_OP_ALPHA:
				// Shapes have no pixels of their own: the high colour's alpha blends.
				break;
			case B_OP_COPY:
			case B_OP_SELECT:
			default:
				if (fCanvasHasAlpha) {
					fPainter->setCompositionMode(QPainter::CompositionMode_Source);
				} else {
					high.alpha = 255;
					low.alpha = 255;
				}
				break;
		}
		if (IsSolidHigh(p)) {
			*brush = QBrush(qt_convert::ToQColor(high));
		} else if (IsSolidLow(p)) {
			*brush = QBrush(qt_convert::ToQColor(low));
		} else {
			QImage tile(8, 8, QImage::Format_ARGB32);
			QRgb on = qt_convert::ToQColor(high).rgba(), off = qt_convert::ToQColor(low).rgba();
			for (int y = 0; y < 8; y++) {
				for (int x = 0; x < 8; x++)
					tile.setPixel(x, y, (p.data[y] & (0x80 >> x)) ? on : off);
			}
			*brush = QBrush(tile);
		}
		return true;
	}

	// Fills whole window pixels (with no transformation set: see UseWindowCoordinates).
	void FillPixels(const QRect& rect, const QBrush& brush)
	{
		QRect device = Device(rect);
		QBrush scaled = brush;
		// A pattern is eight window pixels wide whatever the scale.
		if (fScale != 1.0 && brush.style() == Qt::TexturePattern)
			scaled.setTransform(QTransform::fromScale(fScale, fScale));
		if (!Subtracting()) {
			fPainter->fillRect(device, scaled);
			return;
		}
		Pass([&] { fPainter->fillRect(device, scaled); }, scaled);
	}

	bool Subtracting() const { return fState.mode == B_OP_SUBTRACT; }

	// Runs a drawing for B_OP_SUBTRACT: inverts what it covers, adds the source, inverts again.
	// setBrush applies the brush of each pass (black for the inversions).
	void Pass(const std::function<void()>& draw, const QBrush& brush,
		const std::function<void(const QBrush&)>& setBrush = nullptr)
	{
		QBrush black(Qt::black);
		fPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
		if (setBrush)
			setBrush(black);
		draw();
		fPainter->setCompositionMode(QPainter::CompositionMode_Plus);
		if (setBrush)
			setBrush(brush);
		draw();
		fPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
		if (setBrush)
			setBrush(black);
		draw();
	}

	BView* fView;
	const BView::State& fState;
	QPainter* fPainter;
	QPointF fOffset;
	bool fCanvasHasAlpha;
	double fScale = 1.0;
};

// The pixels of a line from a to b (inclusive), by Bresenham.
void LinePixels(QPoint a, QPoint b, std::vector<QPoint>* points)
{
	int dx = abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
	int dy = -abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
	int error = dx + dy;
	int x = a.x(), y = a.y();
	for (;;) {
		points->push_back(QPoint(x, y));
		if (x == b.x() && y == b.y())
			break;
		int e2 = 2 * error;
		if (e2 >= dy) {
			error += dy;
			x += sx;
		}
		if (e2 <= dx) {
			error += dx;
			y += sy;
		}
	}
}

Qt::PenCapStyle CapOf(cap_mode cap)
{
	switch (cap) {
		case B_ROUND_CAP:
			return Qt::RoundCap;
		case B_SQUARE_CAP:
			return Qt::SquareCap;
		default:
			return Qt::FlatCap;
	}
}

Qt::PenJoinStyle JoinOf(join_mode join)
{
	switch (join) {
		case B_ROUND_JOIN:
			return Qt::RoundJoin;
		case B_BEVEL_JOIN:
			return Qt::BevelJoin;
		default:
			return Qt::MiterJoin;
	}
}

// A pen for outlines: a one-pixel pen, or the pen size (in window pixels).
QPen OutlinePen(const Drawing& drawing, const BView::State& state, const QBrush& brush)
{
	QPen pen = state.penSize <= 1 ? drawing.HairlinePen(brush) : QPen(brush, state.penSize);
	pen.setCapStyle(state.penSize <= 1 ? Qt::SquareCap : CapOf(state.cap));
	pen.setJoinStyle(JoinOf(state.join));
	pen.setMiterLimit(state.miter);
	return pen;
}

}

// #pragma mark - pen and lines

void BView::MovePenTo(BPoint point)
{
	KIT_CHECK_LOCK(fWindow);
	fState->pen = point;
}

void BView::MovePenTo(float x, float y)
{
	KIT_CHECK_LOCK(fWindow);
	fState->pen = BPoint(x, y);
}

void BView::MovePenBy(float x, float y)
{
	KIT_CHECK_LOCK(fWindow);
	fState->pen.x += x;
	fState->pen.y += y;
}

BPoint BView::PenLocation() const
{
	return fState->pen;
}

void BView::StrokeLine(BPoint toPoint, pattern p)
{
	StrokeLine(fState->pen, toPoint, p);
}

void BView::StrokeLine(BPoint start, BPoint end, pattern p)
{
	KIT_CHECK_LOCK(fWindow);
	fState->pen = end;
	Drawing drawing(this, *fState);
	if (!drawing.IsValid())
		return;
	QBrush brush;
	if (!drawing.Brush(p, &brush))
		return;
	QPoint a = drawing.Pixel(start), b = drawing.Pixel(end);
	if (fState->penSize <= 1) {
		if (a.y() == b.y() || a.x() == b.x()) {
			drawing.FillPixels(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
				QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))), brush);
		} else {
			std::vector<QPoint> points;
			LinePixels(a, b, &points);
			for (const QPoint& point : points)
				drawing.FillPixels(QRect(point, point), brush);
		}
		window_private::NotePainted(this, QRect(a, b).normalized());
		return;
	}
	QPainter* painter = drawing.Painter();
	drawing.UseWindowCoordinates();
	painter->setPen(OutlinePen(drawing, *fState, brush));
	painter->setBrush(Qt::NoBrush);
	painter->drawLine(drawing.Centre(start), drawing.Centre(end));
	int pen = static_cast<int>(ceilf(fState->penSize)) + 1;
	window_private::NotePainted(this, QRect(a, b).normalized().adjusted(-pen, -pen, pen, pen));
}

void BView::BeginLineArray(int32 count)
{
	KIT_CHECK_LOCK(fWindow);
	fState->inLineArray = true;
	fState->lines.clear();
	if (count > 0)
		fState->lines.reserve(count);
}

void BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
	KIT_CHECK_LOCK(fWindow);
	if (!fState->inLineArray)
		return;
	fState->lines.push_back(State::Line{start, end, color});
}

void BView::EndLineArray()
{
	KIT_CHECK_LOCK(fWindow);
	if (!fState->inLineArray)
		return;
	fState->inLineArray = false;
	std::vector<State::Line> lines;
	lines.swap(fState->lines);
	rgb_color high = fState->high;
	BPoint pen = fState->pen;
	for (const State::Line& line : lines) {
		fState->high = line.color;
		StrokeLine(line.start, line.end);
	}
	fState->high = high;
	fState->pen = pen;
}

// #pragma mark - rectangles and regions

void BView::StrokeRect(BRect rect, pattern p)
{
	KIT_CHECK_LOCK(fWindow);
	if (!rect.IsValid())
		return;
	Drawing drawing(this, *fState);
	if (!drawing.IsValid())
		return;
	QBrush brush;
	if (!drawing.Brush(p, &brush))
		return;
	QRect r = drawing.Pixels(rect);
	int w = std::max(1, static_cast<int>(lroundf(fState->penSize)));
	int before = (w - 1) / 2, after = w / 2;
	QRect outer = r.adjusted(-before, -before, after, after);
	QRect inner = r.adjusted(after + 1, after + 1, -(after + 1), -(after + 1));
	if (inner.isEmpty()) {
		drawing.FillPixels(outer, brush);
	} else {
		// Four pieces that never overlap, so that B_OP_INVERT flips every pixel exactly once.
		drawing.FillPixels(QRect(outer.left(), outer.top(), outer.width(), inner.top() - outer.top()), brush);
		drawing.FillPixels(QRect(outer.left(), inner.bottom() + 1, outer.width(), outer.bottom() - inner.bottom()),
			brush);
		drawing.FillPixels(QRect(outer.left(), inner.top(), inner.left() - outer.left(), inner.height()), brush);
		drawing.FillPixels(QRect(inner.right() + 1, inner.top(), outer.right() - inner.right(), inner.height()),
			brush);
	}
	window_private::NotePainted(this, outer);
}

void BView::FillRect(BRect rect, pattern p)
{
	KIT_CHECK_LOCK(fWindow);
	if (!rect.IsValid())
		return;
	Drawing drawing(this, *fState);
	if (!drawing.IsValid())
		return;
	QBrush brush;
	if (!drawing.Brush(p, &brush))
		return;
	QRect r = drawing.Pixels(rect);
	drawing.FillPixels(r, brush);
	window_private::NotePainted(this, r);
}

void BView::FillRegion(BRegion* region, pattern p)
{
	if (region == NULL)
		return;
	for (int32 i = 0; i < region->CountRects(); i++)
		FillRect(region->RectAt(i), p);
}

void BView::InvertRect(BRect rect)
{
	drawing_mode mode = fState->mode;
	fState->mode = B_OP_INVERT;
	FillRect(rect);
	fState->mode = mode;
}

// #pragma mark - shapes

namespace {

enum ShapeKind { kFill, kStroke };

// Draws a shape given as a path in pixel-area coordinates (fill) or pixel-centre coordinates (stroke).
void DrawShape(BView* view, const BView::State& state, const pattern& p, ShapeKind kind, BRect frame,
	const std::function<void(QPainter*, const Drawing&)>& draw)
{
	Drawing drawing(view, state);
	if (!drawing.IsValid())
		return;
	QBrush brush;
	if (!drawing.Brush(p, &brush))
		return;
	QPainter* painter = drawing.Painter();
	drawing.UseWindowCoordinates();
	auto apply = [&](const QBrush& with) {
		if (kind == kFill) {
			painter->setPen(Qt::NoPen);
			painter->setBrush(with);
		} else {
			painter->setPen(OutlinePen(drawing, state, with));
			painter->setBrush(Qt::NoBrush);
		}
	};
	apply(brush);
	if (drawing.Subtracting())
		drawing.Pass([&] { draw(painter, drawing); }, brush, apply);
	else
		draw(painter, drawing);
	int pen = static_cast<int>(ceilf(state.penSize)) + 1;
	window_private::NotePainted(view, drawing.Pixels(frame).adjusted(-pen, -pen, pen, pen));
}

}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	KIT_CHECK_LOCK(fWindow);
	DrawShape(this, *fState, p, kStroke, rect, [&](QPainter* painter, const Drawing& d) {
		QRectF area = d.Area(rect).adjusted(0.5, 0.5, -0.5, -0.5);
		painter->drawRoundedRect(area, xRadius, yRadius);
	});
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p)
{
	KIT_CHECK_LOCK(fWindow);
	DrawShape(this, *fState, p, kFill, rect, [&](QPainter* painter, const Drawing& d) {
		painter->drawRoundedRect(d.Area(rect), xRadius + 0.5, yRadius + 0.5);
	});
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
	StrokeEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::StrokeEllipse(BRect rect, pattern p)
{
	KIT_CHECK_LOCK(fWindow);
	DrawShape(this, *fState, p, kStroke, rect, [&](QPainter* painter, const Drawing& d) {
		painter->drawEllipse(d.Area(rect).adjusted(0.5, 0.5, -0.5, -0.5));
	});
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, pattern p)
{
	FillEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), p);
}

void BView::FillEllipse(BRect rect, pattern p)
{
	KIT_CHECK_LOCK(fWindow);
	DrawShape(this, *fState, p, kFill, rect, [&](QPainter* painter, const Drawing& d) {
		painter->drawEllipse(d.Area(rect));
	});
}

void BView::StrokeArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle, pattern p)
{
	StrokeArc(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), startAngle,
		arcAngle, p);
}

void BView::StrokeArc(BRect rect, float startAngle, float arcAngle, pattern p)
{
	KIT_CHECK_LOCK(fWindow);
	DrawShape(this, *fState, p, kStroke, rect, [&](QPainter* painter, const Drawing& d) {
		painter->drawArc(d.Area(rect).adjusted(0.5, 0.5, -0.5, -0.5), static_cast<int>(startAngle * 16),
			static_cast<int>(arcAngle * 16));
	});
}

void BView::FillArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle, pattern p)
{
	FillArc(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius, center.y + yRadius), startAngle,
		arcAngle, p);
}

void BView::FillArc(BRect rect, float startAngle, float arcAngle, pattern p)
{
	KIT_CHECK_LOCK(fWindow);
	DrawShape(this, *fState, p, kFill, rect, [&](QPainter* painter, const Drawing& d) {
		painter->drawPie(d.Area(rect), static_cast<int>(startAngle * 16), static_cast<int>(arcAngle * 16));
	});
}

void BView::StrokeTriangle(BPoint pt1, BPoint pt2, BPoint pt3, pattern p)
{
	BPoint points[3] = {pt1, pt2, pt3};
	StrokePolygon(points, 3, true, p);
}

void BView::FillTriangle(BPoint pt1, BPoint pt2, BPoint pt3, pattern p)
{
	BPoint points[3] = {pt1, pt2, pt3};
	FillPolygon(points, 3, p);
}

void BView::StrokePolygon(const BPolygon* polygon, bool closed, pattern p)
{
	if (polygon != NULL)
		StrokePolygon(polygon->Points(), polygon->CountPoints(), closed, p);
}

void BView::StrokePolygon(const BPoint* pointArray, int32 numPoints, bool closed, pattern p)
{
	KIT_CHECK_LOCK(fWindow);
	if (pointArray == NULL || numPoints <= 0)
		return;
	if (fState->penSize <= 1) {
		// One-pixel outlines as exact lines; corners shared by two edges are drawn once.
		BPoint pen = fState->pen;
		drawing_mode mode = fState->mode;
		for (int32 i = 0; i + 1 < numPoints; i++)
			StrokeLine(pointArray[i], pointArray[i + 1], p);
		if (closed && numPoints > 2)
			StrokeLine(pointArray[numPoints - 1], pointArray[0], p);
		fState->pen = pen;
		fState->mode = mode;
		return;
	}
	BPolygon outline(pointArray, numPoints);
	DrawShape(this, *fState, p, kStroke, outline.Frame(), [&](QPainter* painter, const Drawing& d) {
		QPolygonF polygon;
		for (int32 i = 0; i < numPoints; i++)
			polygon << d.Centre(pointArray[i]);
		if (closed)
			painter->drawPolygon(polygon);
		else
			painter->drawPolyline(polygon);
	});
}

void BView::FillPolygon(const BPolygon* polygon, pattern p)
{
	if (polygon != NULL)
		FillPolygon(polygon->Points(), polygon->CountPoints(), p);
}

void BView::FillPolygon(const BPoint* pointArray, int32 numPoints, pattern p)
{
	KIT_CHECK_LOCK(fWindow);
	if (pointArray == NULL || numPoints < 3)
		return;
	// The fill covers the pixels inside the outline and the outline itself, as the platform's does.
	BPolygon outline(pointArray, numPoints);
	DrawShape(this, *fState, p, kFill, outline.Frame(), [&](QPainter* painter, const Drawing& d) {
		QPolygonF polygon;
		for (int32 i = 0; i < numPoints; i++)
			polygon << d.Centre(pointArray[i]);
		if (fState->mode != B_OP_INVERT)
			painter->setPen(d.HairlinePen(painter->brush()));
		painter->drawPolygon(polygon);
	});
}

// #pragma mark - text

void BView::DrawChar(char aChar)
{
	char text[2] = {aChar, '\0'};
	DrawString(text, 1);
}

void BView::DrawChar(char aChar, BPoint location)
{
	char text[2] = {aChar, '\0'};
	DrawString(text, 1, location);
}

void BView::DrawString(const char* string, escapement_delta* delta)
{
	if (string != NULL)
		DrawString(string, static_cast<int32>(strlen(string)), fState->pen, delta);
}

void BView::DrawString(const char* string, BPoint location, escapement_delta* delta)
{
	if (string != NULL)
		DrawString(string, static_cast<int32>(strlen(string)), location, delta);
}

void BView::DrawString(const char* string, int32 length, escapement_delta* delta)
{
	DrawString(string, length, fState->pen, delta);
}

void BView::DrawString(const char* string, int32 length, BPoint location, escapement_delta* delta)
{
	KIT_CHECK_LOCK(fWindow);
	if (string == NULL || length <= 0)
		return;
	length = static_cast<int32>(strnlen(string, length));
	QString text = QString::fromUtf8(string, length);
	float width = fState->font.StringWidth(string, length);
	if (delta != NULL) {
		int spaces = static_cast<int>(text.count(QLatin1Char(' ')));
		width += delta->space * spaces + delta->nonspace * (text.size() - spaces);
	}
	fState->pen = BPoint(location.x + width, location.y);

	Drawing drawing(this, *fState);
	if (!drawing.IsValid())
		return;
	QPainter* painter = drawing.Painter();
	rgb_color color = fState->mode == B_OP_ERASE ? fState->low : fState->high;
	if (fState->mode == B_OP_INVERT) {
		painter->setCompositionMode(QPainter::RasterOp_NotDestination);
	} else {
		if (fState->mode == B_OP_OVER && color == B_TRANSPARENT_COLOR)
			return;
		painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
		if (fState->mode == B_OP_BLEND)
			color.alpha = 128;
		else if (fState->mode != B_OP_ALPHA)
			color.alpha = 255;
	}
	painter->setFont(font_engine::ToQFont(fState->font));
	painter->setPen(qt_convert::ToQColor(color));
	painter->setRenderHint(QPainter::TextAntialiasing, (fState->font.Flags() & B_DISABLE_ANTIALIASING) == 0);
	painter->setRenderHint(QPainter::Antialiasing, true);
	// The letters stand on the baseline: their lowest row is the one above location.y, and descenders begin
	// at location.y. Laid out as the platform's code does (a line's baseline at its top + ceil(ascent), its
	// height ceil(ascent + descent + leading)), a line's ascent and descent then fill it, and nothing of a
	// descender or an underscore falls below it.
	QPoint origin = drawing.Pixel(location);
	drawing.UseWindowCoordinates();
	painter->drawText(QPointF(origin.x(), origin.y()), text);
	painter->setRenderHint(QPainter::Antialiasing, false);
	font_height height;
	fState->font.GetHeight(&height);
	window_private::NotePainted(this, QRect(origin.x() - 2, origin.y() - static_cast<int>(ceilf(height.ascent)) - 2,
		static_cast<int>(ceilf(width)) + 6, static_cast<int>(ceilf(height.ascent + height.descent)) + 6));
}

// #pragma mark - bitmaps

namespace {

// A QImage over a bitmap's pixels (no copy for the four-byte spaces), or a converted copy.
QImage ImageOf(const BBitmap* bitmap, bool opaque)
{
	const uchar* bits = static_cast<const uchar*>(bitmap->Bits());
	BRect bounds = bitmap->Bounds();
	int width = bounds.IntegerWidth() + 1;
	int height = bitmap->BitsLength() / bitmap->BytesPerRow();
	color_space space = bitmap->ColorSpace();
	if (space == B_RGB32 || (space == B_RGBA32 && opaque))
		return QImage(bits, width, height, bitmap->BytesPerRow(), QImage::Format_RGB32);
	if (space == B_RGBA32)
		return QImage(bits, width, height, bitmap->BytesPerRow(), QImage::Format_ARGB32);
	QImage converted(width, height, QImage::Format_ARGB32);
	for (int y = 0; y < height; y++) {
		pixel_format::ConvertRow(space, bits + y * bitmap->BytesPerRow(), 0, B_RGBA32,
			converted.scanLine(y), 0, width);
	}
	return converted;
}

// Large reductions (a photo fitted into a window) are area-averaged: QPainter's smooth transform is
// bilinear and shimmers at such scales. The result of the last one is kept per thread, because a window
// redraws the same picture again and again; a sample of the pixels tells a changed picture from the same.
struct Reduction {
	const void* bits = nullptr;
	int32 length = 0;
	color_space space = B_NO_COLOR_SPACE;
	QRect source;
	QSize size;
	bool opaque = false;
	uint64 stamp = 0;
	QImage result;
};

uint64 SampleStamp(const BBitmap* bitmap)
{
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	int32 length = bitmap->BitsLength();
	uint64 hash = 1469598103934665603ULL;
	const int32 kSamples = 1024;
	for (int32 i = 0; i < kSamples; i++) {
		int64 offset = (static_cast<int64>(length - 4) * i) / (kSamples - 1);
		uint32 word;
		memcpy(&word, bits + offset, 4);
		hash = (hash ^ word) * 1099511628211ULL;
	}
	return hash;
}

const QImage* Reduced(const BBitmap* bitmap, const QImage& image, const QRectF& source, const QRectF& target,
	bool opaque)
{
	thread_local Reduction last;
	QRect sourceRect = source.toRect();
	QSize size(static_cast<int>(target.width()), static_cast<int>(target.height()));
	uint64 stamp = SampleStamp(bitmap);
	if (last.bits == bitmap->Bits() && last.length == bitmap->BitsLength() && last.space == bitmap->ColorSpace()
		&& last.source == sourceRect && last.size == size && last.opaque == opaque && last.stamp == stamp
		&& !last.result.isNull())
		return &last.result;
	QImage part = sourceRect == image.rect() ? image : image.copy(sourceRect);
	last.result = part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
	last.bits = bitmap->Bits();
	last.length = bitmap->BitsLength();
	last.space = bitmap->ColorSpace();
	last.source = sourceRect;
	last.size = size;
	last.opaque = opaque;
	last.stamp = stamp;
	return last.result.isNull() ? nullptr : &last.result;
}

}

void BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect, uint32 options)
{
	KIT_CHECK_LOCK(fWindow);
	if (bitmap == NULL || bitmap->InitCheck() != B_OK || !srcRect.IsValid() || !dstRect.IsValid())
		return;
	Drawing drawing(this, *fState);
	if (!drawing.IsValid())
		return;
	QPainter* painter = drawing.Painter();
	QRect targetPixels = drawing.Pixels(dstRect);
	// Drawn straight into device pixels: a photo gets the screen's full detail.
	QRectF target(drawing.Device(targetPixels));
	BRect bounds = bitmap->Bounds();
	QRectF source(floorf(srcRect.left - bounds.left), floorf(srcRect.top - bounds.top),
		floorf(srcRect.right - bounds.left) - floorf(srcRect.left - bounds.left) + 1,
		floorf(srcRect.bottom - bounds.top) - floorf(srcRect.top - bounds.top) + 1);

	drawing_mode mode = fState->mode;
	if (mode == B_OP_INVERT) {
		painter->setCompositionMode(QPainter::RasterOp_NotDestination);
		painter->fillRect(target, Qt::black);
		window_private::NotePainted(this, targetPixels);
		return;
	}
	bool copy = mode == B_OP_COPY || mode == B_OP_SELECT;
	// B_OP_COPY ignores alpha on screen; into a bitmap with alpha it copies it.
	QImage image = ImageOf(bitmap, copy && !drawing.CanvasHasAlpha());
	switch (mode) {
		case B_OP_COPY:
		case B_OP_SELECT:
			painter->setCompositionMode(drawing.CanvasHasAlpha() ? QPainter::CompositionMode_Source
																  : QPainter::CompositionMode_SourceOver);
			break;
		case B_OP_BLEND:
			painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
			painter->setOpacity(0.5);
			break;
		case B_OP_ADD:
			painter->setCompositionMode(QPainter::CompositionMode_Plus);
			break;
		case B_OP_SUBTRACT:
			painter->setCompositionMode(QPainter::CompositionMode_Difference);
			break;
		case B_OP_MIN:
			painter->setCompositionMode(QPainter::CompositionMode_Darken);
			break;
		case B_OP_MAX:
			painter->setCompositionMode(QPainter::CompositionMode_Lighten);
			break;
		default:
			painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
			break;
	}
	bool scaled = target.width() != source.width() || target.height() != source.height();
	const QImage* reduced = NULL;
	// Only on screen: drawing into bitmaps (thumbnails, previews) stays the fast plain scaling.
	bool onScreen = !window_private::DataOf(Window())->offscreen;
	if (onScreen && source.width() >= 2 * target.width() && source.height() >= 2 * target.height()
		&& target.width() * target.height() >= 64 * 64)
		reduced = Reduced(bitmap, image, source, target, copy && !drawing.CanvasHasAlpha());
	if (reduced != NULL) {
		painter->drawImage(target.topLeft(), *reduced);
	} else {
		painter->setRenderHint(QPainter::SmoothPixmapTransform, scaled || (options & B_FILTER_BITMAP_BILINEAR));
		painter->drawImage(target, image, source);
	}
	painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
	painter->setOpacity(1.0);
	window_private::NotePainted(this, targetPixels);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect dstRect)
{
	if (bitmap != NULL)
		DrawBitmap(bitmap, bitmap->Bounds(), dstRect);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == NULL)
		return;
	BRect bounds = bitmap->Bounds();
	DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fState->pen);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect dstRect)
{
	DrawBitmap(bitmap, srcRect, dstRect);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect dstRect)
{
	DrawBitmap(bitmap, dstRect);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	DrawBitmap(bitmap, where);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap)
{
	DrawBitmap(bitmap);
}

void BView::CopyBits(BRect src, BRect dst)
{
	KIT_CHECK_LOCK(fWindow);
	Drawing drawing(this, *fState);
	if (!drawing.IsValid())
		return;
	QPainter* painter = drawing.Painter();
	QImage* canvas = static_cast<QImage*>(painter->device());
	QRect from = drawing.Pixels(src), to = drawing.Pixels(dst);
	QRect deviceFrom = drawing.Device(from), deviceTo = drawing.Device(to);
	// Same-sized rectangles may round to device sizes a pixel apart: copy pixel for pixel then.
	if (from.size() == to.size())
		deviceFrom.setSize(deviceTo.size());
	QImage copy = canvas->copy(deviceFrom);
	painter->setCompositionMode(QPainter::CompositionMode_Source);
	painter->drawImage(QRectF(deviceTo), copy);
	window_private::NotePainted(this, to);
}
