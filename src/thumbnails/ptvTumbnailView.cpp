// The thumbnail grid. Sections: construction and pop-up menus; building and publishing cells; changes of
// single cells; geometry and drawing; mouse handling (clicks, menus, drag, selection and rubber band).
#include "ptvTumbnailView.h"

#include "ImageEntry.h"

#include "ptvBrowserSettings.h"
#include "ptvFileListView.h"
#include "ptvTumbnailWorker.h"
#include "ptvWindow.h"
#include "TumbnailCache.h"

#include <BetterScrollView.h>
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Mime.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <PopUpMenu.h>
#include <Region.h>
#include <Volume.h>
#include <Window.h>

#include <algorithm>
#include <string>
#include <vector>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

namespace {

const int kTumbnailSizes[] = {25, 50, 75, 100, 150, 200};

void
ShortenTo(const char* text, char* out, size_t outSize, int size, const BFont& font, float* width)
{
	// EnshortStringToFit needs strlen(text) + 4 bytes; texts longer than out are cut first.
	char buffer[1024];
	snprintf(buffer, sizeof(buffer) - 4, "%s", text);
	char fitted[1024];
	EnshortStringToFit(buffer, fitted, size, &font);
	// The fitted text is no longer than the texts this is used for (sizes, dimensions: a few characters).
	size_t length = std::min(strlen(fitted), outSize - 1);
	memcpy(out, fitted, length);
	out[length] = '\0';
	*width = font.StringWidth(out);
}

char*
ShortenedCopy(const char* text, int size, const BFont& font, float* width)
{
	size_t length = strlen(text);
	char* out = static_cast<char*>(malloc(length + 4));
	EnshortStringToFit(text, out, size, &font);
	*width = font.StringWidth(out);
	return out;
}

}	// namespace

// #pragma mark - construction

