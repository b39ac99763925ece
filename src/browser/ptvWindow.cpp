// The main window: construction, menus, commands, keys and wheel. Folder loading and live updates are in
// ptvWindowLoading.cpp, moving files in ptvWindowFiles.cpp.
#include "ptvWindow.h"

#include "ptvApplication.h"
#include "ptvBDCPInterface.h"
#include "ptvBitmapWorker.h"
#include "ptvCameraConfigWindow.h"
#include "ptvBrowserSettings.h"
#include "ptvFileListView.h"
#include "ptvImageListWindow.h"
#include "ptvPluginInterface.h"
#include "ptvTreeView.h"
#include "ptvTumbnailView.h"
#include "ptvTumbnailWorker.h"
#include "TumbnailCache.h"
#include "ptvBigPicture.h"
#include "ptvPictureWindow.h"
#include "ptvPreferencesWindow.h"
#include "ptvSendEmailWindow.h"

#include <Message.h>
#include <Alert.h>
#include <CLVContainerView.h>
#include <Application.h>
#include <Autolock.h>
#include <FilePanel.h>
#include <FindDirectory.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <MessageQueue.h>
#include <NodeMonitor.h>
#include <Path.h>
#include <Roster.h>
#include <Screen.h>
#include <ScrollBar.h>
#include <SplitPane.h>

#include <stdio.h>
#include <string.h>

#include <cmath>

namespace {

// Indexed by the "index" value of PTV_CMD_TUMBNAIL_SIZE, whose handler accepts 0 to 5. If the
// number of sizes changes, that range check has to change with it. Index 3 gives size 100.
const int kTumbnailSizes[] = {25, 50, 75, 100, 150, 200};
// In column order: SetColumnShown picks the key by column number, so this order has to match the
// items of the columns menu in BuildMenus.
const char* kColumnKeys[4] = {"ptvWindow::ShowNameColumn", "ptvWindow::ShowSizeColumn",
	"ptvWindow::ShowModifiedTimeColumn", "ptvWindow::ShowCreatedTimeColumn"};

// Scrolls a view vertically through its scroll bar, so that the scroll range limits the move.
void
ScrollVertically(BView* view, float delta)
{
	if (view == NULL || delta == 0)
		return;
	// The bar clamps SetValue to its range, so a wheel turn at the end of the content stops there.
	// A view without a vertical bar is moved directly, without that limit.
	if (BScrollBar* bar = view->ScrollBar(B_VERTICAL))
		bar->SetValue(bar->Value() + delta);
	else
		view->ScrollBy(0, delta);
}

// The stored frame, where it is sound: finite, within the window's size limits, and meeting a screen by enough
// to grab the window. Each value that is not falls back to its default (a NaN or a huge size would overflow
// the geometry, and a window off every screen cannot be reached).
BRect
StoredFrame()
{
	const float kMinVisible = 40;
	float x = ptv_setting_float("ptvWindow::WindowFrame::x", 100);
	float y = ptv_setting_float("ptvWindow::WindowFrame::y", 100);
	float w = ptv_setting_float("ptvWindow::WindowFrame::w", 600);
	float h = ptv_setting_float("ptvWindow::WindowFrame::h", 400);
	// NaN compares false with everything, so the two range tests alone would let it through; hence
	// isfinite. The limits are those the constructor gives to SetSizeLimits, and the two places
	// have to agree.
	if (!std::isfinite(w) || w < 400 || w > 4000)
		w = 600;
	if (!std::isfinite(h) || h < 200 || h > 4000)
		h = 400;
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	bool placed = std::isfinite(x) && std::isfinite(y);
	if (placed && screen.IsValid()) {
		// The size is settled before this point because the overlap depends on it. On a screen
		// from 0 to 1023, x = 1000 and w = 600 leave 1000 to 1023, a width of 23, which is below
		// 40, so the position is rejected. Without an overlap the intersection is an invalid
		// rectangle, which IsValid catches.
		BRect shown = BRect(x, y, x + w, y + h) & screen;
		placed = shown.IsValid() && shown.Width() >= kMinVisible && shown.Height() >= kMinVisible;
	}
	// x and y fall back together, even if one of them was usable. The size is kept.
	if (!placed) {
		x = 100;
		y = 100;
	}
	return BRect(x, y, x + w, y + h);
}

// Whether a point in screen coordinates lies in the view. A view that is not attached has no
// window to convert through, so the pane that is switched out gives false.
bool
ContainsScreenPoint(BView* view, BPoint screenWhere)
{
	if (view == NULL || view->Window() == NULL)
		return false;
	return view->ConvertToScreen(view->Bounds()).Contains(screenWhere);
}

}	// namespace

// #pragma mark - construction

