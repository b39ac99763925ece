// The display server: QGuiApplication on the thread that runs BApplication::Run(), the native windows, and
// the queue of calls that other threads post to it.
//
// A process has one QGuiApplication, created by the first BApplication and kept for the rest of the
// process (Qt allows only one); later applications in the same process (tests) reuse it on the same thread.
#include "DisplayServer.h"

#include "DisplayState.h"
#include "NativeWindow.h"

#include <DisplayHost.h>
#include <kernel/private/SyncAnnotations.h>

#include <Cursor.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QBackingStore>
#include <QMimeData>
#include <QPainter>
#include <QWindow>
#include <QGuiApplication>
#include <QEvent>
#include <QMetaObject>
#include <QScreen>
#include <QStyleHints>
#include <QThread>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::atomic<int32> sPending{0};

// A call posted to the display thread. Built, and its hand-off marked, before Qt's queue takes it: the
// queue's own synchronisation is invisible to ThreadSanitizer, and everything the display thread then reads
// of the call was written before the mark.
const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::User + 0x4b43);

class CallEvent : public QEvent {
public:
	explicit CallEvent(std::function<void()> call) : QEvent(kCallEvent), fCall(std::move(call)) {}
	void Run() { fCall(); }

private:
	std::function<void()> fCall;
};

class ServerObject : public QObject {
public:
	bool event(QEvent* event) override
	{
		if (event->type() != kCallEvent)
			return QObject::event(event);
		BPrivate::sync_handoff_acquire();
		static_cast<CallEvent*>(event)->Run();
		sPending--;
		return true;
	}
};

QObject* sServer = nullptr;
int sArgc = 1;
char sArgument[] = "pictavo";
char* sArgv[] = {sArgument, nullptr};

void PublishScreen()
{
	QScreen* screen = QGuiApplication::primaryScreen();
	if (screen == nullptr)
		return;
	QRect geometry = screen->geometry();
	display_state::SetScreenFrame(BRect(geometry.left(), geometry.top(), geometry.right(), geometry.bottom()));
	display_state::SetScreenScale(screen->devicePixelRatio());
}

class Host : public DisplayHost {
public:
	void Run() override { QGuiApplication::exec(); }
	void Quit() override
	{
		display_server::Post([] { QCoreApplication::quit(); });
	}
};

DisplayHost* CreateHost()
{
	if (QGuiApplication::instance() == nullptr) {
		// Without any display to talk to, run headless rather than abort.
		if (getenv("QT_QPA_PLATFORM") == nullptr && getenv("DISPLAY") == nullptr
			&& getenv("WAYLAND_DISPLAY") == nullptr)
			setenv("QT_QPA_PLATFORM", "offscreen", 0);
		auto* application = new QGuiApplication(sArgc, sArgv);
		application->setQuitOnLastWindowClosed(false);
		sServer = new ServerObject();
		sServer->setObjectName("display server");
		PublishScreen();
		QObject::connect(application, &QGuiApplication::primaryScreenChanged, sServer, [](QScreen*) {
			PublishScreen();
		});
		if (QScreen* screen = QGuiApplication::primaryScreen())
			QObject::connect(screen, &QScreen::geometryChanged, sServer, [](const QRect&) { PublishScreen(); });
		display_state::SetClickSpeed(
			static_cast<bigtime_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) * 1000);
	}
	return new Host;
}

// The interface kit offers its display server as soon as the kit library is loaded.
struct Registration {
	Registration() { set_display_host_factory(&CreateHost); }
} sRegistration;

NativeWindow* NativeFor(const WindowLinkRef& link)
{
	return link ? link->native : nullptr;
}

}