ptvTumbnailView::ptvTumbnailView(BRect frame)
	:
	BView(frame, NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
	entries(20),
	selection(new BList(20)),
	cursorEntry(NULL),
	anchorEntry(NULL),
	tumbnailSize(100),
	columns(0),
	lastColumns(0),
	mainWindow(NULL),
	lastClicked(NULL),
	popUpEntry(NULL),
	popUpIndex(-1),
	bandPending(false),
	bandActive(false),
	bandSubtract(false),
	band(-1, -1, -1, -1)
{
	// Only the sizes of the menu: any other stored value (INT_MAX overflows the layout, 100,000 keeps whole
	// photos as thumbnails) is the default.
	tumbnailSize = ptv_setting_int("ptvTumbnailView::TumbnailSize", 100);
	if (std::find(std::begin(kTumbnailSizes), std::end(kTumbnailSizes), tumbnailSize) == std::end(kTumbnailSizes))
		tumbnailSize = 100;
	rgb_color color;
	to_rgb(ptv_setting_int("ptvTumbnailView::ViewColor", 0xD8D8D8FF), color);
	viewColor = color;
	to_rgb(ptv_setting_int("ptvTumbnailView::TumbnailBackground", 0xF0F0F0FF), tumbnailBackground);
	to_rgb(ptv_setting_int("ptvTumbnailView::TumbnailHover", 0xE8E8E8FF), tumbnailHover);
	leftButtonBehaviour = ptv_setting_int("ptvTumbnailView::leftButtonBehaviour", 4);
	middleButtonBehaviour = ptv_setting_int("ptvTumbnailView::middleButtonBehaviour", 3);
	rightButtonBehaviour = ptv_setting_int("ptvTumbnailView::rightButtonBehaviour", 2);
	doubleButtonBehaviour = ptv_setting_int("ptvTumbnailView::doubleButtonBehaviour", 1);

	new ptvTumbnailCache();
	TumbnailCache->Enable(ptv_setting_bool("ptvApplication::TumbnailCachingEnabled", true));

	// The grid keeps its own colours; the stored view colour is read but not applied.
	SetViewColor(178, 178, 178);
	SetLowColor(240, 240, 240);
	GetFont(&measureFont);

	scrollView = new BetterScrollView(NULL, this, B_FOLLOW_ALL_SIDES, B_FRAME_EVENTS, false, true, true,
		B_FANCY_BORDER);
	scrollView->SetDataRect(BRect(0, 0, 0, 0), true);

	BuildPopUpMenus();

	statusBar = new ptvStatusBar();
	statusBar->SetLabel("");
	container = new ptvStatusBarView(scrollView, statusBar);
}

ptvTumbnailView::~ptvTumbnailView()
{
	// Not CleanContents: the scroll view that holds us is already being destroyed.
	FreeEntries();
	delete selection;
	for (BPopUpMenu* menu : popUpMenus)
		delete menu;
	delete TumbnailCache;
}

BPopUpMenu*
ptvTumbnailView::BuildMenu(const char* name, int which)
{
	BPopUpMenu* menu = new BPopUpMenu(name, false, false, B_ITEMS_IN_COLUMN);
	BMenu* sizes = new BMenu(ptv_text(49, "Thumbnail Size"));
	sizes->SetRadioMode(true);
	for (int size : kTumbnailSizes) {
		char label[16];
		snprintf(label, sizeof(label), "%d px", size);
		BMenuItem* item = new BMenuItem(label, new BMessage(PTV_CMD_TUMBNAIL_SIZE));
		item->SetMarked(size == tumbnailSize);
		sizes->AddItem(item);
	}
	sizeMenus[which] = sizes;
	popUpMenus[which] = menu;
	return menu;
}

void
ptvTumbnailView::BuildPopUpMenus()
{
	BPopUpMenu* menu = BuildMenu("ptvTumbnailView::PopUp", 0);
	menu->AddItem(new BMenuItem(ptv_text(48, "Show Image"), new BMessage(PTV_CMD_SHOW_IMAGE)));
	menu->AddItem(new BMenuItem(ptv_text(109, "Show Image in a new Window"),
		new BMessage(PTV_CMD_SHOW_IN_NEW_WINDOW)));
	menu->AddSeparatorItem();
	menu->AddItem(new BMenuItem(ptv_text(125, "Open with prefered application"),
		new BMessage(PTV_CMD_OPEN_WITH_PREFERED)));
	menu->AddSeparatorItem();
	menu->AddItem(new BMenuItem(ptv_text(83, "Move Image to Trash"), new BMessage(PTV_CMD_MOVE_TO_TRASH)));
	menu->AddItem(new BMenuItem(ptv_text(84, "Move Image to ..."), new BMessage(PTV_CMD_MOVE_TO)));
	menu->AddItem(new BMenuItem(ptv_text(85, "Copy Image to ..."), new BMessage(PTV_CMD_COPY_TO)));
	menu->AddSeparatorItem();
	menu->AddItem(new BMenuItem(ptv_text(86, "Add this image to the ImageList"),
		new BMessage(PTV_CMD_ADD_TO_IMAGELIST)));
	menu->AddSeparatorItem();
	menu->AddItem(new BMenuItem(ptv_text(96, "Send this image by E-Mail..."),
		new BMessage(PTV_CMD_SEND_EMAIL)));
	menu->AddSeparatorItem();
	menu->AddItem(sizeMenus[0]);

	menu = BuildMenu("ptvTumbnailView::msPopUp", 1);
	menu->AddItem(new BMenuItem(ptv_text(89, "Add selected images to the ImageList"),
		new BMessage(PTV_CMD_ADD_TO_IMAGELIST)));
	menu->AddSeparatorItem();
	menu->AddItem(sizeMenus[1]);

	menu = BuildMenu("ptvTumbnailView::nosPopUp", 2);
	menu->AddItem(new BMenuItem(ptv_text(90, "Add all images to the ImageList"),
		new BMessage(PTV_CMD_ADD_ALL_TO_IMAGELIST)));
	menu->AddSeparatorItem();
	menu->AddItem(sizeMenus[2]);
}

void
ptvTumbnailView::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

BWindow*
ptvTumbnailView::PublishingWindow() const
{
	BWindow* window = mainWindow.load();
	return window != NULL ? window : Window();
}

// #pragma mark - building cells

void
ptvTumbnailView::ShowFolderEaner(BEntry* entry, char* name, entry_ref& ref, node_ref& node,
	ptvTumbnailWorker* worker, int32 run)
{
	ptvTumbnailDecoded decoded;
	DecodeCell(entry, ref, tumbnailSize, &decoded);
	PublishCell(&decoded, name, ref, node, worker, run);
}

ptvTumbnailDecoded::~ptvTumbnailDecoded()
{
	delete bitmap;
}

void
ptvTumbnailView::DecodeCell(BEntry* entry, const entry_ref& ref, int size, ptvTumbnailDecoded* decoded)
{
	// Follow symbolic links to what they name, up to a depth that ends any loop.
	BEntry target;
	if (Entry_ResolveLinks(entry, &target) != B_OK)
		return;
	BEntry* current = &target;

	BPath& path = decoded->path;
	if (current->GetPath(&path) != B_OK)
		return;
	char type[B_MIME_TYPE_LENGTH] = "";
	{
		BNode fileNode(current);
		BNodeInfo info(&fileNode);
		if (fileNode.InitCheck() != B_OK || info.GetType(type) != B_OK) {
			BVolume volume(ref.device);
			if (volume.InitCheck() != B_OK || !volume.KnowsMime())
				return;
			if (update_mime_info(path.Path(), false, true, false) != B_OK)
				return;
			BNode again(current);
			BNodeInfo againInfo(&again);
			if (againInfo.GetType(type) != B_OK)
				return;
		}
	}
	if (!MimeType_IsImage(type))
		return;

	decoded->image = true;
	decoded->size = size;
	Entry_StringSize(current, NULL, decoded->sizeText);
	// Taken before decoding, so that a change made meanwhile shows as a difference when the cell is published.
	Entry_FileStamp(path.Path(), &decoded->fileSize, &decoded->fileModified);
	decoded->bitmap = TumbnailCache != NULL
		? TumbnailCache->GetTumbnail(path.Path(), &decoded->width, &decoded->height, size) : NULL;
}

void
ptvTumbnailView::PublishCell(ptvTumbnailDecoded* decoded, char* name, entry_ref& ref, node_ref& node,
	ptvTumbnailWorker* worker, int32 run)
{
	ptvTumbnailPublication cell{decoded, name, ref, node};
	PublishCells(&cell, 1, worker, run);
}

ptvTumbnailItem*
ptvTumbnailView::PrepareCell(const ptvTumbnailPublication& cell)
{
	ptvTumbnailDecoded* decoded = cell.decoded;
	if (!decoded->image)
		return NULL;
	const int size = decoded->size;
	ptvTumbnailItem* item = new ptvTumbnailItem();
	item->name = strdup(cell.name != NULL ? cell.name : decoded->path.Leaf());
	item->label = ShortenedCopy(item->name, size, measureFont, &item->labelWidth);
	char text[128];
	ShortenTo(decoded->sizeText, item->sizeText, sizeof(item->sizeText), size, measureFont,
		&item->sizeTextWidth);
	item->ref = cell.ref;
	item->node = cell.node;
	item->fileSize = decoded->fileSize;
	item->fileModified = decoded->fileModified;
	item->bitmap = decoded->bitmap;
	decoded->bitmap = NULL;
	if (item->bitmap != NULL)
		snprintf(text, sizeof(text), "%ix%i", decoded->width, decoded->height);
	else
		strcpy(text, "?x?");
	ShortenTo(text, item->dimensionText, sizeof(item->dimensionText), size, measureFont,
		&item->dimensionTextWidth);
	return item;
}

void
ptvTumbnailView::PublishCells(const ptvTumbnailPublication* cells, int count, ptvTumbnailWorker* worker,
	int32 run)
{
	// Laid out before the lock: only the checks and the insertion need it.
	std::vector<ptvTumbnailItem*> items(count, NULL);
	bool any = false;
	for (int i = 0; i < count; i++)
		any |= (items[i] = PrepareCell(cells[i])) != NULL;
	BWindow* window = any ? PublishingWindow() : NULL;
	// Stopping the worker's run stops its thread too, which ends this wait: a holder of the window's lock
	// may stop the worker and wait for its threads.
	if (window == NULL || window->LockUnlessStopped() != B_OK) {
		for (ptvTumbnailItem* item : items)
			delete item;
		return;
	}
	for (int i = 0; i < count; i++) {
		if (items[i] != NULL)
			PublishLocked(items[i], cells[i], window, worker, run);
	}
	window->Unlock();
}

void
ptvTumbnailView::PublishLocked(ptvTumbnailItem* item, const ptvTumbnailPublication& cell, BWindow* window,
	ptvTumbnailWorker* worker, int32 run)
{
	const BPath& path = cell.decoded->path;
	ptvApplication* app = ptv_app();
	// A cell laid out for another size than the grid's now is dropped: the size change reloads the folder.
	if ((worker != NULL && !worker->IsCurrent(run)) || (app != NULL && app->quitting)
		|| cell.decoded->size != tumbnailSize) {
		delete item;
		return;
	}
	// The one check against what happened while the cell was built: removals, renames and replacements that
	// arrived meanwhile found no cell to change, so the folder itself decides. A cell of an entry that is gone
	// or is another node now is dropped; one the grid already shows (its creation was seen twice, or it was
	// made again after a change) replaces that cell's contents.
	if (!Entry_IsListed(item->ref, item->node)) {
		delete item;
		return;
	}
	off_t fileSize;
	bigtime_t fileModified;
	bool changed = Entry_FileStamp(path.Path(), &fileSize, &fileModified)
		&& (fileSize != item->fileSize || fileModified != item->fileModified);
	int existing = FindTumbnail(item->ref, item->node);
	if (existing >= 0) {
		TakeContents(EntryAt(existing), item);
		Invalidate(CellRect(existing));
	} else {
		entries.AddItem(item);
		cellsByNode.emplace(item->node.node, item);
		BMessage added(PTV_TUMBNAIL_ADDED);
		added.AddInt32("tumbnail_item_index", entries.CountItems() - 1);
		window->PostMessage(&added);
	}
	// Rewritten while it was decoded: made once more, and the newer picture replaces this one.
	if (changed && worker != NULL)
		worker->PostData(ptvTumbnailWorker::MakeRequest(cell.ref, cell.name, cell.node));
}

void
ptvTumbnailView::TakeContents(ptvTumbnailItem* cell, ptvTumbnailItem* fresh)
{
	// The cell itself stays, so that the selection and the pop-up entry keep pointing at it.
	std::swap(cell->name, fresh->name);
	std::swap(cell->label, fresh->label);
	std::swap(cell->bitmap, fresh->bitmap);
	memcpy(cell->sizeText, fresh->sizeText, sizeof(cell->sizeText));
	memcpy(cell->dimensionText, fresh->dimensionText, sizeof(cell->dimensionText));
	cell->labelWidth = fresh->labelWidth;
	cell->sizeTextWidth = fresh->sizeTextWidth;
	cell->dimensionTextWidth = fresh->dimensionTextWidth;
	cell->fileSize = fresh->fileSize;
	cell->fileModified = fresh->fileModified;
	delete fresh;
}

int
ptvTumbnailView::FindTumbnail(const entry_ref& ref, const node_ref& node)
{
	auto range = cellsByNode.equal_range(node.node);
	for (auto it = range.first; it != range.second; ++it) {
		if (it->second->node == node && it->second->ref == ref)
			return entries.IndexOf(it->second);
	}
	return -1;
}

std::vector<int>
ptvTumbnailView::FindTumbnailsByNode(const node_ref& node)
{
	std::vector<int> found;
	auto range = cellsByNode.equal_range(node.node);
	for (auto it = range.first; it != range.second; ++it) {
		if (it->second->node == node)
			found.push_back(entries.IndexOf(it->second));
	}
	std::sort(found.begin(), found.end());
	return found;
}

void
ptvTumbnailView::AddedItem(int index)
{
	if (columns == 0 || index < 0 || index >= entries.CountItems())
		return;
	UpdateScrollbars();
	Invalidate(CellRect(index));
	char text[256];
	snprintf(text, sizeof(text), ptv_text(91, "%i images"), index + 1);
	SetStatusLabel(text);
}

void
ptvTumbnailView::ShowCount()
{
	char text[256];
	snprintf(text, sizeof(text), ptv_text(91, "%i images"), static_cast<int>(entries.CountItems()));
	SetStatusLabel(text);
}

// #pragma mark - changes of single cells

void
ptvTumbnailView::UpdateTumbnail(int index, entry_ref* ref, char* name)
{
	BWindow* window = PublishingWindow();
	if (window == NULL || !window->Lock())
		return;
	ptvTumbnailItem* item = EntryAt(index);
	if (item != NULL) {
		if (ref != NULL)
			item->ref = *ref;
		if (name != NULL && ref != NULL) {
			free(item->name);
			free(item->label);
			item->name = strdup(ref->name);
			item->label = ShortenedCopy(item->name, tumbnailSize, measureFont, &item->labelWidth);
		}
		BEntry entry(&item->ref, false);
		char text[128];
		Entry_StringSize(&entry, NULL, text);
		ShortenTo(text, item->sizeText, sizeof(item->sizeText), tumbnailSize, measureFont,
			&item->sizeTextWidth);
		Invalidate(CellRect(index));
	}
	window->Unlock();
}

void
ptvTumbnailView::ForgetEntry(ptvTumbnailItem* item)
{
	auto range = cellsByNode.equal_range(item->node.node);
	for (auto it = range.first; it != range.second; ++it) {
		if (it->second == item) {
			cellsByNode.erase(it);
			break;
		}
	}
	selection->RemoveItem(item);
	if (popUpEntry == item) {
		popUpEntry = NULL;
		popUpIndex = -1;
	}
	if (lastClicked == item)
		lastClicked = NULL;
	if (cursorEntry == item)
		cursorEntry = NULL;
	if (anchorEntry == item)
		anchorEntry = NULL;
}

void
ptvTumbnailView::RemovedTumbnail(int index)
{
	BWindow* window = PublishingWindow();
	if (window == NULL || !window->Lock())
		return;
	ptvTumbnailItem* item = static_cast<ptvTumbnailItem*>(entries.RemoveItem(index));
	if (item != NULL) {
		ForgetEntry(item);
		delete item;
		BRect bounds = Bounds();
		FrameResized(bounds.Width(), bounds.Height());
		Invalidate();
		// The count follows the grid: "N images" never counts a file that is gone.
		ShowCount();
	}
	window->Unlock();
}

void
ptvTumbnailView::FreeEntries()
{
	for (int32 i = 0; i < entries.CountItems(); i++)
		delete EntryAt(i);
	entries.MakeEmpty();
	cellsByNode.clear();
	selection->MakeEmpty();
	popUpEntry = NULL;
	popUpIndex = -1;
	lastClicked = NULL;
	cursorEntry = NULL;
	anchorEntry = NULL;
}

void
ptvTumbnailView::CleanContents()
{
	FreeEntries();
	UpdateScrollbars();
	Invalidate();
}

int
ptvTumbnailView::FindTumbnailByNode(node_ref& node)
{
	for (int32 i = 0; i < entries.CountItems(); i++) {
		if (EntryAt(i)->node == node)
			return i;
	}
	return -1;
}

void
ptvTumbnailView::SetTumbnailSize(int size)
{
	tumbnailSize = size;
	ptv_set_setting_int("ptvTumbnailView::TumbnailSize", size);
	if (Window() != NULL && LockLooper()) {
		BRect bounds = Bounds();
		FrameResized(bounds.Width(), bounds.Height());
		UnlockLooper();
	}
}

void
ptvTumbnailView::SetStatusLabel(const char* text)
{
	statusBar->SetLabel(text);
}

const char*
ptvTumbnailView::StatusLabel() const
{
	return statusBar->Label();
}

void
ptvTumbnailView::UpdateScrollbars()
{
	BRect data(0, 0, 0, 0);
	int32 count = entries.CountItems();
	if (columns > 0 && count > 0) {
		int32 rows = count / columns + (count % columns != 0 ? 1 : 0);
		float dataHeight = rows * (tumbnailSize + 52);
		BRect bounds = Bounds();
		if (dataHeight >= bounds.bottom - bounds.top)
			data.bottom = dataHeight;
	}
	scrollView->SetDataRect(data, true);
}

void
ptvTumbnailView::AttachedToWindow()
{
	BView::AttachedToWindow();
	BRect bounds = Bounds();
	FrameResized(bounds.Width(), bounds.Height());
}

void
ptvTumbnailView::FrameResized(float width, float height)
{
	columns = static_cast<int>(width) / (tumbnailSize + 20);
	UpdateScrollbars();
	if (columns != lastColumns) {
		lastColumns = columns;
		Invalidate();
	}
}

// #pragma mark - geometry and drawing

BPoint
ptvTumbnailView::CellOrigin(int index) const
{
	if (columns <= 0)
		return BPoint(0, 0);
	return BPoint((index % columns) * (tumbnailSize + 20), (index / columns) * (tumbnailSize + 52));
}

BRect
ptvTumbnailView::CellRect(int index) const
{
	BPoint o = CellOrigin(index);
	return BRect(o.x, o.y, o.x + tumbnailSize + 20, o.y + tumbnailSize + 62);
}

BRect
ptvTumbnailView::CellBox(int index) const
{
	BPoint o = CellOrigin(index);
	return BRect(o.x + 5, o.y + 5, o.x + tumbnailSize + 15, o.y + tumbnailSize + 49);
}

int
ptvTumbnailView::HitTest(BPoint where) const
{
	if (columns <= 0 || where.x < 0 || where.y < 0)
		return -1;
	int col = static_cast<int>(where.x) / (tumbnailSize + 20);
	int row = static_cast<int>(where.y) / (tumbnailSize + 52);
	int index = columns * row + col;
	if (col >= columns || index >= entries.CountItems())
		return -1;
	if (!CellBox(index).Contains(where))
		return -1;
	return index;
}

void
ptvTumbnailView::Draw(BRect update)
{
	BRegion clip(update);
	ConstrainClippingRegion(&clip);

	const int32 count = entries.CountItems();
	if (columns > 0 && count > 0) {
		const float S = tumbnailSize;
		const float rowPitch = S + 52;
		// Only rows whose cells (ten pixels deeper than the pitch) meet the update rectangle are visited.
		int32 firstRow = static_cast<int32>((update.top - 10) / rowPitch);
		if (firstRow < 0)
			firstRow = 0;
		int32 lastRow = static_cast<int32>(update.bottom / rowPitch);
		int32 first = firstRow * columns;
		int32 last = (lastRow + 1) * columns;
		if (last > count)
			last = count;

		const rgb_color boxColor = {222, 222, 222, 255};
		const rgb_color edgeColor = {108, 108, 108, 255};
		const rgb_color white = {255, 255, 255, 255};
		const rgb_color shadow = {152, 152, 152, 255};
		const rgb_color selected = {0, 0, 229, 255};
		const rgb_color selectedFill = {170, 190, 240, 255};
		const rgb_color black = {0, 0, 0, 255};
		for (int32 i = first; i < last; i++) {
			ptvTumbnailItem* item = EntryAt(i);
			BPoint o = CellOrigin(i);
			const float X = o.x;
			const float Y = o.y;
			// Nothing of a cell reaches its neighbours, whatever its bitmap's size (a thumbnail of an older
			// size until the reload, or a damaged one).
			BRegion cellClip(BRect(X, Y, X + S + 19, Y + S + 51) & update);
			ConstrainClippingRegion(&cellClip);
			// A selected box is filled with the selection colour, so that a selection shows at a glance.
			const bool isSelected = selection->HasItem(item);
			SetHighColor(isSelected ? selectedFill : boxColor);
			SetLowColor(isSelected ? selectedFill : boxColor);
			FillRect(BRect(X + 5, Y + 5, X + S + 15, Y + S + 49));
			SetHighColor(edgeColor);
			FillRect(BRect(X + 5, Y + 5, X + S + 15, Y + 5));
			FillRect(BRect(X + 5, Y + 5, X + 5, Y + S + 49));
			FillRect(BRect(X + S + 15, Y + 5, X + S + 15, Y + S + 49));
			FillRect(BRect(X + 5, Y + S + 49, X + S + 15, Y + S + 49));
			SetHighColor(white);
			FillRect(BRect(X + 6, Y + 6, X + S + 12, Y + 6));
			FillRect(BRect(X + 6, Y + 6, X + 6, Y + S + 48));
			SetHighColor(shadow);
			FillRect(BRect(X + S + 14, Y + 6, X + S + 14, Y + S + 48));
			FillRect(BRect(X + 7, Y + S + 48, X + S + 14, Y + S + 48));
			if (isSelected) {
				SetHighColor(selected);
				StrokeRect(BRect(X + 4, Y + 4, X + S + 16, Y + S + 50));
				StrokeRect(BRect(X + 3, Y + 3, X + S + 17, Y + S + 51));
			}
			if (item->bitmap != NULL) {
				BRect b = item->bitmap->Bounds();
				float w = b.right - b.left;
				float h = b.bottom - b.top;
				float left = X + 10 + (S - w) / 2;
				float top = Y + 10 + (S - h) / 2;
				// Transparent images (PNG, WebP, GIF, icons) show the box through their clear pixels.
				SetDrawingMode(B_OP_ALPHA);
				SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
				DrawBitmap(item->bitmap, b, BRect(left, top, left + w, top + h));
				SetDrawingMode(B_OP_COPY);
			}
			SetHighColor(black);
			DrawString(item->label, BPoint(X + 10 + (S - item->labelWidth) / 2, Y + S + 21));
			DrawString(item->sizeText, BPoint(X + 10 + (S - item->sizeTextWidth) / 2, Y + S + 33));
			DrawString(item->dimensionText,
				BPoint(X + 10 + (S - item->dimensionTextWidth) / 2, Y + S + 45));
		}
		SetLowColor(240, 240, 240);
		ConstrainClippingRegion(&clip);
	}

	if (band.left >= 0) {
		// The band is drawn with every redraw of the area it covers, so what is shown is what will apply.
		SetHighColor(0, 0, 0);
		SetDrawingMode(B_OP_INVERT);
		StrokeRect(band);
		SetDrawingMode(B_OP_OVER);
	}
	ConstrainClippingRegion(NULL);
}

// #pragma mark - keys

void
ptvTumbnailView::KeyDown(const char* bytes, int32 numBytes)
{
	const int32 count = entries.CountItems();
	if (numBytes != 1 || count == 0 || columns <= 0) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	int32 keys = 0;
	if (Window() != NULL && Window()->CurrentMessage() != NULL)
		Window()->CurrentMessage()->FindInt32("modifiers", &keys);
	const bool extend = (keys & B_SHIFT_KEY) != 0;
	int cursor = cursorEntry != NULL ? entries.IndexOf(cursorEntry) : -1;
	// Rows that fit the view whole: one page.
	int page = static_cast<int>((Bounds().Height() + 1) / (tumbnailSize + 52));
	if (page < 1)
		page = 1;
	int target = cursor;
	switch (bytes[0]) {
		case B_LEFT_ARROW:
			target = cursor < 0 ? 0 : cursor - 1;
			break;
		case B_RIGHT_ARROW:
			target = cursor < 0 ? 0 : cursor + 1;
			break;
		case B_UP_ARROW:
			target = cursor < 0 ? 0 : (cursor - columns >= 0 ? cursor - columns : cursor);
			break;
		case B_DOWN_ARROW:
			// Down from the last full row goes to the last cell, when there is one below.
			target = cursor < 0 ? 0 : cursor + columns < count ? cursor + columns
				: (cursor / columns < (count - 1) / columns ? count - 1 : cursor);
			break;
		case B_HOME:
			target = 0;
			break;
		case B_END:
			target = count - 1;
			break;
		case B_PAGE_UP:
			target = cursor < 0 ? 0 : cursor - page * columns;
			if (target < 0)
				target = cursor % columns;
			break;
		case B_PAGE_DOWN:
			target = cursor < 0 ? 0 : cursor + page * columns;
			if (target >= count)
				target = count - 1;
			break;
		case B_ENTER:
			// As a double click does: the image opens.
			if (cursorEntry != NULL)
				OpenEntry(cursorEntry);
			return;
		case B_DELETE:
			// As the pop-up menu's "Move Image to Trash", with its question.
			if (cursorEntry != NULL && Window() != NULL) {
				popUpEntry = cursorEntry;
				popUpIndex = cursor;
				BMessage command(PTV_CMD_MOVE_TO_TRASH);
				command.AddInt32("index", 5);
				Window()->PostMessage(&command);
			}
			return;
		default:
			BView::KeyDown(bytes, numBytes);
			return;
	}
	if (target < 0)
		target = 0;
	if (target >= count)
		target = count - 1;
	MoveCursorTo(target, extend);
}

void
ptvTumbnailView::MoveCursorTo(int index, bool extend)
{
	ptvTumbnailItem* item = EntryAt(index);
	if (item == NULL)
		return;
	cursorEntry = item;
	if (!extend || anchorEntry == NULL)
		anchorEntry = item;
	int from = entries.IndexOf(anchorEntry);
	int first = from < index ? from : index;
	int last = from < index ? index : from;
	selection->MakeEmpty();
	for (int i = first; i <= last; i++)
		selection->AddItem(EntryAt(i));
	lastClicked = NULL;
	ScrollToCell(index);
	Invalidate();
}

void
ptvTumbnailView::ScrollToCell(int index)
{
	BRect bounds = Bounds();
	BPoint o = CellOrigin(index);
	float top = o.y;
	float bottom = o.y + tumbnailSize + 51;
	if (top < bounds.top)
		ScrollTo(BPoint(bounds.left, top));
	else if (bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, bottom - bounds.Height()));
}

