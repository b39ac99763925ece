// NativeWindow: a QWindow that shows a BWindow's front image and posts the user's input to it.
#include "NativeWindow.h"

#include "DeviceScale.h"
#include "DisplayState.h"
#include "InputConvert.h"
#include "WindowData.h"

#include <EntryRef.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <OS.h>

#include <QDropEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QUrl>
#include <QWheelEvent>

#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace {

// Clicks in a row: the same button of the same window pressed again soon and close by.
struct ClickCounter {
	QWindow* window = nullptr;
	Qt::MouseButton button = Qt::NoButton;
	ulong time = 0;
	QPointF where;
	int32 count = 0;

	int32 Press(QWindow* target, Qt::MouseButton pressed, ulong timestamp, QPointF position)
	{
		ulong interval = static_cast<ulong>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
		QPointF moved = position - where;
		bool near = qAbs(moved.x()) <= B_DOUBLE_CLICK_DISTANCE && qAbs(moved.y()) <= B_DOUBLE_CLICK_DISTANCE;
		if (target == window && pressed == button && timestamp - time <= interval && near && count > 0)
			count++;
		else
			count = 1;
		window = target;
		button = pressed;
		time = timestamp;
		where = position;
		return count;
	}
} sClicks;

BPoint PointOf(QPointF position)
{
	return BPoint(floorf(static_cast<float>(position.x())), floorf(static_cast<float>(position.y())));
}

Qt::WindowFlags FlagsOf(const NativeWindowSetup& setup)
{
	Qt::WindowFlags flags;
	if (setup.popup)
		return Qt::Popup | Qt::FramelessWindowHint;
	flags = setup.tool ? Qt::Tool : Qt::Window;
	if (setup.frameless) {
		flags |= Qt::FramelessWindowHint;
	} else {
		flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
			| Qt::WindowMinimizeButtonHint;
		if (setup.closable)
			flags |= Qt::WindowCloseButtonHint;
		if (setup.resizable)
			flags |= Qt::WindowMaximizeButtonHint;
	}
	if (setup.stayOnTop)
		flags |= Qt::WindowStaysOnTopHint;
	return flags;
}

}

NativeWindow::NativeWindow(const WindowLinkRef& link, const NativeWindowSetup& setup)
	: fLink(link), fSetup(setup), fStore(this)
{
	setSurfaceType(QSurface::RasterSurface);
	Apply(setup);
	setGeometry(setup.geometry);
	{
		std::lock_guard<std::mutex> guard(fLink->mutex);
		fLink->geometry = setup.geometry;
	}
	_NoteScale();
	// On another screen the window may have another scale: its back buffer is then made again.
	QObject::connect(this, &QWindow::screenChanged, this, [this](QScreen*) { _NoteScale(); });
}

NativeWindow::~NativeWindow() {}

void NativeWindow::Apply(const NativeWindowSetup& setup)
{
	bool wasVisible = isVisible();
	Qt::WindowFlags flags = FlagsOf(setup);
	Qt::WindowModality modality = setup.applicationModal ? Qt::ApplicationModal : Qt::NonModal;
	bool reshow = wasVisible && (flags != this->flags() || modality != this->modality());
	if (reshow)
		hide();
	setFlags(flags);
	setModality(modality);
	setTitle(setup.title);
	setMinimumSize(setup.minimum);
	setMaximumSize(setup.maximum);
	fSetup = setup;
	if (reshow)
		show();
}

void NativeWindow::_NoteScale()
{
	double scale = devicePixelRatio();
	if (scale <= 0 || fLink->scale.exchange(scale) == scale)
		return;
	// Wakes the window's thread, which makes its canvas at the new scale and draws everything again.
	BMessage wake(kMsgUpdate);
	_Post(&wake);
}

void NativeWindow::_Post(BMessage* message)
{
	if (!fLink->closed)
		fLink->target.SendMessage(message);
}

