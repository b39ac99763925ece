// Kit-private: the window behind a BFilePanel. It lists one folder at a time (folders first, then files,
// by name; hidden entries left out), lets the user walk the folders and reports the choice. It holds every
// setting of the panel; BFilePanel locks it before changing one. Runs its own thread.
#ifndef _KIT_FILE_PANEL_WINDOW_H
#define _KIT_FILE_PANEL_WINDOW_H

#include <FilePanel.h>
#include <Window.h>

#include <memory>
#include <string>

class BButton;
class BListView;
class BTextControl;

class FilePanelWindow : public BWindow {
public:
	FilePanelWindow(BFilePanel* panel, file_panel_mode mode, BMessenger target, const entry_ref* directory,
		uint32 flavors, bool multiple, BMessage* message, BRefFilter* filter, bool modal, bool hideWhenDone);
	virtual ~FilePanelWindow();

	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual bool QuitRequested();
	virtual void WindowActivated(bool active);

	// Called with the window locked.
	void ShowPanel();
	void HidePanel();
	void SetTarget(BMessenger target) { fTarget = target; }
	BMessenger Target() const { return fTarget; }
	void SetPanelMessage(BMessage* message);
	void SetFilter(BRefFilter* filter);
	BRefFilter* Filter() const { return fFilter; }
	void SetSaveText(const char* text);
	void SetButtonLabel(file_panel_button button, const char* label);
	// Shows the folder at path (its nearest existing ancestor when it is gone).
	void SetDirectory(const char* path);
	status_t GetDirectory(entry_ref* ref) const;
	void SetHideWhenDone(bool hide) { fHideWhenDone = hide; }
	bool HideWhenDone() const { return fHideWhenDone; }
	void Reload();
	int32 CountSelected() const;
	status_t SelectedRef(int32 index, entry_ref* ref) const;
	// The panel object is going away: nothing may call back into it.
	void DetachPanel() { fPanel = NULL; }

private:
	void _Build();
	void _Load(const std::string& path, const std::string& selectName = std::string());
	void _Default();
	// Goes to the path typed into the folder field; true when the field showed the listed folder already.
	bool _GoToTypedPath();
	void _Invoked();
	void _SelectionChanged();
	void _UpdateButtons();
	void _Deliver(BMessage* message);
	bool _Chosen(int32 index, entry_ref* ref, bool* isFolder) const;
	bool _Accepts(bool isFolder) const;

	BFilePanel* fPanel;
	file_panel_mode fMode;
	BMessenger fTarget;
	uint32 fFlavors;
	bool fMultiple;
	std::unique_ptr<BMessage> fMessage;
	BRefFilter* fFilter;
	bool fHideWhenDone;
	std::string fPath;
	// The entry whose selection last filled the name field: selecting it again (a reload) keeps what the
	// user typed since.
	std::string fNamedFrom;

	BButton* fParentButton;
	BTextControl* fPathField;
	BListView* fList;
	BTextControl* fNameField;
	BButton* fCancelButton;
	BButton* fDefaultButton;
};

#endif
