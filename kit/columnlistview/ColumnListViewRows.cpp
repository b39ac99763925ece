// ColumnListView: the hierarchy, adding and removing rows, and row geometry.
#include <ColumnListView.h>

#include <CLVContainerView.h>
#include <List.h>

#include <algorithm>
#include <stdint.h>

// #pragma mark - hierarchy


int32
ColumnListView::SubtreeEnd(int32 fullIndex) const
{
	// A subtree is the row plus the directly following rows with a higher level. For levels 0, 1,
	// 2, 1, 0 the subtree of row 0 ends at 4 and that of row 1 at 3. The index must be valid.
	uint32 level = fFull[fullIndex]->OutlineLevel();
	int32 end = fullIndex + 1;
	while (end < FullListCountItems() && fFull[end]->OutlineLevel() > level)
		end++;
	return end;
}


CLVListItem*
ColumnListView::Superitem(const CLVListItem* item) const
{
	int32 index = FullListIndexOf(item);
	if (index < 0 || item->OutlineLevel() == 0)
		return NULL;
	// The nearest row above with a lower level is the super-item; siblings and their sub-items in
	// between have an equal or higher level and are passed over.
	for (int32 i = index - 1; i >= 0; i--) {
		if (fFull[i]->OutlineLevel() < item->OutlineLevel())
			return fFull[i];
	}
	return NULL;
}


// Counts sub-items at every depth, whether they are shown or not.
int32
ColumnListView::FullListNumberOfSubitems(const CLVListItem* item) const
{
	int32 index = FullListIndexOf(item);
	if (index < 0)
		return 0;
	return SubtreeEnd(index) - index - 1;
}


bool
ColumnListView::IsExpanded(int32 fullListIndex) const
{
	CLVListItem* item = FullListItemAt(fullListIndex);
	return item != NULL && item->IsExpanded();
}


void
ColumnListView::Expand(CLVListItem* item)
{
	int32 fullIndex = FullListIndexOf(item);
	if (fullIndex < 0 || item->IsExpanded())
		return;
	// The flag is set even if the row is hidden or the list is flat. InsertShown() and
	// IsShownInHierarchy() read it later, when the row's surroundings are shown.
	item->fExpanded = true;
	if (!fHierarchical || !item->fShownInList)
		return;
	int32 shownIndex = IndexOf(item);
	InsertShown(fullIndex, SubtreeEnd(fullIndex) - fullIndex - 1);
	InvalidateFrom(shownIndex);
	UpdateScrollRange();
}


void
ColumnListView::Collapse(CLVListItem* item)
{
	int32 fullIndex = FullListIndexOf(item);
	if (fullIndex < 0 || !item->IsExpanded())
		return;
	item->fExpanded = false;
	if (!fHierarchical || !item->fShownInList)
		return;
	int32 shownIndex = IndexOf(item);
	int32 end = shownIndex + 1;
	bool selectionChanged = false;
	// Only fShown is scanned, so rows already hidden by a collapsed sub-item are not counted
	// twice. The sub-items keep their own expanded flags and come back in the same state on the
	// next Expand().
	while (end < CountItems() && fShown[end]->OutlineLevel() > item->OutlineLevel()) {
		CLVListItem* hidden = fShown[end];
		hidden->fShownInList = false;
		fShownHeight -= hidden->Height();
		// A hidden row may not stay selected, since the selection messages report indexes into
		// fShown.
		if (hidden->IsSelected()) {
			hidden->Deselect();
			selectionChanged = true;
		}
		end++;
	}
	fShown.erase(fShown.begin() + shownIndex + 1, fShown.begin() + end);
	InvalidateTops(shownIndex + 1);
	fAnchor = -1;
	InvalidateFrom(shownIndex);
	UpdateScrollRange();
	// Sent last, so that whoever reacts to it finds the row list and scroll range already updated.
	if (selectionChanged)
		NotifySelection();
}


