// The main browser window: the folder tree on the left and, on the right, the thumbnail grid or the file list,
// under a menu bar. It holds the state of the shown folder, loads folders on a "DirLooper" thread, keeps the
// views current with the node monitor's notifications, and carries out every command of its menus, of the
// grid's pop-up menus and of the lists.
//
// Commands run on the window's own thread with the window locked; so do refs and node-monitor notifications,
// which the application posts here rather than waiting for the lock (the window may be showing a synchronous
// alert). The folder-loading thread and the thumbnail worker lock the window for each change of the views. folderImages has a lock of its own
// (FolderImagesLock), always taken last: main window, then shared picture window, then folderImages.
#ifndef PTV_WINDOW_H
#define PTV_WINDOW_H

#include <Entry.h>
#include <List.h>
#include <Locker.h>
#include <Messenger.h>
#include <OS.h>
#include <Window.h>

#include <atomic>
#include <string>
#include <vector>

class BFilePanel;
class BMenu;
class BMenuBar;
class BMenuItem;
class SplitPane;
class ptvBitmapWorker;
class ptvFileListItem;
class ptvFileListView;
class ptvImageListWindow;
class ptvPictureWindow;
class ptvPluginInterfaceManager;
class ptvTreeView;
class ptvTumbnailView;
class ptvTumbnailWorker;
class ptvWindow;

typedef void (*ptvEntryHandler)(ptvWindow* window, BEntry* entry);

// The window's command codes.
enum {
	PTV_CMD_QUIT = 0x10000,
	PTV_CMD_SHOW_IMAGES_ONLY = 0x10002,
	PTV_CMD_SHOW_TUMBNAILS = 0x10006,
	PTV_CMD_PREFERENCES = 0x10007,
	PTV_CMD_SHOW_FOLDERS_FIRST = 0x10008,
	PTV_CMD_SHOW_FOLDER_VIEW = 0x10014,
	PTV_CMD_SAVE_SETTINGS = 0x10015,
	PTV_CMD_GO_UP = 0x10016,
	PTV_CMD_TOGGLE_COLUMN = 0x10017,
	PTV_CMD_PICK_VIEW_COLOR = 0x10029,
	PTV_CMD_PICK_TUMBNAIL_BACKGROUND = 0x10030,
	PTV_CMD_PICK_TUMBNAIL_HOVER = 0x10031,
	PTV_CMD_SHOW_IMAGELIST = 0x10038,
	PTV_CMD_CAMERA_CONFIG = 0x10053,
	PTV_CMD_SHOW_HIDDEN_FILES = 0x10059,
	PTV_NOTE_VIEW_COLOR = 0x20002,
	PTV_NOTE_TUMBNAIL_BACKGROUND = 0x20003,
	PTV_NOTE_TUMBNAIL_HOVER = 0x20004,
	PTV_NOTE_LOAD_DONE = 0x20005,
	PTV_NOTE_PREFERENCES_CLOSED = 0x20007
};

class ptvWindow : public BWindow {
public:
	ptvWindow();
	virtual ~ptvWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();
	virtual void FrameMoved(BPoint where);
	virtual void FrameResized(float width, float height);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

	void SaveSettings();
	void SetTumbnailSize(int size);
	void ShowAboutBox();

	// Folder loading and live updates.
	static void DefaultOnInvoke(ptvWindow* window, BEntry* entry);
	static void DefaultOnSelect(ptvWindow* window, BEntry* entry);
	static void OnInvoke(ptvWindow* window, BEntry* entry);
	static void OnSelect(ptvWindow* window, BEntry* entry);
	void ReloadFileListView();
	void ReloadTumbnailView();
	static int32 DirLooper(void* request);
	void EntryWasCreated(entry_ref* ref, node_ref* node);
	void EntryWasChanged(entry_ref* ref, node_ref* node, char* name);
	void NodeWasRemoved(node_ref* node);
	// Drops every cell, row and image whose entry the shown folder no longer holds.
	void ReconcileWithFolder();

