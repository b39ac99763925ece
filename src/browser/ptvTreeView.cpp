#include "ptvTreeView.h"

#include "ptvBrowserSettings.h"

#include <Message.h>
#include <Messenger.h>
#include <NodeMonitor.h>
#include <Autolock.h>
#include <Bitmap.h>
#include <CLVColumn.h>
#include <Colors.h>
#include <Directory.h>
#include <Font.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Window.h>
#include <Path.h>
#include <Region.h>
#include <Volume.h>
#include <VolumeRoster.h>
#include <Window.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The list keeps its container itself (Container()); the constructor only needs somewhere to hand it back.
CLVContainerView* sContainer = NULL;

// Posted to the tree itself after the first of a burst of changes on disk.
const uint32 kMsgSyncChangedFolders = 'tsyn';

bool
SameFolder(const entry_ref& a, const entry_ref& b)
{
	if (a == b)
		return true;
	// A mount point seen from its parent and the volume's root differ in device but name one folder.
	BPath pa;
	BPath pb;
	BEntry ea(&a, false);
	BEntry eb(&b, false);
	return ea.GetPath(&pa) == B_OK && eb.GetPath(&pb) == B_OK && strcmp(pa.Path(), pb.Path()) == 0;
}

}	// namespace

// #pragma mark - ptvTreeItem

ptvTreeItem::ptvTreeItem(const char* name, const entry_ref& ref, BBitmap* icon)
	:
	CLVListItem(0, true, false, 20),
	icon(icon),
	name(name),
	childrenRead(false),
	ref(ref),
	reading(false),
	textHeight(0),
	textOffset(0)
{
}

ptvTreeItem::~ptvTreeItem()
{
	delete icon;
}

void
ptvTreeItem::Update(BView* owner, const BFont* font)
{
	CLVListItem::Update(owner, font);
	font_height metrics;
	be_plain_font->GetHeight(&metrics);
	textHeight = ceilf(metrics.ascent) + ceilf(metrics.descent);
	textOffset = (Height() - textHeight) * 0.5f + ceilf(metrics.ascent);
}

void
ptvTreeItem::DrawItemColumn(BView* owner, BRect rect, int32 column, bool complete)
{
	BRegion clip(rect);
	owner->ConstrainClippingRegion(&clip);
	if (column == 2 && IsSelected()) {
		owner->SetLowColor(Black);
		owner->SetHighColor(Black);
		owner->FillRect(BRect(rect.left + 5, rect.top + textOffset - textHeight + 2,
			rect.left + 7 + owner->StringWidth(name.String()), rect.top + textOffset + 2));
		owner->SetHighColor(White);
	} else {
		owner->SetLowColor(White);
		owner->SetHighColor(White);
		owner->FillRect(rect);
		owner->SetHighColor(Black);
	}
	if (column == 1 && icon != NULL) {
		owner->SetDrawingMode(B_OP_OVER);
		owner->DrawBitmap(icon, BRect(rect.left + 2, rect.top + 2, rect.left + 18, rect.top + 18));
		owner->SetDrawingMode(B_OP_COPY);
	}
	if (column == 2)
		owner->DrawString(name.String(), BPoint(rect.left + 7, rect.top + textOffset));
	owner->ConstrainClippingRegion(NULL);
}

// #pragma mark - ptvTreeView

ptvTreeView::ptvTreeView()
	:
	ColumnListView(BRect(0, 0, 300, 200), &sContainer, NULL, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, true, false, true, true,
		B_NO_BORDER, be_plain_font),
	expandThreads(new BList(20)),
	showHidden(ptv_setting_bool("ptvWindow::ShowHiddenFiles", false))
{
	AddColumn(new CLVColumn(NULL, 20, 0x10A, 20));
	AddColumn(new CLVColumn(NULL, 20, 0x24E, 20));
	nameColumn = new CLVColumn(NULL, 150, 0x94, 20);
	AddColumn(nameColumn);

	BVolumeRoster roster;
	BVolume volume;
	while (roster.GetNextVolume(&volume) == B_OK) {
		char volumeName[B_FILE_NAME_LENGTH];
		if (volume.GetName(volumeName) != B_OK || volumeName[0] == '\0')
			continue;
		BDirectory root;
		if (volume.GetRootDirectory(&root) != B_OK)
			continue;
		BEntry rootEntry;
		entry_ref rootRef;
		if (root.GetEntry(&rootEntry) != B_OK || rootEntry.GetRef(&rootRef) != B_OK)
			continue;
		ColumnListView::AddItem(new ptvTreeItem(volumeName, rootRef, MakeIcon(&rootEntry)));
	}
	SetSelectionMessage(new BMessage(PTV_TREE_SELECTION));
}

