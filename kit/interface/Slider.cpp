/*
 * Turns pointer positions and keys into an int32 kept between two limits, and draws the bar,
 * marks, labels and thumb from it. The geometry is worked out afresh at each use: _ThumbBand fits
 * the thumb under the label, BarFrame centres the bar in that band and _ThumbCenter places the
 * thumb along the bar, so drawing and hit testing agree. A pointer step passes through
 * ValueForPoint and SetValue, then _SendModification if the value changed. MouseUp invokes when
 * the value differs from the one at the press.
 */
#include <Slider.h>

#include <Message.h>
#include <Window.h>

#include "controls/ControlLook.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

using namespace control_look;

namespace {

const float kThumbLength = 17;  // along the bar
const float kThumbDepth = 12;   // across it

}

// Drawing and frame events are added to the caller's flags, since Draw and FrameResized depend on
// them. This form is horizontal; the other takes the orientation.
BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
	int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS)
{
	_Init(minValue, maxValue, B_HORIZONTAL, thumbType);
}

BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
	int32 maxValue, orientation posture, thumb_style thumbType, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS)
{
	_Init(minValue, maxValue, posture, thumbType);
}

// Shared by both constructors. Reversed limits collapse to the minimum: 10 and 5 give the range 10
// to 10, for which Position() answers 0.
void BSlider::_Init(int32 minValue, int32 maxValue, orientation posture, thumb_style style)
{
	fMin = minValue;
	fMax = maxValue < minValue ? minValue : maxValue;
	fKeyIncrement = 1;
	fSnooze = 20000;
	fHashCount = 0;
	fHashMarks = B_HASH_MARKS_NONE;
	fStyle = style;
	fOrientation = posture;
	fBarThickness = 6;
	fBarColor = make_color(176, 176, 176);
	fFillColor = kSelection;
	fUseFill = false;
	fMinLabel = NULL;
	fMaxLabel = NULL;
	fModificationMessage = NULL;
	fGrabOffset = 0;
	fValueAtPress = 0;
	// Must follow the limits, so that the slider starts with a value inside them.
	SetValueNoUpdate(fMin);
}

BSlider::~BSlider()
{
	free(fMinLabel);
	free(fMaxLabel);
	delete fModificationMessage;
}

void BSlider::AttachedToWindow()
{
	BControl::AttachedToWindow();
}

float BSlider::_LabelHeight() const
{
	// A null label and an empty one both take no room, which gives the whole height to the thumb
	// and marks. An ascent of 11.2 gives 12 + 2 = 14.
	if (Label() == NULL || Label()[0] == '\0')
		return 0;
	// The label's descenders may reach into the thumb's band: the thumb rarely sits under them, and low
	// frames keep a thumb big enough to take.
	font_height fh;
	const_cast<BSlider*>(this)->GetFontHeight(&fh);
	return ceilf(fh.ascent) + 2;
}

// The thumb's depth across the bar and its top (horizontal) or left (vertical) edge: what remains of the
// frame under the label and beside the hash marks, at most kThumbDepth.
void BSlider::_ThumbBand(float* start, float* depth) const
{
	BRect bounds = Bounds();
	bool marks = fHashMarks != B_HASH_MARKS_NONE && fHashCount > 0;
	float before = marks && (fHashMarks & B_HASH_MARKS_TOP) ? 4 : 0;
	float after = marks && (fHashMarks & B_HASH_MARKS_BOTTOM) ? 4 : 0;
	if (fOrientation == B_HORIZONTAL) {
		float limits = fMinLabel != NULL || fMaxLabel != NULL
			? control_look::LineHeight(const_cast<BSlider*>(this)) : 0;
		float top = bounds.top + _LabelHeight() + before;
		// For a frame 30 pixels high with a label height of 14, marks on both sides and no limit
		// labels, top is 18 and 8 pixels remain. That is under 10, so the lower marks give up
		// their 4 pixels and the thumb gets its full depth of 12.
		float available = bounds.bottom + 1 - limits - after - top;
		// A frame too low for marks beside the thumb puts them beside the bar, under the thumb's reach.
		if (available < 10)
			available = bounds.bottom + 1 - limits - top;
		*start = top;
		*depth = max_c(6.0f, min_c(kThumbDepth, available));
	} else {
		// The label and limit labels lie above and below a vertical bar, so only the marks narrow
		// the band. A frame 40 pixels wide without marks puts a thumb of depth 12 at 14. Depth
		// never drops below 6, even in a narrower frame.
		float width = bounds.Width() + 1 - before - after;
		*depth = max_c(6.0f, min_c(kThumbDepth, width));
		*start = floorf(bounds.left + before + (width - *depth) / 2);
	}
}

