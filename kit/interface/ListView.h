// A scrollable list of BListItems with single or multiple selection. A click selects, a double click or
// Enter invokes (the invocation message, BInvoker's), every change of the selection sends the selection
// message; both carry "when", "source" (this view) and "index" (the selected positions). The list never
// owns its items. Lives on its window's thread; other threads lock the window first.
#ifndef _LIST_VIEW_H
#define _LIST_VIEW_H

#include <Invoker.h>
#include <List.h>
#include <ListItem.h>
#include <View.h>

#include <string>

class BScrollView;

enum list_view_type {
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST
};

class BListView : public BView, public BInvoker {
public:
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	virtual ~BListView();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void FrameMoved(BPoint newPosition);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MakeFocus(bool focus = true);
	virtual void WindowActivated(bool active);
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void AllAttached();
	virtual void AllDetached();
	virtual void MessageReceived(BMessage* message);
	virtual void TargetedByScrollView(BScrollView* scrollView);

	// Items are not owned: removing one hands it back, MakeEmpty deletes nothing.
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 atIndex);
	virtual bool AddList(BList* newItems);
	virtual bool AddList(BList* newItems, int32 atIndex);
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 index);
	virtual bool RemoveItems(int32 index, int32 count);
	virtual void MakeEmpty();

	BListItem* ItemAt(int32 index) const;
	int32 IndexOf(BPoint point) const;
	int32 IndexOf(BListItem* item) const;
	BListItem* FirstItem() const;
	BListItem* LastItem() const;
	bool HasItem(BListItem* item) const;
	int32 CountItems() const;
	bool IsEmpty() const;
	void DoForEach(bool (*func)(BListItem*));
	void DoForEach(bool (*func)(BListItem*, void*), void* data);
	const BListItem** Items() const;
	void InvalidateItem(int32 index);
	void ScrollToSelection();

	// Takes ownership of message.
	virtual void SetSelectionMessage(BMessage* message);
	virtual void SetInvocationMessage(BMessage* message);
	BMessage* SelectionMessage() const;
	uint32 SelectionCommand() const;
	BMessage* InvocationMessage() const;
	uint32 InvocationCommand() const;

	virtual void SetListType(list_view_type type);
	list_view_type ListType() const;

	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	bool IsItemSelected(int32 index) const;
	// The index-th selected position in list order, or -1.
	int32 CurrentSelection(int32 index = 0) const;
	void DeselectAll();
	void DeselectExcept(int32 exceptFrom, int32 exceptTo);
	void Deselect(int32 index);

	// Sends message (or the invocation message) with "when", "source" and "index" added.
	virtual status_t Invoke(BMessage* message = NULL);
	// Called after every change of the selection, before the selection message goes out.
	virtual void SelectionChanged();

	void SortItems(int (*compare)(const void*, const void*));
	bool SwapItems(int32 a, int32 b);
	bool MoveItem(int32 from, int32 to);
	bool ReplaceItem(int32 index, BListItem* item);

	BRect ItemFrame(int32 index);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

protected:
	// A drag started on the item at index; return true when a drag was started (default: none).
	virtual bool InitiateDrag(BPoint point, int32 index, bool wasSelected);

private:
	void _RecalcTops(int32 from = 0);
	void _UpdateItems();
	void _FixupScrollBar();
	void _SelectionChanged();
	bool _Select(int32 index, bool extend);
	bool _DeselectAll(int32 exceptFrom, int32 exceptTo);
	int32 _FirstSelected() const;
	void _MoveSelection(int32 to, bool extend);
	float _DataHeight() const;
	bool _TypeAhead(const char* bytes, int32 numBytes);

	BList fList;
	list_view_type fListType;
	BMessage* fSelectMessage;
	BScrollView* fScrollView;
	int32 fAnchor;
	int32 fLastClicked;
	bool fTracking;
	bool fDragChecked;
	bool fWasSelected;
	BPoint fPressPoint;
	int32 fPressIndex;
	// The widest item's width for the horizontal bar; negative when it must be measured again.
	float fWidest;
	// Typing selects the next row whose text (a BStringItem's) starts with what was typed lately.
	std::string fTyped;
	bigtime_t fLastTyped;
};

#endif
