// The main window's folder loading and live updates: the two default entry handlers, the "DirLooper" thread,
// and the three operations the application calls for node-monitor notifications.
#include "ptvWindow.h"

#include "ImageEntry.h"

#include "ptvPictureWindow.h"

#include "ptvApplication.h"
#include "ptvBrowserSettings.h"
#include "ptvFileListView.h"
#include "ptvImageListWindow.h"
#include "ImageListFile.h"
#include "ptvTumbnailView.h"
#include "ptvTumbnailWorker.h"

#include <Message.h>
#include <Application.h>
#include <Autolock.h>
#include <Directory.h>
#include <Node.h>
#include <NodeInfo.h>
#include <NodeMonitor.h>
#include <Path.h>

#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

namespace {

enum {
	kLeaveFileList = 2,
	kLeaveGrid = 4
};


// One listed entry, prepared without the window's lock.
struct ListedEntry {
	std::string name;
	entry_ref ref;
	node_ref node;
	bool isImage = false;
	ptvFileListItem* row = NULL;
	BMessage* request = NULL;
};

}	// namespace

// #pragma mark - entry handlers

void
ptvWindow::DefaultOnInvoke(ptvWindow* window, BEntry* entry)
{
	if (window == NULL || entry == NULL)
		return;
	if (!entry->IsDirectory()) {
		// An image list opens in the image list window. Posted, not called: that window may show an alert.
		entry_ref ref;
		if (Entry_IsImageList(entry) && window->imageListWindow != NULL && entry->GetRef(&ref) == B_OK) {
			BMessage open(B_REFS_RECEIVED);
			open.AddRef("refs", &ref);
			window->imageListMessenger.SendMessage(&open);
			window->PostMessage(PTV_CMD_SHOW_IMAGELIST);
		}
		return;
	}
	BNode folder(entry);
	node_ref node;
	if (folder.GetNodeRef(&node) != B_OK)
		return;

	stop_watching(be_app_messenger);
	watch_node(&node, B_WATCH_DIRECTORY | B_WATCH_NAME, be_app_messenger);

	entry_ref ref;
	entry->GetRef(&ref);
	window->fileListView->currentFolder = ref;
	BPath path;
	entry->GetPath(&path);
	ptv_set_setting_string("ptvWindow::DefaultPlace", path.Path());
	char title[B_PATH_NAME_LENGTH + 32];
	snprintf(title, sizeof(title), "Pictavo - %s", path.Path());
	window->SetTitle(title);

	BMessage* request = new BMessage(static_cast<uint32>(0));
	request->AddPointer("ptvWindow", window);
	request->AddRef("refs", &ref);
	window->StartLoad(request);
}

void
ptvWindow::DefaultOnSelect(ptvWindow* window, BEntry* entry)
{
	if (window == NULL || entry == NULL)
		return;
	entry_ref ref;
	entry->GetRef(&ref);
	int32 position = -1;
	{
		BAutolock locker(window->folderImagesLock);
		for (int32 i = 0; i < window->folderImages->CountItems(); i++) {
			if (*static_cast<entry_ref*>(window->folderImages->ItemAt(i)) == ref) {
				position = i;
				break;
			}
		}
	}
	ptvPictureWindow* viewer = window->LockPictureWindow();
	if (viewer == NULL)
		return;
	if (position >= 0)
		viewer->SetCurrentImagePosition(position);
	viewer->ShowEntry(entry);
	viewer->Unlock();
}

namespace {

// The behaviour values of the file list: 1 shows an image (and does not open a folder), 2 opens a folder or shows
// an image, 3 opens a folder (and does not show an image); 0 does nothing.
void
ApplyEntryBehaviour(ptvWindow* window, BEntry* entry, int32 behaviour)
{
	bool folder = entry->IsDirectory();
	if ((behaviour == 1 || (behaviour == 2 && !folder)) && window->onSelect != NULL)
		window->onSelect(window, entry);
	else if ((behaviour == 3 || (behaviour == 2 && folder)) && window->onInvoke != NULL)
		window->onInvoke(window, entry);
}

}

void
ptvWindow::OnSelect(ptvWindow* window, BEntry* entry)
{
	// Selecting knows no "open folder only" behaviour.
	if (window->selectBehaviour != 3)
		ApplyEntryBehaviour(window, entry, window->selectBehaviour);
}

void
ptvWindow::OnInvoke(ptvWindow* window, BEntry* entry)
{
	// An image list is opened, as a folder is, whichever behaviour shows images.
	if (window->invokeBehaviour != 0 && window->onInvoke != NULL && !entry->IsDirectory()
		&& Entry_IsImageList(entry)) {
		window->onInvoke(window, entry);
		return;
	}
	ApplyEntryBehaviour(window, entry, window->invokeBehaviour);
}