// #pragma mark - mouse

bool
ptvTumbnailView::ButtonHas(int behaviour, uint32 buttons) const
{
	return (rightButtonBehaviour == behaviour && (buttons & B_SECONDARY_MOUSE_BUTTON) != 0)
		|| (leftButtonBehaviour == behaviour && (buttons & B_PRIMARY_MOUSE_BUTTON) != 0)
		|| (middleButtonBehaviour == behaviour && (buttons & B_TERTIARY_MOUSE_BUTTON) != 0);
}

void
ptvTumbnailView::OpenEntry(ptvTumbnailItem* item)
{
	ptvWindow* window = dynamic_cast<ptvWindow*>(Window());
	if (window == NULL)
		return;
	entry_ref ref = item->ref;
	if (window->onSelect != NULL) {
		BEntry entry(&ref, false);
		window->onSelect(window, &entry);
	}
	if (window->fileListView != NULL) {
		int row = window->fileListView->FindItemByRef(ref);
		if (row >= 0)
			window->fileListView->Select(row, false);
	}
}

void
ptvTumbnailView::RunMenu(BPopUpMenu* menu, BPoint where)
{
	BMenuItem* chosen = menu->Go(ConvertToScreen(where), false, false, false);
	if (chosen == NULL || chosen->Message() == NULL || Window() == NULL)
		return;
	BMessage command(chosen->Message()->what);
	command.AddInt32("index", chosen->Menu() != NULL ? chosen->Menu()->IndexOf(chosen) : 0);
	Window()->PostMessage(&command);
}

