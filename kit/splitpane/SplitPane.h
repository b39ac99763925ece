// Two panes side by side (or one above the other) with a bar between them that the user drags. Each pane keeps
// a minimum size; the bar position is the pane's state, which it reads from and writes to a settings message
// under a key the program chooses. Keys typed while the splitter has the focus go on to its window.
// Lives on its window's thread; other threads lock the window first.
#ifndef _SPLIT_PANE_H
#define _SPLIT_PANE_H

#include <InterfaceDefs.h>
#include <View.h>

#include <string>

class BMessage;

class SplitPane : public BView {
public:
	// one and two may be NULL and added later. The first bar position comes from the settings message given
	// to SetDefaultSettings, when there is one; else the bar starts in the middle.
	SplitPane(BRect frame, BView* one, BView* two, uint32 resizingMode);
	virtual ~SplitPane();

	// Hooks.
	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void AttachedToWindow();
	virtual void MessageReceived(BMessage* message);

	// Panes. Adding a pane replaces (removes, does not delete) the view that was there.
	void AddChildOne(BView* view);
	void AddChildTwo(BView* view);
	BView* ViewOne() const;
	BView* ViewTwo() const;
	// Lays the panes out again, after a pane was exchanged or a setting changed.
	void Update();

	// B_VERTICAL: a vertical bar with the panes left and right (the default); B_HORIZONTAL: a horizontal bar
	// with the panes above and below.
	void SetAlignment(orientation alignment);
	orientation GetAlignment() const { return fAlignment; }
	// The bar's left (or top) edge: x counts for a vertical bar, y for a horizontal one. Kept within both
	// minimum sizes.
	void SetBarPosition(BPoint position);
	BPoint GetBarPosition() const;
	void SetBarThickness(BPoint thickness);
	void SetBarThickness(float thickness);
	BPoint GetBarThickness() const { return fThickness; }
	void SetMinSizeOne(const BPoint& size);
	void SetMinSizeTwo(const BPoint& size);
	BPoint GetMinSizeOne() const { return fMinOne; }
	BPoint GetMinSizeTwo() const { return fMinTwo; }
	// Which pane takes a change of the splitter's own size: pane two by default (the bar keeps its distance
	// from the left or top); with true, pane one (the bar keeps its distance from the right or bottom).
	void SetResizeViewOne(bool resizeOne);
	bool ResizeViewOne() const { return fResizeOne; }
	void SetBarLocked(bool locked) { fLocked = locked; }
	bool IsBarLocked() const { return fLocked; }

	// State. The bar position is kept as a B_POINT_TYPE field under the state key ("split:pos" unless the
	// program sets another).
	void SetStateKey(const char* key);
	const char* StateKey() const { return fStateKey.c_str(); }
	// Binds this pane to a settings message the program owns (borrowed; it must outlive the pane): the
	// position is read from it at once and written back by GetState().
	void SetSettings(BMessage* settings);
	// Panes created afterwards bind themselves to this message, with the key given here.
	static void SetDefaultSettings(BMessage* settings, const char* key = "split:pos");
	// Stores the bar position into the bound settings message.
	status_t GetState();
	// Stores the bar position into state, replacing a point already there.
	status_t GetState(BMessage* state) const;
	status_t SetState(const BMessage* state);

private:
	void Layout();
	BRect BarFrame() const;
	float Extent() const;
	float Along(BPoint point) const;
	float Thickness() const;
	float MinOne() const;
	float MinTwo() const;
	float Clamped(float position) const;
	void PlacePane(BView* view, BRect frame);
	void SetPane(BView** slot, BView* view);
	void DropDetachedPanes();
	void UpdateCursor();

	BView* fOne;
	BView* fTwo;
	orientation fAlignment;
	BPoint fPosition;
	BPoint fThickness;
	BPoint fMinOne;
	BPoint fMinTwo;
	bool fResizeOne;
	bool fLocked;
	bool fDragging;
	float fGrab;
	float fLastExtent;
	std::string fStateKey;
	BMessage* fSettings;
	static BMessage* sDefaultSettings;
	static std::string sDefaultKey;
};

#endif
