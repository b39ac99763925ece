// A view that shows one line of text, vertically centred in its frame. Lives on its window's thread.
#ifndef _STRING_VIEW_H
#define _STRING_VIEW_H

#include <View.h>

class BStringView : public BView {
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	virtual ~BStringView();

	virtual void Draw(BRect updateRect);
	virtual void AttachedToWindow();

	void SetText(const char* text);
	const char* Text() const;
	void SetAlignment(alignment flag);
	alignment Alignment() const;
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

private:
	char* fText;
	alignment fAlign;
};

#endif