BRect BSlider::BarFrame() const
{
	BRect bounds = Bounds();
	float start, depth;
	_ThumbBand(&start, &depth);
	// The bar stays at least 2 pixels thinner than the thumb, so the thumb stands out from it. A
	// thickness of 6 in a depth of 12 starts 3 pixels into the band.
	float thickness = min_c(fBarThickness, depth - 2);
	float offset = floorf((depth - thickness) / 2);
	// The bar stops half a thumb short of each end, which keeps the whole thumb in view at both
	// limits. Bounds from 0 to 200 give a bar from 8 to 192.
	float half = floorf(kThumbLength / 2);
	if (fOrientation == B_HORIZONTAL)
		return BRect(bounds.left + half, start + offset, bounds.right - half, start + offset + thickness - 1);
	float top = bounds.top + _LabelHeight();
	float limits = fMinLabel != NULL || fMaxLabel != NULL ? control_look::LineHeight(const_cast<BSlider*>(this)) : 0;
	return BRect(start + offset, top + half, start + offset + thickness - 1, bounds.bottom - limits - half);
}

BRect BSlider::HashMarksFrame() const
{
	BRect bar = BarFrame();
	if (fOrientation == B_HORIZONTAL)
		return BRect(bar.left, bar.top - 7, bar.right, bar.bottom + 7);
	return BRect(bar.left - 7, bar.top, bar.right + 7, bar.bottom);
}

// On a bar from 8 to 192, position 0.5 gives x = 100. A vertical bar counts up from its bottom
// edge, so larger values sit higher. Rounding to whole pixels keeps the thumb's lines sharp.
BPoint BSlider::_ThumbCenter() const
{
	BRect bar = BarFrame();
	float position = Position();
	if (fOrientation == B_HORIZONTAL)
		return BPoint(floorf(bar.left + position * bar.Width() + 0.5f), floorf((bar.top + bar.bottom) / 2));
	return BPoint(floorf((bar.left + bar.right) / 2), floorf(bar.bottom - position * bar.Height() + 0.5f));
}

BRect BSlider::ThumbFrame() const
{
	BPoint c = _ThumbCenter();
	float start, depth;
	_ThumbBand(&start, &depth);
	float along = floorf(kThumbLength / 2);
	if (fOrientation == B_HORIZONTAL) {
		// The triangle is narrower than the block: 6 pixels on each side of the centre instead of
		// 8. MouseDown tests this same rectangle, so the area that can be grabbed follows the
		// style.
		if (fStyle == B_TRIANGLE_THUMB)
			return BRect(c.x - along / 2 - 2, start, c.x + along / 2 + 2, start + depth - 1);
		return BRect(c.x - along, start, c.x + along, start + depth - 1);
	}
	return BRect(start, c.y - along, start + depth - 1, c.y + along);
}

