/*
 * Shows a vertical stack of rows and turns mouse and keyboard input into selection changes and
 * messages. Each item stores its top edge, so drawing, hit testing and scrolling all depend on
 * _RecalcTops() having run after a change of order or height, and on _FixupScrollBar() after that.
 * Selection lives in the items themselves; _Select() and _DeselectAll() change it quietly and
 * report whether anything changed, and their callers then call _SelectionChanged() once for the
 * whole operation. fAnchor is the fixed end of range selections, and fWidest caches the widest
 * row, with -1 meaning unknown.
 */
#include <ListView.h>

#include <Font.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include "controls/ControlLook.h"

#include <ctype.h>
#include <math.h>
#include <strings.h>

using namespace control_look;

// B_WILL_DRAW and B_FRAME_EVENTS are forced on, because without them Draw() and FrameResized(),
// which keeps the scroll bars in step, would not be called.
BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS), BInvoker(),
	  fListType(type), fSelectMessage(NULL), fScrollView(NULL), fAnchor(-1), fLastClicked(-1),
	  fTracking(false), fDragChecked(false), fWasSelected(false), fPressIndex(-1), fWidest(-1),
	  fLastTyped(0)
{
	SetViewColor(kField);
	SetLowColor(kField);
}

// Deletes the selection message only. The items stay with whoever created them, and the invocation
// message belongs to BInvoker.
BListView::~BListView()
{
	delete fSelectMessage;
}

// #pragma mark - layout

void BListView::_RecalcTops(int32 from)
{
	float top = 0;
	// Continues from the row before from, whose top must still be right, so callers pass the
	// lowest index that may have moved. Heights of 20, 20 and 30 give tops of 0, 20 and 40. A from
	// equal to the count, as after removing the last row, leaves nothing to do; one beyond it
	// starts over at 0.
	if (from > 0 && from <= CountItems()) {
		BListItem* previous = ItemAt(from - 1);
		top = previous->fTop + previous->Height();
	} else {
		from = 0;
	}
	for (int32 i = from; i < CountItems(); i++) {
		BListItem* item = ItemAt(i);
		item->fTop = top;
		top += item->Height();
	}
}

float BListView::_DataHeight() const
{
	BListItem* last = LastItem();
	return last != NULL ? last->fTop + last->Height() : 0;
}

void BListView::_UpdateItems()
{
	BFont font;
	GetFont(&font);
	for (int32 i = 0; i < CountItems(); i++)
		ItemAt(i)->Update(this, &font);
	// New measurements make the cached width stale, and the tops can only be added up once every
	// height is known.
	fWidest = -1;
	_RecalcTops();
}

void BListView::_FixupScrollBar()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == NULL)
		return;
	// A BRect's height is bottom minus top, one less than the pixels it covers. With 100 visible
	// pixels, 250 pixels of rows and a first row of 20, the range becomes 0 to 150, the proportion
	// 0.4 and the steps 20 and 80.
	float viewHeight = Bounds().Height() + 1;
	float dataHeight = _DataHeight();
	float max = dataHeight > viewHeight ? dataHeight - viewHeight : 0;
	bar->SetRange(0, ceilf(max));
	bar->SetProportion(dataHeight > 0 ? min_c(1.0f, viewHeight / dataHeight) : 1);
	float step = CountItems() > 0 ? ItemAt(0)->Height() : 20;
	if (step < 1)
		step = 20;
	bar->SetSteps(step, max_c(step, viewHeight - step));
	if (BScrollBar* horizontal = ScrollBar(B_HORIZONTAL)) {
		// The rows are scanned only when a horizontal bar exists and the cache is unknown, so
		// repeated resizing doesn't walk the whole list.
		if (fWidest < 0) {
			fWidest = 0;
			for (int32 i = 0; i < CountItems(); i++)
				fWidest = max_c(fWidest, ItemAt(i)->Width());
		}
		float widest = fWidest;
		float viewWidth = Bounds().Width() + 1;
		horizontal->SetRange(0, widest > viewWidth ? ceilf(widest - viewWidth) : 0);
		horizontal->SetProportion(widest > 0 ? min_c(1.0f, viewWidth / widest) : 1);
		horizontal->SetSteps(10, max_c(10.0f, viewWidth - 10));
	}
}

