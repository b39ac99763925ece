// The window that adds a camera definition, or edits one: a menu of every camera model that the loaded
// add-ons support (each model once, in order of first appearance), a name field, "Ok" and "Cancel". On a
// valid "Ok" it stores the definition through the manager and tells the configuration window that opened it.
//
// Modal to the application; runs on its own thread. It owns its model entries.
#ifndef PTV_CAMERA_CONFIG_ADD_WINDOW_H
#define PTV_CAMERA_CONFIG_ADD_WINDOW_H

#include <List.h>
#include <String.h>
#include <Window.h>

class BButton;
class BMenuField;
class BTextControl;
class ptvCameraConfigWindow;

enum {
	PTV_CAM_CMD_MODEL = 0x10057,
	PTV_CAM_CMD_OK = 0x10034,
	PTV_CAM_CMD_CANCEL = 0x10035
};

class ptvCameraConfigAddWindow : public BWindow {
public:
	// mode 0 adds (name and model null); mode 1 edits the definition called name. Builds and shows the window.
	ptvCameraConfigAddWindow(ptvCameraConfigWindow* owner, const char* name, const char* model, int mode);
	virtual ~ptvCameraConfigAddWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	void BuildModelEntries();
	void Store();
	void Warn(const char* text);

	BList models;  // camString*, owned
	BMenuField* modelField;
	BButton* okButton;
	BButton* cancelButton;
	BTextControl* nameControl;
	ptvCameraConfigWindow* owner;
	int32 mode;
	BString previousName;
};

#endif
