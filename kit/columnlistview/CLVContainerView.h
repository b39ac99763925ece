// The frame a ColumnListView builds around itself: the column header above the rows, the scroll bars, the
// border. The list sets the data rectangle (its rows and columns) so the bars scroll exactly over them.
#ifndef _CLV_CONTAINER_VIEW_H
#define _CLV_CONTAINER_VIEW_H

#include <BetterScrollView.h>

class CLVColumnLabelView;
class ColumnListView;

class CLVContainerView : public BetterScrollView {
public:
	CLVContainerView(const char* name, ColumnListView* target, uint32 resizingMode, uint32 flags,
		bool horizontal, bool vertical, bool scrollViewCorner, border_style border);
	virtual ~CLVContainerView();

	ColumnListView* List() const { return fList; }
	CLVColumnLabelView* Header() const { return fHeader; }

protected:
	virtual void LayoutChildren();
	virtual float TopReserve() const;

private:
	friend class ColumnListView;

	void SetHeader(CLVColumnLabelView* header);

	ColumnListView* fList;
	CLVColumnLabelView* fHeader;
};

#endif