void
ptvTumbnailView::MouseDown(BPoint where)
{
	BWindow* window = Window();
	if (window == NULL)
		return;
	// A click into the window while another window was active only activates it. The display marks such a
	// click; the window's own active flag may not have caught up with the click yet.
	BMessage* current = window->CurrentMessage();
	bool firstClick = false;
	if (current != NULL)
		current->FindBool("be:first_click", &firstClick);
	if (firstClick) {
		window->Activate();
		return;
	}
	MakeFocus(true);
	int32 buttons = 0;
	int32 clicks = 0;
	if (current != NULL) {
		current->FindInt32("buttons", &buttons);
		current->FindInt32("clicks", &clicks);
	}
	const uint32 held = static_cast<uint32>(buttons);

	int index = HitTest(where);
	if (index >= 0) {
		ptvTumbnailItem* item = EntryAt(index);
		if (clicks > 1 && (held & B_PRIMARY_MOUSE_BUTTON) != 0 && item == lastClicked) {
			lastClicked = NULL;
			if (doubleButtonBehaviour == PTV_BEHAVIOUR_OPEN)
				OpenEntry(item);
			return;
		}
		lastClicked = item;
		// The keyboard goes on from the cell clicked last; Shift with an arrow extends from there.
		cursorEntry = item;
		if ((modifiers() & B_SHIFT_KEY) == 0)
			anchorEntry = item;
		if (ButtonHas(PTV_BEHAVIOUR_OPEN, held)) {
			OpenEntry(item);
			return;
		}
		if (ButtonHas(PTV_BEHAVIOUR_MENU, held)) {
			popUpEntry = item;
			popUpIndex = index;
			RunMenu(selection->CountItems() < 2 ? popUpMenus[0] : popUpMenus[1], where);
			return;
		}
		if (ButtonHas(PTV_BEHAVIOUR_DRAG, held)) {
			BMessage drag(static_cast<uint32>(0));
			drag.AddRef("refs", &item->ref);
			BPoint o = CellOrigin(index);
			DragMessage(&drag, BRect(o.x + 10, o.y + 10, o.x + tumbnailSize + 10, o.y + tumbnailSize + 10),
				NULL);
			return;
		}
		if (ButtonHas(PTV_BEHAVIOUR_SELECT, held)) {
			uint32 keys = modifiers();
			bandSubtract = (keys & B_COMMAND_KEY) != 0;
			if ((keys & (B_SHIFT_KEY | B_COMMAND_KEY)) == 0 && !selection->IsEmpty()) {
				selection->MakeEmpty();
				Invalidate();
			}
			if ((keys & B_COMMAND_KEY) != 0)
				selection->RemoveItem(item);
			else if (!selection->HasItem(item))
				selection->AddItem(item);
			Invalidate();
		}
		return;
	}

	if (ButtonHas(PTV_BEHAVIOUR_MENU, held)) {
		RunMenu(popUpMenus[2], where);
		return;
	}
	if (ButtonHas(PTV_BEHAVIOUR_SELECT, held)) {
		uint32 keys = modifiers();
		bandSubtract = (keys & B_COMMAND_KEY) != 0;
		if ((keys & (B_SHIFT_KEY | B_COMMAND_KEY)) == 0 && !selection->IsEmpty()) {
			selection->MakeEmpty();
			Invalidate();
		}
		bandPending = true;
		bandAnchor = where;
		SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	}
}

