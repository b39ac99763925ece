// The folder tree in the main window's left pane: one top-level row per mounted volume, sub-folders read
// lazily the first time a row is opened, on an "ExpandThread" of its own.
//
// Lives on the main window's thread. Expansion threads add rows and change the thread list only with the
// window locked; the tree asks them to stop and waits for them before it is destroyed.
#ifndef PTV_TREE_VIEW_H
#define PTV_TREE_VIEW_H

#include <CLVListItem.h>
#include <ColumnListView.h>
#include <Entry.h>
#include <List.h>
#include <String.h>

#include <Node.h>

#include <atomic>
#include <string>
#include <vector>

class BBitmap;

enum { PTV_TREE_SELECTION = 0x10002002 };

class ptvTreeItem : public CLVListItem {
public:
	ptvTreeItem(const char* name, const entry_ref& ref, BBitmap* icon);
	virtual ~ptvTreeItem();

	virtual void Update(BView* owner, const BFont* font);
	virtual void DrawItemColumn(BView* owner, BRect rect, int32 column, bool complete);

	BBitmap* icon;
	BString name;
	// Set before reading starts, so that a row is read at most once by a thread and GoTo together.
	std::atomic<bool> childrenRead;
	entry_ref ref;
	// The folder's node, once its sub-folders are read and it is watched for changes.
	node_ref node;
	// While an expansion thread reads the folder (window lock): changes on disk wait until it is done.
	bool reading;
	float textHeight;
	float textOffset;
};

class ptvTreeView : public ColumnListView {
public:
	ptvTreeView();
	virtual ~ptvTreeView();

	virtual void AttachedToWindow();
	virtual void FrameResized(float width, float height);
	virtual void MessageReceived(BMessage* message);
	virtual void Expand(CLVListItem* row);

	// Hidden folders (names beginning with ".") are left out unless shown; rows already read follow.
	void SetShowHidden(bool show);

	// Opens the tree down to ref's folder and selects it. The caller holds the window's lock.
	void GoTo(entry_ref& ref);

	ptvTreeItem* RowAt(int32 index) const;
	// Removes and deletes every row. The window does this before it deletes its views: emptying a list
	// while its container is being destroyed would call into the half-destroyed container.
	void DeleteAllRows();
	// Asks every expansion thread to stop and waits until each has ended; the caller holds the window's lock.
	// Rows may be deleted only after this.
	void StopExpansions();
	int32 CountRunningExpansions();

	static int32 ExpandThread(void* message);
	// The row's mini icon, or NULL.
	static BBitmap* MakeIcon(BEntry* entry);

private:
	// Reads row's sub-folders into the tree. With lockEach, the window is locked around each added row.
	void ReadChildren(ptvTreeItem* row, bool lockEach);
	void ReadChildren(ptvTreeItem* row, const entry_ref& folder, bool lockEach);
	void ReadEntries(ptvTreeItem* row, BDirectory& directory, bool lockEach);
	bool LockForThread();
	// The sub-folders of row's folder on disk, in name order, without the hidden ones unless shown.
	std::vector<std::string> SubFolders(const entry_ref& folder) const;
	// Watches a read row's folder, so that folders made, renamed or removed there show at once.
	void Watch(ptvTreeItem* row);
	// Brings the sub-rows of a read row in line with its folder on disk (window locked).
	void SyncChildren(ptvTreeItem* row);
	void SyncChangedFolders();
	void ForgetRow(ptvTreeItem* row);

	BList* expandThreads;
	CLVColumn* nameColumn;
	std::atomic<bool> showHidden;
	// Rows removed from the tree since folders vanished; deleted with the tree, once no expansion thread
	// can still hold one.
	std::vector<ptvTreeItem*> removedRows;
	// Folders (by node) changed on disk whose rows are brought in line once the changes queued so far are in.
	std::vector<ino_t> changedFolders;
};

#endif