// Spans the visible width, with an inclusive bottom: a top of 40 and a height of 20 give 40 to 59.
// A bad index yields a bottom above the top, an invalid rectangle that InvalidateItem() tests for.
BRect BListView::ItemFrame(int32 index)
{
	BRect frame = Bounds();
	BListItem* item = ItemAt(index);
	if (item == NULL) {
		frame.top = 0;
		frame.bottom = -1;
		return frame;
	}
	frame.top = item->fTop;
	frame.bottom = item->fTop + item->Height() - 1;
	return frame;
}

// #pragma mark - hooks

void BListView::Draw(BRect updateRect)
{
	// No row at the top of the update area means it starts either above the first row, so drawing
	// begins at 0, or below the last, so nothing is drawn.
	int32 first = IndexOf(updateRect.LeftTop());
	if (first < 0)
		first = updateRect.top < 0 ? 0 : CountItems();
	for (int32 i = first; i < CountItems(); i++) {
		BRect frame = ItemFrame(i);
		if (frame.top > updateRect.bottom)
			break;
		ItemAt(i)->DrawItem(this, frame, true);
	}
}

void BListView::FrameResized(float width, float height)
{
	_FixupScrollBar();
	BView::FrameResized(width, height);
}

void BListView::FrameMoved(BPoint newPosition)
{
	BView::FrameMoved(newPosition);
}

void BListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Rows can be measured only now that the view's font applies, and the scroll range below needs
	// their heights.
	_UpdateItems();
	// A target chosen before attaching is kept; the window is just the default.
	if (!Messenger().IsValid())
		SetTarget(Window());
	_FixupScrollBar();
}

void BListView::DetachedFromWindow()
{
	BView::DetachedFromWindow();
}

void BListView::AllAttached()
{
	BView::AllAttached();
}

void BListView::AllDetached()
{
	BView::AllDetached();
}

void BListView::TargetedByScrollView(BScrollView* scrollView)
{
	fScrollView = scrollView;
	BView::TargetedByScrollView(scrollView);
}

void BListView::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	BView::MakeFocus(focus);
	if (fScrollView != NULL)
		fScrollView->SetBorderHighlighted(focus);
}

void BListView::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	if (IsFocus() && fScrollView != NULL)
		fScrollView->SetBorderHighlighted(active);
}

void BListView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_SELECT_ALL:
			// In an empty list the end is -1, which Select() rejects.
			if (fListType == B_MULTIPLE_SELECTION_LIST)
				Select(0, CountItems() - 1, false);
			break;
		default:
			BView::MessageReceived(message);
	}
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// The hook receives only the bytes, so the modifiers come from the message being handled, as
	// they were when the key went down.
	BMessage* current = Window() != NULL ? Window()->CurrentMessage() : NULL;
	int32 modifiers = current != NULL ? current->GetInt32("modifiers", 0) : 0;
	bool extend = fListType == B_MULTIPLE_SELECTION_LIST && (modifiers & B_SHIFT_KEY) != 0;
	int32 count = CountItems();
	int32 selected = _FirstSelected();
	// A page is one row less than fits, so a row stays in sight: 100 pixels and 20 pixel rows give
	// 5 - 1 = 4. It is at least 1, so the key moves even in a tiny view.
	int32 page = 1;
	if (count > 0 && ItemAt(0)->Height() > 0)
		page = max_c(1, static_cast<int32>((Bounds().Height() + 1) / ItemAt(0)->Height()) - 1);
	switch (bytes[0]) {
		case B_UP_ARROW:
			// Without a selection this starts at the last row. From row 0 it asks for -1, which
			// _MoveSelection() ignores.
			_MoveSelection(selected < 0 ? count - 1 : selected - 1, extend);
			break;
		case B_DOWN_ARROW:
			_MoveSelection(selected < 0 ? 0 : (fAnchor >= 0 && extend ? CurrentSelection(0) : selected) + 1, extend);
			break;
		case B_PAGE_UP:
			_MoveSelection(selected < 0 ? 0 : max_c(0, selected - page), extend);
			break;
		case B_PAGE_DOWN:
			_MoveSelection(selected < 0 ? 0 : min_c(count - 1, selected + page), extend);
			break;
		case B_HOME:
			_MoveSelection(0, extend);
			break;
		case B_END:
			_MoveSelection(count - 1, extend);
			break;
		case B_SPACE:
			// A space in the middle of typed text belongs to it.
			if (!fTyped.empty() && system_time() - fLastTyped <= 1000000 && _TypeAhead(bytes, numBytes))
				break;
			if (selected >= 0)
				Invoke();
			break;
		case B_ENTER:
			if (selected >= 0)
				Invoke();
			break;
		case B_TAB:
			BView::KeyDown(bytes, numBytes);
			break;
		default:
			// Keys pressed with a command, control or option modifier are never taken as typing,
			// so they can still serve as shortcuts further up.
			if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) != 0 || !_TypeAhead(bytes, numBytes))
				BView::KeyDown(bytes, numBytes);
	}
}

