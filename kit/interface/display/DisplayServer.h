// Kit-private: the display server. It lives on the thread that runs BApplication::Run() (the main thread in
// a program, the driver's display thread in tests), owns the QGuiApplication and every native window, and
// turns Qt's input into the platform's messages. Other threads reach it only through Post().
#ifndef _KIT_DISPLAY_SERVER_H
#define _KIT_DISPLAY_SERVER_H

#include "WindowLink.h"

#include <Rect.h>

#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <vector>

class BMessage;

// How a native window should look and behave, computed by BWindow from its look, feel and flags.
struct NativeWindowSetup {
	QRect geometry;
	QString title;
	bool frameless = false;
	bool popup = false;
	bool tool = false;
	bool stayOnTop = false;
	bool applicationModal = false;
	bool resizable = true;
	bool closable = true;
	bool acceptFirstClick = false;
	QSize minimum;
	QSize maximum;
};

namespace display_server {

// Every live window's link, for finding the program's windows without touching (or locking) the windows
// themselves. Safe on any thread.
void RegisterLink(const WindowLinkRef& link);
std::vector<WindowLinkRef> Links();

// True once a display server exists in this process.
bool Exists();
// Runs call on the display thread, in order with every other posted call. False when there is no server.
bool Post(std::function<void()> call);
// Calls posted and not yet finished.
int32 PendingCalls();
// True on the display thread.
bool IsDisplayThread();

// Native windows (called on the display thread through Post).
void CreateNative(const WindowLinkRef& link, const NativeWindowSetup& setup);
void UpdateNative(const WindowLinkRef& link, const NativeWindowSetup& setup);
void DestroyNative(const WindowLinkRef& link);
void ShowNative(const WindowLinkRef& link, bool show);
void ActivateNative(const WindowLinkRef& link);
void MinimizeNative(const WindowLinkRef& link, bool minimize);
void SetGeometry(const WindowLinkRef& link, QRect geometry);
void Present(const WindowLinkRef& link, const QRegion& region);
// Shows a cursor (a BCursorID) over the native window.
void SetCursor(const WindowLinkRef& link, int32 cursor);

// The image that follows the pointer during a drag inside the program: shown grabbed at hotSpot under the
// screen point at, moved, and hidden.
void ShowDragImage(const QImage& image, QPoint hotSpot, QPoint at);
void MoveDragImage(QPoint at);
void HideDragImage();

// Hands a drag of files to the desktop's drag and drop (runs Qt's drag loop on the display thread).
void StartDesktopDrag(const WindowLinkRef& link, const QList<QUrl>& urls);

// The native window of a link, for the test driver (display thread only).
class QWindow* NativeOf(const WindowLinkRef& link);

}

#endif
