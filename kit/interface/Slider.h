// A slider: a label above a horizontal (or vertical) bar with a thumb that sets an int32 value between a
// minimum and a maximum, with optional hash marks and limit labels. Dragging sends the modification
// message, releasing invokes. Arrow keys step by the key increment. Lives on its window's thread.
#ifndef _SLIDER_H
#define _SLIDER_H

#include <Control.h>

// Bit values, tested with &. Top and left share a bit, as do bottom and right, so a setting keeps
// its meaning of before or after the bar when the orientation changes; both is 1 + 2.
enum hash_mark_location {
	B_HASH_MARKS_NONE = 0,
	B_HASH_MARKS_TOP = 1,
	B_HASH_MARKS_LEFT = 1,
	B_HASH_MARKS_BOTTOM = 2,
	B_HASH_MARKS_RIGHT = 2,
	B_HASH_MARKS_BOTH = 3
};

// The style changes the thumb's shape and width, not its depth.
enum thumb_style {
	B_BLOCK_THUMB,
	B_TRIANGLE_THUMB
};

// No rectangle is cached, so a setter that alters the look has only to store its field and
// invalidate.
class BSlider : public BControl {
public:
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
		int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
		int32 maxValue, orientation posture, thumb_style thumbType = B_BLOCK_THUMB,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	virtual ~BSlider();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void AttachedToWindow();

	virtual void SetValue(int32 value);
	// Takes a point in the view's own coordinates and leaves the current value alone.
	virtual int32 ValueForPoint(BPoint point) const;
	// 0 at the minimum, 1 at the maximum.
	virtual void SetPosition(float position);
	float Position() const;

	// Takes ownership of message.
	virtual void SetModificationMessage(BMessage* message);
	// The slider still owns the result, which lasts until the next SetModificationMessage or the
	// slider's end.
	BMessage* ModificationMessage() const;
	virtual void SetSnoozeAmount(int32 microseconds);
	int32 SnoozeAmount() const;
	virtual void SetKeyIncrementValue(int32 value);
	int32 KeyIncrementValue() const;
	virtual void SetHashMarkCount(int32 count);
	int32 HashMarkCount() const;
	virtual void SetHashMarks(hash_mark_location where);
	hash_mark_location HashMarks() const;
	virtual void SetStyle(thumb_style style);
	thumb_style Style() const;
	virtual void SetBarColor(rgb_color color);
	rgb_color BarColor() const;
	virtual void UseFillColor(bool useFill, const rgb_color* color = NULL);
	bool FillColor(rgb_color* color) const;
	virtual void SetLimitLabels(const char* minLabel, const char* maxLabel);
	// Null when there is no such label. The pointer is valid until SetLimitLabels is called again.
	const char* MinLimitLabel() const;
	const char* MaxLimitLabel() const;
	virtual void SetOrientation(orientation posture);
	orientation Orientation() const;
	virtual void SetBarThickness(float thickness);
	float BarThickness() const;
	void GetLimits(int32* minimum, int32* maximum) const;
	virtual void SetLimits(int32 minimum, int32 maximum);

	// These three are in the view's coordinates and follow its current bounds, font and settings.
	// ThumbFrame depends on the value as well.
	virtual BRect BarFrame() const;
	virtual BRect HashMarksFrame() const;
	virtual BRect ThumbFrame() const;
	virtual void GetPreferredSize(float* width, float* height);

private:
	void _Init(int32 minValue, int32 maxValue, orientation posture, thumb_style style);
	void _SendModification();
	float _LabelHeight() const;
	// Gives the thumb's extent across the bar; BarFrame and ThumbFrame both build on it and so
	// stay aligned.
	void _ThumbBand(float* start, float* depth) const;
	BPoint _ThumbCenter() const;

	// fMin is never above fMax: _Init and SetLimits both raise a smaller maximum to the minimum.
	int32 fMin;
	int32 fMax;
	int32 fKeyIncrement;
	int32 fSnooze;
	int32 fHashCount;
	hash_mark_location fHashMarks;
	thumb_style fStyle;
	orientation fOrientation;
	float fBarThickness;
	rgb_color fBarColor;
	rgb_color fFillColor;
	bool fUseFill;
	// Owned copies made with strdup and released with free, or null.
	char* fMinLabel;
	char* fMaxLabel;
	BMessage* fModificationMessage;
	// Distance along the bar from the thumb's centre to the point where it was taken; 0 after a
	// click beside it.
	float fGrabOffset;
	// The value before the press, compared in MouseUp to decide whether to invoke.
	int32 fValueAtPress;
};

#endif
