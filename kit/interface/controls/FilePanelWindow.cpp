/*
 * Runs the open and save panel window: it lists a folder, lets the user move between folders, and
 * sends the choice to a target messenger. Controls post the private messages below, and
 * MessageReceived turns them into calls. Changes of folder go through _Load, which sets fPath and
 * rebuilds the list, and a choice goes through _Default, which builds the reply and hands it to
 * _Deliver. HidePanel sends a B_CANCEL of its own, also after a successful choice, so the reply is
 * delivered before the window hides.
 */
#include "FilePanelWindow.h"

#include <Alert.h>
#include <Button.h>
#include <Entry.h>
#include <FindDirectory.h>
#include <ListItem.h>
#include <ListView.h>
#include <Message.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <Screen.h>
#include <ScrollView.h>
#include <TextControl.h>
#include <TextView.h>

#include "ControlLook.h"

#include <dirent.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

using namespace control_look;

namespace {

// Posted by the window's own controls; kMsgParent also comes from the Command and up arrow
// shortcut in DispatchMessage.
enum {
	kMsgParent = '_FPP',
	kMsgPath = '_FPT',
	kMsgSelect = '_FPS',
	kMsgInvoke = '_FPI',
	kMsgDefault = '_FPD',
	kMsgCancel = '_FPC',
	kMsgName = '_FPN'
};

// One entry of the listed folder: a small drawn folder or page icon and the name.
class PanelItem : public BStringItem {
public:
	PanelItem(const std::string& name, bool folder, const std::string& path)
		: BStringItem(name.c_str()), fName(name), fFolder(folder), fPath(path), fBaseline(0)
	{
	}

	virtual void DrawItem(BView* owner, BRect frame, bool complete)
	{
		rgb_color background = IsSelected() ? kSelection : owner->ViewColor();
		owner->SetHighColor(background);
		owner->FillRect(frame);
		// The icon covers 16 by 16 pixels, as its edges lie 15 apart. In a row whose Height() is
		// 19 its top sits at frame.top + 2.
		BRect icon(frame.left + 6, floorf(frame.top + (frame.Height() - 15) / 2), frame.left + 21, 0);
		icon.bottom = icon.top + 15;
		if (fFolder) {
			owner->SetHighColor(214, 170, 70);
			owner->FillRect(BRect(icon.left, icon.top + 1, icon.left + 6, icon.top + 3));
			owner->SetHighColor(236, 196, 96);
			owner->FillRect(BRect(icon.left, icon.top + 3, icon.right, icon.bottom - 1));
			owner->SetHighColor(160, 120, 40);
			owner->StrokeRect(BRect(icon.left, icon.top + 3, icon.right, icon.bottom - 1));
		} else {
			BRect page(icon.left + 2, icon.top, icon.right - 2, icon.bottom);
			owner->SetHighColor(255, 255, 255);
			owner->FillRect(page);
			owner->SetHighColor(120, 120, 120);
			owner->StrokeRect(page);
			owner->StrokeLine(BPoint(page.left + 3, page.top + 5), BPoint(page.right - 3, page.top + 5));
			owner->StrokeLine(BPoint(page.left + 3, page.top + 8), BPoint(page.right - 3, page.top + 8));
			owner->StrokeLine(BPoint(page.left + 3, page.top + 11), BPoint(page.right - 5, page.top + 11));
		}
		owner->SetLowColor(background);
		owner->SetHighColor(IsSelected() ? kSelectionText : kText);
		// Of the 12 pixels taken off, 8 are the gap between icon and name and 4 stay free at the
		// right edge.
		std::string shown = Truncated(owner, fName.c_str(), frame.right - icon.right - 12);
		owner->DrawString(shown.c_str(), BPoint(icon.right + 8, frame.top + fBaseline));
	}