ptvWindow::ptvWindow()
	:
	BWindow(BRect(100, 100, 200, 200), "Pictavo", B_DOCUMENT_WINDOW, B_WILL_ACCEPT_FIRST_CLICK,
		B_CURRENT_WORKSPACE),
	fileListView(NULL),
	pictureWindow(NULL),
	tumbnailView(NULL),
	menuBar(NULL),
	splitPane(NULL),
	showFolderMenu(false),
	showTumbnailView(true),
	showFolderView(false),
	showHiddenFiles(false),
	onSelect(NULL),
	onInvoke(NULL),
	tumbnailWheelBehaviour(1),
	tumbnailWorker(NULL),
	dirLooperThread(-1),
	folderImages(NULL),
	fileOperation(0),
	imageListWindow(NULL),
	fileListWheelBehaviour(1),
	invokeBehaviour(2),
	selectBehaviour(0),
	pluginManager(NULL),
	bitmapWorker(NULL),
	treeView(NULL),
	folderImagesLock("folderImages"),
	liveRows(0),
	loadRun(0),
	hasFileOperationRef(false),
	savePanel(NULL)
{
	pluginManager = new ptvPluginInterfaceManager();
	pluginManager->LoadPlugins(NULL);
	// The pointer is not kept here. The next two lines and the destructor reach the object through
	// the global BDCPInterface, which must be set by the time this line is done.
	new ptvBDCPInterface();
	BDCPInterface->LoadAll();
	BDCPInterface->LoadDefCams();

	// These flags are read before BuildMenus, which takes its check marks from them.
	showFolderMenu = ptv_setting_bool("ptvWindow::ShowFolderMenu", false);
	showFolderView = ptv_setting_bool("ptvWindow::ShowFolderView", false);
	showTumbnailView = ptv_setting_bool("ptvWindow::ShowTumbnailView", true);
	showHiddenFiles = ptv_setting_bool("ptvWindow::ShowHiddenFiles", false);
	ReadBehaviours();
	// Exactly one of the two panes may be shown; SwitchPane and the destructor treat the flags as
	// opposites. Stored values that are both false or both true end up as the thumbnail view.
	if (!showFolderView && !showTumbnailView)
		showTumbnailView = true;
	if (showFolderView && showTumbnailView)
		showFolderView = false;

	BRect stored = StoredFrame();
	MoveTo(stored.LeftTop());
	ResizeTo(stored.Width(), stored.Height());
	// The window is a titled one while its views are put in place and becomes a document window
	// again just before Show. SwitchPane does the same when it brings in the thumbnail pane.
	SetType(B_TITLED_WINDOW);

	// The views come before BuildMenus, which reads the list's display options for its check
	// marks, and before the thumbnail worker, which is given its view.
	fileListView = new ptvFileListView();
	tumbnailView = new ptvTumbnailView(Bounds());
	tumbnailView->SetMainWindow(this);
	treeView = new ptvTreeView();
	tumbnailWorker = new ptvTumbnailWorker(tumbnailView);
	folderImages = new BList(20);
	BuildMenus();
	AddChild(menuBar);

	onInvoke = DefaultOnInvoke;
	onSelect = DefaultOnSelect;
	SetSizeLimits(400, 4000, 200, 4000);

	BRect frame = Bounds();
	// Rectangles include their last row, so a menu bar with a bottom of 18 makes the split pane
	// start at 19.
	frame.top = menuBar->Bounds().bottom + 1;
	// The split pane gets just the container of the shown pane. The other one stays detached, and
	// SwitchPane exchanges them.
	splitPane = new SplitPane(frame, treeView->Container(),
		showTumbnailView ? tumbnailView->Container() : fileListView->Container(), B_FOLLOW_ALL_SIDES);
	// The default stays in place when there is no application object or the stored point is
	// rejected below. A bar beyond 4000 would lie outside the largest size the window can take.
	BPoint barPosition(250, 250);
	if (ptvApplication* app = ptv_app())
		app->GetSettingPoint("split:pos", &barPosition);
	if (!std::isfinite(barPosition.x) || !std::isfinite(barPosition.y) || barPosition.x < 0 || barPosition.y < 0
		|| barPosition.x > 4000 || barPosition.y > 4000)
		barPosition = BPoint(250, 250);
	splitPane->SetBarPosition(barPosition);
	splitPane->SetMinSizeOne(BPoint(200, 200));
	splitPane->SetMinSizeTwo(BPoint(200, 200));
	AddChild(splitPane);

	// Made before the first folder is opened below, because the loading threads decode through it.
	bitmapWorker = new ptvBitmapWorker();

	// A start place that is not a folder (a file, a link to one, a device) would show an empty window.
	BEntry start(ptv_setting_string("ptvWindow::DefaultPlace", ""), true);
	if (start.InitCheck() != B_OK || !start.Exists() || !start.IsDirectory()) {
		// Links are followed in the test above, so a link to a folder passes as a start place.
		// Everything else, including an empty setting that leads to no folder, is replaced by the
		// user's home folder.
		BPath home;
		find_directory(B_USER_DIRECTORY, &home);
		start.SetTo(home.Path(), false);
	}
	// This shows the folder in the panes, while the GoTo below opens the tree at the same place.
	// GoTo needs the window's lock, which the constructing thread holds until the first Show.
	onInvoke(this, &start);
	entry_ref startRef;
	if (start.GetRef(&startRef) == B_OK)
		treeView->GoTo(startRef);

	pictureWindow = new ptvPictureWindow(this, false);
	// The messenger is made while the window certainly exists. Later the raw pointer is used only
	// after the messenger has locked its target, since the window may have been closed in between.
	pictureMessenger = BMessenger(pictureWindow);
	imageListWindow = new ptvImageListWindow(this);
	imageListMessenger = BMessenger(imageListWindow);
	if (imageListWindow->Lock()) {
		imageListWindow->MoveTo(100, 100);
		imageListWindow->Unlock();
	}

	SetType(B_DOCUMENT_WINDOW);
	// The first Show starts the message loop, so it comes last: from here on messages may arrive,
	// and they use the members set above.
	Show();
}

