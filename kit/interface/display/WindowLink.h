// Kit-private: what a BWindow and its native window on the display thread share.
//
// The window's thread draws into its own back buffer and copies the changed parts into `front` under
// `mutex`; the display thread shows `front` from its backing store. Neither thread ever waits for the other
// while holding this mutex, and the display thread never locks a BWindow: it only posts messages to it
// through `target`, which stays safe after the window is gone.
#ifndef _KIT_WINDOW_LINK_H
#define _KIT_WINDOW_LINK_H

#include <Messenger.h>
#include <Rect.h>

#include <QImage>
#include <QRect>
#include <QRegion>

#include <atomic>
#include <memory>
#include <mutex>

class NativeWindow;

struct WindowLink {
	BMessenger target;

	std::mutex mutex;
	// Guarded by mutex.
	QImage front;
	// The device pixels per window pixel front was drawn at.
	double frontScale = 1.0;
	// Parts of front changed since the display thread last showed them.
	QRegion pendingPresent;
	// The native window's geometry (content area, screen coordinates) as the display thread last saw it.
	QRect geometry;
	bool active = false;
	// The pointer as the display thread last saw it, in window coordinates, and the buttons held.
	QPoint mouse;
	uint32 mouseButtons = 0;

	// Set when the BWindow is gone; the display thread then drops the native window.
	std::atomic<bool> closed{false};
	// Set by the window when it shows or hides.
	std::atomic<bool> shown{false};
	// Device pixels per window pixel of the screen the native window is on (the desktop's scale), set by the
	// display thread; the window draws its back buffer at this scale.
	std::atomic<double> scale{1.0};

	// Display thread only.
	NativeWindow* native = nullptr;
};

typedef std::shared_ptr<WindowLink> WindowLinkRef;

#endif
