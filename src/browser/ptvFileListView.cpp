/*
 * Turns folder entries into rows and keeps them in sort order as they arrive, rather than sorting
 * once at the end. An entry passes through MakeItem, which filters it and copies what a row needs,
 * then through AddItem, which finds its place with TypeCompare. That search relies on sortKey and
 * descending, copies of the base list's sort state refreshed by the two sort overrides. Rows
 * belong to the list while they are in it and are deleted when taken out. Keys and drops are
 * handed on to the window.
 */
#include "ptvFileListView.h"

#include "ImageEntry.h"

#include "ptvBrowserSettings.h"
#include "ptvTumbnailItem.h"
#include "ptvWindow.h"

#include <Message.h>
#include <Bitmap.h>
#include <FindDirectory.h>
#include <Font.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <Region.h>
#include <Window.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

// The list keeps its container itself (Container()); the constructor only needs somewhere to hand it back.
CLVContainerView* sContainer = NULL;

// Local time as ctime_r words it, without the line end it appends, which would otherwise be drawn
// with the text. A time it cannot convert gives an empty text.
void
TimeText(time_t time, char* out, size_t size)
{
	char buffer[64];
	if (ctime_r(&time, buffer) == NULL) {
		out[0] = '\0';
		return;
	}
	size_t length = strlen(buffer);
	if (length > 0 && buffer[length - 1] == '\n')
		buffer[length - 1] = '\0';
	snprintf(out, size, "%s", buffer);
}

}	// namespace

// #pragma mark - ptvFileListItem

ptvFileListItem::ptvFileListItem(ptvFileListView* list, BEntry* entry, node_ref& node, const char* name)
	:
	CLVListItem(0, false, false, 20),
	icon(NULL),
	name(NULL),
	textHeight(0),
	textOffset(0),
	size(0),
	node(node),
	list(list),
	creationTime(0),
	modificationTime(0),
	isFolder(entry->IsDirectory())
{
	// The ref must be filled first, because its name is the fallback when the caller passes none.
	// The row keeps its own copy of the name, so the caller's buffer may go away.
	entry->GetRef(&ref);
	this->name = strdup(name != NULL ? name : (ref.name != NULL ? ref.name : ""));
	entry->GetCreationTime(&creationTime);
	entry->GetModificationTime(&modificationTime);
	if (isFolder) {
		size = 0;
		// The dash is only for show. Sorting uses the number, so by size, largest first, folders
		// come after every file that is not empty.
		strcpy(sizeText, "-");
	} else
		Entry_StringSize(entry, &size, sizeText);

	icon = new BBitmap(BRect(0, 0, 15, 15), B_CMAP8);
	BNode iconNode(entry);
	BNodeInfo info(&iconNode);
	// Without an icon the row is still usable: the pointer becomes NULL and column 0 shows just
	// its background.
	if (iconNode.InitCheck() != B_OK || info.GetTrackerIcon(icon, B_MINI_ICON) != B_OK) {
		delete icon;
		icon = NULL;
	}
}

ptvFileListItem::~ptvFileListItem()
{
	delete icon;
	free(name);
}

void
ptvFileListItem::Update(BView* owner, const BFont* font)
{
	CLVListItem::Update(owner, font);
	font_height metrics;
	be_plain_font->GetHeight(&metrics);
	textHeight = ceilf(metrics.ascent) + ceilf(metrics.descent);
	// DrawString wants the baseline, not the top of the text. With a row height of 20, ascent 10
	// and descent 3, textHeight is 13 and the baseline lies 3.5 + 10 = 13.5 below the row's top.
	textOffset = (Height() - textHeight) / 2 + ceilf(metrics.ascent);
}

void
ptvFileListItem::DrawItemColumn(BView* owner, BRect frame, int32 column, bool complete)
{
	owner->SetDrawingMode(B_OP_COPY);
	if (IsSelected()) {
		owner->SetHighColor(178, 178, 178);
		owner->SetLowColor(178, 178, 178);
	} else {
		// Stripes follow the current position, not the row itself, so inserting or removing a row
		// changes the shade of those below it.
		int32 position = list != NULL ? list->IndexOf(this) : 0;
		if (position % 2 == 1) {
			owner->SetHighColor(240, 240, 240);
			owner->SetLowColor(240, 240, 240);
		} else {
			owner->SetHighColor(255, 255, 255);
			owner->SetLowColor(255, 255, 255);
		}
	}
	owner->FillRect(frame);
	owner->SetHighColor(0, 0, 0);
	// Keeps a long name from running into the next column. The clipping belongs to the shared
	// owner view, so it has to be lifted again at the end.
	BRegion clip(frame);
	owner->ConstrainClippingRegion(&clip);

	switch (column) {
		case 0:
			if (icon != NULL) {
				float top = frame.top + 2;
				// Centres the icon in rows taller than 20: a height of 25 adds ceil(2.5) = 3 to
				// the usual 2 pixels.
				if (Height() > 20)
					top += ceilf((Height() - 20) / 2);
				BRect iconRect(frame.right - 4 - 15, top, frame.right - 4, top + 15);
				owner->SetDrawingMode(IsSelected() ? B_OP_BLEND : B_OP_OVER);
				owner->DrawBitmap(icon, iconRect);
				owner->SetDrawingMode(B_OP_COPY);
			}
			break;
		case 1:
			owner->DrawString(name, BPoint(frame.left + 8, frame.top + textOffset));
			break;
		case 2:
			owner->DrawString(sizeText,
				BPoint(frame.right - 8 - owner->StringWidth(sizeText), frame.top + textOffset));
			break;
		case 3:
		case 4: {
			char text[64];
			TimeText(column == 3 ? modificationTime : creationTime, text, sizeof(text));
			owner->DrawString(text, BPoint(frame.left + 8, frame.top + textOffset));
			break;
		}
	}
	owner->ConstrainClippingRegion(NULL);
}