// Runs with the window's lock held. Threads are stopped before the lists they work on are freed,
// and rows are deleted before their views. The menu bar, the split pane and the pane inside it are
// children of the window and go with BWindow.
ptvWindow::~ptvWindow()
{
	// The image list window hands the loader's plug-ins and this window's handlers around: it goes first.
	// Usually the application has quit it already (newer windows quit first), so it is reached through a
	// messenger made while it surely lived.
	if (imageListWindow != NULL && imageListMessenger.LockTarget())
		imageListWindow->Quit();
	// Quit is called on a locked window and destroys it together with its lock, which is why no
	// Unlock follows. If the messenger could not lock its target, the window is already gone.
	imageListWindow = NULL;
	delete pluginManager;
	pluginManager = NULL;
	// No thread may outlive what it touches: the loading threads and the worker are stopped and waited for.
	// They wait for the window's lock (held here) unless asked to stop, and give up once their run is stale.
	loadRun++;
	if (dirLooperThread >= 0)
		kill_thread(dirLooperThread);
	// A thread that has already ended does not hold this up: wait_for_thread then returns at once.
	for (thread_id id : loaders) {
		status_t result;
		wait_for_thread(id, &result);
	}
	dirLooperThread = -1;
	delete tumbnailWorker;
	tumbnailWorker = NULL;
	// Only now that no loading or thumbnail thread runs: they decode through it.
	// The worker's interface has no virtual destructor by design; it is deleted as the class it is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
	delete bitmapWorker;
#pragma GCC diagnostic pop

	{
		// The list owns its refs, so they are freed one by one before it. The block ends the
		// lock's scope here, before the rest of the teardown.
		BAutolock locker(folderImagesLock);
		for (int32 i = 0; i < folderImages->CountItems(); i++)
			delete static_cast<entry_ref*>(folderImages->ItemAt(i));
		delete folderImages;
		folderImages = NULL;
	}
	for (int32 i = 0; i < watchedNodes.CountItems(); i++) {
		node_ref* node = static_cast<node_ref*>(watchedNodes.ItemAt(i));
		// The node monitor identifies a watch by its target as well as its node, so the
		// application's messenger has to be named here.
		watch_node(node, B_STOP_WATCHING, be_app_messenger);
		delete node;
	}
	watchedNodes.MakeEmpty();
	delete savePanel;
	// The manager clears BDCPInterface as it goes.
	delete BDCPInterface;

	// Rows go before the views: a list emptied while its container is destroyed would call into it.
	fileListView->CleanListContent();
	// This order is fixed: an expansion thread works on a row of the tree, so the rows may go only
	// when the threads have ended.
	treeView->StopExpansions();
	treeView->DeleteAllRows();
	// The pane that is not shown is not attached, so the window would not delete it.
	if (showTumbnailView)
		delete fileListView->Container();
	else
		delete tumbnailView->Container();
}

// Builds the menu bar, which the constructor then attaches. No targets are set, so the items send
// their commands to the window that holds them, and these arrive in MessageReceived. Items whose
// check marks change later are kept in members.
void
ptvWindow::BuildMenus()
{
	menuBar = new BMenuBar(Bounds(), "menu_bar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);

	BMenu* file = new BMenu(ptv_text(1, "File"));
	file->AddItem(new BMenuItem(ptv_text(0, "Save Settings"), new BMessage(PTV_CMD_SAVE_SETTINGS), 'G'));
	file->AddItem(new BMenuItem(ptv_text(2, "Preferences"), new BMessage(PTV_CMD_PREFERENCES), 'P'));
	file->AddItem(new BMenuItem(ptv_text(127, "Cameras..."), new BMessage(PTV_CMD_CAMERA_CONFIG)));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem(ptv_text(3, "Show ImageList Window"), new BMessage(PTV_CMD_SHOW_IMAGELIST),
		'I'));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem(ptv_text(5, "About"), new BMessage(B_ABOUT_REQUESTED), 'A'));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem(ptv_text(6, "Quit"), new BMessage(PTV_CMD_QUIT), 'Q'));
	menuBar->AddItem(file);

	BMenu* view = new BMenu(ptv_text(7, "View"));
	BMenu* folderView = new BMenu(ptv_text(112, "FolderView"));
	showImagesOnlyItem = new BMenuItem(ptv_text(8, "Show Images Only"), new BMessage(PTV_CMD_SHOW_IMAGES_ONLY),
		'O');
	showImagesOnlyItem->SetMarked(fileListView->showImagesOnly);
	folderView->AddItem(showImagesOnlyItem);
	showFoldersFirstItem = new BMenuItem(ptv_text(9, "Show Folders First"),
		new BMessage(PTV_CMD_SHOW_FOLDERS_FIRST), 'F');
	showFoldersFirstItem->SetMarked(fileListView->showFoldersFirst);
	folderView->AddItem(showFoldersFirstItem);
	folderView->AddSeparatorItem();
	BMenu* columns = new BMenu(ptv_text(16, "FolderView Columns"));
	const char* columnLabels[4] = {ptv_text(17, "Name"), ptv_text(18, "Size"), ptv_text(19, "Modified"),
		ptv_text(20, "Created")};
	for (int i = 0; i < 4; i++) {
		// The four items share one command. BMenuItem adds its position in the menu as "index"
		// when it is chosen, and the handler uses that as the column number. A separator or a new
		// item placed in between would shift the columns.
		columnItems[i] = new BMenuItem(columnLabels[i], new BMessage(PTV_CMD_TOGGLE_COLUMN));
		columnItems[i]->SetMarked(fileListView->showColumn[i]);
		columns->AddItem(columnItems[i]);
	}
	folderView->AddItem(columns);
	view->AddItem(folderView);
	view->AddSeparatorItem();
	showFolderViewItem = new BMenuItem(ptv_text(12, "Show Folder View"), new BMessage(PTV_CMD_SHOW_FOLDER_VIEW),
		'V');
	showFolderViewItem->SetMarked(showFolderView);
	view->AddItem(showFolderViewItem);
	showTumbnailsItem = new BMenuItem(ptv_text(14, "Show Thumbnails"), new BMessage(PTV_CMD_SHOW_TUMBNAILS),
		'T');
	showTumbnailsItem->SetMarked(showTumbnailView);
	view->AddItem(showTumbnailsItem);
	view->AddSeparatorItem();
	showHiddenFilesItem = new BMenuItem(ptv_text(150, "Show Hidden Files"),
		new BMessage(PTV_CMD_SHOW_HIDDEN_FILES), 'H');
	showHiddenFilesItem->SetMarked(showHiddenFiles);
	view->AddItem(showHiddenFilesItem);
	menuBar->AddItem(view);
}