// #pragma mark - loading

void
ptvWindow::ReloadFileListView()
{
	BMessage* request = new BMessage(static_cast<uint32>(0));
	request->AddPointer("ptvWindow", this);
	request->AddRef("refs", &fileListView->currentFolder);
	request->AddInt32("flags", kLeaveGrid);
	StartLoad(request);
}

void
ptvWindow::ReloadTumbnailView()
{
	BMessage* request = new BMessage(static_cast<uint32>(0));
	request->AddPointer("ptvWindow", this);
	request->AddRef("refs", &fileListView->currentFolder);
	request->AddInt32("flags", kLeaveFileList);
	StartLoad(request);
}

void
ptvWindow::StartLoad(BMessage* request)
{
	// Called with the window locked. The previous load is asked to stop and, having a stale run number,
	// changes nothing from here on.
	if (dirLooperThread >= 0)
		kill_thread(dirLooperThread);
	int32 run = ++loadRun;
	request->AddInt32("run", run);
	thread_id id = spawn_thread(DirLooper, "DirLooper", B_NORMAL_PRIORITY, request);
	if (id < 0) {
		delete request;
		dirLooperThread = -1;
		return;
	}
	dirLooperThread = id;
	loaders.push_back(id);
	resume_thread(id);
}

bool
ptvWindow::LockForLoader(int32 run)
{
	// A superseded or destroyed window's holder stops this thread (kill_thread) before it waits for it,
	// which ends the wait for the lock.
	if (LockUnlessStopped() != B_OK)
		return false;
	if (loadRun.load() != run) {
		Unlock();
		return false;
	}
	return true;
}