void
ptvFileListItem::ColumnWidthChanged(int32 column, float width, ColumnListView* view)
{
	// The whole cell is redrawn, not just the strip gained or lost, because icons and sizes are
	// aligned to the right edge and move with it.
	BRect frame = ItemColumnFrame(column, view);
	if (frame.IsValid())
		view->Invalidate(frame);
}

// #pragma mark - ptvFileListView

ptvFileListView::ptvFileListView()
	:
	ColumnListView(BRect(0, 0, 200, 200), &sContainer, NULL, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, false, true, true, true,
		B_NO_BORDER, be_plain_font),
	sortKey(1),
	descending(false)
{
	showImagesOnly = ptv_setting_bool("ptvWindow::ShowImagesOnly", false);
	showFoldersFirst = ptv_setting_bool("ptvWindow::ShowFoldersFirst", true);
	showColumn[0] = ptv_setting_bool("ptvWindow::ShowNameColumn", true);
	showColumn[1] = ptv_setting_bool("ptvWindow::ShowSizeColumn", true);
	showColumn[2] = ptv_setting_bool("ptvWindow::ShowModifiedTimeColumn", false);
	showColumn[3] = ptv_setting_bool("ptvWindow::ShowCreatedTimeColumn", false);

	BPath home;
	if (find_directory(B_USER_DIRECTORY, &home) == B_OK)
		get_ref_for_path(home.Path(), &currentFolder);

	columns[0] = new CLVColumn(NULL, 30, 0xE, 20);
	columns[1] = new CLVColumn(ptv_text(17, "Name"), 200, 0xC01, 100);
	// 70 pixels held the longest size text in the platform's font; here it is made wide enough for it.
	float sizeWidth = std::max(70.0f, ceilf(be_plain_font->StringWidth("1024.00 KB")) + 16);
	columns[2] = new CLVColumn(ptv_text(18, "Size"), sizeWidth, 0xC01, 50);
	columns[3] = new CLVColumn(ptv_text(19, "Modified"), 200, 0xC01, 50);
	columns[4] = new CLVColumn(ptv_text(20, "Created"), 200, 0xC01, 50);
	for (CLVColumn* column : columns)
		AddColumn(column);
	// The flags skip the icon column, which has no setting: showColumn[0] governs columns[1], and
	// so on to showColumn[3] and columns[4].
	for (int i = 0; i < 4; i++)
		columns[i + 1]->SetShown(showColumn[i]);

	SetSortFunction(TypeCompare);
	SetInvocationMessage(new BMessage(PTV_FILE_LIST_INVOCATION));
	SetSelectionMessage(new BMessage(PTV_FILE_LIST_SELECTION));
	SetSortKey(1);
}

ptvFileListView::~ptvFileListView()
{
	CleanListContent();
}

void
ptvFileListView::KeyDown(const char* bytes, int32 numBytes)
{
	// The main window navigates the list (its rules differ from the list's own).
	ptvWindow* window = dynamic_cast<ptvWindow*>(Window());
	if (window == NULL || numBytes < 1) {
		ColumnListView::KeyDown(bytes, numBytes);
		return;
	}
	int32 rawChar = static_cast<uint8>(bytes[0]);
	// raw_char is the key without its modifiers, so Ctrl+A arrives as 'a' (97) and not as the
	// control byte 1.
	if (BMessage* current = window->CurrentMessage())
		current->FindInt32("raw_char", &rawChar);
	window->FileListKeyDown(rawChar);
}

void
ptvFileListView::MessageReceived(BMessage* message)
{
	// Posting to the window makes the window itself the receiver, so it handles these after the
	// current message. Without a window they are dropped.
	if ((message->what == B_SIMPLE_DATA && message->WasDropped()) || message->what == B_KEY_DOWN) {
		if (Window() != NULL)
			Window()->PostMessage(message);
		return;
	}
	ColumnListView::MessageReceived(message);
}

void
ptvFileListView::ColumnWidthChanged(int32 column, float width)
{
	ColumnListView::ColumnWidthChanged(column, width);
}

void
ptvFileListView::SetSortKey(int32 column)
{
	sortKey = column;
	ColumnListView::SetSortKey(column);
}

void
ptvFileListView::SetSortMode(int32 column, CLVSortMode mode)
{
	// Any mode other than Descending counts as ascending when AddItem looks for a place.
	descending = (mode == Descending);
	ColumnListView::SetSortMode(column, mode);
}