ptvTreeView::~ptvTreeView()
{
	StopExpansions();
	delete expandThreads;

	if (Window() != NULL)
		stop_watching(BMessenger(this, Window()));
	DeleteAllRows();
	for (ptvTreeItem* row : removedRows)
		delete row;
}

void
ptvTreeView::StopExpansions()
{
	// The expansion threads may be waiting for the window's lock, which our caller holds: the stop request
	// ends that wait, and they end without touching the tree.
	std::vector<thread_id> threads;
	for (int32 i = 0; i < expandThreads->CountItems(); i++)
		threads.push_back(*static_cast<thread_id*>(expandThreads->ItemAt(i)));
	for (thread_id id : threads)
		kill_thread(id);
	for (thread_id id : threads) {
		status_t result;
		wait_for_thread(id, &result);
	}
	for (int32 i = 0; i < expandThreads->CountItems(); i++)
		delete static_cast<thread_id*>(expandThreads->ItemAt(i));
	expandThreads->MakeEmpty();
}

void
ptvTreeView::DeleteAllRows()
{
	// The list deletes its columns but leaves the rows to us.
	if (FullListCountItems() == 0)
		return;
	std::vector<CLVListItem*> rows;
	for (int32 i = 0; i < FullListCountItems(); i++)
		rows.push_back(FullListItemAt(i));
	MakeEmpty();
	for (CLVListItem* row : rows)
		delete row;
}

BBitmap*
ptvTreeView::MakeIcon(BEntry* entry)
{
	BBitmap* icon = new BBitmap(BRect(0, 0, 15, 15), B_CMAP8);
	BNode node(entry);
	BNodeInfo info(&node);
	if (node.InitCheck() != B_OK || info.GetTrackerIcon(icon, B_MINI_ICON) != B_OK) {
		delete icon;
		return NULL;
	}
	return icon;
}

ptvTreeItem*
ptvTreeView::RowAt(int32 index) const
{
	return dynamic_cast<ptvTreeItem*>(ItemAt(index));
}

void
ptvTreeView::AttachedToWindow()
{
	ColumnListView::AttachedToWindow();
	// Laid out before it was attached, the tree hears of no resize until the user drags the splitter: the
	// names take the width the tree has now.
	nameColumn->SetWidth(Bounds().Width());
	for (int32 i = 0; i < FullListCountItems(); i++) {
		ptvTreeItem* row = dynamic_cast<ptvTreeItem*>(FullListItemAt(i));
		if (row != NULL && row->childrenRead)
			Watch(row);
	}
}

void
ptvTreeView::FrameResized(float width, float height)
{
	ColumnListView::FrameResized(width, height);
	nameColumn->SetWidth(width);
}

std::vector<std::string>
ptvTreeView::SubFolders(const entry_ref& folder) const
{
	std::vector<std::string> names;
	BDirectory directory(&folder);
	BEntry entry;
	while (directory.InitCheck() == B_OK && directory.GetNextEntry(&entry, false) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		if (entry.GetName(name) != B_OK || !entry.IsDirectory())
			continue;
		if (!showHidden && Entry_IsHidden(name))
			continue;
		names.push_back(name);
	}
	return names;
}

void
ptvTreeView::Watch(ptvTreeItem* row)
{
	if (Window() == NULL)
		return;
	BDirectory directory(&row->ref);
	if (directory.GetNodeRef(&row->node) == B_OK)
		watch_node(&row->node, B_WATCH_DIRECTORY, BMessenger(this, Window()));
}