	// Keyboard navigation of the file list, for the raw key code of a key press.
	void FileListKeyDown(int32 rawChar);
	// The wheel behaviours for a delta at a point in screen coordinates.
	void WheelChanged(float delta, BPoint screenWhere);

	// folderImages is rebuilt by the loading thread; read it only with this lock held.
	BLocker* FolderImagesLock() { return &folderImagesLock; }
	// True while a folder load runs.
	bool IsLoading() const { return dirLooperThread >= 0; }
	BMenuBar* MenuBar() const { return menuBar; }
	// The shared viewer and the image list window, locked, or NULL once they are gone: at the end the
	// application quits them before this window (newer windows first), so they are reached through messengers.
	ptvPictureWindow* LockPictureWindow();
	ptvImageListWindow* LockImageListWindow();
	BMessenger pictureMessenger;
	BMessenger imageListMessenger;
	bool ShowsTumbnails() const { return showTumbnailView; }

	ptvFileListView* fileListView;
	ptvPictureWindow* pictureWindow;
	ptvTumbnailView* tumbnailView;
	BMenuBar* menuBar;
	SplitPane* splitPane;
	bool showFolderMenu;
	bool showTumbnailView;
	bool showFolderView;
	// Names beginning with "." are left out of the tree, the grid and the file list unless this is set.
	bool showHiddenFiles;
	ptvEntryHandler onSelect;
	ptvEntryHandler onInvoke;
	int32 tumbnailWheelBehaviour;
	ptvTumbnailWorker* tumbnailWorker;
	thread_id dirLooperThread;
	BList* folderImages;
	int32 fileOperation;
	ptvImageListWindow* imageListWindow;
	int32 fileListWheelBehaviour;
	int32 invokeBehaviour;
	int32 selectBehaviour;
	ptvPluginInterfaceManager* pluginManager;
	ptvBitmapWorker* bitmapWorker;
	BList watchedNodes;
	ptvTreeView* treeView;

private:
	void BuildMenus();
	void StartLoad(BMessage* request);
	void SwitchPane();
	void ReadBehaviours();
	void StoreSplitPosition();
	void MoveOrCopy(BMessage* message);
	void TrashPopUpEntry();
	void SetColumnShown(int32 column);
	// Opens a colour picker for one of the grid's colours (0x10029, 0x10030, 0x10031).
	void OpenColorPicker(uint32 command);
	void AddToImageList(bool all);
	bool LockForLoader(int32 run);
	// Live updates: the shown folder's path, whether a row's entry is still in it, the row of a name and
	// node, and folderImages following a removal (renamed NULL) or a rename.
	std::string ShownFolderPath();
	bool RowIsListed(ptvFileListItem* row, const std::string& folder);
	int FindRow(const char* name, const node_ref& node);
	void ForgetFolderImages(const node_ref& node, const entry_ref* renamed);
	void CurrentNode(BEntry* entry, node_ref* node);

	BLocker folderImagesLock;
	// The nodes of folderImages, item for item; under folderImagesLock.
	std::vector<node_ref> folderImageNodes;
	// Rows added by creations since the current load started (which may list the same entries again).
	int32 liveRows;
	// The current load's number; a loading thread publishes only while its number is current. Written
	// with the window locked.
	std::atomic<int32> loadRun;
	std::vector<thread_id> loaders;
	entry_ref fileOperationRef;
	bool hasFileOperationRef;
	BFilePanel* savePanel;

	BMenuItem* showImagesOnlyItem;
	BMenuItem* showFoldersFirstItem;
	BMenuItem* columnItems[4];
	BMenuItem* showFolderViewItem;
	BMenuItem* showTumbnailsItem;
	BMenuItem* showHiddenFilesItem;
};

// Moves the entry into the user's trash; an entry of the same name already there is kept.
status_t MoveToTrash(BEntry* entry);

#endif