bool BListView::_TypeAhead(const char* bytes, int32 numBytes)
{
	// Control characters and delete are not text and must not enter the prefix.
	if (numBytes != 1 || static_cast<uint8>(bytes[0]) < 0x20 || bytes[0] == B_DELETE)
		return false;
	bigtime_t now = system_time();
	// After a pause of more than a second the next key starts a new prefix.
	if (now - fLastTyped > 1000000)
		fTyped.clear();
	fLastTyped = now;
	// The same letter again steps through the rows that start with it.
	bool repeat = fTyped.size() == 1 && tolower(fTyped[0]) == tolower(bytes[0]);
	// A repeated letter is not added, so typing "s" twice searches for "s" again from the next
	// row, not for "ss".
	if (!repeat)
		fTyped += bytes[0];
	int32 count = CountItems();
	int32 current = _FirstSelected();
	// A first letter moves on from the current row; a longer prefix may still match the current row.
	int32 start = fTyped.size() == 1 ? current + 1 : (current < 0 ? 0 : current);
	// Wraps around and tries each row once: with 5 rows and a start of 4 the order is 4, 0, 1, 2,
	// 3. The modulo also handles a start equal to the count, when the last row is current.
	for (int32 step = 0; step < count; step++) {
		int32 index = (start + step) % count;
		BStringItem* item = dynamic_cast<BStringItem*>(ItemAt(index));
		if (item != NULL && item->Text() != NULL && strncasecmp(item->Text(), fTyped.c_str(), fTyped.size()) == 0) {
			_MoveSelection(index, false);
			return true;
		}
	}
	// A key that matches nothing still counts as handled when the first row is a text row, so it
	// isn't passed on to BView.
	return count > 0 && dynamic_cast<BStringItem*>(ItemAt(0)) != NULL;
}

// Moves the selection to a row and scrolls it into view; a target outside the list is ignored.
// When extending, the anchor stays put and the selection becomes exactly the enabled rows between
// it and the target, so moving back towards the anchor shrinks it.
void BListView::_MoveSelection(int32 to, bool extend)
{
	if (CountItems() == 0 || to < 0 || to >= CountItems())
		return;
	if (extend && fAnchor >= 0) {
		bool changed = _DeselectAll(min_c(fAnchor, to), max_c(fAnchor, to));
		for (int32 i = min_c(fAnchor, to); i <= max_c(fAnchor, to); i++)
			changed |= _Select(i, true);
		if (changed)
			_SelectionChanged();
	} else {
		Select(to, false);
	}
	// Scrolls by the least amount needed. A row ending at 259 in a view whose Height() is 99 moves
	// the view to 160, which puts the row at the lower edge.
	BRect frame = ItemFrame(to);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, frame.bottom - bounds.Height()));
}