// Shows the rows of fFull (fullIndex, fullIndex + count] whose super-items between are all expanded, right after
// the row at fullIndex (which is shown, or -1 for the top of the list).
void
ColumnListView::InsertShown(int32 fullIndex, int32 count)
{
	// The rows in the range must not be in fShown yet, or they would appear twice. RebuildShown()
	// therefore empties the list before calling this.
	std::vector<CLVListItem*> rows;
	uint32 skipDeeperThan = UINT32_MAX;
	float height = 0;
	for (int32 i = fullIndex + 1; i <= fullIndex + count; i++) {
		CLVListItem* row = fFull[i];
		// Example: below an expanded row come B (level 1, collapsed), C (level 2) and D (level 1).
		// B is taken and sets the limit to 1, C is deeper and skipped, and D is at the limit and
		// taken.
		if (row->OutlineLevel() > skipDeeperThan)
			continue;
		skipDeeperThan = UINT32_MAX;
		rows.push_back(row);
		row->fShownInList = true;
		height += row->Height();
		if (row->IsSuperItem() && !row->IsExpanded())
			skipDeeperThan = row->OutlineLevel();
		else if (!row->IsSuperItem())
			skipDeeperThan = row->OutlineLevel();
	}
	int32 at = fullIndex < 0 ? 0 : IndexOf(fFull[fullIndex]) + 1;
	fShown.insert(fShown.begin() + at, rows.begin(), rows.end());
	fShownHeight += height;
	InvalidateTops(at);
}


// Climbs from super-item to super-item: each row above with a lower level is the next one up and
// must be expanded. Reaching level 0 or the top of the list without a collapsed one means the row
// is visible.
bool
ColumnListView::IsShownInHierarchy(int32 fullIndex) const
{
	uint32 level = fFull[fullIndex]->OutlineLevel();
	for (int32 i = fullIndex - 1; i >= 0 && level > 0; i--) {
		CLVListItem* above = fFull[i];
		if (above->OutlineLevel() < level) {
			if (!above->IsExpanded() || !above->IsSuperItem())
				return false;
			level = above->OutlineLevel();
		}
	}
	return true;
}


void
ColumnListView::RebuildShown()
{
	// The flags are cleared through the old fShown, so this has to happen before the list is
	// emptied. The selection is kept in the rows and is not touched.
	for (CLVListItem* item : fShown)
		item->fShownInList = false;
	fShown.clear();
	fShownHeight = 0;
	if (!fHierarchical) {
		fShown = fFull;
		for (CLVListItem* item : fShown) {
			item->fShownInList = true;
			fShownHeight += item->Height();
		}
		InvalidateTops(0);
		return;
	}
	InsertShown(-1, FullListCountItems());
}


bool
ColumnListView::AddUnder(CLVListItem* item, CLVListItem* superitem)
{
	if (item == NULL || item->fOwner != NULL)
		return false;
	int32 superIndex = FullListIndexOf(superitem);
	if (superIndex < 0)
		return false;
	item->fLevel = superitem->OutlineLevel() + 1;
	// The row goes behind the last existing sub-item of any depth, so it becomes the last child.
	int32 at = SubtreeEnd(superIndex);
	fFull.insert(fFull.begin() + at, item);
	Adopt(item);
	if (!fHierarchical) {
		// In a flat list fShown holds the same rows in the same order as fFull, so one index
		// serves both.
		fShown.insert(fShown.begin() + at, item);
		item->fShownInList = true;
		fShownHeight += item->Height();
		InvalidateTops(at);
		InvalidateFrom(at);
	} else if (superitem->fShownInList && superitem->IsExpanded()) {
		// The place has to be counted in fShown, because collapsed sub-items make its indexes
		// differ from those in fFull.
		int32 shownAt = IndexOf(superitem) + 1;
		while (shownAt < CountItems() && fShown[shownAt]->OutlineLevel() > superitem->OutlineLevel())
			shownAt++;
		fShown.insert(fShown.begin() + shownAt, item);
		item->fShownInList = true;
		fShownHeight += item->Height();
		InvalidateTops(shownAt);
		InvalidateFrom(shownAt);
	} else if (superitem->fShownInList && Window() != NULL) {
		// The latch may need drawing now that the row has sub-items.
		InvalidateItem(IndexOf(superitem));
	}
	UpdateScrollRange();
	return true;
}