// Paints from back to front: the bar and its fill, the marks, the limit labels, then the thumb,
// which covers whatever of them it overlaps. The focus frame comes last, inside the thumb.
void BSlider::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	bool enabled = IsEnabled();
	if (Label() != NULL && Label()[0] != '\0') {
		font_height fh;
		GetFontHeight(&fh);
		SetHighColor(enabled ? kText : kDisabledText);
		DrawString(Label(), BPoint(bounds.left + 1, bounds.top + ceilf(fh.ascent)));
	}
	BRect bar = BarFrame();
	// The bar, sunken, filled up to the thumb when asked.
	DrawSunkenFrame(this, bar, enabled ? fBarColor : kPanel, enabled);
	// The fill runs from the minimum's end to the thumb's centre, inside the bar's one pixel edge.
	// A disabled slider shows no fill.
	if (fUseFill && enabled) {
		BPoint c = _ThumbCenter();
		SetHighColor(fFillColor);
		if (fOrientation == B_HORIZONTAL)
			FillRect(BRect(bar.left + 1, bar.top + 1, c.x, bar.bottom - 1));
		else
			FillRect(BRect(bar.left + 1, c.y, bar.right - 1, bar.bottom - 1));
	}
	// Hash marks at evenly spaced positions, the ends included.
	if (fHashMarks != B_HASH_MARKS_NONE && fHashCount > 0) {
		SetHighColor(kShadow);
		BRect thumb = ThumbFrame();
		for (int32 i = 0; i < fHashCount; i++) {
			// Five marks fall at 0, 0.25, 0.5, 0.75 and 1. A single mark goes to the middle, which
			// also avoids dividing by zero.
			float t = fHashCount > 1 ? static_cast<float>(i) / (fHashCount - 1) : 0.5f;
			if (fOrientation == B_HORIZONTAL) {
				float x = floorf(bar.left + t * bar.Width() + 0.5f);
				if (fHashMarks & B_HASH_MARKS_TOP) {
					// With the thumb's top at 18 and a label height of 14 there is just room, and
					// the mark runs from 14 to 17. With less room it ends 2 pixels above the bar,
					// where the passing thumb can cover it.
					float to = thumb.top - 4 >= bounds.top + _LabelHeight() ? thumb.top - 1 : bar.top - 2;
					StrokeLine(BPoint(x, max_c(to - 3, bounds.top)), BPoint(x, to));
				}
				if (fHashMarks & B_HASH_MARKS_BOTTOM) {
					// A thumb ending on the last row leaves no room below it, so the mark starts 2
					// pixels under the bar and is cut off at the frame's edge.
					float from = thumb.bottom + 4 <= bounds.bottom ? thumb.bottom + 1 : bar.bottom + 2;
					StrokeLine(BPoint(x, from), BPoint(x, min_c(from + 3, bounds.bottom)));
				}
			} else {
				float y = floorf(bar.bottom - t * bar.Height() + 0.5f);
				if (fHashMarks & B_HASH_MARKS_LEFT)
					StrokeLine(BPoint(thumb.left - 4, y), BPoint(thumb.left - 1, y));
				if (fHashMarks & B_HASH_MARKS_RIGHT)
					StrokeLine(BPoint(thumb.right + 1, y), BPoint(thumb.right + 4, y));
			}
		}
	}
	if (fMinLabel != NULL || fMaxLabel != NULL) {
		font_height fh;
		GetFontHeight(&fh);
		float base = bounds.bottom - ceilf(fh.descent);
		SetHighColor(enabled ? kText : kDisabledText);
		if (fMinLabel != NULL)
			DrawString(fMinLabel, BPoint(bounds.left + 1, base));
		if (fMaxLabel != NULL)
			DrawString(fMaxLabel, BPoint(bounds.right - StringWidth(fMaxLabel), base));
	}
	BRect thumb = ThumbFrame();
	// A vertical slider has no triangle drawing and shows the block whatever the style.
	if (fStyle == B_TRIANGLE_THUMB && fOrientation == B_HORIZONTAL) {
		BPoint c = _ThumbCenter();
		SetHighColor(enabled ? kControl : kPanel);
		FillTriangle(BPoint(thumb.left, thumb.bottom), BPoint(thumb.right, thumb.bottom), BPoint(c.x, thumb.top));
		SetHighColor(enabled ? kDarkShadow : kShadow);
		StrokeTriangle(BPoint(thumb.left, thumb.bottom), BPoint(thumb.right, thumb.bottom), BPoint(c.x, thumb.top));
	} else {
		DrawButtonFrame(this, thumb, IsTracking(), enabled);
		SetHighColor(enabled ? kShadow : kPanel);
		BPoint c = _ThumbCenter();
		if (fOrientation == B_HORIZONTAL)
			StrokeLine(BPoint(c.x, thumb.top + 3), BPoint(c.x, thumb.bottom - 3));
		else
			StrokeLine(BPoint(thumb.left + 3, c.y), BPoint(thumb.right - 3, c.y));
	}
	if (IsFocus() && Window() != NULL && Window()->IsActive() && enabled) {
		SetHighColor(kFocus);
		StrokeRect(thumb.InsetByCopy(2, 2));
	}
}

// The bar's length and the thumb's place follow the frame, so the whole view is redrawn, not just
// the newly exposed strip.
void BSlider::FrameResized(float width, float height)
{
	Invalidate();
	BControl::FrameResized(width, height);
}

