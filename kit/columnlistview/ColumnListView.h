// A list of rows drawn in columns: a header with sortable, resizable columns above the rows, and, when
// hierarchical, rows under super-items that a latch in the expander column opens and closes.
//
// The view keeps two lists. The full list holds every row in outline order (a super-item followed by its
// sub-items); the shown list holds the rows whose super-items are all expanded. Indexes of the BListView-like
// calls (CountItems, ItemAt, Select, CurrentSelection) are shown-list indexes; the FullList calls use the full
// list. In a list that is not hierarchical the two are the same.
//
// The constructor builds the view's container (header, scroll bars, border) and hands it back; the caller adds
// the container, not the list, to its parent. Lives on its window's thread: other threads lock the window first.
#ifndef _COLUMN_LIST_VIEW_H
#define _COLUMN_LIST_VIEW_H

#include <CLVColumn.h>
#include <CLVListItem.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Messenger.h>
#include <View.h>

#include <memory>
#include <vector>

// The selection kinds are the list view's; until the interface kit has its list view, they are declared here.
#if __has_include(<ListView.h>)
#include <ListView.h>
#else
enum list_view_type {
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST
};
#endif

class BList;
class BMessage;
class CLVColumnLabelView;
class CLVContainerView;

class ColumnListView : public BView {
public:
	ColumnListView(BRect frame, CLVContainerView** containerView, const char* name = NULL,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE,
		list_view_type type = B_SINGLE_SELECTION_LIST, bool hierarchical = false, bool horizontal = true,
		bool vertical = true, bool scrollViewCorner = true, border_style border = B_NO_BORDER,
		const BFont* labelFont = be_plain_font);
	// Deletes the columns; rows belong to the caller, who empties the list first.
	virtual ~ColumnListView();

	// Hooks.
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MakeFocus(bool focus = true);
	virtual void AttachedToWindow();
	virtual void MessageReceived(BMessage* message);
	virtual void ScrollTo(BPoint where);
	using BView::ScrollTo;

	// Columns. The list takes ownership of an added column and gives it back on removal.
	virtual bool AddColumn(CLVColumn* column);
	virtual bool AddColumnList(BList* columns);
	virtual bool RemoveColumn(CLVColumn* column);
	virtual bool RemoveColumns(CLVColumn* column, int32 count);
	int32 CountColumns() const { return static_cast<int32>(fColumns.size()); }
	CLVColumn* ColumnAt(int32 index) const;
	int32 IndexOfColumn(CLVColumn* column) const;
	// Told while a column's width changes; the default redraws and tells rows of CLV_TELL_ITEMS_WIDTH columns.
	virtual void ColumnWidthChanged(int32 columnIndex, float columnWidth);
	// Told when a column is shown, hidden or moved.
	virtual void ColumnsChanged();
	// The order the columns are shown in, as column indexes (sort keys and cells keep using the indexes).
	// The user changes it by dragging a header; columns with CLV_NOT_MOVABLE stay where they are.
	void GetDisplayOrder(int32* order) const;
	void SetDisplayOrder(const int32* order);

	// Sorting. Rows are sorted among their siblings, so sub-items stay under their super-item.
	virtual void SetSortKey(int32 columnIndex);
	virtual void AddSortKey(int32 columnIndex);
	void ReverseSortMode(int32 columnIndex);
	virtual void SetSortMode(int32 columnIndex, CLVSortMode mode);
	int32 GetSorting(int32* sortKeys, CLVSortMode* sortModes) const;
	void SetSorting(int32 numberOfKeys, int32* sortKeys, CLVSortMode* sortModes);
	void SetSortFunction(CLVCompareFuncPtr compare);
	void SortItems();

	// The hierarchy.
	virtual void Expand(CLVListItem* item);
	virtual void Collapse(CLVListItem* item);
	bool IsExpanded(int32 fullListIndex) const;
	// Adds item as the last sub-item of superitem (which must be in the list); its level becomes one deeper.
	bool AddUnder(CLVListItem* item, CLVListItem* superitem);
	CLVListItem* Superitem(const CLVListItem* item) const;
	int32 FullListNumberOfSubitems(const CLVListItem* item) const;
	bool IsHierarchical() const { return fHierarchical; }

	// Rows. AddItem with an index inserts at that full-list index (at the outline level the row has);
	// without one it appends. Removing a super-item removes its sub-items with it (the caller still owns
	// them all). Adding does not sort: call SortItems, or insert at the sorted place.
	virtual bool AddItem(CLVListItem* item);
	virtual bool AddItem(CLVListItem* item, int32 fullListIndex);
	virtual bool AddList(BList* items);
	virtual bool AddList(BList* items, int32 fullListIndex);
	virtual bool RemoveItem(CLVListItem* item);
	virtual CLVListItem* RemoveItem(int32 index);
	virtual bool RemoveItems(int32 index, int32 count);
	virtual void MakeEmpty();