	// Sets the row height and the baseline that DrawItem uses, from the list's font. With ascent
	// 9.3, descent 2.5 and leading 0.4 the height is max(20, 13 + 6) = 20, and the baseline is (20
	// - 12) / 2 + 10 = 14.
	virtual void Update(BView* owner, const BFont* font)
	{
		font_height fh;
		font->GetHeight(&fh);
		float height = max_c(20.0f, ceilf(fh.ascent + fh.descent + fh.leading) + 6);
		SetHeight(height);
		SetWidth(owner->Bounds().Width());
		fBaseline = floorf((height - ceilf(fh.ascent + fh.descent)) / 2 + ceilf(fh.ascent));
	}

	const std::string& Name() const { return fName; }
	bool IsFolder() const { return fFolder; }
	const std::string& Path() const { return fPath; }

private:
	std::string fName;
	bool fFolder;
	std::string fPath;
	float fBaseline;
};

// Falls back from the system's user directory to $HOME and then to "/", so the result can serve as
// a start folder in each case.
std::string HomeFolder()
{
	BPath home;
	if (find_directory(B_USER_DIRECTORY, &home) == B_OK)
		return home.Path();
	const char* env = getenv("HOME");
	return env != NULL ? env : "/";
}

// Works on the text alone: "/boot/home" gives "/boot", while "/boot", "/" and a name without a
// slash give "/". A trailing slash would count as a level ("/a/" gives "/a"), so callers strip it
// first.
std::string ParentOf(const std::string& path)
{
	if (path.empty() || path == "/")
		return "/";
	size_t slash = path.find_last_of('/');
	if (slash == std::string::npos || slash == 0)
		return "/";
	return path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name)
{
	return folder == "/" ? "/" + name : folder + "/" + name;
}

// stat follows links, so a link to a folder counts as a folder and a dangling link does not.
bool IsFolder(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}

// Multiple selection applies to open panels alone, and flavors of 0 mean plain files. The message
// goes into an owning pointer, while the filter is kept as a plain pointer that this window does
// not delete and consults at each listing, so it has to stay valid meanwhile.
FilePanelWindow::FilePanelWindow(BFilePanel* panel, file_panel_mode mode, BMessenger target,
	const entry_ref* directory, uint32 flavors, bool multiple, BMessage* message, BRefFilter* filter, bool modal,
	bool hideWhenDone)
	: BWindow(BRect(0, 0, 519, 379), mode == B_SAVE_PANEL ? "Save" : "Open", B_TITLED_WINDOW_LOOK,
		  modal ? B_MODAL_APP_WINDOW_FEEL : B_NORMAL_WINDOW_FEEL, B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
	  fPanel(panel), fMode(mode), fTarget(target), fFlavors(flavors != 0 ? flavors : static_cast<uint32>(B_FILE_NODE)),
	  fMultiple(multiple && mode == B_OPEN_PANEL), fMessage(message), fFilter(filter), fHideWhenDone(hideWhenDone),
	  fParentButton(NULL), fPathField(NULL), fList(NULL), fNameField(NULL), fCancelButton(NULL),
	  fDefaultButton(NULL)
{
	SetSizeLimits(380, 4000, 240, 4000);
	// Must come before _Load, which fills the list and sets the path field and buttons made here.
	_Build();
	std::string start;
	if (directory != NULL) {
		BPath path(directory);
		if (path.InitCheck() == B_OK)
			start = path.Path();
	}
	if (start.empty())
		start = HomeFolder();
	_Load(start);
	// Centred horizontally, with a third of the free height above: on a 1024 by 768 screen the
	// window goes to (252, 129).
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	MoveTo(floorf(screen.left + (screen.Width() - Bounds().Width()) / 2),
		floorf(screen.top + (screen.Height() - Bounds().Height()) / 3));
}

// The list view does not own its items, so they are deleted here. Going from the end keeps the
// remaining indices valid.
FilePanelWindow::~FilePanelWindow()
{
	for (int32 i = fList->CountItems() - 1; i >= 0; i--)
		delete fList->RemoveItem(i);
}

void FilePanelWindow::_Build()
{
	BRect bounds = Bounds();
	BView* background = new BView(bounds, "_background_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(kPanel);
	AddChild(background);

	fParentButton = new BButton(BRect(10, 10, 79, 33), "parent", "Parent", new BMessage(kMsgParent));
	background->AddChild(fParentButton);
	fPathField = new BTextControl(BRect(88, 9, bounds.right - 10, 34), "path", NULL, "", new BMessage(kMsgPath),
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	background->AddChild(fPathField);

	// A save panel ends its list 32 pixels higher to make room for the name field.
	float bottom = bounds.bottom - (fMode == B_SAVE_PANEL ? 80 : 48);
	// The scroll bar is added beside the list by BScrollView, so its width is left free here.
	fList = new BListView(BRect(12, 44, bounds.right - 12 - B_V_SCROLL_BAR_WIDTH, bottom), "entries",
		fMultiple ? B_MULTIPLE_SELECTION_LIST : B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL_SIDES);
	fList->SetSelectionMessage(new BMessage(kMsgSelect));
	fList->SetInvocationMessage(new BMessage(kMsgInvoke));
	background->AddChild(new BScrollView("scroll", fList, B_FOLLOW_ALL_SIDES, 0, false, true, B_FANCY_BORDER));

	if (fMode == B_SAVE_PANEL) {
		fNameField = new BTextControl(BRect(10, bounds.bottom - 70, bounds.right - 10, bounds.bottom - 45), "name",
			"Name:", "", NULL, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
		fNameField->SetDivider(fNameField->StringWidth("Name:") + 10);
		// Sent on edits of the name, so that the Save button follows whether the field is empty.
		fNameField->SetModificationMessage(new BMessage(kMsgName));
		background->AddChild(fNameField);
	}
	fDefaultButton = new BButton(BRect(bounds.right - 95, bounds.bottom - 34, bounds.right - 10, bounds.bottom - 10),
		"default", fMode == B_SAVE_PANEL ? "Save" : "Open", new BMessage(kMsgDefault),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	fCancelButton = new BButton(BRect(bounds.right - 190, bounds.bottom - 34, bounds.right - 105, bounds.bottom - 10),
		"cancel", "Cancel", new BMessage(kMsgCancel), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	background->AddChild(fCancelButton);
	background->AddChild(fDefaultButton);
	fDefaultButton->MakeDefault(true);
}

// Lists a folder and makes it the current one, selecting the entry called selectName if it is
// there. The old items are deleted on the way, so selectName must not refer to a string inside one
// of them. A requested path may, because it is copied before anything is deleted.
void FilePanelWindow::_Load(const std::string& requested, const std::string& selectName)
{
	// A folder that is gone (or unreadable) gives way to its nearest readable ancestor.
	std::string path = requested.empty() ? HomeFolder() : requested;
	// Trailing slashes go, so that comparisons with fPath and ParentOf work; a lone "/" is kept.
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	DIR* dir = opendir(path.c_str());
	// Each step shortens the path until "/" ends the loop. If even that cannot be opened, the list
	// is left empty.
	while (dir == NULL && path != "/") {
		path = ParentOf(path);
		dir = opendir(path.c_str());
	}
	struct Entry {
		std::string name;
		bool folder;
	};
	std::vector<Entry> entries;
	if (dir != NULL) {
		while (struct dirent* entry = readdir(dir)) {
			const char* name = entry->d_name;
			// Skips hidden entries, and with them "." and "..".
			if (name[0] == '.')
				continue;
			std::string full = Join(path, name);
			struct stat st;
			// An entry may vanish between readdir and here; it is then left out.
			if (lstat(full.c_str(), &st) != 0)
				continue;
			// A link counts as what it points to; a dangling one as a file.
			if (S_ISLNK(st.st_mode)) {
				struct stat target;
				if (stat(full.c_str(), &target) == 0)
					st = target;
			}
			bool folder = S_ISDIR(st.st_mode);
			// The filter applies to folders as well as files. It gets the target's stat for a link
			// that resolves, and an empty type when the node has none.
			if (fFilter != NULL) {
				entry_ref ref;
				if (get_ref_for_path(full.c_str(), &ref) != B_OK)
					continue;
				BNode node(&ref);
				char type[B_MIME_TYPE_LENGTH] = "";
				BNodeInfo info(&node);
				if (info.GetType(type) != B_OK)
					type[0] = '\0';
				if (!fFilter->Filter(&ref, &node, &st, type))
					continue;
			}
			entries.push_back(Entry{name, folder});
		}
		closedir(dir);
	}
	std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
		// Folders come first, then names without regard to case. The exact comparison settles
		// names that differ in case alone ("A" before "a"), which keeps the order the same from
		// one listing to the next.
		if (a.folder != b.folder)
			return a.folder;
		int order = strcasecmp(a.name.c_str(), b.name.c_str());
		return order != 0 ? order < 0 : a.name < b.name;
	});

	// Listing the same folder again (the panel shown again, a change on disk) keeps what the user is typing
	// into the folder field.
	bool sameFolder = path == fPath;
	fPath = path;
	// MakeEmpty drops the pointers without deleting the items, so they are collected first.
	std::vector<BListItem*> old;
	for (int32 i = 0; i < fList->CountItems(); i++)
		old.push_back(fList->ItemAt(i));
	fList->MakeEmpty();
	for (BListItem* item : old)
		delete item;
	// Stays -1 when selectName is empty or no longer listed, and nothing is selected then.
	int32 select = -1;
	for (const Entry& entry : entries) {
		if (!selectName.empty() && entry.name == selectName)
			select = fList->CountItems();
		fList->AddItem(new PanelItem(entry.name, entry.folder, Join(path, entry.name)));
	}
	fList->ScrollTo(BPoint(0, 0));
	if (select >= 0) {
		fList->Select(select);
		fList->ScrollToSelection();
	}
	if (!sameFolder)
		fPathField->SetText(path.c_str());
	fParentButton->SetEnabled(path != "/");
	_UpdateButtons();
}

// Lists the current folder again and finds the first selected entry by its name, since its index
// may have changed.
void FilePanelWindow::Reload()
{
	int32 selected = fList->CurrentSelection();
	// A copy, because _Load deletes the item before it looks for the name. With nothing selected
	// the name stays empty.
	std::string name;
	if (PanelItem* item = dynamic_cast<PanelItem*>(fList->ItemAt(selected)))
		name = item->Name();
	_Load(fPath, name);
}

bool FilePanelWindow::_Accepts(bool isFolder) const
{
	// Files are accepted for either the file or the symlink flavor; folders need B_DIRECTORY_NODE.
	return isFolder ? (fFlavors & B_DIRECTORY_NODE) != 0 : (fFlavors & (B_FILE_NODE | B_SYMLINK_NODE)) != 0;
}

// Turns a list row into an entry_ref. False means there is no such row or its path no longer gives
// a ref; isFolder may be NULL, and is set even if the ref then fails.
bool FilePanelWindow::_Chosen(int32 index, entry_ref* ref, bool* isFolder) const
{
	PanelItem* item = dynamic_cast<PanelItem*>(fList->ItemAt(index));
	if (item == NULL)
		return false;
	if (isFolder != NULL)
		*isFolder = item->IsFolder();
	return get_ref_for_path(item->Path().c_str(), ref) == B_OK;
}

void FilePanelWindow::_Deliver(BMessage* message)
{
	// Goes through the panel when there is one, so that a BFilePanel subclass overriding
	// SendMessage sees the message.
	if (fPanel != NULL)
		fPanel->SendMessage(&fTarget, message);
	else
		fTarget.SendMessage(message);
}

// Returns true only if the field already names the listed folder. After moving elsewhere or
// refusing the path it returns false, which makes _Default stop. For example, "/tmp/a.txt" with
// /tmp present lists /tmp, selects a.txt and returns false.
bool FilePanelWindow::_GoToTypedPath()
{
	std::string typed = fPathField->Text();
	// "~/docs" becomes the home folder followed by "/docs".
	if (!typed.empty() && typed[0] == '~')
		typed = HomeFolder() + typed.substr(1);
	while (typed.size() > 1 && typed.back() == '/')
		typed.pop_back();
	if (typed == fPath)
		return true;
	if (!typed.empty() && typed[0] == '/' && IsFolder(typed)) {
		_Load(typed);
	} else if (!typed.empty() && typed[0] == '/' && IsFolder(ParentOf(typed))) {
		// A typed file name: show its folder with the file selected (or named, when saving).
		size_t slash = typed.find_last_of('/');
		std::string name = typed.substr(slash + 1);
		_Load(ParentOf(typed), name);
		if (fMode == B_SAVE_PANEL)
			fNameField->SetText(name.c_str());
	} else {
		// Nothing is ever written or opened anywhere but in the folder the panel shows: a path that leads
		// nowhere is refused, and the field shows the listed folder again.
		std::string text = "There is no folder \"" + std::string(fPathField->Text()) + "\".";
		// The message text above already holds the refused path, so the field can be overwritten.
		fPathField->SetText(fPath.c_str());
		(new BAlert("Folder", text.c_str(), "OK", NULL, NULL, B_WIDTH_AS_USUAL, B_WARNING_ALERT))->Go();
	}
	return false;
}

// Carries out the Open or Save button. Each early return leaves the panel open with nothing
// delivered.
void FilePanelWindow::_Default()
{
	// A folder typed into the field but not yet gone to is gone to first; the user then sees where the
	// choice applies, and confirms it there.
	if (!_GoToTypedPath())
		return;
	if (fMode == B_OPEN_PANEL) {
		int32 count = CountSelected();
		if (count == 1) {
			PanelItem* item = dynamic_cast<PanelItem*>(fList->ItemAt(fList->CurrentSelection()));
			// Opening a folder that cannot itself be chosen walks into it.
			if (item != NULL && item->IsFolder() && !_Accepts(true)) {
				// _Load deletes the item, so it must not be used after this call.
				_Load(item->Path());
				return;
			}
		}
		// A copy, so that refs added for this choice do not pile up in the panel's own message.
		BMessage message(fMessage ? *fMessage : BMessage(B_REFS_RECEIVED));
		int32 added = 0;
		// With nothing selected, a panel that accepts folders returns the listed folder itself.
		if (count == 0 && _Accepts(true)) {
			entry_ref ref;
			if (get_ref_for_path(fPath.c_str(), &ref) == B_OK && message.AddRef("refs", &ref) == B_OK)
				added++;
		}
		for (int32 i = 0; i < count; i++) {
			entry_ref ref;
			bool folder = false;
			// In a mixed selection the entries of a kind the panel does not accept are left out.
			// If none remains, nothing is sent.
			if (_Chosen(fList->CurrentSelection(i), &ref, &folder) && _Accepts(folder)) {
				message.AddRef("refs", &ref);
				added++;
			}
		}
		if (added == 0)
			return;
		_Deliver(&message);
		if (fHideWhenDone)
			HidePanel();
		return;
	}

	std::string name = fNameField->Text();
	if (name.empty())
		return;
	// Such a name would lead out of the listed folder, or mean a folder instead of a file in it.
	if (name.find('/') != std::string::npos || name == "." || name == "..") {
		(new BAlert("Save", "A file name cannot contain \"/\" and cannot be \".\" or \"..\".", "OK", NULL, NULL,
			B_WIDTH_AS_USUAL, B_WARNING_ALERT))->Go();
		return;
	}
	std::string full = Join(fPath, name);
	struct stat st;
	// lstat also finds a dangling link, so the user is asked before such a name is reused too.
	if (lstat(full.c_str(), &st) == 0) {
		// The name of an existing folder is taken as a wish to go there, not to replace it.
		if (IsFolder(full)) {
			_Load(full);
			return;
		}
		std::string text = "\"" + name + "\" already exists in this folder. Do you want to replace it?";
		int32 choice = (new BAlert("Save", text.c_str(), "Cancel", "Replace", NULL, B_WIDTH_AS_USUAL,
			B_WARNING_ALERT))->Go();
		// Go() waits and returns the index of the button: 0 is Cancel, 1 is Replace.
		if (choice != 1)
			return;
	}
	entry_ref directory;
	if (get_ref_for_path(fPath.c_str(), &directory) != B_OK)
		return;
	BMessage message(fMessage ? *fMessage : BMessage(B_SAVE_REQUESTED));
	// Fields of these names already in the panel's message would come before the ones added here,
	// and a receiver reading the first value would get the wrong one.
	message.RemoveName("directory");
	message.RemoveName("name");
	message.AddRef("directory", &directory);
	message.AddString("name", name.c_str());
	_Deliver(&message);
	if (fHideWhenDone)
		HidePanel();
}

// Handles a double click or Enter in the list. A folder is walked into even if the panel accepts
// folders; a file acts like the default button, in a save panel after its name is copied to the
// name field.
void FilePanelWindow::_Invoked()
{
	int32 index = fList->CurrentSelection();
	PanelItem* item = dynamic_cast<PanelItem*>(fList->ItemAt(index));
	if (item == NULL)
		return;
	if (item->IsFolder()) {
		_Load(item->Path());
		return;
	}
	if (fMode == B_SAVE_PANEL)
		fNameField->SetText(item->Name().c_str());
	_Default();
}

void FilePanelWindow::_SelectionChanged()
{
	if (fMode == B_SAVE_PANEL) {
		PanelItem* item = dynamic_cast<PanelItem*>(fList->ItemAt(fList->CurrentSelection()));
		// fNamedFrom remembers the entry last copied into the name field. If the user picks a.txt,
		// changes the name to b.txt and a reload selects a.txt again, the typed b.txt stays.
		if (item != NULL && !item->IsFolder() && item->Path() != fNamedFrom) {
			fNameField->SetText(item->Name().c_str());
			fNamedFrom = item->Path();
		}
	}
	_UpdateButtons();
	if (fPanel != NULL)
		fPanel->SelectionChanged();
}

// Save needs a name. Open needs a selection, unless the listed folder itself can be the answer; a
// selected folder that is not accepted still enables the button, because _Default walks into it.
void FilePanelWindow::_UpdateButtons()
{
	if (fDefaultButton == NULL)
		return;
	bool enabled;
	if (fMode == B_SAVE_PANEL)
		enabled = fNameField != NULL && fNameField->Text()[0] != '\0';
	else
		enabled = CountSelected() > 0 || _Accepts(true);
	fDefaultButton->SetEnabled(enabled);
}

void FilePanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgParent: {
			std::string from = fPath;
			size_t slash = from.find_last_of('/');
			// Going up selects the folder just left: from "/boot/home" it lists "/boot" with
			// "home" selected. From "/" the name is empty and nothing is selected.
			_Load(ParentOf(fPath), slash != std::string::npos ? from.substr(slash + 1) : std::string());
			break;
		}
		case kMsgPath:
			_GoToTypedPath();
			break;
		case kMsgSelect:
			_SelectionChanged();
			break;
		case kMsgInvoke:
			_Invoked();
			break;
		case kMsgDefault:
			_Default();
			break;
		case kMsgCancel:
			HidePanel();
			break;
		case kMsgName:
			_UpdateButtons();
			break;
		default:
			BWindow::MessageReceived(message);
	}
}

// Catches Escape and Command with up arrow before the focused field or list gets the key. The test
// of bytes[1] limits this to single-byte keys.
void FilePanelWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_KEY_DOWN) {
		const char* bytes = NULL;
		int32 modifiers = message->GetInt32("modifiers", 0);
		if (message->FindString("bytes", &bytes) == B_OK && bytes != NULL && bytes[1] == '\0') {
			if (bytes[0] == B_ESCAPE) {
				HidePanel();
				return;
			}
			if (bytes[0] == B_UP_ARROW && (modifiers & B_COMMAND_KEY) != 0) {
				PostMessage(kMsgParent);
				return;
			}
		}
	}
	BWindow::DispatchMessage(message, handler);
}

bool FilePanelWindow::QuitRequested()
{
	// The close box cancels and hides; a panel already hidden is being disposed of by its owner.
	if (!IsHidden()) {
		HidePanel();
		return false;
	}
	return true;
}

void FilePanelWindow::WindowActivated(bool active)
{
	BWindow::WindowActivated(active);
	// Coming back to the panel (from a file manager, say) shows the folder as it is now.
	if (active && !IsHidden())
		Reload();
}

void FilePanelWindow::ShowPanel()
{
	if (!IsHidden()) {
		Activate();
		return;
	}
	// Done while still hidden, so the window appears with the present contents of the folder.
	Reload();
	Show();
	if (fMode == B_SAVE_PANEL) {
		fNameField->MakeFocus(true);
		// The whole name is selected, so typing replaces it.
		fNameField->TextView()->SelectAll();
	} else {
		fList->MakeFocus(true);
	}
}

// Hides the window, tells the panel and sends B_CANCEL to the target. A second call finds the
// window hidden and returns, so one hiding sends one cancel.
void FilePanelWindow::HidePanel()
{
	if (IsHidden())
		return;
	Hide();
	if (fPanel != NULL)
		fPanel->WasHidden();
	BMessage cancel(B_CANCEL);
	cancel.AddPointer("source", fPanel);
	// old_what tells the receiver which request ended: the code of the panel's message, or the
	// default code of the mode if there is none.
	uint32 what = fMode == B_SAVE_PANEL ? static_cast<uint32>(B_SAVE_REQUESTED) : static_cast<uint32>(B_REFS_RECEIVED);
	if (fMessage)
		what = fMessage->what;
	cancel.AddInt32("old_what", static_cast<int32>(what));
	_Deliver(&cancel);
}

// Takes over the message and deletes the previous one. NULL brings back the default reply of the
// mode.
void FilePanelWindow::SetPanelMessage(BMessage* message)
{
	fMessage.reset(message);
}

// NULL lists everything again. The folder is reloaded at once, as filtering happens during
// listing.
void FilePanelWindow::SetFilter(BRefFilter* filter)
{
	fFilter = filter;
	Reload();
}

// Does nothing in an open panel, which has no name field.
void FilePanelWindow::SetSaveText(const char* text)
{
	if (fNameField != NULL) {
		fNameField->SetText(text != NULL ? text : "");
		_UpdateButtons();
	}
}

void FilePanelWindow::SetButtonLabel(file_panel_button button, const char* label)
{
	// Any button other than B_CANCEL_BUTTON means the default one.
	BButton* target = button == B_CANCEL_BUTTON ? fCancelButton : fDefaultButton;
	if (target != NULL && label != NULL)
		target->SetLabel(label);
}

void FilePanelWindow::SetDirectory(const char* path)
{
	_Load(path != NULL ? path : HomeFolder());
}

status_t FilePanelWindow::GetDirectory(entry_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	return get_ref_for_path(fPath.c_str(), ref);
}

// CurrentSelection(n) gives the row of the n-th selected entry, or a negative value past the last.
// With two selected, n = 2 ends the loop and 2 is returned.
int32 FilePanelWindow::CountSelected() const
{
	int32 count = 0;
	while (fList->CurrentSelection(count) >= 0)
		count++;
	return count;
}

// The index counts selected entries, not rows: with rows 2 and 5 selected, index 1 means row 5.
status_t FilePanelWindow::SelectedRef(int32 index, entry_ref* ref) const
{
	int32 item = fList->CurrentSelection(index);
	if (item < 0)
		return B_ENTRY_NOT_FOUND;
	if (!_Chosen(item, ref, NULL))
		return B_ENTRY_NOT_FOUND;
	return B_OK;
}
