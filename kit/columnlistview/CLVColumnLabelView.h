// The header row of a ColumnListView: draws the column labels and sort marks, turns a click on a sortable
// label into a sort key change, a drag of a label into a move of its column and a drag of a column's right
// edge into a width change. It scrolls
// horizontally with the list. Lives in the list's container, on the window's thread.
#ifndef _CLV_COLUMN_LABEL_VIEW_H
#define _CLV_COLUMN_LABEL_VIEW_H

#include <View.h>

class ColumnListView;

class CLVColumnLabelView : public BView {
public:
	CLVColumnLabelView(BRect frame, ColumnListView* list, const BFont* font);
	virtual ~CLVColumnLabelView();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);

	// The height the header wants: none when no column has a label.
	float PreferredHeight() const;

private:
	// The column whose right edge lies under where, when it can be dragged; -1 otherwise.
	int32 EdgeAt(BPoint where) const;
	// The shown column at x, in the list's coordinates; -1 for none.
	int32 ColumnAt(float x) const;
	// A click on a header: sorts by that column as the flags and modifiers say.
	void ClickedColumn(int32 index);

	ColumnListView* fList;
	float fAscent;
	float fTextHeight;
	int32 fResizeColumn;
	float fGrabOffset;
	bool fShowsResizeCursor;
	int32 fPressColumn;
	float fPressX;
	int32 fPressModifiers;
	bool fMovingColumn;
};

#endif
