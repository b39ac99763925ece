// A scroll view frames a target view and adds a vertical and/or horizontal scroll bar that scroll it. It
// takes the target's frame and grows around it by the border and the bars; the target becomes its first
// child. Lives on its window's thread.
#ifndef _SCROLL_VIEW_H
#define _SCROLL_VIEW_H

#include <ScrollBar.h>
#include <View.h>

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = 0, bool horizontal = false, bool vertical = false, border_style border = B_FANCY_BORDER);
	virtual ~BScrollView();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void AttachedToWindow();

	BScrollBar* ScrollBar(orientation direction) const;
	virtual void SetBorder(border_style border);
	border_style Border() const;
	// Shows the border in the focus colour while the target has the keyboard focus.
	virtual status_t SetBorderHighlighted(bool state);
	bool IsBorderHighlighted() const;
	void SetTarget(BView* target);
	BView* Target() const;

	virtual void GetPreferredSize(float* width, float* height);

	// Kit-private: the scroll view frame that fits around targetFrame (in the parent's coordinates).
	static BRect _FrameAround(BRect targetFrame, bool horizontal, bool vertical, border_style border);

private:
	static float _BorderSize(border_style border);
	void _Layout();

	BView* fTarget;
	BScrollBar* fHorizontal;
	BScrollBar* fVertical;
	border_style fBorder;
	bool fHighlighted;
};

#endif