// #pragma mark - rows


void
ColumnListView::Adopt(CLVListItem* item)
{
	// Setting the owner is what makes IndexOf() and FullListIndexOf() accept the row. Update()
	// runs before the callers read Height(), so a height set there goes into the total.
	item->fOwner = this;
	item->fShownInList = false;
	BFont font;
	GetFont(&font);
	item->Update(this, &font);
}


bool
ColumnListView::AddItem(CLVListItem* item)
{
	return AddItem(item, FullListCountItems());
}


bool
ColumnListView::AddItem(CLVListItem* item, int32 fullListIndex)
{
	if (item == NULL || item->fOwner != NULL || fullListIndex < 0 || fullListIndex > FullListCountItems())
		return false;
	// A flat list has no super-items, so a level left over from earlier use is cleared.
	if (!fHierarchical)
		item->fLevel = 0;
	fFull.insert(fFull.begin() + fullListIndex, item);
	Adopt(item);

	int32 shownAt = -1;
	if (!fHierarchical) {
		shownAt = fullListIndex;
	} else if (IsShownInHierarchy(fullListIndex)) {
		shownAt = 0;
		// The nearest shown row above in fFull is the one the new row follows on screen. If there
		// is none, it goes to the top.
		for (int32 i = fullListIndex - 1; i >= 0; i--) {
			if (fFull[i]->fShownInList) {
				shownAt = IndexOf(fFull[i]) + 1;
				break;
			}
		}
	}
	if (shownAt >= 0) {
		fShown.insert(fShown.begin() + shownAt, item);
		item->fShownInList = true;
		fShownHeight += item->Height();
		// Keeps the anchor on the same row: with the anchor at 4, an insertion at 2 moves it to 5.
		if (fAnchor >= shownAt)
			fAnchor++;
		InvalidateTops(shownAt);
		InvalidateFrom(shownAt);
	}
	UpdateScrollRange();
	// A row can arrive already selected. A single selection list and a hidden position do not
	// accept that, so it is deselected; otherwise the selection has grown and is reported.
	if (item->IsSelected()) {
		if (fListType == B_SINGLE_SELECTION_LIST || shownAt < 0)
			item->Deselect();
		else
			NotifySelection();
	}
	return true;
}


bool
ColumnListView::AddList(BList* items)
{
	return AddList(items, FullListCountItems());
}


bool
ColumnListView::AddList(BList* items, int32 fullListIndex)
{
	if (items == NULL || fullListIndex < 0 || fullListIndex > FullListCountItems())
		return false;
	bool ok = true;
	for (int32 i = 0; i < items->CountItems(); i++) {
		// The position advances only after a success, so the accepted rows stay together in their
		// given order.
		if (AddItem(static_cast<CLVListItem*>(items->ItemAt(i)), fullListIndex))
			fullListIndex++;
		else
			ok = false;
	}
	return ok;
}


bool
ColumnListView::RemoveItem(CLVListItem* item)
{
	int32 fullIndex = FullListIndexOf(item);
	if (fullIndex < 0)
		return false;
	// In a hierarchy the sub-items leave together with their super-item. The rows are not deleted;
	// with the owner cleared they can be added to a list again.
	int32 end = fHierarchical ? SubtreeEnd(fullIndex) : fullIndex + 1;
	return RemoveFullRange(fullIndex, end - fullIndex);
}


CLVListItem*
ColumnListView::RemoveItem(int32 index)
{
	CLVListItem* item = ItemAt(index);
	if (item == NULL || !RemoveItem(item))
		return NULL;
	return item;
}


bool
ColumnListView::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	// The rows are copied first because each removal shifts fShown. Removing a super-item may
	// already have taken later rows of the copy along, which the owner check detects.
	std::vector<CLVListItem*> doomed(fShown.begin() + index, fShown.begin() + index + count);
	for (CLVListItem* item : doomed) {
		if (item->fOwner == this)
			RemoveItem(item);
	}
	return true;
}


