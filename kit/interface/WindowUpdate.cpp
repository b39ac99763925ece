// How a window draws: the canvas (back buffer or a bitmap's pixels), clipping of views, invalidation, the
// update pass that calls each view's Draw, and handing the result to the display server.
//
// All of it runs with the window locked: on the window's thread after each batch of messages
// (_QueueDrained), or on a thread that locked the window and drew, invalidated or called UpdateIfNeeded.
#include <Bitmap.h>
#include <View.h>
#include <Window.h>

#include "app/private/LockCheck.h"
#include "display/DeviceScale.h"
#include "display/DisplayServer.h"
#include "display/QtConvert.h"
#include "display/WindowData.h"

#include <math.h>
#include <string.h>

using ViewAccess = BView::Private;

namespace window_private {

QPointF ViewToWindowOffset(const BView* view)
{
	double x = 0, y = 0;
	for (const BView* v = view; v != NULL; v = ViewAccess::ParentOf(v)) {
		BRect frame = v->Frame();
		BPoint origin = ViewAccess::BoundsOrigin(v);
		x += frame.left - origin.x;
		y += frame.top - origin.y;
	}
	return QPointF(x, y);
}

namespace {

// A view's bounds in window pixels.
QRect BoundsInWindow(const BView* view)
{
	QPointF offset = ViewToWindowOffset(view);
	BRect bounds = view->Bounds();
	bounds.OffsetBy(static_cast<float>(offset.x()), static_cast<float>(offset.y()));
	return qt_convert::ToPixels(bounds);
}

}

QRegion VisibleRegion(const BView* view, bool excludeChildren)
{
	if (view == NULL || view->Window() == NULL || view->IsHidden(NULL))
		return QRegion();
	QRegion region(BoundsInWindow(view));
	for (const BView* parent = ViewAccess::ParentOf(view); parent != NULL; parent = ViewAccess::ParentOf(parent))
		region &= BoundsInWindow(parent);
	if (excludeChildren) {
		for (const BView* child = ViewAccess::FirstChild(view); child != NULL; child = ViewAccess::NextOf(child)) {
			if (!child->IsHidden(view))
				region -= BoundsInWindow(child);
		}
	}
	return region;
}

void GeometryChanged(BWindow* window)
{
	if (window != NULL)
		DataOf(window)->geometryEpoch++;
}

namespace {

// Wakes the window's thread (once until it runs) so that it shows what another thread changed.
void Wake(BWindow* window, BWindow::Data* data)
{
	if (data->offscreen)
		return;
	if (data->wakePending.exchange(true))
		return;
	window->PostMessage(kMsgUpdate);
}

// Makes sure the canvas exists and has the window's size at the screen's scale; a new canvas means
// everything must be redrawn. The scale changes when the window moves to a screen of another scale.
bool PrepareCanvas(BWindow* window, BWindow::Data* data)
{
	WindowCanvas& canvas = data->canvas;
	if (data->offscreen)
		return !canvas.image.isNull();
	BRect bounds = window->Bounds();
	QSize size(bounds.IntegerWidth() + 1, bounds.IntegerHeight() + 1);
	double scale = data->link ? data->link->scale.load() : 1.0;
	if (canvas.windowSize == size && canvas.scale == scale && !canvas.image.isNull())
		return true;
	canvas.painter.reset();
	canvas.painterView = NULL;
	canvas.image = QImage(device_scale::Size(size, scale), QImage::Format_RGB32);
	canvas.image.fill(Qt::white);
	canvas.scale = scale;
	canvas.windowSize = size;
	data->dirty = QRegion(QRect(QPoint(0, 0), size));
	data->needsPresentAll = true;
	return !canvas.image.isNull();
}

}

QPainter* PainterFor(BView* view)
{
	BWindow* window = view->Window();
	if (window == NULL || view->IsHidden(NULL))
		return NULL;
	BWindow::Data* data = DataOf(window);
	if (!PrepareCanvas(window, data))
		return NULL;
	WindowCanvas& canvas = data->canvas;
	if (!canvas.painter) {
		canvas.painter = std::make_unique<QPainter>(&canvas.image);
		canvas.painterView = NULL;
	}
	if (canvas.painterView != view || canvas.painterEpoch != data->geometryEpoch) {
		QRegion clip = VisibleRegion(view, (view->Flags() & B_DRAW_ON_CHILDREN) == 0);
		if (data->inUpdate)
			clip &= data->updateClip;
		BView::State* state = ViewAccess::StateOf(view);
		if (state->hasClip) {
			QPointF offset = ViewToWindowOffset(view);
			clip &= state->clip.translated(static_cast<int>(floor(offset.x() + state->origin.x)),
				static_cast<int>(floor(offset.y() + state->origin.y)));
		}
		// The clip is kept in device pixels: set with no transformation, it stays put whatever transformation
		// a drawing call then sets.
		canvas.painter->resetTransform();
		canvas.painter->setClipRegion(device_scale::Region(clip, canvas.scale));
		canvas.painterClip = clip;
		canvas.painterView = view;
		canvas.painterEpoch = data->geometryEpoch;
	}
	return canvas.painter.get();
}

void NotePainted(BView* view, const QRect& windowRect)
{
	BWindow* window = view->Window();
	if (window == NULL)
		return;
	BWindow::Data* data = DataOf(window);
	if (data->inUpdate || data->offscreen)
		return;
	QRegion touched = data->canvas.painterClip;
	if (!windowRect.isEmpty())
		touched &= windowRect;
	data->painted += touched;
	Wake(window, data);
}

void Invalidate(BWindow* window, const QRegion& region)
{
	if (window == NULL || region.isEmpty())
		return;
	BWindow::Data* data = DataOf(window);
	if (data->offscreen)
		return;
	data->dirty += region;
	Wake(window, data);
}

namespace {

bool WantsPulse(const BView* view)
{
	if (view->Flags() & B_PULSE_NEEDED)
		return true;
	for (const BView* child = ViewAccess::FirstChild(view); child != NULL; child = ViewAccess::NextOf(child)) {
		if (WantsPulse(child))
			return true;
	}
	return false;
}

void CollectNavigable(BView* view, std::vector<BView*>* views)
{
	if (view->IsHidden(NULL))
		return;
	if (view->Flags() & (B_NAVIGABLE | B_NAVIGABLE_JUMP))
		views->push_back(view);
	for (BView* child = ViewAccess::FirstChild(view); child != NULL; child = ViewAccess::NextOf(child))
		CollectNavigable(child, views);
}

}

void UpdatePulse(BWindow* window)
{
	BWindow::Data* data = DataOf(window);
	if (data->offscreen || !data->link || data->pulse.thread.joinable() || window->IsHidden())
		return;
	if (!WantsPulse(BWindow::Private::TopView(window)))
		return;
	data->pulse.rate = data->pulseRate;
	WindowLinkRef link = data->link;
	BWindow::Data::Pulse* pulse = &data->pulse;
	pulse->thread = std::thread([pulse, link] {
		std::unique_lock<std::mutex> guard(pulse->mutex);
		while (!pulse->stop) {
			bigtime_t rate = pulse->rate;
			if (pulse->changed.wait_for(guard, std::chrono::microseconds(rate > 0 ? rate : 500000),
					[&] { return pulse->stop || pulse->rate != rate; }))
				continue;
			guard.unlock();
			// One pulse in the queue at a time: a busy window does not pile them up.
			link->target.SendMessage(B_PULSE);
			guard.lock();
		}
	});
}

void ScrollContent(BWindow* window, BView* view, int dx, int dy)
{
	BWindow::Data* data = DataOf(window);
	QRegion visible = VisibleRegion(view, false);
	WindowCanvas& canvas = data->canvas;
	double scale = canvas.scale;
	// At a fractional scale a shift may fall between device pixels: then the content is drawn again.
	bool trusted = !data->offscreen && !data->inUpdate && data->showLevel <= 0 && !canvas.image.isNull()
		&& canvas.windowSize == QSize(window->Bounds().IntegerWidth() + 1, window->Bounds().IntegerHeight() + 1)
		&& device_scale::IsWhole(dx, scale) && device_scale::IsWhole(dy, scale);
	if (!trusted || visible.isEmpty() || abs(dx) >= visible.boundingRect().width()
		|| abs(dy) >= visible.boundingRect().height()) {
		Invalidate(window, visible);
		return;
	}
	// Content moves against the scroll: what showed at p now shows at p - delta.
	QRegion kept = visible.translated(-dx, -dy) & visible;
	QImage& image = canvas.image;
	canvas.painter.reset();
	canvas.painterView = NULL;
	QRect from = device_scale::Region(kept.translated(dx, dy), scale).boundingRect();
	QImage copy = image.copy(from);
	{
		QPainter painter(&image);
		painter.setCompositionMode(QPainter::CompositionMode_Source);
		painter.setClipRegion(device_scale::Region(kept, scale));
		painter.drawImage(from.topLeft() - QPoint(static_cast<int>(lround(dx * scale)),
			static_cast<int>(lround(dy * scale))), copy);
	}
	// Pending work inside the view moves with the content.
	QRegion dirtyInside = data->dirty & visible;
	data->dirty = (data->dirty - visible) + (dirtyInside.translated(-dx, -dy) & visible);
	data->painted += kept;
	Invalidate(window, visible - kept);
	// Views lying on top of this one (later siblings) were moved along with it: draw them again.
	for (const BView* sibling = ViewAccess::NextOf(view); sibling != NULL; sibling = ViewAccess::NextOf(sibling)) {
		QRegion over = VisibleRegion(sibling, false) & visible;
		if (!over.isEmpty())
			Invalidate(window, over);
	}
}

void UpdateCursor(BWindow* window)
{
	BWindow::Data* data = DataOf(window);
	int32 cursor = 0;
	for (BView* view = data->lastMouseMoved; view != NULL && cursor == 0; view = ViewAccess::ParentOf(view))
		cursor = ViewAccess::StateOf(view)->cursor;
	if (cursor == 0)
		cursor = 1;  // B_CURSOR_ID_SYSTEM_DEFAULT
	if (cursor == data->shownCursor || !data->link)
		return;
	data->shownCursor = cursor;
	WindowLinkRef link = data->link;
	display_server::Post([link, cursor] { display_server::SetCursor(link, cursor); });
}

void NavigateFocus(BWindow* window, bool forward)
{
	std::vector<BView*> views;
	CollectNavigable(BWindow::Private::TopView(window), &views);
	if (views.empty())
		return;
	BView* focus = window->CurrentFocus();
	size_t index = 0;
	for (size_t i = 0; i < views.size(); i++) {
		if (views[i] == focus) {
			index = forward ? (i + 1) % views.size() : (i + views.size() - 1) % views.size();
			views[index]->MakeFocus(true);
			return;
		}
	}
	views[forward ? 0 : views.size() - 1]->MakeFocus(true);
}

void ViewRemoved(BWindow* window, BView* view)
{
	if (window == NULL)
		return;
	BWindow::Data* data = DataOf(window);
	if (data->focus == view)
		data->focus = NULL;
	if (data->lastMouseMoved == view)
		data->lastMouseMoved = NULL;
	if (data->mouseGrab == view)
		data->mouseGrab = NULL;
	if (data->canvas.painterView == view)
		data->canvas.painterView = NULL;
	data->geometryEpoch++;
}

}