void NativeWindow::PresentRegion(const QRegion& requested)
{
	if (!isExposed())
		return;
	QSize size = geometry().size();
	QRegion region = requested;
	double scale = devicePixelRatio();
	if (fStore.size() != size || fStoreScale != scale) {
		fStore.resize(size);
		fStoreScale = scale;
		region = QRegion(QRect(QPoint(0, 0), size));
	}
	region &= QRect(QPoint(0, 0), size);
	if (region.isEmpty())
		return;
	QRegion flushed = region;
	fStore.beginPaint(region);
	if (QPaintDevice* device = fStore.paintDevice()) {
		QPainter painter(device);
		painter.setCompositionMode(QPainter::CompositionMode_Source);
		std::lock_guard<std::mutex> guard(fLink->mutex);
		const QImage& front = fLink->front;
		double frontScale = fLink->frontScale;
		double deviceScale = device->devicePixelRatio();
		if (frontScale == deviceScale) {
			// Pixel for pixel: device pixels of the front image onto the same device pixels of the store.
			if (deviceScale != 1.0)
				painter.setWorldTransform(QTransform::fromScale(1 / deviceScale, 1 / deviceScale));
			QRect frontRect = front.rect();
			for (const QRect& rect : device_scale::Region(region, deviceScale)) {
				QRect part = rect & frontRect;
				if (!part.isEmpty())
					painter.drawImage(part.topLeft(), front, part);
				// Where the window has not drawn yet (it grew a moment ago), show its panel colour.
				for (const QRect& gap : QRegion(rect) - QRegion(frontRect))
					painter.fillRect(gap, QColor(216, 216, 216));
			}
			// Qt rounds the flushed region to device pixels its own way: a pixel more on each side keeps
			// every device pixel drawn here in it.
			if (deviceScale != 1.0) {
				for (const QRect& rect : region)
					flushed += rect.adjusted(-1, -1, 1, 1);
				flushed &= QRect(QPoint(0, 0), size);
			}
		} else {
			// Drawn at another scale a moment ago (the window is changing screens): stretched until it
			// draws again.
			painter.setClipRegion(region);
			painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
			painter.fillRect(region.boundingRect(), QColor(216, 216, 216));
			painter.drawImage(QRectF(QPointF(0, 0), QSizeF(front.size()) / frontScale), front);
		}
	}
	fStore.endPaint();
	fStore.flush(flushed);
}

void NativeWindow::exposeEvent(QExposeEvent* event)
{
	_NoteScale();
	if (isExposed()) {
		PresentRegion(QRegion(QRect(QPoint(0, 0), geometry().size())));
		// A grab needs a window the server shows, so it waits for the first expose.
		if (fSetup.popup && !fGrabbing)
			_GrabInput();
	}
}

void NativeWindow::_GrabInput()
{
	fGrabbing = setMouseGrabEnabled(true);
	setKeyboardGrabEnabled(true);
}

void NativeWindow::hideEvent(QHideEvent* event)
{
	if (fGrabbing) {
		setMouseGrabEnabled(false);
		setKeyboardGrabEnabled(false);
		fGrabbing = false;
		// A submenu closing hands the grab back to the pop-up still shown under it.
		QWindowList windows = QGuiApplication::topLevelWindows();
		for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
			NativeWindow* other = dynamic_cast<NativeWindow*>(*it);
			if (other != nullptr && other != this && other->isVisible() && other->fSetup.popup && other->isExposed()) {
				other->_GrabInput();
				break;
			}
		}
	}
	QWindow::hideEvent(event);
}