void
ptvTreeView::ForgetRow(ptvTreeItem* row)
{
	// The row and every row under it leave the tree together; none is deleted while a thread may hold it.
	int32 index = FullListIndexOf(row);
	if (index < 0)
		return;
	std::vector<ptvTreeItem*> subtree;
	subtree.push_back(row);
	for (int32 i = index + 1; i < FullListCountItems(); i++) {
		ptvTreeItem* below = dynamic_cast<ptvTreeItem*>(FullListItemAt(i));
		if (below == NULL || below->OutlineLevel() <= row->OutlineLevel())
			break;
		subtree.push_back(below);
	}
	bool wasSelected = row->IsSelected();
	RemoveItem(row);
	for (ptvTreeItem* gone : subtree) {
		if (gone->childrenRead && Window() != NULL)
			watch_node(&gone->node, B_STOP_WATCHING, BMessenger(this, Window()));
		removedRows.push_back(gone);
	}
	(void)wasSelected;
}

void
ptvTreeView::SyncChildren(ptvTreeItem* row)
{
	if (!row->childrenRead || row->reading || FullListIndexOf(row) < 0)
		return;
	std::vector<std::string> names = SubFolders(row->ref);
	// The rows there now: the direct sub-rows of row.
	std::vector<ptvTreeItem*> children;
	int32 index = FullListIndexOf(row);
	for (int32 i = index + 1; i < FullListCountItems(); i++) {
		ptvTreeItem* below = dynamic_cast<ptvTreeItem*>(FullListItemAt(i));
		if (below == NULL || below->OutlineLevel() <= row->OutlineLevel())
			break;
		if (below->OutlineLevel() == row->OutlineLevel() + 1)
			children.push_back(below);
	}
	for (ptvTreeItem* child : children) {
		if (std::find(names.begin(), names.end(), std::string(child->name.String())) == names.end())
			ForgetRow(child);
	}
	// New folders take their place in name order among the rows that stay.
	BDirectory directory(&row->ref);
	for (const std::string& name : names) {
		bool present = false;
		ptvTreeItem* before = NULL;
		for (int32 i = FullListIndexOf(row) + 1; i < FullListCountItems(); i++) {
			ptvTreeItem* below = dynamic_cast<ptvTreeItem*>(FullListItemAt(i));
			if (below == NULL || below->OutlineLevel() <= row->OutlineLevel())
				break;
			if (below->OutlineLevel() != row->OutlineLevel() + 1)
				continue;
			int order = strcmp(below->name.String(), name.c_str());
			if (order == 0) {
				present = true;
				break;
			}
			if (order > 0 && before == NULL)
				before = below;
		}
		if (present)
			continue;
		BEntry entry(&directory, name.c_str(), false);
		entry_ref ref;
		if (entry.GetRef(&ref) != B_OK)
			continue;
		ptvTreeItem* child = new ptvTreeItem(name.c_str(), ref, MakeIcon(&entry));
		if (before != NULL) {
			child->SetOutlineLevel(row->OutlineLevel() + 1);
			AddItem(child, FullListIndexOf(before));
		} else
			AddUnder(child, row);
	}
}

void
ptvTreeView::SetShowHidden(bool show)
{
	if (showHidden.exchange(show) == show)
		return;
	std::vector<ptvTreeItem*> read;
	for (int32 i = 0; i < FullListCountItems(); i++) {
		ptvTreeItem* row = dynamic_cast<ptvTreeItem*>(FullListItemAt(i));
		if (row != NULL && row->childrenRead)
			read.push_back(row);
	}
	for (ptvTreeItem* row : read)
		SyncChildren(row);
}