void BListView::MouseDown(BPoint where)
{
	if (!IsFocus() && (Flags() & B_NAVIGABLE) != 0)
		MakeFocus(true);
	BMessage* current = Window() != NULL ? Window()->CurrentMessage() : NULL;
	int32 clicks = current != NULL ? current->GetInt32("clicks", 1) : 1;
	int32 modifiers = current != NULL ? current->GetInt32("modifiers", 0) : 0;
	int32 index = IndexOf(where);
	fPressPoint = where;
	fPressIndex = index;
	fDragChecked = false;

	if (index < 0) {
		// A click below the last item clears the selection.
		fLastClicked = -1;
		DeselectAll();
		return;
	}
	// The second click must hit the same, still selected row. Clearing fLastClicked keeps a third
	// quick click from invoking again.
	if (clicks > 1 && index == fLastClicked && IsItemSelected(index)) {
		fLastClicked = -1;
		Invoke();
		return;
	}
	fLastClicked = index;
	fWasSelected = IsItemSelected(index);
	if (fListType == B_MULTIPLE_SELECTION_LIST) {
		// Adds the range to whatever is selected already, unlike the keyboard's extension, and
		// leaves the anchor where it was.
		if ((modifiers & B_SHIFT_KEY) != 0 && fAnchor >= 0) {
			bool changed = false;
			for (int32 i = min_c(fAnchor, index); i <= max_c(fAnchor, index); i++)
				changed |= _Select(i, true);
			if (changed)
				_SelectionChanged();
		} else if ((modifiers & B_COMMAND_KEY) != 0) {
			if (fWasSelected)
				Deselect(index);
			else
				Select(index, true);
			// Deselect() doesn't touch the anchor, so it is set here for both outcomes.
			fAnchor = index;
		} else if (!fWasSelected) {
			// Pressing a row that is already selected changes nothing, which leaves a multiple
			// selection whole for InitiateDrag().
			Select(index, false);
		}
	} else {
		Select(index, false);
	}
	// From here MouseMoved() acts on the pointer; the event mask keeps its events coming when it
	// leaves the view, until the button is released.
	fTracking = true;
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS | B_NO_POINTER_HISTORY);
}

void BListView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!fTracking)
		return;
	// The pointer must travel more than 4 pixels in one direction before a press counts as a drag,
	// and InitiateDrag() is asked only once per press. Until then a shaky click doesn't alter the
	// selection.
	if (!fDragChecked && fPressIndex >= 0
		&& (fabsf(where.x - fPressPoint.x) > 4 || fabsf(where.y - fPressPoint.y) > 4)) {
		fDragChecked = true;
		if (InitiateDrag(fPressPoint, fPressIndex, fWasSelected)) {
			fTracking = false;
			return;
		}
	}
	if (!fDragChecked)
		return;
	// Without a drag the selection follows the pointer.
	int32 index = IndexOf(where);
	if (index < 0) {
		BRect bounds = Bounds();
		// Above the content the topmost visible row is used, and below the content the last row,
		// so the sweep reaches both ends.
		if (where.y < 0 && CountItems() > 0)
			index = IndexOf(BPoint(where.x, max_c(0.0f, bounds.top)));
		else if (CountItems() > 0)
			index = where.y > _DataHeight() ? CountItems() - 1 : -1;
	}
	if (index < 0)
		return;
	if (fListType == B_SINGLE_SELECTION_LIST) {
		if (!IsItemSelected(index))
			Select(index, false);
	} else if (fAnchor >= 0 && !IsItemSelected(index)) {
		bool changed = false;
		for (int32 i = min_c(fAnchor, index); i <= max_c(fAnchor, index); i++)
			changed |= _Select(i, true);
		if (changed)
			_SelectionChanged();
	}
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, frame.bottom - bounds.Height()));
}

void BListView::MouseUp(BPoint where)
{
	fTracking = false;
}

// The default starts no drag, so the selection follows the pointer. An override that returns true
// ends tracking; wasSelected tells whether the row was selected before the press.
bool BListView::InitiateDrag(BPoint point, int32 index, bool wasSelected)
{
	return false;
}

// #pragma mark - items

bool BListView::AddItem(BListItem* item)
{
	return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 atIndex)
{
	if (item == NULL || atIndex < 0 || atIndex > CountItems())
		return false;
	if (!fList.AddItem(item, atIndex))
		return false;
	// Rows at or after the insertion point move down by one, and the remembered indices must move
	// with them.
	if (fAnchor >= atIndex)
		fAnchor++;
	if (fLastClicked >= atIndex)
		fLastClicked++;
	// Without a window the item isn't measured yet; AttachedToWindow() does that for all rows.
	if (Window() != NULL) {
		BFont font;
		GetFont(&font);
		item->Update(this, &font);
	}
	// Only a known maximum can be raised; an unknown one must stay -1 so that every row is scanned
	// later.
	if (fWidest >= 0)
		fWidest = max_c(fWidest, item->Width());
	_RecalcTops(atIndex);
	if (Window() != NULL) {
		BRect dirty = ItemFrame(atIndex);
		// Every row below the new one shifts, so the repaint extends to the end of the view or the
		// content.
		dirty.bottom = max_c(Bounds().bottom, _DataHeight());
		Invalidate(dirty);
		_FixupScrollBar();
	}
	if (item->IsSelected()) {
		if (fListType == B_SINGLE_SELECTION_LIST) {
			// Deselecting first makes Select() see a real change, so it clears the previous row's
			// selection and sends the notification.
			item->Deselect();
			Select(atIndex, false);
		} else {
			_SelectionChanged();
		}
	}
	return true;
}