void
ptvWindow::ReadBehaviours()
{
	// Called by the constructor and again when the preferences window closes, so changed
	// behaviours apply without a restart.
	tumbnailWheelBehaviour = ptv_setting_int("ptvTumbnailView::TumbnailViewWheelMouseBehaviour", 1);
	fileListWheelBehaviour = ptv_setting_int("ptvFileListView::FileListViewWheelMouseBehaviour", 1);
	invokeBehaviour = ptv_setting_int("ptvFileListView::invokeBehaviour", 2);
	selectBehaviour = ptv_setting_int("ptvFileListView::selectBehaviour", 0);
}

// #pragma mark - window hooks

bool
ptvWindow::QuitRequested()
{
	// Stored here, while the split pane still exists to be asked for its bar position.
	StoreSplitPosition();
	// The main window goes last: the application quits the viewers and dialogs first (they reach this
	// window, and effects run in add-ons it unloads), then asks again.
	ptvApplication* app = ptv_app();
	if (app != NULL && app->quitting)
		return true;
	// A first request to close ends here with false: the window stays, and the application is
	// asked to quit. When it comes back with quitting set, the test above lets the window go.
	// Without a ptvApplication nobody would ask again, so the window closes at once.
	be_app->PostMessage(B_QUIT_REQUESTED);
	return app == NULL;
}

void
ptvWindow::StoreSplitPosition()
{
	if (splitPane == NULL)
		return;
	if (ptvApplication* app = ptv_app())
		app->SetSettingPoint("split:pos", splitPane->GetBarPosition());
}

void
ptvWindow::SaveSettings()
{
	// The bar position has to be fetched before saving, because no hook reports it. The window
	// frame is recorded as it changes, in FrameMoved and FrameResized.
	StoreSplitPosition();
	if (ptvApplication* app = ptv_app())
		app->SaveSettings();
}

void
ptvWindow::FrameMoved(BPoint where)
{
	ptv_set_setting_float("ptvWindow::WindowFrame::x", where.x);
	ptv_set_setting_float("ptvWindow::WindowFrame::y", where.y);
}

void
ptvWindow::FrameResized(float width, float height)
{
	ptv_set_setting_float("ptvWindow::WindowFrame::w", width);
	ptv_set_setting_float("ptvWindow::WindowFrame::h", height);
	// The size is recorded even before there is anything to lay out.
	if (menuBar == NULL || splitPane == NULL)
		return;
	// m is one less than the number of rows the bar covers. With a bar from 0 to 18 and a window
	// height of 400, m is 18, the pane starts at 19 and gets a height of 381, so it ends at 400.
	float m = menuBar->Bounds().bottom - menuBar->Bounds().top;
	splitPane->MoveTo(0, m + 1);
	splitPane->ResizeTo(width, height - m - 1);
}

void
ptvWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	// The wheel belongs to the window whichever view is under the pointer: the behaviours depend on the
	// pane and on the settings.
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		// Handed straight to MessageReceived, so the view under the pointer does not get to scroll
		// a second time.
		MessageReceived(message);
		return;
	}
	// Keys without a view that wants them (no focus, or the splitter, which hands keys on to the window)
	// navigate the file list.
	if (message->what == B_KEY_DOWN && (CurrentFocus() == NULL || CurrentFocus() == splitPane)) {
		int32 modifierKeys = 0;
		message->FindInt32("modifiers", &modifierKeys);
		// Combinations with the Command key go on to BWindow, which looks up the menu shortcuts.
		// Taken here, they would be lost whenever no view has the focus.
		if ((modifierKeys & B_COMMAND_KEY) == 0) {
			MessageReceived(message);
			return;
		}
	}
	BWindow::DispatchMessage(message, handler);
}