void
ptvTreeView::MessageReceived(BMessage* message)
{
	if (message->what == kMsgSyncChangedFolders) {
		SyncChangedFolders();
		return;
	}
	if (message->what != B_NODE_MONITOR) {
		ColumnListView::MessageReceived(message);
		return;
	}
	// A folder made, renamed, moved or removed in a watched folder: the rows of the folders concerned are
	// brought in line with the disk. A busy folder (a temporary folder while programs build) sends changes
	// faster than a folder of hundreds of entries is read again, so each folder is read once for all the
	// changes queued before the sync, not once for each change.
	bool syncPosted = !changedFolders.empty();
	for (const char* field : {"directory", "from directory", "to directory"}) {
		int64 value;
		if (message->FindInt64(field, &value) == B_OK
			&& std::find(changedFolders.begin(), changedFolders.end(), static_cast<ino_t>(value))
				== changedFolders.end())
			changedFolders.push_back(static_cast<ino_t>(value));
	}
	if (!syncPosted && !changedFolders.empty() && Looper() != NULL)
		Looper()->PostMessage(kMsgSyncChangedFolders, this);
}

void
ptvTreeView::SyncChangedFolders()
{
	std::vector<ino_t> folders;
	folders.swap(changedFolders);
	std::vector<ptvTreeItem*> rows;
	for (int32 i = 0; i < FullListCountItems(); i++) {
		ptvTreeItem* row = dynamic_cast<ptvTreeItem*>(FullListItemAt(i));
		if (row == NULL || !row->childrenRead)
			continue;
		if (std::find(folders.begin(), folders.end(), row->node.node) != folders.end())
			rows.push_back(row);
	}
	for (ptvTreeItem* row : rows)
		SyncChildren(row);
}

bool
ptvTreeView::LockForThread()
{
	BWindow* window = Window();
	return window != NULL && window->LockUnlessStopped() == B_OK;
}

void
ptvTreeView::ReadChildren(ptvTreeItem* row, bool lockEach)
{
	if (row->childrenRead.exchange(true))
		return;
	ReadChildren(row, row->ref, lockEach);
}

void
ptvTreeView::ReadChildren(ptvTreeItem* row, const entry_ref& folder, bool lockEach)
{
	BDirectory directory(&folder);
	if (directory.InitCheck() != B_OK)
		return;
	// Watched before it is read, so that nothing made meanwhile is missed (a folder seen twice is added once).
	if (lockEach) {
		if (!LockForThread())
			return;
		bool held = FullListHasItem(row);
		if (held)
			Watch(row);
		UnlockLooper();
		if (!held)
			return;
	} else
		Watch(row);
	ReadEntries(row, directory, lockEach);
	if (lockEach && LockForThread()) {
		// What changed on disk while the thread read is taken in now.
		row->reading = false;
		SyncChildren(row);
		UnlockLooper();
	}
}

void
ptvTreeView::ReadEntries(ptvTreeItem* row, BDirectory& directory, bool lockEach)
{

	char buffer[4096];
	dirent* records = reinterpret_cast<dirent*>(buffer);
	int32 count;
	while ((count = directory.GetNextDirents(records, sizeof(buffer))) > 0) {
		if (lockEach && is_stop_requested())
			return;
		char* cursor = buffer;
		for (int32 i = 0; i < count; i++) {
			dirent* record = reinterpret_cast<dirent*>(cursor);
			cursor += record->d_reclen;
			if (strcmp(record->d_name, ".") == 0 || strcmp(record->d_name, "..") == 0)
				continue;
			if (!showHidden && Entry_IsHidden(record->d_name))
				continue;
			entry_ref ref(record->d_pdev, record->d_pino, record->d_name);
			BEntry entry(&directory, record->d_name, false);
			if (entry.InitCheck() != B_OK || !entry.IsDirectory())
				continue;
			entry.GetRef(&ref);
			ptvTreeItem* child = new ptvTreeItem(record->d_name, ref, MakeIcon(&entry));
			if (lockEach) {
				if (!LockForThread()) {
					delete child;
					return;
				}
				// The row is touched only under the lock, and only while the tree still holds it.
				bool added = FullListHasItem(row) && AddUnder(child, row);
				UnlockLooper();
				if (!added) {
					delete child;
					return;
				}
			} else
				AddUnder(child, row);
		}
	}
}

