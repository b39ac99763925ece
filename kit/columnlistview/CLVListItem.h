// One row of a ColumnListView. A subclass draws each cell in DrawItemColumn; the list lays out, sorts, selects and
// (in a hierarchical list) indents and expands rows. A row is not a BListItem here: it carries the same
// per-row state (height, selection, outline level, expanded) itself. Rows live on their list's window thread.
#ifndef _CLV_LIST_ITEM_H
#define _CLV_LIST_ITEM_H

#include <Rect.h>
#include <SupportDefs.h>

class BFont;
class BView;
class ColumnListView;

class CLVListItem {
public:
	CLVListItem(uint32 level = 0, bool superitem = false, bool expanded = false, float minHeight = 0.0);
	virtual ~CLVListItem();

	// Draws one cell. columnIndex is the column's index in the list, or -1 for the area to the right of the
	// last column. The view is not clipped by the list; a row that wants clipping sets it itself.
	virtual void DrawItemColumn(BView* owner, BRect itemColumnRect, int32 columnIndex, bool complete) = 0;
	// Called when the row joins a list and when the list's font changes: sets the height from the font,
	// never below the minimum height.
	virtual void Update(BView* owner, const BFont* font);
	// Called for columns with CLV_TELL_ITEMS_WIDTH while their width changes.
	virtual void ColumnWidthChanged(int32 columnIndex, float columnWidth, ColumnListView* view);

	// The cell's rectangle in the list's coordinates (with this row's indent), or an invalid rectangle when the
	// row or column is not shown.
	BRect ItemColumnFrame(int32 columnIndex, ColumnListView* owner) const;

	float Height() const { return fHeight; }
	void SetHeight(float height);
	float MinHeight() const { return fMinHeight; }
	float Width() const { return fWidth; }
	void SetWidth(float width) { fWidth = width; }

	bool IsSelected() const { return fSelected; }
	void Select() { fSelected = true; }
	void Deselect() { fSelected = false; }
	bool IsEnabled() const { return fEnabled; }
	void SetEnabled(bool enabled) { fEnabled = enabled; }

	uint32 OutlineLevel() const { return fLevel; }
	// Only while the row is in no list: a listed row's level follows its place in the hierarchy.
	void SetOutlineLevel(uint32 level) { fLevel = level; }
	bool IsSuperItem() const { return fSuperItem; }
	void SetSuperItem(bool superitem);
	bool IsExpanded() const { return fExpanded; }
	// Only records the state; ColumnListView::Expand and Collapse also show or hide the sub-items.
	void SetExpanded(bool expanded) { fExpanded = expanded; }

private:
	friend class ColumnListView;

	uint32 fLevel;
	bool fSuperItem;
	bool fExpanded;
	bool fSelected;
	bool fEnabled;
	float fMinHeight;
	float fHeight;
	float fWidth;
	ColumnListView* fOwner;
	// In its list's shown list (every super-item above it expanded).
	bool fShownInList;
};

// The comparison a list sorts with: negative when a comes first in ascending order.
typedef int (*CLVCompareFuncPtr)(const CLVListItem* a, const CLVListItem* b, int32 keyColumn);

#endif
