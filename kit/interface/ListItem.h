// Items of a BListView. A BListItem knows its height, width, selection and outline level and draws itself
// into its owner; a BStringItem shows one line of text. Items belong to no one until a list holds them;
// the list never deletes them. Used on the owning list's window thread.
#ifndef _LIST_ITEM_H
#define _LIST_ITEM_H

#include <Rect.h>
#include <SupportDefs.h>

class BFont;
class BListView;
class BView;

class BListItem {
public:
	BListItem(uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BListItem();

	float Height() const;
	float Width() const;
	bool IsSelected() const;
	void Select();
	void Deselect();
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	void SetHeight(float height);
	void SetWidth(float width);

	// Draws the item into owner within frame; complete asks for the background too.
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
	// The owner's font changed or the item joined a list: measure again.
	virtual void Update(BView* owner, const BFont* font);

	bool IsExpanded() const;
	void SetExpanded(bool expanded);
	uint32 OutlineLevel() const;

private:
	friend class BListView;

	float fTop;  // kept by the list view
	float fWidth;
	float fHeight;
	uint32 fLevel;
	bool fSelected;
	bool fEnabled;
	bool fExpanded;
};

class BStringItem : public BListItem {
public:
	BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BStringItem();

	virtual void DrawItem(BView* owner, BRect frame, bool complete = false);
	virtual void SetText(const char* text);
	const char* Text() const;
	virtual void Update(BView* owner, const BFont* font);

	float BaselineOffset() const;

private:
	char* fText;
	float fBaselineOffset;
};

#endif
