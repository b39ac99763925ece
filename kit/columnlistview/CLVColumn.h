// One column of a ColumnListView: a header label, a width with a minimum, flags, a shown state and a sort mode.
// A column belongs to at most one list, which deletes it; it lives on that list's window thread.
#ifndef _CLV_COLUMN_H
#define _CLV_COLUMN_H

#include <Rect.h>
#include <SupportDefs.h>

#include <string>

class BView;
class ColumnListView;

// Column flags. A value passed by a program is taken bit by bit; unknown bits are ignored.
#define CLV_SORT_KEYABLE		0x00000001	// a click on the header makes it the sort key
#define CLV_NOT_MOVABLE			0x00000002	// kept where it was added (columns are never reordered here)
#define CLV_NOT_RESIZABLE		0x00000004	// its right header edge cannot be dragged
#define CLV_LOCK_AT_BEGINNING	0x00000008	// part of the leading group that moves with an item's indent
#define CLV_LOCK_AT_END			0x00000010	// kept at the end of the row
#define CLV_LOCK_WITH_RIGHT		0x00000020	// no drag edge between it and its right neighbour
#define CLV_MERGE_WITH_RIGHT	0x00000040	// its header is drawn joined with the right neighbour's
#define CLV_PUSH_PASS			0x00000080	// accepted for compatibility; no effect
#define CLV_EXPANDER			0x00000100	// holds the expander latches of a hierarchical list
#define CLV_RIGHT_JUSTIFIED		0x00000200	// the header label (and CLVEasyItem content) is right-aligned
#define CLV_HEADER_TRUNCATE		0x00000400	// a label too long for the header ends with "..."
#define CLV_TELL_ITEMS_WIDTH	0x00000800	// items hear of width changes (CLVListItem::ColumnWidthChanged)
#define CLV_HIDDEN				0x00001000	// created hidden, as SetShown(false)

enum CLVSortMode {
	Ascending = 0,
	Descending = 1,
	NoSort = 2
};

class CLVColumn {
public:
	CLVColumn(const char* label, float width = 20.0, uint32 flags = 0, float minWidth = 20.0);
	virtual ~CLVColumn();

	const char* GetLabel() const { return fLabel.c_str(); }
	void SetLabel(const char* label);

	float Width() const { return fWidth; }
	// Keeps the width at or above the minimum; the list relayouts and, with CLV_TELL_ITEMS_WIDTH, tells items.
	virtual void SetWidth(float width);
	float MinWidth() const { return fMinWidth; }
	void SetMinWidth(float minWidth);

	uint32 Flags() const { return fFlags; }

	bool IsShown() const { return fShown; }
	// A hidden column takes no space in the header or the rows.
	void SetShown(bool shown);

	CLVSortMode SortMode() const { return fSortMode; }
	// Changes the mode through the list's SetSortMode, so that a list subclass hears of it.
	void SetSortMode(CLVSortMode mode);

	ColumnListView* GetParent() const { return fParent; }
	BView* GetHeaderView() const;

	// Draws the header cell; the default draws the label and, for a sort key, a direction mark.
	virtual void DrawColumnHeader(BView* view, BRect headerRect, bool sortKey, bool primarySortKey,
		float fontAscent);

private:
	friend class ColumnListView;
	friend class CLVColumnLabelView;

	std::string fLabel;
	float fWidth;
	float fMinWidth;
	uint32 fFlags;
	bool fShown;
	CLVSortMode fSortMode;
	ColumnListView* fParent;
	// Left edge in the list's coordinates while shown; laid out by the list.
	float fColumnBegin;
	float fColumnEnd;
};

#endif