int32
ptvWindow::DirLooper(void* data)
{
	std::unique_ptr<BMessage> request(static_cast<BMessage*>(data));
	ptvWindow* window = NULL;
	entry_ref folderRef;
	int32 flags = 0;
	int32 run = 0;
	request->FindPointer("ptvWindow", reinterpret_cast<void**>(&window));
	request->FindRef("refs", &folderRef);
	request->FindInt32("flags", &flags);
	request->FindInt32("run", &run);
	if (window == NULL)
		return 0;

	BEntry folderEntry(&folderRef, false);
	BDirectory directory(&folderRef);
	BPath folderPath;
	folderEntry.GetPath(&folderPath);
	const std::string folder = folderPath.Path() != NULL ? folderPath.Path() : "";

	bool list = false;
	bool grid = false;
	bool imagesOnly = false;
	bool showHidden = false;
	if (!window->LockForLoader(run))
		return 0;
	showHidden = window->showHiddenFiles;
	list = window->showFolderView && (flags & kLeaveFileList) == 0;
	grid = window->showTumbnailView && (flags & kLeaveGrid) == 0;
	imagesOnly = window->fileListView->showImagesOnly;
	if (list)
		window->fileListView->CleanListContent();
	if (grid) {
		window->tumbnailWorker->Stop();
		window->tumbnailView->CleanContents();
	}
	window->tumbnailView->SetStatusLabel("");
	{
		BAutolock locker(window->folderImagesLock);
		for (int32 i = 0; i < window->folderImages->CountItems(); i++)
			delete static_cast<entry_ref*>(window->folderImages->ItemAt(i));
		window->folderImages->MakeEmpty();
		window->folderImageNodes.clear();
	}
	// The viewer's images decoded ahead were neighbours in the old list.
	window->pictureMessenger.SendMessage(ptvPictureWindow::kFolderChanged);
	if (list)
		window->liveRows = 0;
	for (int32 i = 0; i < window->watchedNodes.CountItems(); i++) {
		node_ref* node = static_cast<node_ref*>(window->watchedNodes.ItemAt(i));
		watch_node(node, B_STOP_WATCHING, be_app_messenger);
		delete node;
	}
	window->watchedNodes.MakeEmpty();
	// The previous load watched its entries, and the folder shown now may be one of them (a sub-folder or
	// ".."): stopping those watches ended the folder's own watch too, so it is made again.
	node_ref folderNode;
	if (directory.GetNodeRef(&folderNode) == B_OK)
		watch_node(&folderNode, B_WATCH_DIRECTORY | B_WATCH_NAME, be_app_messenger);
	window->Unlock();

	// The entries are read a buffer at a time and published a buffer at a time: each batch is prepared
	// without the lock (types, rows, requests) and handed to the views under one short lock.
	char buffer[4096];
	dirent* records = reinterpret_cast<dirent*>(buffer);
	bool superseded = false;
	int32 count;
	while (!superseded && directory.InitCheck() == B_OK
		&& (count = directory.GetNextDirents(records, sizeof(buffer))) > 0) {
		if (is_stop_requested() || window->loadRun.load() != run)
			return 0;
		std::vector<ListedEntry> batch;
		batch.reserve(count);
		char* cursor = buffer;
		for (int32 i = 0; i < count; i++) {
			dirent* record = reinterpret_cast<dirent*>(cursor);
			cursor += record->d_reclen;
			if (strcmp(record->d_name, ".") == 0 || (!showHidden && Entry_IsHidden(record->d_name)))
				continue;
			ListedEntry listed;
			listed.name = record->d_name;
			BEntry entry(&directory, record->d_name, false);
			if (entry.GetRef(&listed.ref) != B_OK)
				listed.ref = entry_ref(record->d_pdev, record->d_pino, record->d_name);
			listed.node = node_ref(record->d_dev, record->d_ino);
			listed.isImage = Entry_IsImage(&entry);
			if (list) {
				listed.row = ptvFileListView::MakeItem(window->fileListView, &entry, record->d_name,
					listed.node, imagesOnly);
			}
			if (grid)
				listed.request = ptvTumbnailWorker::MakeRequest(listed.ref, record->d_name, listed.node);
			batch.push_back(listed);
		}

		if (!window->LockForLoader(run)) {
			superseded = true;
		} else {
			for (ListedEntry& listed : batch) {
				// Gone or replaced since it was read: a notification about it found nothing to change.
				if (!Entry_IsListed((folder + "/" + listed.name).c_str(), listed.node))
					continue;
				if (listed.isImage) {
					BAutolock locker(window->folderImagesLock);
					window->folderImages->AddItem(new entry_ref(listed.ref));
					window->folderImageNodes.push_back(listed.node);
				}
				// A creation seen while the folder was read may have added its row already.
				if (listed.row != NULL && window->liveRows > 0
					&& window->FindRow(listed.row->name, listed.node) >= 0) {
					delete listed.row;
					listed.row = NULL;
				}
				if (listed.row != NULL) {
					window->fileListView->AddItem(listed.row);
					listed.row = NULL;
				}
				if (listed.request != NULL) {
					window->tumbnailWorker->PostData(listed.request);
					listed.request = NULL;
				}
				window->watchedNodes.AddItem(new node_ref(listed.node));
				watch_node(&listed.node, B_WATCH_ALL, be_app_messenger);
			}
			window->Unlock();
		}
		for (ListedEntry& listed : batch) {
			delete listed.row;
			delete listed.request;
		}
	}
	if (superseded)
		return 0;

	if (!window->LockForLoader(run))
		return 0;
	if (list)
		window->PostMessage(PTV_NOTE_LOAD_DONE);
	window->dirLooperThread = -1;
	window->Unlock();
	return 0;
}

// #pragma mark - live updates

// Notifications arrive in the order the changes happened, but a cell or a row may still be on its way (the
// worker decoding it, a loading batch being prepared) when the notification about its entry arrives. The
// updates therefore never trust that a node's cell or row is where they look: every cell and row of a node is
// held against the folder itself (folder, name and node: hard links give one node several names), and what
// is on its way is held against the folder when it is published.

std::string
ptvWindow::ShownFolderPath()
{
	BEntry folder(&fileListView->currentFolder, false);
	BPath path;
	if (folder.GetPath(&path) != B_OK)
		return std::string();
	return path.Path();
}

bool
ptvWindow::RowIsListed(ptvFileListItem* row, const std::string& folder)
{
	return row != NULL && row->name != NULL && Entry_IsListed((folder + "/" + row->name).c_str(), row->node);
}

int
ptvWindow::FindRow(const char* name, const node_ref& node)
{
	for (int32 i = 0; name != NULL && i < fileListView->CountItems(); i++) {
		ptvFileListItem* row = fileListView->RowAt(i);
		if (row->node == node && row->name != NULL && strcmp(row->name, name) == 0)
			return i;
	}
	return -1;
}

void
ptvWindow::ForgetFolderImages(const node_ref& node, const entry_ref* renamed)
{
	BAutolock locker(folderImagesLock);
	for (int32 i = folderImages->CountItems() - 1; i >= 0; i--) {
		if (folderImageNodes[i] != node)
			continue;
		entry_ref* ref = static_cast<entry_ref*>(folderImages->ItemAt(i));
		if (Entry_IsListed(*ref, node))
			continue;
		if (renamed != NULL) {
			*ref = *renamed;
			renamed = NULL;
		} else {
			delete static_cast<entry_ref*>(folderImages->RemoveItem(i));
			folderImageNodes.erase(folderImageNodes.begin() + i);
		}
	}
}

