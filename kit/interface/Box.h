// A box groups views under an etched border with an optional label (a text or a view) set into its top
// edge. B_FANCY_BORDER etches, B_PLAIN_BORDER draws one line, B_NO_BORDER only the label. Lives on its
// window's thread.
#ifndef _BOX_H
#define _BOX_H

#include <View.h>

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = NULL, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, border_style border = B_FANCY_BORDER);
	virtual ~BBox();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void AttachedToWindow();

	virtual void SetBorder(border_style border);
	border_style Border() const;
	void SetLabel(const char* label);
	// Takes ownership of view, which becomes a child placed in the top edge.
	status_t SetLabel(BView* view);
	const char* Label() const;
	BView* LabelView() const;

	// The area inside the border and below the label.
	BRect InnerFrame();
	virtual void GetPreferredSize(float* width, float* height);

private:
	float _TopLine();

	char* fLabel;
	BView* fLabelView;
	border_style fBorder;
};

#endif
