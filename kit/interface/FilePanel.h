// The open and save panel: a window of the kit's own that browses folders (double click or Enter opens a
// folder, "Parent" goes up, the path field takes a typed folder) and reports the choice to its target:
// B_REFS_RECEIVED with one "refs" per chosen entry (open), or B_SAVE_REQUESTED with the entry_ref
// "directory" and the string "name" (save); the panel's own message, when set, is sent instead with those
// fields added. Whenever the panel hides (cancelled, closed, or done with hideWhenDone) it sends B_CANCEL with
// "source" (this BFilePanel) and "old_what". The panel's window runs its own thread; the methods below may be
// called from any thread.
#ifndef _FILE_PANEL_H
#define _FILE_PANEL_H

#include <EntryRef.h>
#include <Messenger.h>
#include <StorageDefs.h>

#include <sys/stat.h>

class BDirectory;
class BEntry;
class BMessage;
class BNode;
class BWindow;
class FilePanelWindow;

enum file_panel_mode {
	B_OPEN_PANEL,
	B_SAVE_PANEL
};

enum file_panel_button {
	B_CANCEL_BUTTON,
	B_DEFAULT_BUTTON
};

// Decides which entries the panel lists; called on the panel's thread for every entry of a folder.
class BRefFilter {
public:
	virtual ~BRefFilter() {}
	virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* st, const char* mimeType) = 0;
};

class BFilePanel {
public:
	// Takes ownership of message; target and directory are copied; filter stays the caller's. nodeFlavors
	// names what may be chosen (B_FILE_NODE when 0).
	BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = NULL, const entry_ref* directory = NULL,
		uint32 nodeFlavors = 0, bool allowMultipleSelection = true, BMessage* message = NULL,
		BRefFilter* filter = NULL, bool modal = false, bool hideWhenDone = true);
	virtual ~BFilePanel();

	void Show();
	void Hide();
	bool IsShowing() const;

	// Hooks, called on the panel's thread.
	virtual void WasHidden();
	virtual void SelectionChanged();
	virtual void SendMessage(const BMessenger* target, BMessage* message);

	BWindow* Window() const;
	BMessenger Messenger() const;
	BRefFilter* RefFilter() const;
	file_panel_mode PanelMode() const;

	void SetTarget(BMessenger target);
	// Takes ownership of message.
	void SetMessage(BMessage* message);
	void SetRefFilter(BRefFilter* filter);
	void SetSaveText(const char* text);
	void SetButtonLabel(file_panel_button button, const char* label);
	void SetPanelDirectory(const BEntry* entry);
	void SetPanelDirectory(const BDirectory* directory);
	void SetPanelDirectory(const entry_ref* ref);
	void SetPanelDirectory(const char* path);
	void GetPanelDirectory(entry_ref* ref) const;
	void SetHideWhenDone(bool hideWhenDone);
	bool HidesWhenDone() const;

	void Refresh();
	// The entries selected in the list, one after the other.
	void Rewind();
	status_t GetNextSelectedRef(entry_ref* ref);

private:
	FilePanelWindow* fWindow;
	BMessenger fWindowMessenger;
	file_panel_mode fMode;
	int32 fSelectedIndex;
};

#endif