// The rows must include whole subtrees in a hierarchy. The shown ones among them are then adjacent
// in fShown, so a first index and a count describe them.
bool
ColumnListView::RemoveFullRange(int32 fullIndex, int32 count)
{
	int32 firstShown = -1;
	int32 shownCount = 0;
	bool selectionChanged = false;
	for (int32 i = fullIndex; i < fullIndex + count; i++) {
		CLVListItem* item = fFull[i];
		if (item->fShownInList) {
			if (firstShown < 0)
				firstShown = IndexOf(item);
			shownCount++;
			fShownHeight -= item->Height();
		}
		if (item->IsSelected()) {
			item->Deselect();
			selectionChanged = item->fShownInList || selectionChanged;
		}
		item->fOwner = NULL;
		item->fShownInList = false;
	}
	fFull.erase(fFull.begin() + fullIndex, fFull.begin() + fullIndex + count);
	if (firstShown >= 0) {
		fShown.erase(fShown.begin() + firstShown, fShown.begin() + firstShown + shownCount);
		// If rows 3 and 4 go, an anchor at 6 moves to 4, while an anchor at 4 has lost its row and
		// becomes -1.
		if (fAnchor >= firstShown)
			fAnchor = fAnchor >= firstShown + shownCount ? fAnchor - shownCount : -1;
		if (fLastClickIndex >= firstShown)
			fLastClickIndex = -1;
		InvalidateTops(firstShown);
		InvalidateFrom(firstShown);
	}
	// Repeated float additions and subtractions can leave a small remainder, so an empty list
	// starts again at exactly zero.
	if (fShown.empty())
		fShownHeight = 0;
	UpdateScrollRange();
	if (selectionChanged)
		NotifySelection();
	return true;
}


void
ColumnListView::MakeEmpty()
{
	bool selectionChanged = false;
	// Rows are released, not deleted. The selection is tested before Deselect() so that a
	// notification goes out only if a shown row was selected.
	for (CLVListItem* item : fFull) {
		if (item->IsSelected() && item->fShownInList)
			selectionChanged = true;
		item->Deselect();
		item->fOwner = NULL;
		item->fShownInList = false;
	}
	fFull.clear();
	fShown.clear();
	fTops.clear();
	fTopsValid = 0;
	fShownHeight = 0;
	fAnchor = -1;
	fLastClickIndex = -1;
	if (Window() != NULL)
		Invalidate();
	UpdateScrollRange();
	if (selectionChanged)
		NotifySelection();
}


CLVListItem*
ColumnListView::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return NULL;
	return fShown[index];
}


// Owner and shown flag rule out foreign and hidden rows cheaply; the rest is a linear search,
// which matters when calling this in a loop.
int32
ColumnListView::IndexOf(const CLVListItem* item) const
{
	if (item == NULL || !item->fShownInList || item->fOwner != this)
		return -1;
	auto found = std::find(fShown.begin(), fShown.end(), item);
	return found == fShown.end() ? -1 : static_cast<int32>(found - fShown.begin());
}


CLVListItem*
ColumnListView::FullListItemAt(int32 fullListIndex) const
{
	if (fullListIndex < 0 || fullListIndex >= FullListCountItems())
		return NULL;
	return fFull[fullListIndex];
}


int32
ColumnListView::FullListIndexOf(const CLVListItem* item) const
{
	if (item == NULL || item->fOwner != this)
		return -1;
	auto found = std::find(fFull.begin(), fFull.end(), item);
	return found == fFull.end() ? -1 : static_cast<int32>(found - fFull.begin());
}


// #pragma mark - geometry


void
ColumnListView::InvalidateTops(int32 fromIndex)
{
	// Entries of fTops below fTopsValid are correct. This only lowers the mark; ItemTop()
	// recomputes the rest when asked.
	if (fromIndex < fTopsValid)
		fTopsValid = std::max<int32>(0, fromIndex);
}