namespace display_server {

namespace {

std::mutex sLinksLock;
std::vector<std::weak_ptr<WindowLink>> sLinks;

}

void RegisterLink(const WindowLinkRef& link)
{
	std::lock_guard<std::mutex> guard(sLinksLock);
	sLinks.erase(std::remove_if(sLinks.begin(), sLinks.end(), [](const std::weak_ptr<WindowLink>& weak) {
		WindowLinkRef strong = weak.lock();
		return !strong || strong->closed;
	}), sLinks.end());
	sLinks.push_back(link);
}

std::vector<WindowLinkRef> Links()
{
	std::vector<WindowLinkRef> links;
	std::lock_guard<std::mutex> guard(sLinksLock);
	for (const std::weak_ptr<WindowLink>& weak : sLinks) {
		WindowLinkRef strong = weak.lock();
		if (strong && !strong->closed)
			links.push_back(strong);
	}
	return links;
}

bool Exists()
{
	return sServer != nullptr;
}

bool Post(std::function<void()> call)
{
	QObject* server = sServer;
	if (server == nullptr)
		return false;
	sPending++;
	CallEvent* event = new CallEvent(std::move(call));
	BPrivate::sync_handoff_release();
	QCoreApplication::postEvent(server, event);
	return true;
}

int32 PendingCalls()
{
	return sPending.load();
}

bool IsDisplayThread()
{
	return sServer != nullptr && QThread::currentThread() == sServer->thread();
}

// The offscreen platform (the tests') has no stacking and complains at every raise.
static bool CanRaise()
{
	static const bool canRaise = QGuiApplication::platformName() != QLatin1String("offscreen");
	return canRaise;
}

void CreateNative(const WindowLinkRef& link, const NativeWindowSetup& setup)
{
	if (link->closed || link->native != nullptr)
		return;
	link->native = new NativeWindow(link, setup);
}

void UpdateNative(const WindowLinkRef& link, const NativeWindowSetup& setup)
{
	if (NativeWindow* native = NativeFor(link))
		native->Apply(setup);
}

void DestroyNative(const WindowLinkRef& link)
{
	NativeWindow* native = NativeFor(link);
	link->native = nullptr;
	delete native;
}

void ShowNative(const WindowLinkRef& link, bool show)
{
	NativeWindow* native = NativeFor(link);
	if (native == nullptr || (link->closed.load() && show))
		return;
	if (show) {
		native->show();
		// A window shown comes to the front with the focus, as on the platform: on X, mapping a window
		// again keeps its old place in the stack (the shared viewer, made and hidden before the main window,
		// would open behind it).
		if (!native->Setup().popup && native->Setup().geometry.isValid()) {
			if (CanRaise())
				native->raise();
			native->requestActivate();
		}
	} else {
		bool wasFocus = QGuiApplication::focusWindow() == native;
		native->hide();
		// The window that was active before a dialog becomes active again when the dialog goes.
		if (wasFocus) {
			QWindowList windows = QGuiApplication::topLevelWindows();
			for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
				QWindow* other = *it;
				if (other != native && other->isVisible() && !(other->flags() & Qt::Popup)
					&& other->type() != Qt::ToolTip) {
					other->requestActivate();
					break;
				}
			}
		}
	}
}

void ActivateNative(const WindowLinkRef& link)
{
	if (NativeWindow* native = NativeFor(link)) {
		if (CanRaise())
			native->raise();
		native->requestActivate();
	}
}

void MinimizeNative(const WindowLinkRef& link, bool minimize)
{
	if (NativeWindow* native = NativeFor(link))
		native->setWindowState(minimize ? Qt::WindowMinimized : Qt::WindowNoState);
}

void SetGeometry(const WindowLinkRef& link, QRect geometry)
{
	if (NativeWindow* native = NativeFor(link))
		native->setGeometry(geometry);
}

void Present(const WindowLinkRef& link, const QRegion& region)
{
	if (NativeWindow* native = NativeFor(link))
		native->PresentRegion(region);
}

namespace {

// A window of its own that shows the drag image, letting every input through to the windows below.
class DragImageWindow : public QWindow {
public:
	DragImageWindow(const QImage& image, QPoint hotSpot) : fImage(image), fHotSpot(hotSpot), fStore(this)
	{
		setSurfaceType(QSurface::RasterSurface);
		setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
			| Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint);
		resize(image.size());
	}

