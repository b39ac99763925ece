// A scroll bar: a range, a value within it and a thumb whose length shows the visible proportion. Arrows
// step by the small step, the track by the large step, the thumb drags; each change calls ValueChanged,
// which by default scrolls the target view (ScrollTo) to the value along the bar's orientation.
// Lives on its window's thread; the target, if any, lives in the same window.
#ifndef _SCROLL_BAR_H
#define _SCROLL_BAR_H

#include <View.h>

#include <memory>

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max, orientation direction);
	virtual ~BScrollBar();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void MessageReceived(BMessage* message);

	// Clamped into the range; a change calls ValueChanged.
	void SetValue(float value);
	float Value() const;
	// The visible part of the whole, 0 to 1; it sizes the thumb.
	void SetProportion(float proportion);
	float Proportion() const;
	virtual void ValueChanged(float newValue);

	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;

	void SetTarget(BView* target);
	void SetTarget(const char* targetName);
	BView* Target() const;
	orientation Orientation() const;

	virtual void GetPreferredSize(float* width, float* height);

	// Kit-private: the target scrolled (by this bar or otherwise); show the new value without scrolling again.
	virtual void _ScrollTargetScrolledTo(BView* target, BPoint origin);

private:
	enum Part { kNone, kArrowMinus, kArrowPlus, kTrackBefore, kTrackAfter, kThumb };

	BRect _ArrowRect(bool first) const;
	BRect _TrackRect() const;
	BRect _ThumbRect() const;
	Part _PartAt(BPoint where) const;
	void _Step(Part part);
	void _StartRepeat();
	void _StopRepeat();
	bool _IsEnabled() const;

	BView* fTarget;
	char* fTargetName;
	float fMin;
	float fMax;
	float fValue;
	float fProportion;
	float fSmallStep;
	float fLargeStep;
	orientation fOrientation;

	Part fPressed;
	float fDragOffset;
	BPoint fLastPoint;
	std::shared_ptr<struct ScrollRepeat> fRepeat;
};

#endif