void
ptvWindow::SetTumbnailSize(int size)
{
	// The size is set even while the thumbnail pane is hidden. The reload can then wait, since
	// SwitchPane reloads the pane when it brings it back.
	tumbnailView->SetTumbnailSize(size);
	if (showTumbnailView)
		ReloadTumbnailView();
}

void
ptvWindow::ShowAboutBox()
{
	char text[4096];
	snprintf(text, sizeof(text), "Pictavo v0.4.5\n\nWritten by the Pictavo developers.\n\n%s",
		ptv_text(30, "Thanks to everyone who tested, translated and sent ideas, and to the authors of the "
			"ColumnListView and SplitPane view kits."));
	BAlert* alert = new BAlert(ptv_text(29, "About..."), text, ptv_text(31, "Yeah.. right"), NULL, NULL,
		B_WIDTH_AS_USUAL, B_INFO_ALERT);
	// Go without an invoker waits until the alert is closed, and the alert deletes itself
	// afterwards. Until then this window handles no further messages.
	alert->Go();
}

// #pragma mark - commands

void
ptvWindow::SwitchPane()
{
	// The order matters: the first line takes the old value before the second one flips it. Both
	// view commands come here, and both toggle, whichever item was chosen.
	showFolderView = showTumbnailView;
	showTumbnailView = !showTumbnailView;
	ptv_set_setting_bool("ptvWindow::ShowFolderView", showFolderView);
	ptv_set_setting_bool("ptvWindow::ShowTumbnailView", showTumbnailView);
	showFolderViewItem->SetMarked(showFolderView);
	showTumbnailsItem->SetMarked(showTumbnailView);
	if (showTumbnailView) {
		SetType(B_TITLED_WINDOW);
		// RemoveChild detaches the container without deleting it, so it is there for the next
		// switch. The pane coming in is reloaded because its content may be out of date.
		splitPane->RemoveChild(fileListView->Container());
		splitPane->AddChildTwo(tumbnailView->Container());
		ReloadTumbnailView();
		SetType(B_DOCUMENT_WINDOW);
	} else {
		splitPane->RemoveChild(tumbnailView->Container());
		splitPane->AddChildTwo(fileListView->Container());
		ReloadFileListView();
	}
	splitPane->Update();
}

// Returns the viewer locked, or NULL if it is gone. A caller that gets a window has to unlock it.
ptvPictureWindow*
ptvWindow::LockPictureWindow()
{
	return pictureWindow != NULL && pictureMessenger.LockTarget() ? pictureWindow : NULL;
}

// Follows the same rule as LockPictureWindow: the caller unlocks what it gets.
ptvImageListWindow*
ptvWindow::LockImageListWindow()
{
	return imageListWindow != NULL && imageListMessenger.LockTarget() ? imageListWindow : NULL;
}

void
ptvWindow::AddToImageList(bool all)
{
	// Locked once for the whole batch (AddRef locks again, which the same thread may).
	ptvImageListWindow* list = LockImageListWindow();
	if (list == NULL)
		return;
	// With fewer than two selected items, the thumbnail the pop-up menu was opened on counts, not
	// the selection. From two on, the whole selection is added.
	BList* selection = tumbnailView->Selection();
	if (all) {
		for (int32 i = 0; i < tumbnailView->CountEntries(); i++)
			list->AddRef(&tumbnailView->EntryAt(i)->ref);
	} else if (selection == NULL || selection->CountItems() < 2) {
		if (ptvTumbnailItem* item = tumbnailView->PopUpEntry())
			list->AddRef(&item->ref);
	} else {
		for (int32 i = 0; i < selection->CountItems(); i++)
			list->AddRef(&static_cast<ptvTumbnailItem*>(selection->ItemAt(i))->ref);
	}
	list->Unlock();
}

void
ptvWindow::SetColumnShown(int32 column)
{
	// The number comes from a message, and it indexes three arrays of four entries below.
	if (column < 0 || column > 3)
		return;
	// The list's own state decides the new one. View, check mark and stored setting are then
	// changed together, so that they agree after a restart too.
	bool shown = !fileListView->showColumn[column];
	fileListView->ShowColumn(column, shown);
	columnItems[column]->SetMarked(shown);
	ptv_set_setting_bool(kColumnKeys[column], shown);
}

