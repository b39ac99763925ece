// The modal preferences window: the mouse behaviours of the file list and the thumbnail grid, the interface
// language, thumbnail caching, the preferred application and the viewer's background colour. Every choice
// is stored in the settings at once (the preferred application as it is typed and again when the window
// closes); closing tells the main window to read the behaviours again (0x20007). A language takes effect at
// the next start.
//
// Runs on its own thread; the settings store takes its own lock. The opener keeps no pointer to it.
#ifndef PTV_PREFERENCES_WINDOW_H
#define PTV_PREFERENCES_WINDOW_H

#include <Messenger.h>
#include <Window.h>

class BBox;
class BColorShowControl;
class BMenuField;
class BTextControl;
class BView;

class ptvPreferencesWindow : public BWindow {
public:
	// The behaviour menus' messages; each item's "index" is the value stored.
	enum {
		kSelectBehaviour = 0x10020,
		kInvokeBehaviour = 0x10021,
		kFileListWheel = 0x10023,
		kLeftButton = 0x10024,
		kMiddleButton = 0x10025,
		kRightButton = 0x10026,
		kTumbnailWheel = 0x10027,
		kDoubleClick = 0x10028,
		kLanguage = 0x10046,
		kCaching = 0x10049,
		kBackColor = 0x10052,
		// Private: every edit of the preferred application's field.
		kPreferedAppEdited = 'pApE'
	};

	// Builds the window and shows it; owner (not owned) hears 0x20007 when it closes.
	explicit ptvPreferencesWindow(BWindow* owner);

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

	BBox* BoxAt(int32 index) const { return boxes[index]; }
	BMenuField* LanguagesField() const { return languagesField; }
	BTextControl* PreferedApplication() const { return preferedApplication; }
	BColorShowControl* BackColorControl() const { return backColor; }

private:
	BMessenger owner;
	BView* background;
	BBox* boxes[4];
	BMenuField* languagesField;
	BTextControl* preferedApplication;
	BColorShowControl* backColor;
};

#endif
