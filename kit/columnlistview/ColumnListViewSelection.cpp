// ColumnListView: the selection, and the selection and invocation messages.
#include <ColumnListView.h>

#include <Message.h>
#include <OS.h>
#include <Window.h>

#include <algorithm>

// #pragma mark - selection and messages


void
ColumnListView::SetListType(list_view_type type)
{
	if (fListType == type)
		return;
	fListType = type;
	if (type == B_SINGLE_SELECTION_LIST) {
		int32 first = CurrentSelection(0);
		// The list needs trimming only if a second row is selected; otherwise the selection stays
		// and no message is sent.
		if (first >= 0 && CurrentSelection(1) >= 0)
			Select(first, false);
	}
}


// Changes the selection without reporting it: the result tells the caller whether to notify. A
// disabled row is refused before anything is deselected, so the old selection survives.
bool
ColumnListView::SelectInternal(int32 index, bool extend)
{
	CLVListItem* item = ItemAt(index);
	if (item == NULL || !item->IsEnabled())
		return false;
	bool changed = false;
	if (!extend || fListType == B_SINGLE_SELECTION_LIST) {
		for (int32 i = 0; i < CountItems(); i++) {
			if (i != index && fShown[i]->IsSelected()) {
				fShown[i]->Deselect();
				InvalidateItem(i);
				changed = true;
			}
		}
	}
	if (!item->IsSelected()) {
		item->Select();
		InvalidateItem(index);
		changed = true;
	}
	return changed;
}


void
ColumnListView::Select(int32 index, bool extend)
{
	if (ItemAt(index) == NULL)
		return;
	fAnchor = index;
	if (SelectInternal(index, extend))
		NotifySelection();
}


void
ColumnListView::Select(int32 from, int32 to, bool extend)
{
	// The ends may come in either order and beyond the list: with 10 rows, 12 and 7 become 7 to 9.
	// In an empty list the upper end becomes -1 and nothing happens.
	if (from > to)
		std::swap(from, to);
	from = std::max<int32>(from, 0);
	to = std::min(to, CountItems() - 1);
	if (from > to)
		return;
	if (fListType == B_SINGLE_SELECTION_LIST) {
		Select(from, false);
		return;
	}
	bool changed = false;
	// Rows inside the range are left alone here, so one that stays selected is not redrawn or
	// counted as a change. A single notification covers both loops.
	if (!extend) {
		for (int32 i = 0; i < CountItems(); i++) {
			if ((i < from || i > to) && fShown[i]->IsSelected()) {
				fShown[i]->Deselect();
				InvalidateItem(i);
				changed = true;
			}
		}
	}
	for (int32 i = from; i <= to; i++) {
		if (!fShown[i]->IsSelected() && fShown[i]->IsEnabled()) {
			fShown[i]->Select();
			InvalidateItem(i);
			changed = true;
		}
	}
	fAnchor = from;
	if (changed)
		NotifySelection();
}


void
ColumnListView::Deselect(int32 index)
{
	CLVListItem* item = ItemAt(index);
	if (item == NULL || !item->IsSelected())
		return;
	item->Deselect();
	InvalidateItem(index);
	NotifySelection();
}


void
ColumnListView::DeselectAll()
{
	// Each index is greater than -1, so no row is exempt.
	DeselectExcept(-1, -1);
}


void
ColumnListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
	bool changed = false;
	for (int32 i = 0; i < CountItems(); i++) {
		if ((i < exceptFrom || i > exceptTo) && fShown[i]->IsSelected()) {
			fShown[i]->Deselect();
			InvalidateItem(i);
			changed = true;
		}
	}
	if (changed)
		NotifySelection();
}


bool
ColumnListView::IsItemSelected(int32 index) const
{
	CLVListItem* item = ItemAt(index);
	return item != NULL && item->IsSelected();
}


// Returns the shown index of the selected row with the given rank, or -1 past the last, so callers
// can count up until -1.
int32
ColumnListView::CurrentSelection(int32 index) const
{
	if (index < 0)
		return -1;
	for (int32 i = 0; i < CountItems(); i++) {
		// The rank drops only at selected rows. With rows 2 and 5 selected and rank 1, row 2
		// lowers it to 0 and row 5 is returned.
		if (fShown[i]->IsSelected() && index-- == 0)
			return i;
	}
	return -1;
}


// Like CurrentSelection(), but both the search and the returned index refer to fFull.
int32
ColumnListView::FullListCurrentSelection(int32 index) const
{
	if (index < 0)
		return -1;
	for (int32 i = 0; i < FullListCountItems(); i++) {
		if (fFull[i]->IsSelected() && index-- == 0)
			return i;
	}
	return -1;
}


void
ColumnListView::SelectionChanged()
{
}


void
ColumnListView::NotifySelection()
{
	// The hook runs before the message is sent.
	SelectionChanged();
	SendSelectionMessage();
}


void
ColumnListView::SendSelectionMessage()
{
	// Invoke() replaces NULL with the invocation message, so without this test a mere selection
	// change would send that one.
	if (fSelectionMessage != NULL)
		Invoke(fSelectionMessage.get());
}


void
ColumnListView::SetSelectionMessage(BMessage* message)
{
	// The list takes over the message and lets go of its previous one. NULL turns selection
	// messages off.
	fSelectionMessage.reset(message);
}


void
ColumnListView::SetInvocationMessage(BMessage* message)
{
	fInvocationMessage.reset(message);
}


uint32
ColumnListView::SelectionCommand() const
{
	return fSelectionMessage != NULL ? fSelectionMessage->what : 0;
}


uint32
ColumnListView::InvocationCommand() const
{
	return fInvocationMessage != NULL ? fInvocationMessage->what : 0;
}


status_t
ColumnListView::SetTarget(const BHandler* handler, const BLooper* looper)
{
	status_t result = B_OK;
	fTarget = BMessenger(handler, looper, &result);
	// Passing NULL for both returns to the default, where messages go to the window.
	fTargetSet = handler != NULL || looper != NULL;
	return result;
}


status_t
ColumnListView::SetTarget(BMessenger messenger)
{
	fTarget = messenger;
	fTargetSet = true;
	return B_OK;
}


BMessenger
ColumnListView::Messenger() const
{
	if (fTargetSet)
		return fTarget;
	// Looked up on each call, so the default target follows the window the list is in at that
	// moment.
	return BMessenger(Window());
}


status_t
ColumnListView::Invoke(BMessage* message)
{
	if (message == NULL)
		message = fInvocationMessage.get();
	if (message == NULL)
		return B_BAD_VALUE;
	// The fields go into a copy; otherwise the stored message would collect more of them with each
	// use.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	// Adds one "index" entry per selected shown row, in ascending order, and none if nothing is
	// selected.
	for (int32 i = 0; i < CountItems(); i++) {
		if (fShown[i]->IsSelected())
			copy.AddInt32("index", i);
	}
	if (!fTargetSet) {
		if (Window() == NULL)
			return B_NO_INIT;
		return Window()->PostMessage(&copy);
	}
	return fTarget.SendMessage(&copy);
}