void
ptvWindow::CurrentNode(BEntry* entry, node_ref* node)
{
	// A notification's node was looked up when the monitor read the event; by now the name may be another
	// node (an atomic save, a fast rename), or the monitor may not have seen it at all (0).
	BPath path;
	struct stat st;
	if (entry->GetPath(&path) == B_OK && lstat(path.Path(), &st) == 0)
		*node = node_ref(static_cast<int32>(st.st_dev), st.st_ino);
}

void
ptvWindow::ReconcileWithFolder()
{
	// After a burst of notifications: a notice whose node the monitor got wrong (the name was reused before
	// it looked) may have left a cell, a row or an image of an entry that is gone. Whatever the folder no
	// longer holds goes.
	if (showTumbnailView) {
		for (int32 i = tumbnailView->CountEntries() - 1; i >= 0; i--) {
			ptvTumbnailItem* cell = tumbnailView->EntryAt(i);
			if (!Entry_IsListed(cell->ref, cell->node))
				tumbnailView->RemovedTumbnail(i);
		}
	}
	if (showFolderView) {
		const std::string folder = ShownFolderPath();
		for (int32 i = fileListView->CountItems() - 1; i >= 0; i--) {
			if (!RowIsListed(fileListView->RowAt(i), folder))
				fileListView->RemoveItemInside(i);
		}
	}
	BAutolock locker(folderImagesLock);
	for (int32 i = folderImages->CountItems() - 1; i >= 0; i--) {
		if (!Entry_IsListed(*static_cast<entry_ref*>(folderImages->ItemAt(i)), folderImageNodes[i])) {
			delete static_cast<entry_ref*>(folderImages->RemoveItem(i));
			folderImageNodes.erase(folderImageNodes.begin() + i);
		}
	}
}

void
ptvWindow::EntryWasCreated(entry_ref* ref, node_ref* node)
{
	if (ref == NULL || ref->name == NULL || !Lock())
		return;
	if (!showHiddenFiles && Entry_IsHidden(ref->name)) {
		Unlock();
		return;
	}
	BDirectory folder(&fileListView->currentFolder);
	node_ref folderNode;
	folder.GetNodeRef(&folderNode);
	if (node != NULL && ref->directory != folderNode.node) {
		Unlock();
		return;
	}

	// A reference made from a notification names its folder by inode; in the shown folder the entry is
	// found by name there.
	BEntry entry;
	if (ref->directory == folderNode.node && folder.InitCheck() == B_OK)
		entry.SetTo(&folder, ref->name, false);
	else
		entry.SetTo(ref, false);
	entry_ref resolved = *ref;
	entry.GetRef(&resolved);
	// The node of an entry the monitor could not look at in time (0) comes from the folder.
	node_ref entryNode;
	if (node != NULL)
		entryNode = *node;
	CurrentNode(&entry, &entryNode);
	// The node the name has now is the one whose changes matter (a rewrite in place must reach its cell).
	if (node != NULL)
		watch_node(&entryNode, B_WATCH_ALL, be_app_messenger);

	if (showTumbnailView) {
		// The cell is built by the worker, after what it is already doing, so that decoding never happens
		// on the application thread and a folder switch drops it with the rest.
		tumbnailWorker->PostData(ptvTumbnailWorker::MakeRequest(resolved, ref->name, entryNode));
	}
	if (showFolderView && FindRow(ref->name, entryNode) < 0
		&& Entry_IsListed((ShownFolderPath() + "/" + ref->name).c_str(), entryNode)) {
		fileListView->ShowFolderEaner(&entry, ref->name, entryNode);
		liveRows++;
	}
	Unlock();
}