// Returns a row's top and extends the cache up to that row. Heights of 20, 30 and 20 give tops of
// 0, 20 and 50. An index outside the list is moved to the nearest row, and an empty list gives 0.
float
ColumnListView::ItemTop(int32 index) const
{
	int32 count = CountItems();
	if (count == 0 || index <= 0)
		index = 0;
	else
		index = std::min(index, count - 1);
	if (static_cast<int32>(fTops.size()) != count)
		fTops.resize(count);
	if (count == 0)
		return 0;
	fTopsValid = std::min<int32>(fTopsValid, count);
	if (fTopsValid == 0) {
		fTops[0] = 0;
		fTopsValid = 1;
	}
	for (int32 i = fTopsValid; i <= index; i++)
		fTops[i] = fTops[i - 1] + fShown[i - 1]->Height();
	fTopsValid = std::max(fTopsValid, index + 1);
	return fTops[index];
}


float
ColumnListView::ShownHeight() const
{
	return std::max(0.0f, fShownHeight);
}


int32
ColumnListView::IndexOf(BPoint point) const
{
	int32 count = CountItems();
	if (count == 0 || point.y < 0 || point.y >= ShownHeight())
		return -1;
	// Fills the cache to the last row, since the binary search needs every entry. With tops 0, 20
	// and 50, y = 20 finds 50 as the first larger top and so yields row 1.
	ItemTop(count - 1);
	// The last row whose top is at or above the point.
	auto found = std::upper_bound(fTops.begin(), fTops.begin() + count, point.y);
	int32 index = static_cast<int32>(found - fTops.begin()) - 1;
	return index >= 0 && index < count ? index : -1;
}


BRect
ColumnListView::ItemFrame(int32 index) const
{
	CLVListItem* item = ItemAt(index);
	if (item == NULL)
		return BRect();
	float top = ItemTop(index);
	BRect bounds = Bounds();
	// Rectangles include their last pixel, hence the -1: a row at 20 with height 30 ends at 49,
	// and the next starts at 50. The frame spans at least the visible width.
	return BRect(std::min(0.0f, bounds.left), top, std::max(bounds.right, ColumnsWidth() - 1),
		top + item->Height() - 1);
}


void
ColumnListView::InvalidateItem(int32 index)
{
	if (Window() == NULL || ItemAt(index) == NULL)
		return;
	Invalidate(ItemFrame(index));
}


void
ColumnListView::InvalidateFrom(int32 index)
{
	if (Window() == NULL)
		return;
	BRect bounds = Bounds();
	// After rows were removed at the end, index can equal the row count. The area below the
	// remaining rows is then what needs clearing.
	float top = index < CountItems() ? ItemTop(index) : ShownHeight();
	if (top > bounds.bottom)
		return;
	Invalidate(BRect(bounds.left, std::max(top, bounds.top), bounds.right, bounds.bottom));
}


void
ColumnListView::UpdateItemHeight(CLVListItem* item)
{
	if (!item->fShownInList)
		return;
	// The caller already changed the height: recount the total from scratch.
	fShownHeight = 0;
	for (CLVListItem* shown : fShown)
		fShownHeight += shown->Height();
	int32 index = IndexOf(item);
	// A row's own top does not depend on its height, so only the tops after it become stale.
	InvalidateTops(index + 1);
	InvalidateFrom(index);
	UpdateScrollRange();
}


void
ColumnListView::UpdateScrollRange()
{
	if (fContainer == NULL)
		return;
	float width = ColumnsWidth();
	float height = ShownHeight();
	// The last pixel is at size - 1; the clamp keeps an empty list from producing a negative edge.
	fContainer->SetDataRect(BRect(0, 0, std::max(0.0f, width - 1), std::max(0.0f, height - 1)), true);
}


void
ColumnListView::ScrollToSelection()
{
	int32 index = CurrentSelection(0);
	if (index < 0)
		return;
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	// Scrolls no further than needed. If the view shows 0 to 99 and the row ends at 149, the new
	// top is 149 - 99 = 50, which puts the row at the lower edge.
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, std::max(0.0f, frame.bottom - bounds.Height())));
}