void
ptvWindow::FileListKeyDown(int32 rawChar)
{
	// The keys act on the file list, which is out of sight while the thumbnails are shown.
	if (!showFolderView)
		return;
	// Without a selection this is negative. Arrow down then gives row 0, and arrow up does
	// nothing.
	int32 s = fileListView->CurrentSelection(0);
	int32 r = fileListView->NumberOfVisibleRows();
	int32 n = fileListView->CountItems();
	bool changed = false;
	switch (rawChar) {
		case B_ENTER:
			fileListView->Invoke();
			fileListView->ScrollToSelection();
			return;
		case B_PAGE_UP:
			// Stops at the first row: with 10 visible rows, row 12 leads to 2 and row 7 leads to
			// 0.
			s = s - r < 1 ? 0 : s - r;
			changed = true;
			break;
		case B_PAGE_DOWN:
			// Stops at the last row: with 30 rows and 10 visible, row 25 leads to 29. In an empty
			// list n - 1 is -1, which the range check after the switch drops.
			s = s + r < n ? s + r : n - 1;
			changed = true;
			break;
		case B_UP_ARROW:
			if (s >= 1) {
				s--;
				changed = true;
			}
			break;
		case B_DOWN_ARROW:
			if (s + 1 < n) {
				s++;
				changed = true;
			}
			break;
		default:
			break;
	}
	if (changed && s >= 0 && s < n)
		fileListView->Select(s, false);
	fileListView->ScrollToSelection();
}

void
ptvWindow::WheelChanged(float dy, BPoint p)
{
	// The point is in screen coordinates. The tree is tested first and scrolls 20 pixels per wheel
	// step, whichever pane is shown beside it.
	if (ContainsScreenPoint(treeView->Container(), p)) {
		ScrollVertically(treeView, 20 * dy);
		return;
	}
	if (showFolderView && ContainsScreenPoint(fileListView->Container(), p)) {
		switch (fileListWheelBehaviour) {
			case 1:
				ScrollVertically(fileListView, 20 * dy);
				break;
			case 2:
				// One wheel step moves by the visible height, a whole page.
				ScrollVertically(fileListView, dy * fileListView->Bounds().Height());
				break;
			case 3: {
				int32 n = fileListView->CountItems();
				// An empty list has no row to clamp to; the limit n - 1 below would be -1.
				if (n == 0)
					break;
				// Here the wheel moves the selection instead of the view. With 10 rows, row 8
				// selected and dy = 3, the sum 11 is cut back to row 9.
				int32 s = fileListView->CurrentSelection(0) + static_cast<int32>(dy);
				if (s < 0)
					s = 0;
				if (s > n - 1)
					s = n - 1;
				fileListView->Select(s, false);
				fileListView->ScrollToSelection();
				break;
			}
			default:
				break;
		}
		return;
	}
	// No pointer test here: while thumbnails are shown, a turn anywhere outside the tree scrolls
	// them.
	if (showTumbnailView) {
		switch (tumbnailWheelBehaviour) {
			case 1:
				// The distance grows with the thumbnail size: at size 100 one step moves 152
				// pixels.
				ScrollVertically(tumbnailView, dy * (tumbnailView->TumbnailSize() + 52));
				break;
			case 2:
				ScrollVertically(tumbnailView, dy * tumbnailView->Bounds().Height());
				break;
			default:
				break;
		}
	}
}