void
ptvWindow::EntryWasChanged(entry_ref* ref, node_ref* node, char* name)
{
	if (node == NULL || !Lock())
		return;
	entry_ref resolved;
	entry_ref* changed = NULL;
	if (ref != NULL) {
		resolved = *ref;
		BDirectory folder(&fileListView->currentFolder);
		node_ref folderNode;
		if (folder.GetNodeRef(&folderNode) == B_OK && ref->directory == folderNode.node) {
			BEntry entry(&folder, ref->name, false);
			entry.GetRef(&resolved);
		}
		changed = &resolved;
		// The node the new name has now: the monitor's may be older than what the folder holds.
		BEntry entry(&resolved, false);
		node_ref current = *node;
		CurrentNode(&entry, &current);
		if (current != *node)
			watch_node(&current, B_WATCH_ALL, be_app_messenger);
		*node = current;
	}
	const std::string folder = ShownFolderPath();
	if (changed != NULL)
		ForgetFolderImages(*node, changed);

	if (showTumbnailView) {
		std::vector<int> cells = tumbnailView->FindTumbnailsByNode(*node);
		if (changed != NULL) {
			// A new name: the cell whose name is gone is the one renamed (another name of the node stays).
			int renamed = -1;
			for (int index : cells) {
				if (!Entry_IsListed(tumbnailView->EntryAt(index)->ref, *node)) {
					renamed = index;
					break;
				}
			}
			bool shown = tumbnailView->FindTumbnail(resolved, *node) >= 0;
			if (renamed >= 0 && shown)
				tumbnailView->RemovedTumbnail(renamed);
			else if (renamed >= 0)
				tumbnailView->UpdateTumbnail(renamed, changed, name);
			else if (!shown) {
				// Its cell was still being made under the old name (it is dropped when published).
				tumbnailWorker->PostData(ptvTumbnailWorker::MakeRequest(resolved, resolved.name, *node));
			}
		} else {
			for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
				ptvTumbnailItem* cell = tumbnailView->EntryAt(*it);
				BEntry entry(&cell->ref, true);
				BPath path;
				off_t size;
				bigtime_t modified;
				if (!Entry_IsListed(cell->ref, *node))
					tumbnailView->RemovedTumbnail(*it);
				else if (entry.GetPath(&path) == B_OK && Entry_FileStamp(path.Path(), &size, &modified)
					&& (size != cell->fileSize || modified != cell->fileModified)) {
					// Rewritten: the thumbnail and the pixel size are made again; the new cell replaces it.
					tumbnailView->UpdateTumbnail(*it, NULL, NULL);
					tumbnailWorker->PostData(ptvTumbnailWorker::MakeRequest(cell->ref, cell->name, *node));
				} else
					tumbnailView->UpdateTumbnail(*it, NULL, NULL);
			}
		}
	}
	if (showFolderView) {
		// The renamed row is kept by pointer: removing a stale row below it moves it up.
		ptvFileListItem* renamedRow = NULL;
		for (int32 i = fileListView->CountItems() - 1; i >= 0; i--) {
			ptvFileListItem* row = fileListView->RowAt(i);
			if (row->node != *node)
				continue;
			if (RowIsListed(row, folder))
				fileListView->UpdateItem(i, NULL, NULL);
			else if (changed != NULL && renamedRow == NULL)
				renamedRow = row;
			else
				fileListView->RemoveItemInside(i);
		}
		if (changed != NULL) {
			int renamed = renamedRow != NULL ? fileListView->IndexOf(renamedRow) : -1;
			bool shown = FindRow(changed->name, *node) >= 0;
			if (renamed >= 0 && shown)
				fileListView->RemoveItemInside(renamed);
			else if (renamed >= 0)
				fileListView->UpdateItem(renamed, changed, name);
			else if (!shown && Entry_IsListed((folder + "/" + changed->name).c_str(), *node)) {
				BEntry entry(changed, false);
				fileListView->ShowFolderEaner(&entry, changed->name, *node);
				liveRows++;
			}
		}
	}
	Unlock();
}

void
ptvWindow::NodeWasRemoved(node_ref* node)
{
	if (node == NULL)
		return;
	if (!Lock())
		return;
	// One name of a hard-linked node may go while another stays: only the names that are gone go.
	ForgetFolderImages(*node, NULL);
	bool anyLeft = false;
	if (showTumbnailView) {
		std::vector<int> cells = tumbnailView->FindTumbnailsByNode(*node);
		for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
			if (!Entry_IsListed(tumbnailView->EntryAt(*it)->ref, *node))
				tumbnailView->RemovedTumbnail(*it);
			else
				anyLeft = true;
		}
	}
	if (showFolderView) {
		const std::string folder = ShownFolderPath();
		for (int32 i = fileListView->CountItems() - 1; i >= 0; i--) {
			ptvFileListItem* row = fileListView->RowAt(i);
			if (row->node != *node)
				continue;
			if (!RowIsListed(row, folder))
				fileListView->RemoveItemInside(i);
			else
				anyLeft = true;
		}
	}
	if (!anyLeft)
		watch_node(node, B_STOP_WATCHING, be_app_messenger);
	Unlock();
}