ptvFileListItem*
ptvFileListView::MakeItem(ptvFileListView* list, BEntry* entry, const char* name, node_ref& node,
	bool imagesOnly)
{
	// A link is shown as what it leads to: ref, size, times and icon come from the target, while
	// name and node stay the caller's. A link that leads nowhere gets no row. The target is a
	// local, so the row may only copy from it.
	BEntry target;
	if (Entry_ResolveLinks(entry, &target) != B_OK)
		return NULL;
	BEntry* current = &target;
	if (current->InitCheck() != B_OK || !current->Exists())
		return NULL;
	if (current->IsDirectory()) {
		if (imagesOnly)
			return NULL;
	} else if (!Entry_IsImage(current))
		return NULL;
	return new ptvFileListItem(list, current, node, name);
}

void
ptvFileListView::ShowFolderEaner(BEntry* entry, char* name, node_ref& node)
{
	ptvFileListItem* item = MakeItem(this, entry, name, node, showImagesOnly);
	if (item != NULL)
		AddItem(item);
}

// Puts the item before the first row that must follow it, which is right only while the rows are
// already in order. Equal rows keep their order of arrival: 500 bytes added to 900, 500, 100
// compares -1, 0, 1 and lands at index 2. Descending reverses the test, not the comparison.
void
ptvFileListView::AddItem(ptvFileListItem* item)
{
	int32 count = CountItems();
	for (int32 i = 0; i < count; i++) {
		int result = TypeCompare(static_cast<CLVListItem*>(ItemAt(i)), item, sortKey);
		if ((!descending && result > 0) || (descending && result < 0)) {
			ColumnListView::AddItem(item, i);
			return;
		}
	}
	ColumnListView::AddItem(item, count);
}

// Refreshes ref, modification time and, if given, the name. The row keeps its position, size text
// and icon.
void
ptvFileListView::UpdateItem(int index, entry_ref* ref, char* name)
{
	ptvFileListItem* item = RowAt(index);
	if (item == NULL)
		return;
	if (ref != NULL)
		item->ref = *ref;
	BEntry entry(&item->ref, false);
	entry.GetRef(&item->ref);
	entry.GetModificationTime(&item->modificationTime);
	if (name != NULL) {
		free(item->name);
		item->name = strdup(name);
	}
	InvalidateItem(index);
}

void
ptvFileListView::RemoveItemInside(int index)
{
	// Removing by index hands the row back without freeing it, so it is deleted here.
	delete static_cast<ptvFileListItem*>(RemoveItem(static_cast<int32>(index)));
}

void
ptvFileListView::CleanListContent()
{
	// Going from the end keeps the indexes of the remaining rows unchanged.
	for (int32 i = CountItems() - 1; i >= 0; i--)
		delete static_cast<ptvFileListItem*>(RemoveItem(i));
}

// A node stays the same when its file is renamed, while a ref includes the name, so this can find
// a row whose ref is out of date. Returns -1 when there is none.
int
ptvFileListView::FindItemByNode(node_ref& node)
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (RowAt(i)->node == node)
			return i;
	}
	return -1;
}

int
ptvFileListView::FindItemByRef(const entry_ref& ref)
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (RowAt(i)->ref == ref)
			return i;
	}
	return -1;
}

ptvFileListItem*
ptvFileListView::RowAt(int32 index) const
{
	return dynamic_cast<ptvFileListItem*>(ItemAt(index));
}

int
ptvFileListView::NumberOfVisibleRows()
{
	// Counts whole rows of 20 pixels: a height of 415 gives 20.
	return static_cast<int>(Bounds().Height()) / 20;
}

void
ptvFileListView::ShowColumn(int n, bool shown)
{
	if (n < 0 || n > 3)
		return;
	showColumn[n] = shown;
	columns[n + 1]->SetShown(shown);
}

// A negative result puts first ahead of second. Sizes and times are compared the other way round,
// so ascending order starts with the largest or newest.
int
ptvFileListView::TypeCompare(const CLVListItem* first, const CLVListItem* second, int32 column)
{
	const ptvFileListItem* a = dynamic_cast<const ptvFileListItem*>(first);
	const ptvFileListItem* b = dynamic_cast<const ptvFileListItem*>(second);
	if (a == NULL || b == NULL)
		return 0;
	switch (column) {
		case 1:
			// Folders are grouped only when sorting by name. Since descending order reverses the
			// whole result, it puts them last.
			if (a->list != NULL && a->list->showFoldersFirst && a->isFolder != b->isFolder)
				return a->isFolder ? -1 : 1;
			return strcasecmp(a->name, b->name);
		case 2:
			// Compared rather than subtracted, because the difference of two large sizes may not
			// fit in an int.
			return a->size > b->size ? -1 : (a->size < b->size ? 1 : 0);
		case 3:
			return a->modificationTime > b->modificationTime ? -1
				: (a->modificationTime < b->modificationTime ? 1 : 0);
		case 4:
			return a->creationTime > b->creationTime ? -1 : (a->creationTime < b->creationTime ? 1 : 0);
		default:
			return 0;
	}
}
