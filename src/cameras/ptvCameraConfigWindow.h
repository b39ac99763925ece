// The camera configuration window: lists the camera definitions by name and offers "Add...", "Remove" and
// "Edit". Definitions change at once in the manager and its file, but add-ons are matched to definitions only
// at start-up, so closing the window after a change tells the user to restart.
//
// Modal to the application; runs on its own thread and changes the manager (BDCPInterface) directly, which
// is safe because only one such modal window works at a time. An add window reports a stored definition back
// by message (0x20008), never by a direct call.
#ifndef PTV_CAMERA_CONFIG_WINDOW_H
#define PTV_CAMERA_CONFIG_WINDOW_H

#include <Window.h>

class BButton;
class BListView;
class BStringView;

enum {
	PTV_CAM_CMD_ADD = 0x10054,
	PTV_CAM_CMD_REMOVE = 0x10055,
	PTV_CAM_CMD_EDIT = 0x10056,
	PTV_CAM_CMD_SELECTION = 0x10002000,
	PTV_CAM_NOTE_STORED = 0x20008
};

class ptvCameraConfigWindow : public BWindow {
public:
	// Builds and shows the window.
	ptvCameraConfigWindow();
	virtual ~ptvCameraConfigWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	void FillList();
	void EmptyList();

	BStringView* caption;
	BListView* list;
	BButton* addButton;
	BButton* removeButton;
	BButton* editButton;
	int32 modified;
};

#endif
