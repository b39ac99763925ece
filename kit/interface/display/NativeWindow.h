// Kit-private: the native window of one BWindow, on the display thread. It shows the window's front image
// through a QBackingStore and turns Qt's input events into the platform's messages, posted to the BWindow.
#ifndef _KIT_NATIVE_WINDOW_H
#define _KIT_NATIVE_WINDOW_H

#include "DisplayServer.h"
#include "WindowLink.h"

#include <QBackingStore>
#include <QWindow>

class BMessage;

class NativeWindow : public QWindow {
public:
	NativeWindow(const WindowLinkRef& link, const NativeWindowSetup& setup);
	~NativeWindow() override;

	void Apply(const NativeWindowSetup& setup);
	void PresentRegion(const QRegion& region);
	const NativeWindowSetup& Setup() const { return fSetup; }

protected:
	bool event(QEvent* event) override;
	void exposeEvent(QExposeEvent* event) override;
	void hideEvent(QHideEvent* event) override;

private:
	void _Post(BMessage* message);
	void _MouseEvent(QEvent* event);
	void _KeyEvent(QEvent* event);
	void _WheelEvent(QEvent* event);
	void _DragEvent(QEvent* event);
	// A shown pop-up takes the pointer and the keyboard, so that a click elsewhere (or Escape) reaches it.
	void _GrabInput();
	// Publishes the device pixel ratio the window is shown at, and wakes the window when it changed.
	void _NoteScale();


	WindowLinkRef fLink;
	NativeWindowSetup fSetup;
	QBackingStore fStore;
	double fStoreScale = 0;
	bool fGrabbing = false;
};

#endif
