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

#include <memory>
#include <vector>

namespace {

enum {
	kLeaveFileList = 2,
	kLeaveGrid = 4
};


// One listed entry, prepared without the window's lock.
struct ListedEntry {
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

	bool list = false;
	bool grid = false;
	bool imagesOnly = false;
	if (!window->LockForLoader(run))
		return 0;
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
	}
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
			if (strcmp(record->d_name, ".") == 0)
				continue;
			ListedEntry listed;
			BEntry entry(&directory, record->d_name, false);
			if (entry.GetRef(&listed.ref) != B_OK)
				listed.ref = entry_ref(record->d_pdev, record->d_pino, record->d_name);
			listed.node = node_ref(record->d_dev, record->d_ino);
			listed.isImage = Entry_IsImage(&entry);
			if (list) {
				listed.row = ptvFileListView::MakeItem(window->fileListView, &entry, record->d_name,
					listed.node, imagesOnly);
			}
			if (grid) {
				listed.request = new BMessage(PTV_TUMBNAIL_REQUEST);
				listed.request->AddRef("_ref", &listed.ref);
				listed.request->AddString("_name", record->d_name);
				listed.request->AddInt32("_dev", record->d_dev);
				listed.request->AddInt64("_ino", record->d_ino);
			}
			batch.push_back(listed);
		}

		if (!window->LockForLoader(run)) {
			superseded = true;
		} else {
			for (ListedEntry& listed : batch) {
				if (listed.isImage) {
					BAutolock locker(window->folderImagesLock);
					window->folderImages->AddItem(new entry_ref(listed.ref));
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

void
ptvWindow::EntryWasCreated(entry_ref* ref, node_ref* node)
{
	if (ref == NULL || ref->name == NULL || !Lock())
		return;
	BDirectory folder(&fileListView->currentFolder);
	node_ref folderNode;
	folder.GetNodeRef(&folderNode);
	if (node != NULL) {
		if (ref->directory != folderNode.node) {
			Unlock();
			return;
		}
		watch_node(node, B_WATCH_ALL, be_app_messenger);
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
	node_ref entryNode;
	if (node != NULL)
		entryNode = *node;
	else {
		BNode n(&entry);
		n.GetNodeRef(&entryNode);
	}

	if (showTumbnailView) {
		// The cell is built by the worker, after what it is already doing, so that decoding never happens
		// on the application thread and a folder switch drops it with the rest.
		BMessage* request = new BMessage(PTV_TUMBNAIL_REQUEST);
		request->AddRef("_ref", &resolved);
		request->AddString("_name", ref->name);
		request->AddInt32("_dev", entryNode.device);
		request->AddInt64("_ino", entryNode.node);
		tumbnailWorker->PostData(request);
	}
	if (showFolderView)
		fileListView->ShowFolderEaner(&entry, ref->name, entryNode);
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
	}
	if (showTumbnailView) {
		int index = tumbnailView->FindTumbnailByNode(*node);
		if (index >= 0)
			tumbnailView->UpdateTumbnail(index, changed, name);
	}
	if (showFolderView) {
		int index = fileListView->FindItemByNode(*node);
		if (index >= 0)
			fileListView->UpdateItem(index, changed, name);
	}
	Unlock();
}

void
ptvWindow::NodeWasRemoved(node_ref* node)
{
	if (node == NULL)
		return;
	watch_node(node, B_STOP_WATCHING, be_app_messenger);
	if (!Lock())
		return;
	if (showTumbnailView) {
		int index = tumbnailView->FindTumbnailByNode(*node);
		if (index >= 0)
			tumbnailView->RemovedTumbnail(index);
	}
	if (showFolderView) {
		int index = fileListView->FindItemByNode(*node);
		if (index >= 0)
			fileListView->RemoveItemInside(index);
	}
	Unlock();
}