// Handles single byte keys while enabled; anything else goes to the base class. Left and down
// lower the value, right and up raise it, in both orientations.
void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && IsEnabled()) {
		int32 value = Value();
		switch (bytes[0]) {
			case B_LEFT_ARROW:
			case B_DOWN_ARROW:
				value -= fKeyIncrement;
				break;
			case B_RIGHT_ARROW:
			case B_UP_ARROW:
				value += fKeyIncrement;
				break;
			case B_HOME:
				value = fMin;
				break;
			case B_END:
				value = fMax;
				break;
			default:
				BControl::KeyDown(bytes, numBytes);
				return;
		}
		int32 old = Value();
		// SetValue limits the result, so the comparison must use Value() and not the wanted
		// number. At the maximum, a further right arrow changes nothing and sends nothing.
		SetValue(value);
		if (Value() != old)
			Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BSlider::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	if (!IsFocus() && (Flags() & B_NAVIGABLE) != 0)
		MakeFocus(true);
	// Taken before the click can move the thumb, so that a jump to a new value counts as a change
	// in MouseUp.
	fValueAtPress = Value();
	BRect thumb = ThumbFrame();
	BPoint c = _ThumbCenter();
	// Grabbing the thumb keeps it under the pointer where it was taken; a click beside it jumps there.
	if (thumb.Contains(where))
		fGrabOffset = fOrientation == B_HORIZONTAL ? where.x - c.x : where.y - c.y;
	else
		fGrabOffset = 0;
	SetTracking(true);
	// Taking the thumb 4 pixels right of its centre gives an offset of 4, which is subtracted here
	// and in each later move. Without it the thumb would leap to centre itself under the pointer.
	BPoint point = where;
	if (fOrientation == B_HORIZONTAL)
		point.x -= fGrabOffset;
	else
		point.y -= fGrabOffset;
	int32 old = Value();
	SetValue(ValueForPoint(point));
	if (Value() != old)
		_SendModification();
	// Keeps moves and the release coming to this view when the pointer leaves it; otherwise a drag
	// could stay in the tracking state.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	Invalidate();
}

void BSlider::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!IsTracking())
		return;
	BPoint point = where;
	if (fOrientation == B_HORIZONTAL)
		point.x -= fGrabOffset;
	else
		point.y -= fGrabOffset;
	int32 old = Value();
	SetValue(ValueForPoint(point));
	if (Value() != old)
		_SendModification();
}

// A drag that returns to its starting value does not invoke, though its steps have already sent
// modification messages.
void BSlider::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	Invalidate();
	if (Value() != fValueAtPress)
		Invoke();
}

void BSlider::_SendModification()
{
	if (fModificationMessage == NULL)
		return;
	// The fields go into a copy, so the stored message does not gather another set of them with
	// each step. Calling the BInvoker version directly sends this message in place of the
	// control's own.
	BMessage copy(*fModificationMessage);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("be:value", Value());
	BInvoker::Invoke(&copy);
}

// Keys, dragging, SetPosition and SetLimits all set the value through here, which is what keeps it
// between fMin and fMax.
void BSlider::SetValue(int32 value)
{
	if (value < fMin)
		value = fMin;
	if (value > fMax)
		value = fMax;
	BControl::SetValue(value);
}

// Inverse of _ThumbCenter. With limits 0 and 10 and a bar from 8 to 192, x = 100 gives t = 0.5 and
// the value 5. Points beyond the bar give the nearer limit, and a bar without length gives the
// minimum.
int32 BSlider::ValueForPoint(BPoint point) const
{
	BRect bar = BarFrame();
	float t;
	if (fOrientation == B_HORIZONTAL)
		t = bar.Width() > 0 ? (point.x - bar.left) / bar.Width() : 0;
	else
		t = bar.Height() > 0 ? (bar.bottom - point.y) / bar.Height() : 0;
	if (t < 0)
		t = 0;
	if (t > 1)
		t = 1;
	return static_cast<int32>(roundf(fMin + t * (fMax - fMin)));
}

void BSlider::SetPosition(float position)
{
	if (position < 0)
		position = 0;
	if (position > 1)
		position = 1;
	SetValue(static_cast<int32>(roundf(fMin + position * (fMax - fMin))));
}

float BSlider::Position() const
{
	// A range of one value would otherwise divide by zero.
	if (fMax == fMin)
		return 0;
	return static_cast<float>(Value() - fMin) / static_cast<float>(fMax - fMin);
}