	int32 CountItems() const { return static_cast<int32>(fShown.size()); }
	CLVListItem* ItemAt(int32 index) const;
	int32 IndexOf(const CLVListItem* item) const;
	int32 IndexOf(BPoint point) const;
	CLVListItem* FirstItem() const { return ItemAt(0); }
	CLVListItem* LastItem() const { return ItemAt(CountItems() - 1); }
	bool HasItem(const CLVListItem* item) const { return IndexOf(item) >= 0; }
	bool IsEmpty() const { return fShown.empty(); }

	int32 FullListCountItems() const { return static_cast<int32>(fFull.size()); }
	CLVListItem* FullListItemAt(int32 fullListIndex) const;
	int32 FullListIndexOf(const CLVListItem* item) const;
	CLVListItem* FullListFirstItem() const { return FullListItemAt(0); }
	CLVListItem* FullListLastItem() const { return FullListItemAt(FullListCountItems() - 1); }
	bool FullListHasItem(const CLVListItem* item) const { return FullListIndexOf(item) >= 0; }
	bool FullListIsEmpty() const { return fFull.empty(); }
	int32 FullListCurrentSelection(int32 index = 0) const;

	BRect ItemFrame(int32 index) const;
	void InvalidateItem(int32 index);
	void ScrollToSelection();

	// Selection; the selection message goes out whenever it changes.
	list_view_type ListType() const { return fListType; }
	void SetListType(list_view_type type);
	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	void Deselect(int32 index);
	void DeselectAll();
	void DeselectExcept(int32 exceptFrom, int32 exceptTo);
	bool IsItemSelected(int32 index) const;
	int32 CurrentSelection(int32 index = 0) const;
	virtual void SelectionChanged();

	// Messages. Both carry "when", "source" (this list) and "index" (each selected row); the default target
	// is the window. The list owns the messages it is given.
	void SetSelectionMessage(BMessage* message);
	void SetInvocationMessage(BMessage* message);
	BMessage* SelectionMessage() const { return fSelectionMessage.get(); }
	uint32 SelectionCommand() const;
	BMessage* InvocationMessage() const { return fInvocationMessage.get(); }
	uint32 InvocationCommand() const;
	status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
	status_t SetTarget(BMessenger messenger);
	BMessenger Messenger() const;
	virtual status_t Invoke(BMessage* message = NULL);

	CLVContainerView* Container() const { return fContainer; }
	// Sum of the shown columns' widths: the data width the scroll bars span.
	float ColumnsWidth() const;
	// Pixels one outline level indents a row.
	float LevelIndent() const { return fIndent; }

private:
	friend class CLVColumn;
	friend class CLVColumnLabelView;
	friend class CLVListItem;

	struct ColumnEdge;

	void LayoutColumns();
	// Moves the column to another place in the display order; false when either place is not movable.
	bool MoveColumn(int32 columnIndex, int32 displayIndex);
	int32 DisplayIndexOf(int32 columnIndex) const;
	void ColumnShownChanged(CLVColumn* column);
	void ColumnWidthSet(CLVColumn* column, float width);
	int32 HeaderHitColumn(BPoint where, bool* onRightEdge) const;
	bool ColumnFrame(int32 columnIndex, const CLVListItem* item, BRect* frame) const;
	// The latch contrasts with the background the row drew under it (its low colour).
	void DrawLatch(BRect expanderRect, const CLVListItem* item, rgb_color background);
	BRect LatchRect(const CLVListItem* item, float top) const;
	int32 ExpanderColumn() const;

	float ItemTop(int32 index) const;
	float ShownHeight() const;
	void InvalidateTops(int32 fromIndex);
	void UpdateItemHeight(CLVListItem* item);
	void UpdateScrollRange();
	void InvalidateFrom(int32 index);

	int32 SubtreeEnd(int32 fullIndex) const;
	bool IsShownInHierarchy(int32 fullIndex) const;
	void RebuildShown();
	void InsertShown(int32 fullIndex, int32 count);
	void SortRange(int32 begin, int32 end);
	int Compare(const CLVListItem* a, const CLVListItem* b) const;
	bool RemoveFullRange(int32 fullIndex, int32 count);
	void Adopt(CLVListItem* item);

	bool SelectInternal(int32 index, bool extend);
	void NotifySelection();
	void SendSelectionMessage();
	void ApplySort();

	CLVContainerView* fContainer;
	CLVColumnLabelView* fHeader;
	std::vector<CLVColumn*> fColumns;
	std::vector<int32> fDisplayOrder;
	std::vector<CLVListItem*> fFull;
	std::vector<CLVListItem*> fShown;
	// Tops of shown rows, valid below fTopsValid; rebuilt lazily so that a burst of inserts stays linear.
	mutable std::vector<float> fTops;
	mutable int32 fTopsValid;
	float fShownHeight;

	bool fHierarchical;
	list_view_type fListType;
	float fIndent;
	BFont fLabelFont;

	std::vector<int32> fSortKeys;
	CLVCompareFuncPtr fCompare;

	std::unique_ptr<BMessage> fSelectionMessage;
	std::unique_ptr<BMessage> fInvocationMessage;
	BMessenger fTarget;
	bool fTargetSet;

	int32 fAnchor;
	int32 fLastClickIndex;
	bool fInSortKeyChange;
	// A press on a row is being dragged over the rows: the selection follows the pointer.
	bool fTrackingSelection;
};

#endif