bool NativeWindow::event(QEvent* event)
{
	switch (event->type()) {
		case QEvent::MouseButtonDblClick:
			// Qt sends this besides the second press; clicks are counted from the presses alone.
			return true;
		case QEvent::MouseButtonPress:
		case QEvent::MouseButtonRelease:
		case QEvent::MouseMove:
			_MouseEvent(event);
			return true;
		case QEvent::Leave: {
			BMessage message(B_MOUSE_MOVED);
			message.AddInt64("when", system_time());
			message.AddPoint("where", BPoint(-1, -1));
			message.AddPoint("be:window_where", BPoint(-1, -1));
			// The pointer left for somewhere this window does not know.
			message.AddInt32("be:transit", B_EXITED_VIEW);
			uint32 buttons;
			{
				std::lock_guard<std::mutex> guard(fLink->mutex);
				buttons = fLink->mouseButtons;
			}
			message.AddInt32("buttons", static_cast<int32>(buttons));
			message.AddInt32("modifiers", static_cast<int32>(display_state::Modifiers()));
			_Post(&message);
			return true;
		}
		case QEvent::Wheel:
			_WheelEvent(event);
			return true;
		case QEvent::KeyPress:
		case QEvent::KeyRelease:
			_KeyEvent(event);
			return true;
		case QEvent::FocusIn:
		case QEvent::FocusOut: {
			bool active = event->type() == QEvent::FocusIn;
			{
				std::lock_guard<std::mutex> guard(fLink->mutex);
				if (fLink->active == active)
					break;
				fLink->active = active;
			}
			BMessage message(B_WINDOW_ACTIVATED);
			message.AddInt64("when", system_time());
			message.AddBool("active", active);
			_Post(&message);
			break;
		}
		case QEvent::Resize: {
			QRect rect = geometry();
			{
				std::lock_guard<std::mutex> guard(fLink->mutex);
				fLink->geometry = rect;
			}
			BMessage message(B_WINDOW_RESIZED);
			message.AddInt64("when", system_time());
			message.AddInt32("width", rect.width() - 1);
			message.AddInt32("height", rect.height() - 1);
			_Post(&message);
			break;
		}
		case QEvent::Move: {
			QRect rect = geometry();
			{
				std::lock_guard<std::mutex> guard(fLink->mutex);
				fLink->geometry = rect;
			}
			BMessage message(B_WINDOW_MOVED);
			message.AddInt64("when", system_time());
			message.AddPoint("where", BPoint(rect.left(), rect.top()));
			_Post(&message);
			break;
		}
		case QEvent::WindowStateChange: {
			bool minimized = windowState() & Qt::WindowMinimized;
			BMessage message(B_MINIMIZE);
			message.AddInt64("when", system_time());
			message.AddBool("minimize", minimized);
			_Post(&message);
			break;
		}
		case QEvent::Close:
			// The close box asks; the window decides (QuitRequested).
			event->ignore();
			if (fSetup.closable) {
				BMessage message(B_QUIT_REQUESTED);
				_Post(&message);
			}
			return true;
		case QEvent::DragEnter:
		case QEvent::DragMove:
		case QEvent::DragLeave:
		case QEvent::Drop:
			_DragEvent(event);
			return true;
		default:
			break;
	}
	return QWindow::event(event);
}

void NativeWindow::_MouseEvent(QEvent* event)
{
	auto* mouse = static_cast<QMouseEvent*>(event);
	uint32 what = B_MOUSE_MOVED;
	if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
		what = B_MOUSE_DOWN;
	else if (event->type() == QEvent::MouseButtonRelease)
		what = B_MOUSE_UP;
	BPoint where = PointOf(mouse->position());
	BPoint screen = PointOf(mouse->globalPosition());
	uint32 buttons = input_convert::Buttons(mouse->buttons());
	uint32 modifiers = input_convert::Modifiers(mouse->modifiers());
	display_state::SetModifiers(modifiers);
	{
		std::lock_guard<std::mutex> guard(fLink->mutex);
		fLink->mouse = QPoint(static_cast<int>(where.x), static_cast<int>(where.y));
		fLink->mouseButtons = buttons;
	}
	BMessage message(what);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddPoint("be:window_where", where);
	message.AddPoint("screen_where", screen);
	message.AddInt32("buttons", static_cast<int32>(buttons));
	message.AddInt32("modifiers", static_cast<int32>(modifiers));
	if (what == B_MOUSE_DOWN) {
		message.AddInt32("clicks", sClicks.Press(this, mouse->button(), mouse->timestamp(), mouse->position()));
		// A click into an inactive window while another of the program's windows is active first activates
		// it; when none is active (the program was in the background) the click counts. A window already
		// hidden is no longer active, though Qt keeps it as the focus window until the window system hands
		// the focus on: a click right after a menu went away is an ordinary click.
		QWindow* focus = QGuiApplication::focusWindow();
		if (!isActive() && !fSetup.popup) {
			if (focus != nullptr && focus != this && focus->isVisible())
				message.AddBool("be:first_click", true);
			requestActivate();
		}
	}
	if (what == B_MOUSE_MOVED)
		message.AddInt32("be:transit", B_INSIDE_VIEW);
	_Post(&message);
}