void
ptvTreeView::Expand(CLVListItem* item)
{
	ColumnListView::Expand(item);
	ptvTreeItem* row = dynamic_cast<ptvTreeItem*>(item);
	if (row == NULL || row->childrenRead.exchange(true))
		return;
	row->reading = true;
	// The thread gets the folder's reference by value: it reads the row itself only with the window locked.
	BMessage* message = new BMessage(static_cast<uint32>(0));
	message->AddPointer("View", this);
	message->AddPointer("Item", row);
	message->AddRef("refs", &row->ref);
	thread_id id = spawn_thread(ExpandThread, "ExpandThread", B_NORMAL_PRIORITY, message);
	if (id < 0) {
		row->childrenRead = false;
		row->reading = false;
		delete message;
		return;
	}
	expandThreads->AddItem(new thread_id(id));
	resume_thread(id);
}

int32
ptvTreeView::ExpandThread(void* data)
{
	BMessage* message = static_cast<BMessage*>(data);
	ptvTreeView* view = NULL;
	ptvTreeItem* row = NULL;
	entry_ref folder;
	message->FindPointer("View", reinterpret_cast<void**>(&view));
	message->FindPointer("Item", reinterpret_cast<void**>(&row));
	bool hasFolder = message->FindRef("refs", &folder) == B_OK;
	delete message;
	if (view == NULL || row == NULL || !hasFolder)
		return 0;

	view->ReadChildren(row, folder, true);

	// Remove our id from the list; when the tree is being destroyed its destructor owns the list instead.
	if (!view->LockForThread())
		return 0;
	thread_id self = find_thread(NULL);
	for (int32 i = 0; i < view->expandThreads->CountItems(); i++) {
		thread_id* id = static_cast<thread_id*>(view->expandThreads->ItemAt(i));
		if (*id == self) {
			view->expandThreads->RemoveItem(i);
			delete id;
			break;
		}
	}
	view->UnlockLooper();
	return 0;
}

int32
ptvTreeView::CountRunningExpansions()
{
	return expandThreads->CountItems();
}

void
ptvTreeView::GoTo(entry_ref& target)
{
	// The chain from the target up to "/".
	std::vector<entry_ref> chain;
	BEntry entry(&target, false);
	if (entry.InitCheck() != B_OK)
		return;
	while (true) {
		entry_ref ref;
		if (entry.GetRef(&ref) != B_OK)
			return;
		chain.push_back(ref);
		BEntry parent;
		status_t status = entry.GetParent(&parent);
		if (status == B_ENTRY_NOT_FOUND)
			break;
		if (status != B_OK)
			return;
		entry = parent;
	}

	// "/" is a folder of its own here and may be a top-level row; the walk starts at the deepest folder of
	// the chain that is a top-level row (a volume's root), so nested mounts are entered at their own row.
	int start = -1;
	for (int i = 0; i < static_cast<int>(chain.size()) && start < 0; i++) {
		for (int32 r = 0; r < CountItems(); r++) {
			ptvTreeItem* row = RowAt(r);
			if (row != NULL && row->OutlineLevel() == 0 && SameFolder(row->ref, chain[i])) {
				start = i;
				break;
			}
		}
	}
	if (start < 0)
		return;

	int32 found = -1;
	for (int i = start; i >= 0; i--) {
		int32 index = -1;
		for (int32 r = 0; r < CountItems(); r++) {
			ptvTreeItem* row = RowAt(r);
			if (row != NULL && SameFolder(row->ref, chain[i])) {
				index = r;
				break;
			}
		}
		if (index < 0)
			break;
		ptvTreeItem* row = RowAt(index);
		if (!row->childrenRead)
			ReadChildren(row, false);
		ColumnListView::Expand(row);
		found = index;
	}
	// A file has no row: the walk ends at its folder and the selection stays as it was.
	if (found >= 0 && SameFolder(RowAt(found)->ref, target)) {
		Select(found, false);
		ScrollToSelection();
	}
}
