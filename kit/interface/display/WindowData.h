// Kit-private: the insides of BWindow and BView shared by the interface kit's files.
//
// Everything here is guarded by the window's looper lock, except what WindowLink says otherwise.
#ifndef _KIT_WINDOW_DATA_H
#define _KIT_WINDOW_DATA_H

#include <Font.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include "WindowLink.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <memory>
#include <string>
#include <vector>

class BBitmap;

// Private message codes of the interface kit.
enum {
	// Wakes a window's thread so that it draws what another thread invalidated or drew.
	kMsgUpdate = '_UPD',
	// A drag entered, moved in, left or dropped on a window from outside or inside the program.
	kMsgDragTrack = '_DTR',
	// Kit-private: the display thread tells a window that a native window was created.
	kMsgNativeReady = '_NRD'
};

// One drawing state of a view (PushState/PopState keep a stack of them).
struct BView::State {
	rgb_color high = make_color(0, 0, 0);
	rgb_color low = make_color(255, 255, 255);
	rgb_color view = make_color(255, 255, 255);
	drawing_mode mode = B_OP_COPY;
	source_alpha sourceAlpha = B_PIXEL_ALPHA;
	alpha_function alphaFunction = B_ALPHA_OVERLAY;
	float penSize = 1.0f;
	BPoint pen = BPoint(0, 0);
	BPoint origin = BPoint(0, 0);
	cap_mode cap = B_BUTT_CAP;
	join_mode join = B_MITER_JOIN;
	float miter = B_DEFAULT_MITER_LIMIT;
	BFont font;
	// The view's cursor (a BCursorID), or 0 to show its parent's.
	int32 cursor = 0;
	// The constraint of ConstrainClippingRegion in view coordinates (plus the origin), if any.
	bool hasClip = false;
	QRegion clip;

	std::vector<State> stack;
	// Line arrays between BeginLineArray and EndLineArray.
	struct Line {
		BPoint start, end;
		rgb_color color;
	};
	std::vector<Line> lines;
	bool inLineArray = false;
};

// Access to the insides of views for the kit's window code.
struct BView::Private {
	static BView* ParentOf(const BView* view) { return view->fParent; }
	static BView* FirstChild(const BView* view) { return view->fFirstChild; }
	static BView* NextOf(const BView* view) { return view->fNextSibling; }
	static State* StateOf(const BView* view) { return view->fState; }
	static BPoint BoundsOrigin(const BView* view) { return view->fBoundsOrigin; }
	static uint32 EventMask(const BView* view) { return view->fEventMask; }
	static void SetMouseEventMask(BView* view, uint32 mask) { view->fMouseEventMask = mask; }

	// Defined in View.cpp.
	static void SetWindow(BView* view, BWindow* window);
	static void Attach(BView* view, BWindow* window);
	static void AllAttached(BView* view);
	static void Detach(BView* view);
	static void AllDetached(BView* view);
	static void Unregister(BView* view, BWindow* window);
	static void AttachTree(BView* view, BWindow* window);
	static void DetachTree(BView* view);
	static void ApplyFrame(BView* view, BRect frame);
	static void SetFrame(BView* view, BRect frame);
};

class BWindow::Private {
public:
	static BWindow::Data* DataOf(const BWindow* window) { return window->fData; }
	static BView* TopView(const BWindow* window) { return window->fTopView; }
	static BWindow* CreateOffscreen(BBitmap* bitmap);
};

struct Shortcut {
	uint32 key;
	uint32 modifiers;
	std::unique_ptr<BMessage> message;
	BHandler* target;
};

// Where the drawing of one window goes: a back buffer of a window shown by the display server, or the
// pixels of a bitmap that accepts views.
struct WindowCanvas {
	// In device pixels: the window's size in window pixels times scale (always 1 for a bitmap's pixels).
	QImage image;
	double scale = 1.0;
	QSize windowSize;
	BBitmap* bitmap = nullptr;
	std::unique_ptr<QPainter> painter;
	// The view and state the painter is set up for (reset whenever geometry or clipping changes).
	const BView* painterView = nullptr;
	uint64 painterEpoch = 0;
	QRegion painterClip;
};