void
ptvTumbnailView::StrokeBand()
{
	if (band.left < 0)
		return;
	// Redraw the band's edges (widened so that the inverted outline is fully repainted).
	BRect r = band;
	Invalidate(BRect(r.left - 1, r.top - 1, r.right + 1, r.top + 1));
	Invalidate(BRect(r.left - 1, r.bottom - 1, r.right + 1, r.bottom + 1));
	Invalidate(BRect(r.left - 1, r.top - 1, r.left + 1, r.bottom + 1));
	Invalidate(BRect(r.right - 1, r.top - 1, r.right + 1, r.bottom + 1));
}

void
ptvTumbnailView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (bandActive) {
		StrokeBand();
		band.left = std::min(bandAnchor.x, where.x);
		band.right = std::max(bandAnchor.x, where.x);
		band.top = std::min(bandAnchor.y, where.y);
		band.bottom = std::max(bandAnchor.y, where.y);
		StrokeBand();
	}
	if (bandPending) {
		// The buttons held now: those of this very move when it says, else the latest state.
		int32 held = -1;
		if (Window() != NULL && Window()->CurrentMessage() != NULL)
			Window()->CurrentMessage()->FindInt32("buttons", &held);
		uint32 buttons = static_cast<uint32>(held);
		if (held < 0) {
			BPoint point;
			GetMouse(&point, &buttons, true);
		}
		if (ButtonHas(PTV_BEHAVIOUR_SELECT, buttons)) {
			bandActive = true;
			band = BRect(bandAnchor, bandAnchor);
		}
		bandPending = false;
	}
}

void
ptvTumbnailView::MouseUp(BPoint where)
{
	bandPending = false;
	if (!bandActive)
		return;
	bandActive = false;
	StrokeBand();
	band = BRect(-1, -1, -1, -1);
	if (where == bandAnchor)
		return;

	BRect spanned(std::min(bandAnchor.x, where.x), std::min(bandAnchor.y, where.y),
		std::max(bandAnchor.x, where.x), std::max(bandAnchor.y, where.y));
	BRect changed;
	bool anything = false;
	for (int32 i = 0; i < entries.CountItems(); i++) {
		BRect box = CellBox(i);
		if (!box.Intersects(spanned))
			continue;
		ptvTumbnailItem* item = EntryAt(i);
		bool wasSelected = selection->HasItem(item);
		if (bandSubtract && wasSelected)
			selection->RemoveItem(item);
		else if (!bandSubtract && !wasSelected)
			selection->AddItem(item);
		else
			continue;
		changed = anything ? (changed | box) : box;
		anything = true;
	}
	if (anything)
		Invalidate(BRect(changed.left - 1, changed.top - 1, changed.right + 2, changed.bottom + 2));
}
