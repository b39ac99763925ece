// The thumbnail grid: one cell per image of the shown folder, laid out in fixed-size cells whose column
// count follows the view's width, with its scroll view, status bar, pop-up menus, selection and rubber band.
//
// Lives on the main window's thread; other threads lock that window before calling in. Cells are built off
// the window thread (ShowFolderEaner, on the thumbnail worker or the application thread) and published under
// the window's lock. The view owns its cells and the thumbnail cache.
#ifndef PTV_TUMBNAIL_VIEW_H
#define PTV_TUMBNAIL_VIEW_H

#include <Entry.h>
#include <Font.h>
#include <Path.h>
#include <List.h>
#include <View.h>

#include <atomic>
#include <unordered_map>
#include <vector>

#include "ptvStatusBar.h"
#include "ptvTumbnailItem.h"

class BBitmap;
class BMenu;
class BPopUpMenu;
class BWindow;
class BetterScrollView;
class ptvTumbnailWorker;

// Command codes posted by the grid (handled by the main window).
enum {
	PTV_TUMBNAIL_ADDED = 0x20001,
	PTV_CMD_SHOW_IMAGE = 0x10012,
	PTV_CMD_TUMBNAIL_SIZE = 0x10013,
	PTV_CMD_MOVE_TO_TRASH = 0x10018,
	PTV_CMD_MOVE_TO = 0x10036,
	PTV_CMD_COPY_TO = 0x10037,
	PTV_CMD_ADD_TO_IMAGELIST = 0x10039,
	PTV_CMD_ADD_ALL_TO_IMAGELIST = 0x10044,
	PTV_CMD_SEND_EMAIL = 0x10047,
	PTV_CMD_SHOW_IN_NEW_WINDOW = 0x10051,
	PTV_CMD_OPEN_WITH_PREFERED = 0x10058
};

// Mouse button behaviours.
enum {
	PTV_BEHAVIOUR_NOTHING = 0,
	PTV_BEHAVIOUR_OPEN = 1,
	PTV_BEHAVIOUR_MENU = 2,
	PTV_BEHAVIOUR_DRAG = 3,
	PTV_BEHAVIOUR_SELECT = 4
};

// What a cell needs from its file, found without the window's lock and safe on any thread: the path it shows
// (links followed), the file's stamp taken before decoding, its size text and the thumbnail (owned).
struct ptvTumbnailDecoded {
	ptvTumbnailDecoded() {}
	~ptvTumbnailDecoded();
	ptvTumbnailDecoded(const ptvTumbnailDecoded&) = delete;
	ptvTumbnailDecoded& operator=(const ptvTumbnailDecoded&) = delete;

	bool image = false;
	int size = 0;
	BPath path;
	off_t fileSize = 0;
	bigtime_t fileModified = 0;
	char sizeText[128] = "";
	BBitmap* bitmap = NULL;
	int width = 0;
	int height = 0;
};

// One decoded cell to publish: its decoding, the name to show (NULL: the file's own), its entry and node.
struct ptvTumbnailPublication {
	ptvTumbnailDecoded* decoded;
	const char* name;
	entry_ref ref;
	node_ref node;
};

class ptvTumbnailView : public BView {
public:
	ptvTumbnailView(BRect frame);
	virtual ~ptvTumbnailView();

	virtual void MessageReceived(BMessage* message);
	virtual void Draw(BRect updateRect);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void FrameResized(float width, float height);
	virtual void AttachedToWindow();

	BView* Container() const { return container; }

	// The window that publishes cells and receives notifications even while the grid is not attached.
	void SetMainWindow(BWindow* window) { mainWindow.store(window); }

	// Builds one cell off the window thread and publishes it. With a worker, the cell is dropped unless
	// run is still that worker's current run when the window's lock is taken.
	void ShowFolderEaner(BEntry* entry, char* name, entry_ref& ref, node_ref& node,
		ptvTumbnailWorker* worker = NULL, int32 run = 0);
	// The two halves of ShowFolderEaner. DecodeCell reads the file (any thread, any number at once; size is
	// the grid's thumbnail size); PublishCell builds the cell from it and publishes it, taking the window's
	// lock only for that.
	static void DecodeCell(BEntry* entry, const entry_ref& ref, int size, ptvTumbnailDecoded* decoded);
	void PublishCell(ptvTumbnailDecoded* decoded, char* name, entry_ref& ref, node_ref& node,
		ptvTumbnailWorker* worker, int32 run);
	// Publishes count cells in their order under one lock of the window (each checked as PublishCell does).
	void PublishCells(const ptvTumbnailPublication* cells, int count, ptvTumbnailWorker* worker, int32 run);
	void AddedItem(int index);
	void UpdateTumbnail(int index, entry_ref* ref, char* name);
	void RemovedTumbnail(int index);
	void CleanContents();
	int FindTumbnailByNode(node_ref& node);
	// The cell of exactly this entry (folder, name and node), or -1; every cell of a node (hard links give
	// one node several names), in grid order.
	int FindTumbnail(const entry_ref& ref, const node_ref& node);
	std::vector<int> FindTumbnailsByNode(const node_ref& node);
	// Sets the status text to the number of cells.
	void ShowCount();

