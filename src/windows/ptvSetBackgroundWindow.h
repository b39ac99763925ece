// The window that makes an image the desktop background: a preview in the screen's proportions, the
// placement, and whether to copy the image into "(Home)/Backgrounds" first. "Ok" writes the file manager's
// background record ("be:bgndimginfo") on the desktop folder and asks the file manager (the kit's stand-in)
// to redraw the desktop, which puts the image on the running Linux desktop.
//
// One window per request; the picture window creates it, shows it and calls ShowWith from its own thread
// (ShowWith locks this window). Everything else runs on this window's thread. "Ok" and "Cancel" close it.
#ifndef PTV_SET_BACKGROUND_WINDOW_H
#define PTV_SET_BACKGROUND_WINDOW_H

#include <Entry.h>
#include <Rect.h>
#include <View.h>
#include <Window.h>

#include <string>

class BBitmap;
class BButton;
class BCheckBox;
class BMenuField;

class ptvSetBackgroundWindow : public BWindow {
public:
	enum {
		kOk = 0x10034,
		kCancel = 0x10035,
		kPlacement = 0x70002,
		kCopy = 0x70003
	};

	ptvSetBackgroundWindow();
	virtual ~ptvSetBackgroundWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	// Prepares the preview of image, shows the window and remembers the image. Any thread may call it.
	void ShowWith(BEntry* image);

	// For the view (and whoever holds the window's lock): the preview, NULL when the image has none.
	BBitmap* Preview() const { return preview; }
	BRect PreviewRect() const { return previewRect; }
	BMenuField* PlacementField() const { return placementField; }
	BCheckBox* CopyCheckBox() const { return copyCheckBox; }

private:
	// "Ok": false when the window should stay open (the copy failed and the user was told).
	bool Apply();
	// The background's path: the image itself, or its copy in "Backgrounds"; false after an alert.
	bool BackgroundPath(std::string* path);
	void WriteBackgroundRecord(const char* path);
	void TellTracker();

	BButton* okButton;
	BButton* cancelButton;
	BMenuField* placementField;
	BCheckBox* copyCheckBox;
	BBitmap* preview;
	BRect previewRect;
	entry_ref image;
};

// The window's content: the controls' grey and the preview framed in black.
class ptvSetBackgroundWindow_View : public BView {
public:
	explicit ptvSetBackgroundWindow_View(BRect frame);
	virtual ~ptvSetBackgroundWindow_View();

	virtual void Draw(BRect updateRect);
};

#endif