// Deletes the previous message. Null stops the notices sent during a drag; releasing still
// invokes.
void BSlider::SetModificationMessage(BMessage* message)
{
	delete fModificationMessage;
	fModificationMessage = message;
}

BMessage* BSlider::ModificationMessage() const
{
	return fModificationMessage;
}

void BSlider::SetSnoozeAmount(int32 microseconds)
{
	fSnooze = microseconds;
}

int32 BSlider::SnoozeAmount() const
{
	return fSnooze;
}

void BSlider::SetKeyIncrementValue(int32 value)
{
	fKeyIncrement = value;
}

int32 BSlider::KeyIncrementValue() const
{
	return fKeyIncrement;
}

// A negative count becomes 0, which hides the marks and returns their room to the thumb band.
void BSlider::SetHashMarkCount(int32 count)
{
	fHashCount = count < 0 ? 0 : count;
	Invalidate();
}

int32 BSlider::HashMarkCount() const
{
	return fHashCount;
}

void BSlider::SetHashMarks(hash_mark_location where)
{
	fHashMarks = where;
	Invalidate();
}

hash_mark_location BSlider::HashMarks() const
{
	return fHashMarks;
}

void BSlider::SetStyle(thumb_style style)
{
	fStyle = style;
	Invalidate();
}

thumb_style BSlider::Style() const
{
	return fStyle;
}

void BSlider::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate();
}

rgb_color BSlider::BarColor() const
{
	return fBarColor;
}

// A null colour keeps the earlier one, so the fill can be switched off and on without naming it
// again.
void BSlider::UseFillColor(bool useFill, const rgb_color* color)
{
	fUseFill = useFill;
	if (color != NULL)
		fFillColor = *color;
	Invalidate();
}

// The result tells whether the fill is in use; the colour is handed out either way.
bool BSlider::FillColor(rgb_color* color) const
{
	if (color != NULL)
		*color = fFillColor;
	return fUseFill;
}

// Copies both strings, and null removes a label. One label is enough to reserve a line at the
// bottom, which BarFrame and _ThumbBand take from the space for the slider.
void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
	free(fMinLabel);
	free(fMaxLabel);
	fMinLabel = minLabel != NULL ? strdup(minLabel) : NULL;
	fMaxLabel = maxLabel != NULL ? strdup(maxLabel) : NULL;
	Invalidate();
}

const char* BSlider::MinLimitLabel() const
{
	return fMinLabel;
}

const char* BSlider::MaxLimitLabel() const
{
	return fMaxLabel;
}

void BSlider::SetOrientation(orientation posture)
{
	fOrientation = posture;
	Invalidate();
}

orientation BSlider::Orientation() const
{
	return fOrientation;
}

// Rounds to whole pixels, at least 1: 4.6 becomes 5 and 0.3 becomes 1. BarFrame may still draw it
// thinner in a shallow band.
void BSlider::SetBarThickness(float thickness)
{
	fBarThickness = thickness < 1 ? 1 : roundf(thickness);
	Invalidate();
}

float BSlider::BarThickness() const
{
	return fBarThickness;
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
	if (minimum != NULL)
		*minimum = fMin;
	if (maximum != NULL)
		*maximum = fMax;
}

void BSlider::SetLimits(int32 minimum, int32 maximum)
{
	fMin = minimum;
	fMax = maximum < minimum ? minimum : maximum;
	// Pulls the current value into the new range: 80 under limits 0 to 50 becomes 50. The change
	// is not announced by a message.
	SetValue(Value());
	Invalidate();
}

void BSlider::GetPreferredSize(float* width, float* height)
{
	float labelWidth = Label() != NULL ? StringWidth(Label()) : 0;
	if (fOrientation == B_HORIZONTAL) {
		if (width != NULL)
			*width = ceilf(max_c(labelWidth, 100.0f));
		if (height != NULL) {
			// A label height of 14 with marks asks for 14 + 12 + 8 = 34, plus one text line if
			// there are limit labels.
			float h = _LabelHeight() + kThumbDepth + (fHashMarks != B_HASH_MARKS_NONE ? 8 : 0);
			if (fMinLabel != NULL || fMaxLabel != NULL)
				h += control_look::LineHeight(this);
			*height = ceilf(h);
		}
	} else {
		if (width != NULL)
			*width = ceilf(max_c(labelWidth, kThumbDepth + 10));
		if (height != NULL)
			*height = ceilf(_LabelHeight() + 100);
	}
}