	void SetTumbnailSize(int size);
	int TumbnailSize() const { return tumbnailSize; }
	void SetStatusLabel(const char* text);
	const char* StatusLabel() const;
	void UpdateScrollbars();

	void SetTumbnailBackgroundColor(rgb_color color) { tumbnailBackground = color; }
	void SetTumbnailHoverColor(rgb_color color) { tumbnailHover = color; }
	rgb_color TumbnailBackgroundColor() const { return tumbnailBackground; }
	rgb_color TumbnailHoverColor() const { return tumbnailHover; }

	void SetLeftMouseButtonBehaviour(int behaviour) { leftButtonBehaviour = behaviour; }
	void SetMiddleMouseButtonBehaviour(int behaviour) { middleButtonBehaviour = behaviour; }
	void SetRightMouseButtonBehaviour(int behaviour) { rightButtonBehaviour = behaviour; }
	void SetDoubleMouseButtonBehaviour(int behaviour) { doubleButtonBehaviour = behaviour; }

	// Geometry: the cell origin of an index, its invalidation rectangle, its box, and the hit test
	// (the index of the entry whose box holds the point, or -1).
	BPoint CellOrigin(int index) const;
	BRect CellRect(int index) const;
	BRect CellBox(int index) const;
	int HitTest(BPoint where) const;
	int Columns() const { return columns; }

	// State read by the main window's commands; all with the window locked.
	int32 CountEntries() const { return entries.CountItems(); }
	ptvTumbnailItem* EntryAt(int32 index) const
		{ return static_cast<ptvTumbnailItem*>(entries.ItemAt(index)); }
	BList* Selection() const { return selection; }
	bool IsSelected(ptvTumbnailItem* item) const { return selection->HasItem(item); }
	ptvTumbnailItem* PopUpEntry() const { return popUpEntry; }
	int32 PopUpIndex() const { return popUpIndex; }
	// The three pop-up menus (0 item, 1 selection, 2 empty space) and their "Thumbnail Size" submenus.
	BPopUpMenu* PopUpMenu(int which) const { return popUpMenus[which]; }
	BMenu* TumbnailSizeMenu(int which) const { return sizeMenus[which]; }
	BRect RubberBand() const { return band; }

private:
	void BuildPopUpMenus();
	BPopUpMenu* BuildMenu(const char* name, int which);
	void RunMenu(BPopUpMenu* menu, BPoint where);
	bool ButtonHas(int behaviour, uint32 buttons) const;
	void OpenEntry(ptvTumbnailItem* item);
	void StrokeBand();
	// Keyboard: moves the focused cell to index, selecting it alone or, extending, the range from the anchor.
	void MoveCursorTo(int index, bool extend);
	void ScrollToCell(int index);
	BWindow* PublishingWindow() const;
	void ForgetEntry(ptvTumbnailItem* item);
	void TakeContents(ptvTumbnailItem* cell, ptvTumbnailItem* fresh);
	// The cell a decoding makes (it takes the thumbnail), or NULL for a file that is no image.
	ptvTumbnailItem* PrepareCell(const ptvTumbnailPublication& cell);
	// Publishes item (owned) with the window locked, unless its run or size is stale or its entry is gone.
	void PublishLocked(ptvTumbnailItem* item, const ptvTumbnailPublication& cell, BWindow* window,
		ptvTumbnailWorker* worker, int32 run);
	void FreeEntries();

	BList entries;
	// The cells by inode, for the live updates' lookups in large folders.
	std::unordered_multimap<ino_t, ptvTumbnailItem*> cellsByNode;
	BList* selection;
	// The cell the keyboard works on and the one a Shift range starts at (NULL: none yet); cleared with
	// the entry, as the pop-up entry is.
	ptvTumbnailItem* cursorEntry;
	ptvTumbnailItem* anchorEntry;
	// Written on the window's thread; the worker reads it without the lock to lay out a cell it builds.
	std::atomic<int> tumbnailSize;
	int columns;
	int lastColumns;
	BetterScrollView* scrollView;
	ptvStatusBar* statusBar;
	ptvStatusBarView* container;
	rgb_color tumbnailBackground;
	rgb_color tumbnailHover;
	rgb_color viewColor;
	BFont measureFont;
	std::atomic<BWindow*> mainWindow;

	int32 leftButtonBehaviour;
	int32 middleButtonBehaviour;
	int32 rightButtonBehaviour;
	int32 doubleButtonBehaviour;
	ptvTumbnailItem* lastClicked;
	ptvTumbnailItem* popUpEntry;
	int32 popUpIndex;
	bool bandPending;
	bool bandActive;
	bool bandSubtract;
	BPoint bandAnchor;
	BRect band;
	BPopUpMenu* popUpMenus[3];
	BMenu* sizeMenus[3];
};

#endif
