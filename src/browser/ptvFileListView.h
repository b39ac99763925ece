// The multi-column file list of the shown folder (folders and image files, one row each, sorted by the
// chosen column), shown in the main window's right pane instead of the thumbnail grid.
//
// Lives on the main window's thread; the folder-loading thread and the application thread lock that window
// before calling in. Rows may be built without the lock (MakeItem) and inserted with it (AddItem).
#ifndef PTV_FILE_LIST_VIEW_H
#define PTV_FILE_LIST_VIEW_H

#include <CLVColumn.h>
#include <CLVListItem.h>
#include <ColumnListView.h>
#include <Entry.h>

#include <time.h>

class BBitmap;
class ptvFileListView;

enum {
	PTV_FILE_LIST_SELECTION = 0x10002000,
	PTV_FILE_LIST_INVOCATION = 0x10002001
};

class ptvFileListItem : public CLVListItem {
public:
	// name may be NULL: the entry's own name is shown then.
	ptvFileListItem(ptvFileListView* list, BEntry* entry, node_ref& node, const char* name);
	virtual ~ptvFileListItem();

	virtual void Update(BView* owner, const BFont* font);
	virtual void DrawItemColumn(BView* owner, BRect frame, int32 column, bool complete);
	virtual void ColumnWidthChanged(int32 column, float width, ColumnListView* view);

	BBitmap* icon;
	char* name;
	float textHeight;
	float textOffset;
	off_t size;
	char sizeText[128];
	entry_ref ref;
	node_ref node;
	ptvFileListView* list;
	time_t creationTime;
	time_t modificationTime;
	bool isFolder;
};

class ptvFileListView : public ColumnListView {
public:
	ptvFileListView();
	virtual ~ptvFileListView();

	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MessageReceived(BMessage* message);
	virtual void ColumnWidthChanged(int32 column, float width);
	virtual void SetSortKey(int32 column);
	virtual void SetSortMode(int32 column, CLVSortMode mode);


	// Adds a row for entry when it belongs in the list. The window must be locked.
	void ShowFolderEaner(BEntry* entry, char* name, node_ref& node);
	// The row ShowFolderEaner would add, or NULL; touches no view, so it may run without the lock.
	static ptvFileListItem* MakeItem(ptvFileListView* list, BEntry* entry, const char* name,
		node_ref& node, bool imagesOnly);
	void AddItem(ptvFileListItem* item);
	void UpdateItem(int index, entry_ref* ref, char* name);
	void RemoveItemInside(int index);
	void CleanListContent();
	int FindItemByNode(node_ref& node);
	int FindItemByRef(const entry_ref& ref);
	int NumberOfVisibleRows();
	ptvFileListItem* RowAt(int32 index) const;

	// Shows or hides data column n (0 name, 1 size, 2 modified, 3 created).
	void ShowColumn(int n, bool shown);
	CLVColumn* ColumnNumber(int index) const { return columns[index]; }
	int32 SortKey() const { return sortKey; }
	bool IsDescending() const { return descending; }

	static int TypeCompare(const CLVListItem* a, const CLVListItem* b, int32 column);

	entry_ref currentFolder;
	bool showImagesOnly;
	bool showFoldersFirst;
	bool showColumn[4];

private:
	CLVColumn* columns[5];
	int32 sortKey;
	bool descending;
};

#endif