bool BListView::AddList(BList* newItems)
{
	return newItems != NULL && AddList(newItems, CountItems());
}

// Stops at the first item AddItem() refuses, such as a NULL entry; the items before it remain in
// the list.
bool BListView::AddList(BList* newItems, int32 atIndex)
{
	if (newItems == NULL || atIndex < 0 || atIndex > CountItems())
		return false;
	for (int32 i = 0; i < newItems->CountItems(); i++) {
		if (!AddItem(static_cast<BListItem*>(newItems->ItemAt(i)), atIndex + i))
			return false;
	}
	return true;
}

bool BListView::RemoveItem(BListItem* item)
{
	return RemoveItem(IndexOf(item)) != NULL;
}

BListItem* BListView::RemoveItem(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == NULL)
		return NULL;
	// Selection, frame and content height are taken before the removal, since afterwards the index
	// refers to another row and the content is shorter.
	bool wasSelected = item->IsSelected();
	BRect dirty = ItemFrame(index);
	float oldHeight = _DataHeight();
	fList.RemoveItem(index);
	item->Deselect();
	// The removed row may have been the widest, so the maximum has to be measured again.
	if (item->Width() >= fWidest)
		fWidest = -1;
	if (fAnchor == index)
		fAnchor = -1;
	else if (fAnchor > index)
		fAnchor--;
	if (fLastClicked == index)
		fLastClicked = -1;
	else if (fLastClicked > index)
		fLastClicked--;
	_RecalcTops(index);
	if (Window() != NULL) {
		dirty.bottom = max_c(Bounds().bottom, oldHeight);
		Invalidate(dirty);
		_FixupScrollBar();
	}
	if (wasSelected)
		_SelectionChanged();
	// The item is handed back alive and deselected; deleting it is up to the caller.
	return item;
}

bool BListView::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	bool selectionChanged = false;
	for (int32 i = 0; i < count; i++) {
		// The same index is removed each time because the following rows slide into its place.
		BListItem* item = static_cast<BListItem*>(fList.RemoveItem(index));
		if (item->IsSelected()) {
			item->Deselect();
			selectionChanged = true;
		}
	}
	fAnchor = -1;
	fLastClicked = -1;
	fWidest = -1;
	_RecalcTops(index);
	if (Window() != NULL) {
		Invalidate();
		_FixupScrollBar();
	}
	if (selectionChanged)
		_SelectionChanged();
	return true;
}

void BListView::MakeEmpty()
{
	bool hadSelection = _FirstSelected() >= 0;
	// The items outlive their time in the list, so they must not carry a selection into another
	// one.
	for (int32 i = 0; i < CountItems(); i++)
		ItemAt(i)->Deselect();
	fList.MakeEmpty();
	fWidest = -1;
	fAnchor = -1;
	fLastClicked = -1;
	if (Window() != NULL) {
		ScrollTo(BPoint(0, 0));
		Invalidate();
		_FixupScrollBar();
	}
	if (hadSelection)
		_SelectionChanged();
}

BListItem* BListView::ItemAt(int32 index) const
{
	return static_cast<BListItem*>(fList.ItemAt(index));
}

int32 BListView::IndexOf(BPoint point) const
{
	int32 low = 0, high = CountItems() - 1;
	if (high < 0 || point.y < 0)
		return -1;
	// Binary search over the stored tops, which must be ascending; point.x plays no part. A row's
	// lower edge belongs to the next one: with tops 0, 20 and 40, y = 20 finds row 1 at once,
	// while y = 45 goes past row 1 to row 2.
	while (low <= high) {
		int32 mid = (low + high) / 2;
		BListItem* item = ItemAt(mid);
		if (point.y < item->fTop)
			high = mid - 1;
		else if (point.y >= item->fTop + item->Height())
			low = mid + 1;
		else
			return mid;
	}
	return -1;
}