// Runs on the window's thread with the window locked, so the handlers may touch the views
// directly. Other windows have locks of their own, which are taken through LockPictureWindow and
// LockImageListWindow.
void
ptvWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case PTV_CMD_QUIT:
			// The result is not needed: the window goes later, when the application quits.
			QuitRequested();
			break;
		case PTV_CMD_SHOW_IMAGES_ONLY:
			fileListView->showImagesOnly = !fileListView->showImagesOnly;
			showImagesOnlyItem->SetMarked(fileListView->showImagesOnly);
			ptv_set_setting_bool("ptvWindow::ShowImagesOnly", fileListView->showImagesOnly);
			ReloadFileListView();
			break;
		case PTV_CMD_SHOW_TUMBNAILS:
		case PTV_CMD_SHOW_FOLDER_VIEW:
			SwitchPane();
			break;
		case PTV_CMD_PREFERENCES:
			new ptvPreferencesWindow(this);
			break;
		case PTV_CMD_SHOW_HIDDEN_FILES: {
			showHiddenFiles = !showHiddenFiles;
			showHiddenFilesItem->SetMarked(showHiddenFiles);
			ptv_set_setting_bool("ptvWindow::ShowHiddenFiles", showHiddenFiles);
			treeView->SetShowHidden(showHiddenFiles);
			// Both views and the viewer's list follow: the folder is read again.
			BMessage* request = new BMessage(static_cast<uint32>(0));
			// The request names this window and the folder already shown, so the load repeats the
			// current folder under the new setting. It is not deleted here but handed to
			// StartLoad.
			request->AddPointer("ptvWindow", this);
			request->AddRef("refs", &fileListView->currentFolder);
			StartLoad(request);
			break;
		}
		case PTV_CMD_SHOW_FOLDERS_FIRST:
			fileListView->showFoldersFirst = !fileListView->showFoldersFirst;
			showFoldersFirstItem->SetMarked(fileListView->showFoldersFirst);
			ptv_set_setting_bool("ptvWindow::ShowFoldersFirst", fileListView->showFoldersFirst);
			ReloadFileListView();
			break;
		case PTV_CMD_SHOW_IMAGE:
		{
			ptvTumbnailItem* item = tumbnailView->PopUpEntry();
			// The viewer is locked only when there is an item to show, so the early break below
			// leaves no lock behind.
			ptvPictureWindow* viewer = item != NULL ? LockPictureWindow() : NULL;
			if (viewer == NULL)
				break;
			BEntry entry(&item->ref);
			viewer->ShowEntry(&entry);
			viewer->Unlock();
			break;
		}
		case PTV_CMD_TUMBNAIL_SIZE: {
			int32 index = -1;
			message->FindInt32("index", &index);
			if (index < 0 || index > 5)
				break;
			// The view has three copies of the size menu, and their marks are kept in step
			// whichever one was used.
			for (int which = 0; which < 3; which++) {
				BMenu* sizes = tumbnailView->TumbnailSizeMenu(which);
				for (int32 i = 0; i < sizes->CountItems(); i++)
					sizes->ItemAt(i)->SetMarked(i == index);
			}
			SetTumbnailSize(kTumbnailSizes[index]);
			break;
		}
		case PTV_CMD_SAVE_SETTINGS:
			SaveSettings();
			break;
		case PTV_CMD_GO_UP: {
			int32 levels = -1;
			message->FindInt32("index", &levels);
			BPath path;
			BEntry shown(&fileListView->currentFolder, false);
			if (shown.GetPath(&path) != B_OK)
				break;
			// Index 0 is the direct parent: from /boot/home/pictures, index 1 leads to /boot. At
			// the root GetParent fails and the path stays there. Without an index the loop does
			// not run, and the current folder is opened again.
			for (int32 i = 0; i <= levels; i++) {
				BPath parent;
				if (path.GetParent(&parent) != B_OK)
					break;
				path = parent;
			}
			BEntry folder(path.Path(), false);
			if (onInvoke != NULL)
				onInvoke(this, &folder);
			break;
		}
		case PTV_CMD_TOGGLE_COLUMN: {
			int32 index = -1;
			if (message->FindInt32("index", &index) == B_OK)
				SetColumnShown(index);
			break;
		}
		case PTV_CMD_MOVE_TO_TRASH:
			TrashPopUpEntry();
			break;
		case PTV_CMD_PICK_VIEW_COLOR:
		case PTV_CMD_PICK_TUMBNAIL_BACKGROUND:
		case PTV_CMD_PICK_TUMBNAIL_HOVER:
			OpenColorPicker(message->what);
			break;
		case PTV_CMD_MOVE_TO:
		case PTV_CMD_COPY_TO:
			MoveOrCopy(message);
			break;
		case PTV_CMD_SHOW_IMAGELIST:
			if (ptvImageListWindow* list = LockImageListWindow()) {
				if (list->IsHidden()) {
					list->Show();
					// It lies where this window does: in front, or the user would not see it come.
					list->Activate();
				}
				list->Unlock();
			}
			break;
		case PTV_CMD_ADD_TO_IMAGELIST:
			AddToImageList(false);
			break;
		case PTV_CMD_ADD_ALL_TO_IMAGELIST:
			AddToImageList(true);
			break;
		case PTV_CMD_SEND_EMAIL: {
			ptvTumbnailItem* item = tumbnailView->PopUpEntry();
			BPath path;
			BEntry entry;
			if (item != NULL && entry.SetTo(&item->ref) == B_OK && entry.GetPath(&path) == B_OK)
				new ptvSendEmailWindow(path.Path());
			break;
		}
		case PTV_CMD_SHOW_IN_NEW_WINDOW:
		{
			ptvTumbnailItem* item = tumbnailView->PopUpEntry();
			if (item == NULL)
				break;
			// Made locked by this thread; locked once more, so that the window's thread, which a successful load
			// starts by showing it, waits until the viewer is set up. A failed load leaves it to Show.
			ptvPictureWindow* standalone = new ptvPictureWindow(this, true);
			standalone->Lock();
			standalone->MoveTo(100, 100);
			BEntry entry(&item->ref);
			bool shown = standalone->PictureView()->LoadFrom(&entry);
			standalone->Unlock();
			if (!shown)
				standalone->Show();
			break;
		}
		case PTV_CMD_CAMERA_CONFIG:
			new ptvCameraConfigWindow();
			break;
		case PTV_CMD_OPEN_WITH_PREFERED: {
			ptvTumbnailItem* item = tumbnailView->PopUpEntry();
			if (item == NULL)
				break;
			// The file travels as a ref in the launch message, so the other application receives
			// it as a document to open.
			BMessage refs(B_REFS_RECEIVED);
			refs.AddRef("refs", &item->ref);
			be_roster->Launch(ptv_setting_string("ptvApplication::prefered_app", "application/x-sum-becasso"),
				&refs);
			break;
		}
		case PTV_TUMBNAIL_ADDED: {
			int32 index = -1;
			// Notes that arrive after the pane was switched out are dropped; the reload in
			// SwitchPane makes up for them.
			if (showTumbnailView && message->FindInt32("tumbnail_item_index", &index) == B_OK)
				tumbnailView->AddedItem(index);
			break;
		}
		case PTV_NOTE_VIEW_COLOR: {
			int32 color;
			if (message->FindInt32("Color", &color) != B_OK)
				break;
			// The colour is stored packed, just as it arrived, and unpacked only for the view.
			ptv_set_setting_int("ptvTumbnailView::ViewColor", color);
			rgb_color unpacked;
			to_rgb(color, unpacked);
			tumbnailView->SetViewColor(unpacked);
			tumbnailView->Invalidate();
			break;
		}
		case PTV_NOTE_TUMBNAIL_BACKGROUND:
		case PTV_NOTE_TUMBNAIL_HOVER: {
			int32 color;
			if (message->FindInt32("Color", &color) != B_OK)
				break;
			rgb_color unpacked;
			to_rgb(color, unpacked);
			if (message->what == PTV_NOTE_TUMBNAIL_BACKGROUND) {
				ptv_set_setting_int("ptvTumbnailView::TumbnailBackground", color);
				tumbnailView->SetTumbnailBackgroundColor(unpacked);
			} else {
				ptv_set_setting_int("ptvTumbnailView::TumbnailHover", color);
				tumbnailView->SetTumbnailHoverColor(unpacked);
			}
			tumbnailView->Invalidate();
			break;
		}
		// Accepted without action, so that these two do not reach BWindow as unknown messages.
		case 0x20000:
		case PTV_NOTE_LOAD_DONE:
			break;
		case PTV_NOTE_PREFERENCES_CLOSED:
			ReadBehaviours();
			tumbnailView->SetLeftMouseButtonBehaviour(ptv_setting_int("ptvTumbnailView::leftButtonBehaviour", 4));
			tumbnailView->SetMiddleMouseButtonBehaviour(
				ptv_setting_int("ptvTumbnailView::middleButtonBehaviour", 3));
			tumbnailView->SetRightMouseButtonBehaviour(ptv_setting_int("ptvTumbnailView::rightButtonBehaviour", 2));
			tumbnailView->SetDoubleMouseButtonBehaviour(
				ptv_setting_int("ptvTumbnailView::doubleButtonBehaviour", 1));
			if (TumbnailCache != NULL)
				TumbnailCache->Enable(ptv_setting_bool("ptvApplication::TumbnailCachingEnabled", true));
			// The viewer may be gone by now. It belongs to another thread, so its view is changed
			// only under its lock.
			if (ptvPictureWindow* viewer = LockPictureWindow()) {
				rgb_color back;
				to_rgb(ptv_setting_int("ptvPictureWindow::BackColor", static_cast<int32>(0xD8D8D8FF)), back);
				viewer->PictureView()->SetViewColor(back);
				viewer->PictureView()->Invalidate();
				viewer->Unlock();
			}
			break;
		case PTV_FILE_LIST_SELECTION:
		case PTV_FILE_LIST_INVOCATION: {
			ptvFileListView* list = NULL;
			// A message without a usable source is taken to come from this window's own list.
			if (message->FindPointer("source", reinterpret_cast<void**>(&list)) != B_OK || list == NULL)
				list = fileListView;
			ptvFileListItem* row = list->RowAt(list->CurrentSelection(0));
			if (row == NULL)
				break;
			BEntry entry(&row->ref, false);
			if (message->what == PTV_FILE_LIST_SELECTION)
				OnSelect(this, &entry);
			else
				OnInvoke(this, &entry);
			break;
		}
		case PTV_TREE_SELECTION: {
			ptvTreeItem* row = treeView->RowAt(treeView->CurrentSelection(0));
			if (row == NULL)
				break;
			BEntry entry(&row->ref, false);
			// The default handler is called directly, not through the onInvoke pointer, so
			// replacing that pointer does not change what a selection in the tree does.
			DefaultOnInvoke(this, &entry);
			break;
		}
		case B_SIMPLE_DATA:
			be_app->PostMessage(message);
			break;
		case B_REFS_RECEIVED:
			ptvApplication::OpenRefs(this, message);
			break;
		case B_NODE_MONITOR: {
			ptvApplication::ClassifyNodeMonitor(this, message);
			// At the end of a burst, the views are held against the folder once.
			BMessageQueue* queue = MessageQueue();
			// Other threads may add messages, so the queue is locked for the search. The current
			// message has already left it: of three waiting notifications, the first two find
			// another one behind them, and only the third reconciles.
			queue->Lock();
			bool more = queue->FindMessage(static_cast<uint32>(B_NODE_MONITOR)) != NULL;
			queue->Unlock();
			if (!more)
				ReconcileWithFolder();
			break;
		}
		case B_SAVE_REQUESTED:
			MoveOrCopy(message);
			break;
		case B_ABOUT_REQUESTED:
			ShowAboutBox();
			break;
		case B_CANCEL:
			// The panel closed (after a save or not); it is made anew for the next move or copy.
			delete savePanel;
			savePanel = NULL;
			break;
		case B_KEY_DOWN: {
			int32 rawChar = 0;
			message->FindInt32("raw_char", &rawChar);
			FileListKeyDown(rawChar);
			break;
		}
		case B_MOUSE_WHEEL_CHANGED: {
			float dy = 0;
			message->FindFloat("be:wheel_delta_y", &dy);
			// The pointer where the wheel turned (window coordinates), else where it is now.
			BPoint where;
			if (message->FindPoint("be:window_where", &where) != B_OK) {
				uint32 buttons;
				// The menu bar serves as an attached view that can be asked for the pointer. False
				// asks for its present state rather than one still in the message queue. The
				// answer is in the bar's coordinates and is converted to the window's below.
				menuBar->GetMouse(&where, &buttons, false);
				where = menuBar->ConvertToParent(where);
			}
			WheelChanged(dy, ConvertToScreen(where));
			break;
		}
		default:
			BWindow::MessageReceived(message);
	}
}