using namespace window_private;

namespace {

void FillViewColor(BWindow::Data* data, BView* view, const QRegion& region)
{
	rgb_color color = view->ViewColor();
	if (color == B_TRANSPARENT_COLOR)
		return;
	QPainter* painter = data->canvas.painter.get();
	QRegion device = device_scale::Region(region, data->canvas.scale);
	painter->resetTransform();
	painter->setClipRegion(device);
	painter->setCompositionMode(QPainter::CompositionMode_Source);
	painter->setOpacity(1.0);
	if (!data->canvas.image.hasAlphaChannel())
		color.alpha = 255;
	QColor fill = qt_convert::ToQColor(color);
	for (const QRect& rect : device)
		painter->fillRect(rect, fill);
	data->canvas.painterView = NULL;
}

void DrawTree(BWindow* window, BWindow::Data* data, BView* view, const QRegion& update)
{
	if (view->IsHidden(NULL))
		return;
	bool onChildren = view->Flags() & B_DRAW_ON_CHILDREN;
	QRegion visible = VisibleRegion(view, !onChildren) & update;
	if (!visible.isEmpty()) {
		data->updateClip = visible;
		data->geometryEpoch++;
		if (!data->canvas.painter)
			data->canvas.painter = std::make_unique<QPainter>(&data->canvas.image);
		FillViewColor(data, view, visible);
		if (view->Flags() & B_WILL_DRAW) {
			QPointF offset = ViewToWindowOffset(view);
			BRect updateRect = qt_convert::ToBRect(visible.boundingRect());
			updateRect.OffsetBy(static_cast<float>(-offset.x()), static_cast<float>(-offset.y()));
			view->Draw(updateRect);
		}
	}
	for (BView* child = ViewAccess::FirstChild(view); child != NULL; child = ViewAccess::NextOf(child))
		DrawTree(window, data, child, update);
	if (onChildren && (view->Flags() & B_WILL_DRAW) && !visible.isEmpty()) {
		data->updateClip = visible;
		data->geometryEpoch++;
		QPointF offset = ViewToWindowOffset(view);
		BRect updateRect = qt_convert::ToBRect(visible.boundingRect());
		updateRect.OffsetBy(static_cast<float>(-offset.x()), static_cast<float>(-offset.y()));
		view->DrawAfterChildren(updateRect);
	}
}

// Copies the changed parts of the canvas into what the display thread shows and asks it to show them.
// The region is in window pixels; the canvas and the front image in device pixels.
void Present(BWindow::Data* data, QRegion region)
{
	WindowLinkRef link = data->link;
	if (!link)
		return;
	const QImage& canvas = data->canvas.image;
	double scale = data->canvas.scale;
	QRect windowRect(QPoint(0, 0), data->canvas.windowSize);
	bool post;
	{
		std::lock_guard<std::mutex> guard(link->mutex);
		if (link->front.size() != canvas.size() || link->frontScale != scale || data->needsPresentAll) {
			link->front = canvas.copy();
			link->frontScale = scale;
			region = QRegion(windowRect);
			data->needsPresentAll = false;
		} else {
			region &= windowRect;
			for (const QRect& rect : device_scale::Region(region, scale) & canvas.rect()) {
				for (int y = rect.top(); y <= rect.bottom(); y++) {
					memcpy(link->front.scanLine(y) + rect.left() * 4, canvas.constScanLine(y) + rect.left() * 4,
						rect.width() * 4);
				}
			}
		}
		post = link->pendingPresent.isEmpty();
		link->pendingPresent += region;
	}
	if (post) {
		display_server::Post([link] {
			QRegion pending;
			{
				std::lock_guard<std::mutex> guard(link->mutex);
				pending = link->pendingPresent;
				link->pendingPresent = QRegion();
			}
			display_server::Present(link, pending);
		});
	}
}

}