void NativeWindow::_WheelEvent(QEvent* event)
{
	auto* wheel = static_cast<QWheelEvent*>(event);
	QPoint angle = wheel->angleDelta();
	if (angle.isNull())
		return;
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", system_time());
	// One notch is 120 eighths of a degree in Qt; a notch away from the user scrolls up, which the platform
	// counts as negative.
	message.AddFloat("be:wheel_delta_x", -angle.x() / 120.0f);
	message.AddFloat("be:wheel_delta_y", -angle.y() / 120.0f);
	BPoint where = PointOf(wheel->position());
	message.AddPoint("be:window_where", where);
	message.AddPoint("where", where);
	message.AddInt32("modifiers", static_cast<int32>(input_convert::Modifiers(wheel->modifiers())));
	_Post(&message);
}

void NativeWindow::_KeyEvent(QEvent* event)
{
	auto* key = static_cast<QKeyEvent*>(event);
	bool down = event->type() == QEvent::KeyPress;
	uint32 modifiers = input_convert::Modifiers(key->modifiers(), key->key(), down);
	uint32 before = display_state::Modifiers();
	display_state::SetModifiers(modifiers);
	input_convert::Key converted = input_convert::Convert(key);
	if (converted.modifierOnly) {
		BMessage message(B_MODIFIERS_CHANGED);
		message.AddInt64("when", system_time());
		message.AddInt32("modifiers", static_cast<int32>(modifiers));
		message.AddInt32("be:old_modifiers", static_cast<int32>(before));
		_Post(&message);
		return;
	}
	if (converted.bytes.isEmpty() && converted.code == 0)
		return;
	BMessage message(down ? B_KEY_DOWN : B_KEY_UP);
	message.AddInt64("when", system_time());
	message.AddInt32("modifiers", static_cast<int32>(modifiers));
	message.AddInt32("key", converted.code);
	message.AddInt32("raw_char", converted.rawChar);
	for (char byte : converted.bytes)
		message.AddInt8("byte", static_cast<int8>(byte));
	message.AddString("bytes", converted.bytes.constData());
	if (key->isAutoRepeat())
		message.AddInt32("be:key_repeat", 1);
	_Post(&message);
}

void NativeWindow::_DragEvent(QEvent* event)
{
	// Drags from other programs: files offered as text/uri-list arrive as B_SIMPLE_DATA with "refs".
	if (event->type() == QEvent::DragLeave)
		return;
	auto* drop = static_cast<QDropEvent*>(event);
	const QMimeData* data = drop->mimeData();
	if (data == nullptr || !data->hasUrls()) {
		drop->ignore();
		return;
	}
	drop->setDropAction(Qt::CopyAction);
	drop->accept();
	if (event->type() != QEvent::Drop)
		return;
	BMessage dropped(B_SIMPLE_DATA);
	for (const QUrl& url : data->urls()) {
		if (!url.isLocalFile())
			continue;
		QByteArray path = url.toLocalFile().toUtf8();
		struct stat parent;
		QByteArray copy = path;
		const char* folder = dirname(copy.data());
		if (stat(folder, &parent) != 0)
			continue;
		QByteArray leafCopy = path;
		entry_ref ref(parent.st_dev, parent.st_ino, basename(leafCopy.data()));
		ref._SetPath(path.constData());
		dropped.AddRef("refs", &ref);
	}
	if (dropped.IsEmpty())
		return;
	BPoint where = PointOf(drop->position());
	BMessage track(kMsgDragTrack);
	track.AddBool("be:drop", true);
	track.AddPoint("be:window_where", where);
	track.AddPoint("screen_where", BPoint(where.x + geometry().left(), where.y + geometry().top()));
	track.AddMessage("be:message", &dropped);
	_Post(&track);
}