int32 BListView::IndexOf(BListItem* item) const
{
	return fList.IndexOf(item);
}

BListItem* BListView::FirstItem() const
{
	return static_cast<BListItem*>(fList.FirstItem());
}

BListItem* BListView::LastItem() const
{
	return static_cast<BListItem*>(fList.LastItem());
}

bool BListView::HasItem(BListItem* item) const
{
	return fList.HasItem(item);
}

int32 BListView::CountItems() const
{
	return fList.CountItems();
}

bool BListView::IsEmpty() const
{
	return fList.IsEmpty();
}

// Runs until func returns true, which means stop.
void BListView::DoForEach(bool (*func)(BListItem*))
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (func(ItemAt(i)))
			break;
	}
}

void BListView::DoForEach(bool (*func)(BListItem*, void*), void* data)
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (func(ItemAt(i), data))
			break;
	}
}

const BListItem** BListView::Items() const
{
	return static_cast<const BListItem**>(fList.Items());
}

void BListView::InvalidateItem(int32 index)
{
	BRect frame = ItemFrame(index);
	if (frame.IsValid())
		Invalidate(frame);
}

void BListView::ScrollToSelection()
{
	int32 index = _FirstSelected();
	if (index < 0 || Window() == NULL)
		return;
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, max_c(0.0f, frame.bottom - bounds.Height())));
}

// As with BList, compare receives pointers to the list's BListItem pointers, not to the items
// themselves.
void BListView::SortItems(int (*compare)(const void*, const void*))
{
	fList.SortItems(compare);
	_RecalcTops();
	Invalidate();
}

bool BListView::SwapItems(int32 a, int32 b)
{
	if (!fList.SwapItems(a, b))
		return false;
	// When the two heights differ, all rows between them shift as well, so the tops are rebuilt
	// from the lower index.
	_RecalcTops(min_c(a, b));
	Invalidate();
	return true;
}

bool BListView::MoveItem(int32 from, int32 to)
{
	if (!fList.MoveItem(from, to))
		return false;
	_RecalcTops(min_c(from, to));
	Invalidate();
	return true;
}

bool BListView::ReplaceItem(int32 index, BListItem* item)
{
	BListItem* old = ItemAt(index);
	if (old == NULL || item == NULL)
		return false;
	// The new item takes over the selection silently, without a selection message. The old one is
	// deselected but not deleted.
	bool wasSelected = old->IsSelected();
	old->Deselect();
	fList.ReplaceItem(index, item);
	fWidest = -1;
	if (Window() != NULL) {
		BFont font;
		GetFont(&font);
		item->Update(this, &font);
	}
	if (wasSelected)
		item->Select();
	_RecalcTops(index);
	Invalidate();
	_FixupScrollBar();
	return true;
}

// #pragma mark - messages

void BListView::SetSelectionMessage(BMessage* message)
{
	// The list owns this message and deletes the previous one; NULL switches selection messages
	// off.
	delete fSelectMessage;
	fSelectMessage = message;
}

void BListView::SetInvocationMessage(BMessage* message)
{
	SetMessage(message);
}

BMessage* BListView::SelectionMessage() const
{
	return fSelectMessage;
}

uint32 BListView::SelectionCommand() const
{
	return fSelectMessage != NULL ? fSelectMessage->what : 0;
}

BMessage* BListView::InvocationMessage() const
{
	return Message();
}

uint32 BListView::InvocationCommand() const
{
	return Command();
}

void BListView::SetListType(list_view_type type)
{
	if (type == fListType)
		return;
	fListType = type;
	// A single selection list may have one selected row at most, so only the first survives. Going
	// the other way needs no adjustment.
	if (type == B_SINGLE_SELECTION_LIST) {
		int32 first = _FirstSelected();
		if (first >= 0 && _DeselectAll(first, first))
			_SelectionChanged();
	}
}

list_view_type BListView::ListType() const
{
	return fListType;
}

