/*
 * Keeps two parallel lists, entry_ref copies in refs and path rows in listView, and changes both
 * together so that one index serves either. Menu items, drops, panel replies and row invocations
 * arrive as messages on the window's thread; dropped entries and the lines of an opened file both
 * end in AddRef. Saving and plug-in runs read the stored refs, not the row texts. Plug-ins must be
 * loaded before the window is built, since its menu is filled just once.
 */
#include "ptvImageListWindow.h"

#include "ImageListFile.h"
#include "ptvApplication.h"
#include "ptvImageListList.h"
#include "ptvLocale.h"
#include "ptvPluginInterface.h"
#include "ptvWindow.h"

#include <ptvPlugin.h>

#include <Alert.h>
#include <Application.h>
#include <Autolock.h>
#include <BetterScrollView.h>
#include <Entry.h>
#include <FilePanel.h>
#include <ListItem.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Path.h>

#include <algorithm>

namespace {

const char*
Text(int id, const char* text)
{
	return Locale != NULL ? Locale->Text(id, text) : text;
}

// The path of a stored entry, its link not followed: the list names the link itself.
std::string
PathOf(const entry_ref* ref)
{
	BEntry entry(ref, false);
	BPath path;
	if (entry.GetPath(&path) != B_OK || path.Path() == NULL)
		return std::string();
	return path.Path();
}

}	// namespace

