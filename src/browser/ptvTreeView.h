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

#include <atomic>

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
	float textHeight;
	float textOffset;
};

class ptvTreeView : public ColumnListView {
public:
	ptvTreeView();
	virtual ~ptvTreeView();

	virtual void FrameResized(float width, float height);
	virtual void Expand(CLVListItem* row);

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
	bool LockForThread();

	BList* expandThreads;
	CLVColumn* nameColumn;
};

#endif