void BWindow::_QueueDrained()
{
	// Draw only what a user could see; a hidden window keeps its dirty region for when it shows.
	if (fData->offscreen || fData->updatesDisabled > 0 || fData->showLevel > 0)
		return;
	UpdateIfNeeded();
}

bool BWindow::NeedsUpdate() const
{
	return !fData->dirty.isEmpty() || !fData->painted.isEmpty();
}

void BWindow::UpdateIfNeeded()
{
	KIT_CHECK_LOCK(this);
	Data* data = fData;
	if (data->offscreen || data->inUpdate)
		return;
	if (!PrepareCanvas(this, data))
		return;
	QRegion toPresent;
	if (!data->dirty.isEmpty()) {
		QRegion update = data->dirty & QRect(QPoint(0, 0), data->canvas.windowSize);
		data->dirty = QRegion();
		data->inUpdate = true;
		DrawTree(this, data, fTopView, update);
		data->inUpdate = false;
		data->updateClip = QRegion();
		data->geometryEpoch++;
		toPresent += update;
	}
	toPresent += data->painted;
	data->painted = QRegion();
	if (!toPresent.isEmpty() || data->needsPresentAll)
		Present(data, toPresent);
}

void BWindow::DisableUpdates()
{
	KIT_CHECK_LOCK(this);
	fData->updatesDisabled++;
}

void BWindow::EnableUpdates()
{
	KIT_CHECK_LOCK(this);
	if (fData->updatesDisabled > 0 && --fData->updatesDisabled == 0 && NeedsUpdate())
		PostMessage(kMsgUpdate);
}

void BWindow::BeginViewTransaction()
{
	DisableUpdates();
}

void BWindow::EndViewTransaction()
{
	EnableUpdates();
}

void BWindow::Flush() const
{
	BWindow* self = const_cast<BWindow*>(this);
	if (fData->offscreen)
		return;
	// Any thread may flush, as on the platform; one without the lock only asks the window's thread to.
	if (!IsLocked()) {
		if (!fData->wakePending.exchange(true))
			self->PostMessage(kMsgUpdate);
		return;
	}
	if (fData->painted.isEmpty())
		return;
	if (fData->showLevel <= 0 && fData->updatesDisabled == 0 && !fData->inUpdate) {
		QRegion painted = fData->painted;
		fData->painted = QRegion();
		Present(fData, painted);
	} else if (!fData->wakePending.exchange(true)) {
		self->PostMessage(kMsgUpdate);
	}
}

void BWindow::Sync() const
{
	Flush();
}
