// The status line under the thumbnail grid, the view that stacks a content view above it, and the text
// fitting used for thumbnail labels. Both views live on their window's thread; callers hold its lock.
#ifndef PTV_STATUS_BAR_H
#define PTV_STATUS_BAR_H

#include <View.h>

class BFont;

// One line of text (with an optional second text after it) between a shadow line on top and at the bottom.
class ptvStatusBar : public BView {
public:
	ptvStatusBar();
	virtual ~ptvStatusBar();

	virtual void Draw(BRect updateRect);

	// Both copy their text; SetLabel needs a text, SetNextLabel takes NULL to clear the second text.
	void SetLabel(const char* text);
	void SetNextLabel(const char* text);
	const char* Label() const { return label; }
	const char* NextLabel() const { return nextLabel; }

private:
	char* label;
	char* nextLabel;
};

// A content view above a 13-pixel status bar; the children are placed by the first FrameResized.
class ptvStatusBarView : public BView {
public:
	ptvStatusBarView(BView* content, BView* statusBar);

	virtual void AttachedToWindow();
	virtual void FrameResized(float width, float height);
	virtual void MessageReceived(BMessage* message);

private:
	BView* content;
	BView* statusBar;
};

// Writes src into dst, cut at the end and followed by "..." when it is wider than width in the view's
// current font. dst must hold strlen(src) + 4 bytes. The view's window must be locked.
void EnshortStringToFit(const char* src, char* dst, float width, BView* view);
// The same with a font of the caller's, for threads that do not hold the view's window.
void EnshortStringToFit(const char* src, char* dst, float width, const BFont* font);

#endif
