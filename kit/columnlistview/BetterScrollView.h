// A scroll view whose scroll bars span a data rectangle that the program sets, instead of asking the target.
// The ranges and proportions follow the target's bounds and are recomputed when the view is resized. Until
// SetDataRect is first called it behaves as a plain BScrollView. Lives on its window's thread.
#ifndef _BETTER_SCROLL_VIEW_H
#define _BETTER_SCROLL_VIEW_H

#include <ScrollView.h>

class BetterScrollView : public BScrollView {
public:
	BetterScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS, bool horizontal = false, bool vertical = false,
		bool scrollViewCorner = false, border_style border = B_FANCY_BORDER);
	virtual ~BetterScrollView();

	// The rectangle of the target's coordinates that can be scrolled into view. With scrolling not allowed the
	// bars are disabled and the target returns to the rectangle's top left corner.
	virtual void SetDataRect(BRect dataRect, bool scrollingAllowed = true);
	BRect GetDataRect() const { return fDataRect; }
	bool IsScrollingAllowed() const { return fScrollingAllowed; }

	virtual void AttachedToWindow();
	virtual void FrameResized(float width, float height);
	// Recomputes the ranges for the target's current bounds.
	void UpdateScrollBars();

protected:
	// Places the target, the scroll bars and the corner inside the border. A subclass that shows a view above
	// the target (a header) reserves its height with TopReserve and places it after calling this.
	virtual void LayoutChildren();
	virtual float TopReserve() const { return 0; }
	float BorderWidth() const;

private:
	BRect fDataRect;
	bool fHasDataRect;
	bool fScrollingAllowed;
	bool fCorner;
	BView* fCornerView;
};

#endif
