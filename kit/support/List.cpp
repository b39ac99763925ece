/*
 * Keeps the pointers in one contiguous array whose address can change whenever items are added or
 * removed. Adding calls Resize before the array is touched; removing closes the gap first and then
 * lets Resize give blocks back. Bad indexes are refused with false or null, though RemoveItems
 * trims a count that runs past the end. Items are matched by address, and what they point at is
 * not read here.
 */
#include <List.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>

BList::BList(int32 blockSize)
	: fItems(nullptr), fCount(0), fAllocated(0), fBlockSize(blockSize > 0 ? blockSize : 1)
{
}

BList::BList(const BList& other)
	: fItems(nullptr), fCount(0), fAllocated(0), fBlockSize(other.fBlockSize)
{
	*this = other;
}

BList::~BList()
{
	free(fItems);
}

BList& BList::operator=(const BList& other)
{
	if (this == &other)
		return *this;
	fBlockSize = other.fBlockSize;
	if (Resize(other.fCount)) {
		fCount = other.fCount;
		if (fCount > 0)
			memcpy(fItems, other.fItems, fCount * sizeof(void*));
	}
	return *this;
}

bool BList::operator==(const BList& other) const
{
	return fCount == other.fCount
		&& (fCount == 0 || memcmp(fItems, other.fItems, fCount * sizeof(void*)) == 0);
}

// Keeps the allocation a whole number of blocks, and releases blocks no longer needed.
bool BList::Resize(int32 count)
{
	// With blocks of 20, 21 items need (21 + 19) / 20 = 2 blocks, or 40 slots. A count of 0 still
	// keeps one block, so realloc is not asked for zero bytes.
	int32 blocks = (count + fBlockSize - 1) / fBlockSize;
	int32 wanted = (blocks > 0 ? blocks : 1) * fBlockSize;
	if (wanted == fAllocated)
		return true;
	void** items = static_cast<void**>(realloc(fItems, wanted * sizeof(void*)));
	// When shrinking fails, the old, larger array is still there and holds the items, so only
	// failed growth counts as failure.
	if (items == nullptr)
		return count <= fAllocated;
	fItems = items;
	fAllocated = wanted;
	return true;
}

bool BList::AddItem(void* item, int32 index)
{
	if (index < 0 || index > fCount || !Resize(fCount + 1))
		return false;
	memmove(fItems + index + 1, fItems + index, (fCount - index) * sizeof(void*));
	fItems[index] = item;
	fCount++;
	return true;
}

bool BList::AddItem(void* item)
{
	return AddItem(item, fCount);
}

bool BList::AddList(const BList* list, int32 index)
{
	if (list == nullptr || index < 0 || index > fCount)
		return false;
	int32 added = list->fCount;
	if (added == 0)
		return true;
	// Copy first: the list may be added to itself.
	void** copy = static_cast<void**>(malloc(added * sizeof(void*)));
	if (copy == nullptr)
		return false;
	memcpy(copy, list->fItems, added * sizeof(void*));
	// From here on only the copy is read, as Resize may move the array and memmove shifts its
	// tail. Adding [a, b] to itself at index 1 gives [a, a, b, b].
	bool ok = Resize(fCount + added);
	if (ok) {
		memmove(fItems + index + added, fItems + index, (fCount - index) * sizeof(void*));
		memcpy(fItems + index, copy, added * sizeof(void*));
		fCount += added;
	}
	free(copy);
	return ok;
}

bool BList::AddList(const BList* list)
{
	return AddList(list, fCount);
}

bool BList::RemoveItem(void* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	RemoveItem(index);
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= fCount)
		return nullptr;
	void* item = fItems[index];
	RemoveItems(index, 1);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= fCount || count <= 0)
		return false;
	if (count > fCount - index)
		count = fCount - index;
	// The tail has to move down before Resize, which may cut off the slots it came from.
	memmove(fItems + index, fItems + index + count, (fCount - index - count) * sizeof(void*));
	fCount -= count;
	Resize(fCount);
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || index >= fCount)
		return false;
	fItems[index] = item;
	return true;
}

void BList::MakeEmpty()
{
	fCount = 0;
	Resize(0);
}

void BList::SortItems(int (*compare)(const void*, const void*))
{
	if (compare == nullptr || fCount < 2)
		return;
	// The comparator receives pointers to the items, as qsort gives them; a stable sort keeps equal items in order.
	std::stable_sort(fItems, fItems + fCount,
		[compare](void* const& a, void* const& b) { return compare(&a, &b) < 0; });
}

bool BList::SwapItems(int32 a, int32 b)
{
	if (a < 0 || b < 0 || a >= fCount || b >= fCount)
		return false;
	std::swap(fItems[a], fItems[b]);
	return true;
}

bool BList::MoveItem(int32 from, int32 to)
{
	if (from < 0 || to < 0 || from >= fCount || to >= fCount)
		return false;
	// Moving index 1 to 3 in [a, b, c, d] first closes up to [a, c, d, d], then stores b at 3: [a,
	// c, d, b].
	void* item = fItems[from];
	if (from < to)
		memmove(fItems + from, fItems + from + 1, (to - from) * sizeof(void*));
	else
		memmove(fItems + to + 1, fItems + to, (from - to) * sizeof(void*));
	fItems[to] = item;
	return true;
}

void* BList::ItemAt(int32 index) const
{
	return index >= 0 && index < fCount ? fItems[index] : nullptr;
}

void* BList::FirstItem() const
{
	return fCount > 0 ? fItems[0] : nullptr;
}

void* BList::LastItem() const
{
	return fCount > 0 ? fItems[fCount - 1] : nullptr;
}

int32 BList::IndexOf(const void* item) const
{
	for (int32 i = 0; i < fCount; i++) {
		if (fItems[i] == item)
			return i;
	}
	return -1;
}

void BList::DoForEach(bool (*func)(void*))
{
	// A true result from func stops the walk. If func removes the current item, the next one
	// slides into its index and is skipped.
	for (int32 i = 0; i < fCount; i++) {
		if (func(fItems[i]))
			break;
	}
}

void BList::DoForEach(bool (*func)(void*, void*), void* arg)
{
	for (int32 i = 0; i < fCount; i++) {
		if (func(fItems[i], arg))
			break;
	}
}