	void MoveTo(QPoint at) { setPosition(at - fHotSpot); }

protected:
	void exposeEvent(QExposeEvent*) override
	{
		if (!isExposed())
			return;
		QRect rect(QPoint(0, 0), size());
		fStore.resize(size());
		fStore.beginPaint(rect);
		if (QPaintDevice* device = fStore.paintDevice()) {
			QPainter painter(device);
			painter.setCompositionMode(QPainter::CompositionMode_Source);
			painter.fillRect(rect, QColor(216, 216, 216));
			painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
			painter.drawImage(0, 0, fImage);
		}
		fStore.endPaint();
		fStore.flush(rect);
	}

private:
	QImage fImage;
	QPoint fHotSpot;
	QBackingStore fStore;
};

DragImageWindow* sDragImage = nullptr;

}

void ShowDragImage(const QImage& image, QPoint hotSpot, QPoint at)
{
	HideDragImage();
	if (image.isNull())
		return;
	sDragImage = new DragImageWindow(image, hotSpot);
	sDragImage->MoveTo(at);
	sDragImage->show();
}

void MoveDragImage(QPoint at)
{
	if (sDragImage != nullptr)
		sDragImage->MoveTo(at);
}

void HideDragImage()
{
	delete sDragImage;
	sDragImage = nullptr;
}

void StartDesktopDrag(const WindowLinkRef& link, const QList<QUrl>& urls)
{
	NativeWindow* native = NativeFor(link);
	if (native == nullptr)
		return;
	auto* drag = new QDrag(native);
	auto* data = new QMimeData;
	data->setUrls(urls);
	drag->setMimeData(data);
	drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
	drag->deleteLater();
}

void SetCursor(const WindowLinkRef& link, int32 cursor)
{
	NativeWindow* native = NativeFor(link);
	if (native == nullptr)
		return;
	Qt::CursorShape shape = Qt::ArrowCursor;
	switch (cursor) {
		case B_CURSOR_ID_COPY: shape = Qt::DragCopyCursor; break;
		case B_CURSOR_ID_CREATE_LINK: shape = Qt::DragLinkCursor; break;
		case B_CURSOR_ID_CROSS_HAIR:
		case B_CURSOR_ID_ZOOM_IN:
		case B_CURSOR_ID_ZOOM_OUT: shape = Qt::CrossCursor; break;
		case B_CURSOR_ID_FOLLOW_LINK: shape = Qt::PointingHandCursor; break;
		case B_CURSOR_ID_GRAB: shape = Qt::OpenHandCursor; break;
		case B_CURSOR_ID_GRABBING: shape = Qt::ClosedHandCursor; break;
		case B_CURSOR_ID_HELP: shape = Qt::WhatsThisCursor; break;
		case B_CURSOR_ID_I_BEAM:
		case B_CURSOR_ID_I_BEAM_HORIZONTAL: shape = Qt::IBeamCursor; break;
		case B_CURSOR_ID_MOVE: shape = Qt::SizeAllCursor; break;
		case B_CURSOR_ID_NO_CURSOR: shape = Qt::BlankCursor; break;
		case B_CURSOR_ID_NOT_ALLOWED: shape = Qt::ForbiddenCursor; break;
		case B_CURSOR_ID_PROGRESS: shape = Qt::BusyCursor; break;
		case B_CURSOR_ID_RESIZE_NORTH:
		case B_CURSOR_ID_RESIZE_SOUTH:
		case B_CURSOR_ID_RESIZE_NORTH_SOUTH: shape = Qt::SizeVerCursor; break;
		case B_CURSOR_ID_RESIZE_EAST:
		case B_CURSOR_ID_RESIZE_WEST:
		case B_CURSOR_ID_RESIZE_EAST_WEST: shape = Qt::SizeHorCursor; break;
		case B_CURSOR_ID_RESIZE_NORTH_EAST:
		case B_CURSOR_ID_RESIZE_SOUTH_WEST:
		case B_CURSOR_ID_RESIZE_NORTH_EAST_SOUTH_WEST: shape = Qt::SizeBDiagCursor; break;
		case B_CURSOR_ID_RESIZE_NORTH_WEST:
		case B_CURSOR_ID_RESIZE_SOUTH_EAST:
		case B_CURSOR_ID_RESIZE_NORTH_WEST_SOUTH_EAST: shape = Qt::SizeFDiagCursor; break;
		default: break;
	}
	native->setCursor(QCursor(shape));
}

QWindow* NativeOf(const WindowLinkRef& link)
{
	return NativeFor(link);
}

}