ptvImageListWindow::ptvImageListWindow(ptvWindow* theOwner)
	:
	BWindow(BRect(-400, -400, -100, -100), Text(32, "Pictavo ImageList"), B_DOCUMENT_WINDOW, 0,
		B_CURRENT_WORKSPACE),
	owner(theOwner),
	refs(new BList(20)),
	listView(NULL),
	scrollView(NULL),
	menuBar(NULL)
{
	menuBar = new BMenuBar(Bounds(), NULL, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
	BuildMenus();
	AddChild(menuBar);

	listView = new ptvImageListList(Bounds(), NULL, B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
	listView->SetInvocationMessage(new BMessage(kInvoked));
	scrollView = new BetterScrollView(NULL, listView, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS, true, true,
		true, B_NO_BORDER);
	AddChild(scrollView);

	// The start frame spans 300 each way (-400 to -100). This comes after both AddChild calls
	// because the layout needs the views and the attached menu bar's height.
	FrameResized(300, 300);
	// The window's thread runs from now on while the window stays hidden. Hide first: once Show has started
	// the thread, the lock is the thread's, and nothing here may touch the window any more.
	Hide();
	Show();
}

ptvImageListWindow::~ptvImageListWindow()
{
	// BListView does not delete its items, so the rows are freed here, while listView still
	// exists; BWindow deletes the view afterwards.
	ClearImageList();
	delete refs;
	for (BFilePanel* panel : panels)
		delete panel;
}

void
ptvImageListWindow::BuildMenus()
{
	BMenu* list = new BMenu(Text(33, "ImageList"));
	list->AddItem(new BMenuItem(Text(34, "Open"), new BMessage(kOpen), 'O'));
	list->AddItem(new BMenuItem(Text(35, "Save"), new BMessage(kSave), 'S'));
	list->AddSeparatorItem();
	list->AddItem(new BMenuItem(Text(36, "Remove Selected Item"), new BMessage(kRemoveSelected), 'R'));
	list->AddSeparatorItem();
	list->AddItem(new BMenuItem(Text(37, "Clear"), new BMessage(kClear)));
	list->AddSeparatorItem();
	list->AddItem(new BMenuItem(Text(38, "Close"), new BMessage(kClose), 'W'));

	BMenu* plugins = new BMenu(Text(39, "Plugins"));
	BList* loaded = owner != NULL && owner->pluginManager != NULL ? owner->pluginManager->PluginList() : NULL;
	for (int32 p = 0; loaded != NULL && p < loaded->CountItems(); p++) {
		ptvPluginInterface* record = static_cast<ptvPluginInterface*>(loaded->ItemAt(p));
		if ((record->plugin->PluginType() & PTV_PLUGIN_TYPE_IMAGELIST) == 0)
			continue;
		// Grows in step with the menu: if plug-ins 1 and 3 of four process lists, pluginMap is {1,
		// 3} and the menu's second item, index 1, leads to plug-in 3.
		pluginMap.push_back(p);
		plugins->AddItem(new BMenuItem(record->plugin->PluginName(), new BMessage(kRunPlugin)));
	}

	menuBar->AddItem(list);
	menuBar->AddItem(plugins);
}

// #pragma mark - window hooks

void
ptvImageListWindow::FrameResized(float width, float height)
{
	if (menuBar == NULL || scrollView == NULL)
		return;
	float h = menuBar->Bounds().bottom - menuBar->Bounds().top;
	// The scroll view starts one pixel below the bar: with h = 18 and height = 300 it gets top 19
	// and height 281, ending at 300.
	scrollView->MoveTo(0, h + 1);
	scrollView->ResizeTo(width, height - h - 1);
}

bool
ptvImageListWindow::QuitRequested()
{
	ptvApplication* app = dynamic_cast<ptvApplication*>(be_app);
	// Only a quitting application lets the window go; otherwise it hides, and false keeps it alive
	// with its list.
	if (app != NULL && app->quitting)
		return true;
	// Hide calls add up, and each needs its own Show, so an already hidden window is left alone.
	if (!IsHidden())
		Hide();
	return false;
}

void
ptvImageListWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kOpen:
			ShowPanel(false);
			break;
		case kSave:
			ShowPanel(true);
			break;
		case kRemoveSelected:
			RemoveSelected();
			break;
		case kClear:
			ClearImageList();
			break;
		case kClose:
			Hide();
			break;
		case kRunPlugin:
			RunPlugin(message);
			break;
		case kInvoked:
			Invoked(message);
			break;
		case B_SIMPLE_DATA: {
			entry_ref ref;
			if (message->FindRef("refs", &ref) == B_OK)
				AddRef(&ref);
			break;
		}
		case B_SAVE_REQUESTED: {
			entry_ref directory;
			const char* name = NULL;
			if (message->FindRef("directory", &directory) != B_OK || message->FindString("name", &name) != B_OK
				|| name == NULL)
				break;
			BPath folder;
			BEntry folderEntry(&directory, true);
			if (folderEntry.GetPath(&folder) != B_OK) {
				Warn(160, "The image list could not be saved. The file is as it was.");
				break;
			}
			// The chosen file may not exist yet, so the panel sends folder and name; a folder
			// "/a/b" and the name "c" give "/a/b/c".
			std::string target = std::string(folder.Path()) + "/" + name;
			BEntry file(target.c_str(), false);
			SaveImageList(&file);
			break;
		}
		case B_CANCEL:
			// A panel also sends this when it hides after a choice, so each way of closing it ends
			// in its deletion.
			DisposePanel(message);
			break;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

void
ptvImageListWindow::RefsReceived(BMessage* message)
{
	entry_ref ref;
	if (message->FindRef("refs", &ref) != B_OK)
		return;
	BEntry file(&ref, false);
	OpenImageList(&file);
}

// #pragma mark - the list

void
ptvImageListWindow::AddRef(entry_ref* ref)
{
	// The lock nests, so the window's own thread, which holds it while handling messages, can come
	// through here as well.
	if (ref == NULL || !Lock())
		return;
	// Equality means same device, folder and name, so a link and its target count as two entries.
	for (int32 i = 0; i < refs->CountItems(); i++) {
		if (*RefAt(i) == *ref) {
			Unlock();
			return;
		}
	}
	std::string path = PathOf(ref);
	// Without a path neither list grows, which keeps row i and refs[i] paired.
	if (!path.empty()) {
		listView->AddItem(new BStringItem(path.c_str()));
		refs->AddItem(new entry_ref(*ref));
	}
	Unlock();
}

void
ptvImageListWindow::ClearImageList()
{
	for (int32 i = 0; i < refs->CountItems(); i++)
		delete RefAt(i);
	refs->MakeEmpty();
	if (listView == NULL)
		return;
	// The cast picks the overload that takes an index; RemoveItem only detaches the row, so it is
	// deleted here.
	while (listView->FirstItem() != NULL)
		delete listView->RemoveItem(static_cast<int32>(0));
}

void
ptvImageListWindow::OpenImageList(BEntry* file)
{
	ClearImageList();
	BPath path;
	status_t status = file != NULL ? file->GetPath(&path) : B_BAD_VALUE;
	if (status == B_OK) {
		status = ImageList_Read(path.Path(), [this](const std::string& line) {
			// A line naming nothing that can be reached (its folder is gone) adds nothing.
			entry_ref ref;
			if (get_ref_for_path(line.c_str(), &ref) == B_OK)
				AddRef(&ref);
		});
	}
	if (status != B_OK)
		Warn(161, "The image list file could not be read.");
}

bool
ptvImageListWindow::SaveImageList(BEntry* file)
{
	std::vector<std::string> paths;
	// Asks for each path anew: an entry_ref holds its folder by node, so after a folder is renamed
	// the file gets the new path, though the row shows the old.
	for (int32 i = 0; i < refs->CountItems(); i++)
		paths.push_back(PathOf(RefAt(i)));
	BPath path;
	status_t status = file != NULL ? file->GetPath(&path) : B_BAD_VALUE;
	if (status == B_OK)
		status = ImageList_Write(path.Path(), paths);
	if (status != B_OK) {
		Warn(160, "The image list could not be saved. The file is as it was.");
		return false;
	}
	return true;
}

void
ptvImageListWindow::RemoveSelected()
{
	// By position: row i and refs[i] name the same entry, even when the file or its folder has gone since.
	int32 index = listView->CurrentSelection(0);
	if (index < 0 || index >= refs->CountItems())
		return;
	delete static_cast<entry_ref*>(refs->RemoveItem(index));
	delete listView->RemoveItem(index);
}

void
ptvImageListWindow::Invoked(BMessage* message)
{
	BListView* source = NULL;
	if (message->FindPointer("source", reinterpret_cast<void**>(&source)) != B_OK || source != listView)
		return;
	int32 index = listView->CurrentSelection(0);
	if (index < 0 || index >= refs->CountItems())
		return;
	BEntry entry(RefAt(index), false);
	if (owner != NULL && owner->onSelect != NULL)
		owner->onSelect(owner, &entry);
}

void
ptvImageListWindow::RunPlugin(BMessage* message)
{
	int32 index = -1;
	// The menu item adds its position as "index"; the range check comes before pluginMap is read
	// with it.
	if (message->FindInt32("index", &index) != B_OK || index < 0 || index >= int32(pluginMap.size()))
		return;
	if (owner == NULL || owner->pluginManager == NULL)
		return;
	ptvPluginInterface* record
		= static_cast<ptvPluginInterface*>(owner->pluginManager->PluginList()->ItemAt(pluginMap[index]));
	if (record == NULL)
		return;
	BMessage* list = new BMessage(static_cast<uint32>(0));
	// AddRef copies each ref, so later changes to the list do not reach the plug-in.
	for (int32 i = 0; i < refs->CountItems(); i++)
		list->AddRef("refs", RefAt(i));
	// The plug-in owns the message from here on.
	record->plugin->ProcessRefs(list);
}

// #pragma mark - panels and alerts

void
ptvImageListWindow::ShowPanel(bool save)
{
	BMessenger target(this);
	// One file per choice, modal, and hidden when done; the hiding brings the B_CANCEL that frees
	// it.
	BFilePanel* panel = new BFilePanel(save ? B_SAVE_PANEL : B_OPEN_PANEL, &target, NULL, B_FILE_NODE, false, NULL,
		NULL, true, true);
	panels.push_back(panel);
	panel->Show();
}

void
ptvImageListWindow::DisposePanel(BMessage* message)
{
	// Only a panel of this window's own: the pointer comes with the message.
	BFilePanel* panel = NULL;
	if (message->FindPointer("source", reinterpret_cast<void**>(&panel)) != B_OK)
		return;
	auto found = std::find(panels.begin(), panels.end(), panel);
	if (found == panels.end())
		return;
	panels.erase(found);
	delete panel;
}

void
ptvImageListWindow::Warn(int32 textId, const char* text)
{
	// Not waited for: the main window's thread may be waiting for this window's lock to add an image.
	BAlert* alert = new BAlert(Text(21, "Warning"), Text(textId, text), Text(50, "Ok"), NULL, NULL,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	// With a null invoker Go returns at once, and the alert deletes itself when closed.
	alert->Go(NULL);
}