struct BWindow::Data {
	WindowLinkRef link;
	std::string title;
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	uint32 flags = 0;
	uint32 workspaces = B_CURRENT_WORKSPACE;
	BRect frame;
	float minWidth = 0, maxWidth = 32768, minHeight = 0, maxHeight = 32768;
	float zoomWidth = 32768, zoomHeight = 32768;
	// Hidden while > 0; a window is created hidden. Changed under the window's lock; atomic so that IsHidden()
	// may be asked from any thread (the test driver does).
	std::atomic<int32> showLevel{1};
	bool everShown = false;
	bool active = false;
	bool minimized = false;
	bigtime_t pulseRate = 500000;
	// The pulse: a thread that posts B_PULSE while a view of the window wants it. It only posts (through
	// link->target), so the window can stop and join it from its own thread.
	struct Pulse {
		std::thread thread;
		std::mutex mutex;
		std::condition_variable changed;
		bigtime_t rate = 500000;
		bool stop = false;
	} pulse;
	bool offscreen = false;  // the window of a bitmap

	BView* focus = nullptr;
	BView* lastMouseMoved = nullptr;
	// The view that asked for every pointer event until the buttons are released (SetMouseEventMask).
	BView* mouseGrab = nullptr;
	uint32 mouseGrabOptions = 0;
	uint32 buttons = 0;
	BPoint lastMouse = BPoint(-1, -1);  // window coordinates
	BMenuBar* keyMenuBar = nullptr;
	BButton* defaultButton = nullptr;
	std::vector<Shortcut> shortcuts;

	// A drag inside the program: the message, while the buttons are down after DragMessage.
	std::unique_ptr<BMessage> dragMessage;
	bool dragging = false;

	// Updates.
	WindowCanvas canvas;
	QRegion dirty;      // window coordinates, to be redrawn by calling Draw
	QRegion painted;    // drawn outside Draw, to be shown
	bool inUpdate = false;
	QRegion updateClip; // while drawing an update: the region being redrawn
	int32 updatesDisabled = 0;
	std::atomic<bool> wakePending{false};
	uint64 geometryEpoch = 1;
	bool needsPresentAll = false;

	// The cursor shown over the window now (a BCursorID).
	int32 shownCursor = 1;
};

// Helpers on windows and views used across the kit's files.
namespace window_private {

inline BWindow::Data* DataOf(const BWindow* window)
{
	return BWindow::Private::DataOf(window);
}
// The window-coordinate offset of a view's coordinate system (its bounds' origin maps to it).
QPointF ViewToWindowOffset(const BView* view);
// The part of the window a view may draw on: its frame clipped by its ancestors, less its children unless
// it draws on them. In window coordinates.
QRegion VisibleRegion(const BView* view, bool excludeChildren);
// The painter for drawing calls of a view, set up for its clipping (and the update being drawn), or NULL
// when the view cannot draw now (not in a window, hidden, or no back buffer).
QPainter* PainterFor(BView* view);
// Records that a view drew onto the canvas outside of an update, to be shown after this batch.
void NotePainted(BView* view, const QRect& windowRect);
void Invalidate(BWindow* window, const QRegion& region);
// Called by views whose geometry or visibility changed.
void GeometryChanged(BWindow* window);
void ViewRemoved(BWindow* window, BView* view);
// Starts the pulse when a shown window has a view with B_PULSE_NEEDED.
void UpdatePulse(BWindow* window);
// After a view scrolled by (dx, dy): moves what it showed on the canvas and invalidates only what came
// into sight (everything, where the canvas cannot be trusted).
void ScrollContent(BWindow* window, BView* view, int dx, int dy);
// Shows the cursor of the view under the pointer (its own or its nearest ancestor's).
void UpdateCursor(BWindow* window);
// Moves the focus to the next (or previous) B_NAVIGABLE view, as Tab does.
void NavigateFocus(BWindow* window, bool forward);

}

#endif