status_t BListView::Invoke(BMessage* message)
{
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	// Fields are added to a copy, otherwise the stored message would gain another set at every
	// invocation.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	// A single selection list always sends one index, -1 if nothing is selected. A multiple one
	// repeats the field: with rows 1 and 4 selected, "index" holds 1 and 4, and with none the
	// field isn't added.
	if (fListType == B_SINGLE_SELECTION_LIST) {
		copy.AddInt32("index", _FirstSelected());
	} else {
		for (int32 i = 0; i < CountItems(); i++) {
			if (ItemAt(i)->IsSelected())
				copy.AddInt32("index", i);
		}
	}
	return BInvoker::Invoke(&copy);
}

void BListView::SelectionChanged()
{
}

// The hook runs before the message goes out, so a subclass can update its own state first.
void BListView::_SelectionChanged()
{
	SelectionChanged();
	if (fSelectMessage != NULL)
		Invoke(fSelectMessage);
}

// #pragma mark - selection

int32 BListView::_FirstSelected() const
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (ItemAt(i)->IsSelected())
			return i;
	}
	return -1;
}

bool BListView::_Select(int32 index, bool extend)
{
	BListItem* item = ItemAt(index);
	// A disabled row is refused before anything is deselected, so clicking it leaves the current
	// selection alone.
	if (item == NULL || !item->IsEnabled())
		return false;
	bool changed = false;
	if (!extend || fListType == B_SINGLE_SELECTION_LIST)
		changed = _DeselectAll(index, index);
	if (!item->IsSelected()) {
		item->Select();
		InvalidateItem(index);
		changed = true;
	}
	return changed;
}

// Deselects everything outside the inclusive range. Callers pass -1, -1 to spare nothing, as no
// row has that index.
bool BListView::_DeselectAll(int32 exceptFrom, int32 exceptTo)
{
	bool changed = false;
	for (int32 i = 0; i < CountItems(); i++) {
		if (i >= exceptFrom && i <= exceptTo)
			continue;
		BListItem* item = ItemAt(i);
		if (item->IsSelected()) {
			item->Deselect();
			InvalidateItem(i);
			changed = true;
		}
	}
	return changed;
}

void BListView::Select(int32 index, bool extend)
{
	if (index < 0 || index >= CountItems())
		return;
	// The anchor moves even when the row is disabled or selected already, and later range
	// selections start from it.
	fAnchor = index;
	if (_Select(index, extend))
		_SelectionChanged();
}

void BListView::Select(int32 from, int32 to, bool extend)
{
	if (from < 0 || to < from || to >= CountItems())
		return;
	// A range makes no sense in a single selection list, so only its first row is used.
	if (fListType == B_SINGLE_SELECTION_LIST) {
		Select(from, extend);
		return;
	}
	// Rows inside the range keep their state here, so reselecting the same range changes nothing
	// and sends no message.
	bool changed = extend ? false : _DeselectAll(from, to);
	for (int32 i = from; i <= to; i++)
		changed |= _Select(i, true);
	fAnchor = from;
	if (changed)
		_SelectionChanged();
}

bool BListView::IsItemSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != NULL && item->IsSelected();
}

int32 BListView::CurrentSelection(int32 index) const
{
	if (index < 0)
		return -1;
	// Counts down through the selected rows: with 2, 5 and 7 selected, index 1 gives 5 and index 3
	// gives -1.
	for (int32 i = 0; i < CountItems(); i++) {
		if (ItemAt(i)->IsSelected()) {
			if (index == 0)
				return i;
			index--;
		}
	}
	return -1;
}

void BListView::DeselectAll()
{
	if (_DeselectAll(-1, -1))
		_SelectionChanged();
}

void BListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
	if (_DeselectAll(exceptFrom, exceptTo))
		_SelectionChanged();
}

void BListView::Deselect(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == NULL || !item->IsSelected())
		return;
	item->Deselect();
	InvalidateItem(index);
	_SelectionChanged();
}

// Never narrower than the view is now. View sizes are one less than their pixel count, so three
// rows of 20 give a height of 59. Either pointer may be NULL.
void BListView::GetPreferredSize(float* width, float* height)
{
	float widest = 0;
	for (int32 i = 0; i < CountItems(); i++)
		widest = max_c(widest, ItemAt(i)->Width());
	if (width != NULL)
		*width = max_c(widest, Bounds().Width());
	if (height != NULL)
		*height = max_c(_DataHeight() - 1, 0.0f);
}

void BListView::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}
