/*
 * Draws a bar of two arrows, a track and a thumb, and turns presses, drags, wheel messages and
 * repeat ticks into calls of SetValue. SetValue clamps and rounds, then calls ValueChanged, which
 * scrolls the target. A scroll reported back through _ScrollTargetScrolledTo updates the thumb
 * without scrolling again. While an arrow or the track is held, a helper thread posts ticks that
 * the bar handles on its window's thread. That thread must be stopped on release, on detaching and
 * before the bar is destroyed.
 */
#include <ScrollBar.h>

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Window.h>

#include "controls/ControlLook.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace control_look;

namespace {

const uint32 kMsgRepeat = '_SRP';
// The shortest thumb in pixels, so that it can still be grabbed in a long range. A track shorter
// than this limits it further.
const float kMinThumb = 14;
const rgb_color kTrack = {200, 200, 200, 255};

}

// Shared between a bar and the thread that repeats its step while a button is held, so that the thread
// never touches the bar itself: it only posts to it (queues never fill, so it never waits for the bar's
// window), and the bar can wait for it to end.
struct ScrollRepeat {
	// Guards running. The target is filled in before the thread is resumed and does not change
	// afterwards.
	std::mutex mutex;
	std::condition_variable stopped;
	bool running = true;
	BMessenger target;
	thread_id thread = -1;
};

namespace {

// Waits 300 ms before the first tick and 50 ms before each later one. A button held for one second
// gives about 15 ticks on top of the step that MouseDown makes itself.
int32 RepeatThread(void* data)
{
	std::shared_ptr<ScrollRepeat>* holder = static_cast<std::shared_ptr<ScrollRepeat>*>(data);
	// The thread takes its own reference and frees the holder, so the shared state lives on even
	// after the bar drops its pointer.
	std::shared_ptr<ScrollRepeat> repeat = *holder;
	delete holder;
	std::chrono::microseconds delay(300000);
	while (true) {
		{
			// The lock ends with this block, before the message is sent, so _StopRepeat never has
			// to wait for a send to finish.
			std::unique_lock<std::mutex> lock(repeat->mutex);
			// True means that running was cleared; false means that the delay passed and a tick is
			// due. The predicate also covers a stop signalled before the wait began, and spurious
			// wakeups.
			if (repeat->stopped.wait_for(lock, delay, [&] { return !repeat->running; }))
				return 0;
		}
		// A failed send means that the bar can no longer be reached, so the thread ends by itself.
		if (repeat->target.SendMessage(kMsgRepeat) != B_OK)
			return 0;
		delay = std::chrono::microseconds(50000);
	}
}

}

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max, orientation direction)
	: BView(frame, name,
		  direction == B_VERTICAL ? B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT : B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		  B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(NULL), fTargetName(NULL), fMin(min), fMax(max < min ? min : max), fValue(min), fProportion(0),
	  fSmallStep(1), fLargeStep(10), fOrientation(direction), fPressed(kNone), fDragOffset(0)
{
	SetViewColor(kTrack);
	// Goes through SetTarget, with fTarget still NULL, so that the target learns of its bar.
	SetTarget(target);
}

BScrollBar::~BScrollBar()
{
	// The thread is stopped first, then the target is told to forget this bar. The target must
	// still exist at this point, or have been cleared with SetTarget before.
	_StopRepeat();
	if (fTarget != NULL)
		fTarget->_SetScrollBar(fOrientation, NULL, NULL);
	free(fTargetName);
}

bool BScrollBar::_IsEnabled() const
{
	return fMax > fMin;
}

// The arrow is as long as the bar is thick, or half the bar when two would not fit. Bounds of 13
// by 99 give arrows at 0 to 13 and 86 to 99; a height of 20 gives 0 to 10 and 10 to 20.
BRect BScrollBar::_ArrowRect(bool first) const
{
	BRect b = Bounds();
	if (fOrientation == B_VERTICAL) {
		float side = b.Width();
		if (side * 2 > b.Height())
			side = floorf(b.Height() / 2);
		return first ? BRect(b.left, b.top, b.right, b.top + side) : BRect(b.left, b.bottom - side, b.right, b.bottom);
	}
	float side = b.Height();
	if (side * 2 > b.Width())
		side = floorf(b.Width() / 2);
	return first ? BRect(b.left, b.top, b.left + side, b.bottom) : BRect(b.right - side, b.top, b.right, b.bottom);
}

// What lies between the arrows. With the arrows at 0 to 13 and 86 to 99 it spans 14 to 85; when
// the arrows meet, the result is invalid and _ThumbRect gives no thumb.
BRect BScrollBar::_TrackRect() const
{
	BRect b = Bounds();
	BRect first = _ArrowRect(true), last = _ArrowRect(false);
	if (fOrientation == B_VERTICAL)
		return BRect(b.left, first.bottom + 1, b.right, last.top - 1);
	return BRect(first.right + 1, b.top, last.left - 1, b.bottom);
}

// Places the thumb by the value's share of the range. On a track from 14 to 85 (72 pixels) with
// proportion 0.5, range 0 to 200 and value 50, the thumb is 36 long, its offset is 36 * 50 / 200 =
// 9, and it covers 23 to 58. The _IsEnabled test also keeps the division from being by zero.
BRect BScrollBar::_ThumbRect() const
{
	BRect track = _TrackRect();
	if (!_IsEnabled() || !track.IsValid())
		return BRect();
	float length = fOrientation == B_VERTICAL ? track.Height() + 1 : track.Width() + 1;
	// A proportion of 0 means that none was set; the thumb then takes a quarter of the track.
	float thumb = fProportion > 0 ? floorf(length * fProportion) : floorf(length / 4);
	if (thumb < kMinThumb)
		thumb = kMinThumb;
	if (thumb > length)
		thumb = length;
	float offset = floorf((length - thumb) * (fValue - fMin) / (fMax - fMin));
	if (fOrientation == B_VERTICAL)
		return BRect(track.left, track.top + offset, track.right, track.top + offset + thumb - 1);
	return BRect(track.left + offset, track.top, track.left + offset + thumb - 1, track.bottom);
}

void BScrollBar::Draw(BRect updateRect)
{
	BRect b = Bounds();
	bool enabled = _IsEnabled();
	SetHighColor(kTrack);
	FillRect(b);
	// A thin line separates the bar from the view it scrolls.
	SetHighColor(kShadow);
	if (fOrientation == B_VERTICAL)
		StrokeLine(b.LeftTop(), b.LeftBottom());
	else
		StrokeLine(b.LeftTop(), b.RightTop());

	for (int i = 0; i < 2; i++) {
		bool first = i == 0;
		BRect arrow = _ArrowRect(first);
		bool pressed = fPressed == (first ? kArrowMinus : kArrowPlus);
		DrawButtonFrame(this, arrow.InsetByCopy(1, 1), pressed, enabled);
		char direction = fOrientation == B_VERTICAL ? (first ? B_UP_ARROW : B_DOWN_ARROW)
			: (first ? B_LEFT_ARROW : B_RIGHT_ARROW);
		DrawArrow(this, arrow.InsetByCopy(2, 2), direction, enabled);
	}
	BRect thumb = _ThumbRect();
	// A disabled bar has no valid thumb, so a thumb that is drawn can always be drawn as enabled.
	if (thumb.IsValid()) {
		BRect face = fOrientation == B_VERTICAL ? thumb.InsetByCopy(2, 0) : thumb.InsetByCopy(0, 2);
		DrawButtonFrame(this, face, fPressed == kThumb, true);
		// Three grip lines in the middle of a thumb long enough for them.
		SetHighColor(kShadow);
		BPoint c((face.left + face.right) / 2, (face.top + face.bottom) / 2);
		if (fOrientation == B_VERTICAL && face.Height() > 16) {
			for (int k = -1; k <= 1; k++)
				StrokeLine(BPoint(face.left + 3, floorf(c.y) + k * 3), BPoint(face.right - 3, floorf(c.y) + k * 3));
		} else if (fOrientation == B_HORIZONTAL && face.Width() > 16) {
			for (int k = -1; k <= 1; k++)
				StrokeLine(BPoint(floorf(c.x) + k * 3, face.top + 3), BPoint(floorf(c.x) + k * 3, face.bottom - 3));
		}
	}
}

// The lower or right arrow and the thumb move with the size, so the whole bar is redrawn.
void BScrollBar::FrameResized(float width, float height)
{
	Invalidate();
}

// The thumb lies inside the track, so it is tested first; what remains of the track is split into
// the parts before and after it. Without a thumb the track does not react.
BScrollBar::Part BScrollBar::_PartAt(BPoint where) const
{
	if (_ArrowRect(true).Contains(where))
		return kArrowMinus;
	if (_ArrowRect(false).Contains(where))
		return kArrowPlus;
	BRect thumb = _ThumbRect();
	if (!thumb.IsValid())
		return kNone;
	if (thumb.Contains(where))
		return kThumb;
	if (!_TrackRect().Contains(where))
		return kNone;
	bool before = fOrientation == B_VERTICAL ? where.y < thumb.top : where.x < thumb.left;
	return before ? kTrackBefore : kTrackAfter;
}

// Runs once from MouseDown and then for each repeat tick. At the end of the range SetValue finds
// no change, so further ticks have no effect.
void BScrollBar::_Step(Part part)
{
	switch (part) {
		case kArrowMinus:
			SetValue(fValue - fSmallStep);
			break;
		case kArrowPlus:
			SetValue(fValue + fSmallStep);
			break;
		case kTrackBefore:
		case kTrackAfter:
			// Paging stops once the thumb has reached the pointer.
			if (_PartAt(fLastPoint) == part)
				SetValue(fValue + (part == kTrackBefore ? -fLargeStep : fLargeStep));
			break;
		default:
			break;
	}
}

void BScrollBar::MouseDown(BPoint where)
{
	if (!_IsEnabled())
		return;
	fPressed = _PartAt(where);
	// Must be set before _Step, which compares this point with the thumb when paging. MouseMoved
	// keeps it current while the button is held.
	fLastPoint = where;
	if (fPressed == kNone)
		return;
	// Without this, a release outside the bar would not arrive here and the repeat would go on.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	if (fPressed == kThumb) {
		BRect thumb = _ThumbRect();
		// Remembers where the thumb was grabbed, so that it does not jump under the pointer: a
		// press at 30 on a thumb that starts at 23 gives 7.
		fDragOffset = fOrientation == B_VERTICAL ? where.y - thumb.top : where.x - thumb.left;
	} else {
		_Step(fPressed);
		_StartRepeat();
	}
	Invalidate();
}

void BScrollBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	fLastPoint = where;
	if (fPressed != kThumb)
		return;
	BRect track = _TrackRect();
	BRect thumb = _ThumbRect();
	float length = fOrientation == B_VERTICAL ? track.Height() + 1 : track.Width() + 1;
	float thumbLength = fOrientation == B_VERTICAL ? thumb.Height() + 1 : thumb.Width() + 1;
	// The distance the thumb can travel. When the thumb fills the track this is 0, and dividing by
	// it must be avoided.
	float free = length - thumbLength;
	if (free <= 0)
		return;
	float position = (fOrientation == B_VERTICAL ? where.y - track.top : where.x - track.left) - fDragOffset;
	// The reverse of _ThumbRect. With the track at 14, a travel of 36, a grab offset of 7 and a
	// range of 0 to 200, a pointer at 39 gives position 18 and value 100. A pointer beyond the
	// track is handled by the clamping in SetValue.
	SetValue(roundf(fMin + (fMax - fMin) * position / free));
}

void BScrollBar::MouseUp(BPoint where)
{
	_StopRepeat();
	if (fPressed != kNone) {
		fPressed = kNone;
		Invalidate();
	}
}

void BScrollBar::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (fTarget == NULL && fTargetName != NULL)
		SetTarget(fTargetName);
}

void BScrollBar::DetachedFromWindow()
{
	// No release may arrive once the bar has left the window, so the press ends here.
	_StopRepeat();
	fPressed = kNone;
	BView::DetachedFromWindow();
}

void BScrollBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgRepeat:
			// A tick may still be in the queue after the button was released; fPressed is kNone by
			// then, and the tick is dropped.
			if (fPressed != kNone && fPressed != kThumb)
				_Step(fPressed);
			break;
		case B_MOUSE_WHEEL_CHANGED: {
			float delta = 0;
			const char* field = fOrientation == B_VERTICAL ? "be:wheel_delta_y" : "be:wheel_delta_x";
			// A horizontal bar also accepts the vertical delta when the message has no horizontal
			// one.
			if (message->FindFloat(field, &delta) != B_OK && fOrientation == B_HORIZONTAL)
				message->FindFloat("be:wheel_delta_y", &delta);
			// One wheel unit is three small steps: a delta of -2 with a small step of 5 moves the
			// value by -30.
			if (delta != 0)
				SetValue(fValue + delta * fSmallStep * 3);
			break;
		}
		default:
			BView::MessageReceived(message);
	}
}

void BScrollBar::_StartRepeat()
{
	// Ends an earlier repeat first, so that a bar has at most one such thread.
	_StopRepeat();
	if (Looper() == NULL)
		return;
	fRepeat = std::make_shared<ScrollRepeat>();
	fRepeat->target = BMessenger(this);
	// The new thread receives a plain pointer, so the shared reference travels in a heap object.
	// The thread deletes it; if no thread could be made, it is deleted here.
	auto* holder = new std::shared_ptr<ScrollRepeat>(fRepeat);
	thread_id thread = spawn_thread(RepeatThread, "scroll repeat", B_NORMAL_PRIORITY, holder);
	if (thread < 0) {
		delete holder;
		fRepeat.reset();
		return;
	}
	// A spawned thread does not run until it is resumed, so the id is stored before the thread
	// starts.
	fRepeat->thread = thread;
	resume_thread(thread);
}

void BScrollBar::_StopRepeat()
{
	// Nothing to stop is fine, so callers need not know whether a repeat is running.
	if (!fRepeat)
		return;
	{
		// Clearing the flag under the mutex keeps the thread from missing the change between its
		// test and its sleep.
		std::lock_guard<std::mutex> lock(fRepeat->mutex);
		fRepeat->running = false;
	}
	fRepeat->stopped.notify_all();
	// The thread ends at once (it never waits for this window), and no repeat thread outlives its bar.
	thread_id thread = fRepeat->thread;
	fRepeat.reset();
	// A thread that waited for itself would never return.
	if (thread >= 0 && thread != find_thread(NULL)) {
		status_t result;
		wait_for_thread(thread, &result);
	}
}

void BScrollBar::SetValue(float value)
{
	if (value > fMax)
		value = fMax;
	if (value < fMin)
		value = fMin;
	// Values are whole numbers, since the target scrolls to them. An unchanged value ends here,
	// which also stops a bar and its target from calling each other forever.
	value = roundf(value);
	if (value == fValue)
		return;
	// Stored before ValueChanged, so that the target's report of the scroll finds the same value
	// and does nothing.
	fValue = value;
	Invalidate();
	ValueChanged(value);
}

float BScrollBar::Value() const
{
	return fValue;
}

void BScrollBar::_ScrollTargetScrolledTo(BView* target, BPoint origin)
{
	if (target != fTarget)
		return;
	// Rounded in the same way as in SetValue, so that both compare equal for the same position.
	float value = roundf(fOrientation == B_VERTICAL ? origin.y : origin.x);
	if (value == fValue)
		return;
	// Scrolling past the range (a target that scrolls itself) widens nothing: the value shows where it is.
	fValue = value;
	Invalidate();
}

void BScrollBar::SetProportion(float proportion)
{
	if (proportion < 0)
		proportion = 0;
	if (proportion > 1)
		proportion = 1;
	if (proportion == fProportion)
		return;
	fProportion = proportion;
	Invalidate();
}

float BScrollBar::Proportion() const
{
	return fProportion;
}

// Changes one axis only: for a target at (30, 0), a vertical bar set to 50 scrolls it to (30, 50).
// An override that does not call this one leaves the target where it is.
void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == NULL)
		return;
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		origin.y = newValue;
	else
		origin.x = newValue;
	fTarget->ScrollTo(origin);
}

void BScrollBar::SetRange(float min, float max)
{
	// A reversed range shrinks to its minimum: 10 to 5 becomes 10 to 10, which disables the bar.
	if (max < min)
		max = min;
	min = roundf(min);
	max = roundf(max);
	if (min == fMin && max == fMax)
		return;
	fMin = min;
	fMax = max;
	Invalidate();
	float value = fValue;
	if (value > fMax)
		value = fMax;
	if (value < fMin)
		value = fMin;
	// A value outside the new range is pulled in and the target follows: value 150 in a range cut
	// to 0 to 100 becomes 100.
	if (value != fValue) {
		fValue = value;
		ValueChanged(value);
	}
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != NULL)
		*min = fMin;
	if (max != NULL)
		*max = fMax;
}

// Steps are stored as given, but SetValue rounds, so a step below 0.5 moves nothing: 5 + 0.4 is 5
// again.
void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = smallStep;
	fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != NULL)
		*smallStep = fSmallStep;
	if (largeStep != NULL)
		*largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
	if (fTarget == target)
		return;
	// The old target must let go of the bar before the new one takes it, and it must still exist.
	// The value and range stay as they were.
	if (fTarget != NULL)
		fTarget->_SetScrollBar(fOrientation, NULL, NULL);
	fTarget = target;
	if (fTarget != NULL)
		fTarget->_SetScrollBar(fOrientation, this, this);
}

void BScrollBar::SetTarget(const char* targetName)
{
	free(fTargetName);
	fTargetName = targetName != NULL ? strdup(targetName) : NULL;
	if (fTargetName != NULL && Window() != NULL) {
		BView* view = Window()->FindView(fTargetName);
		// When no view has this name, the present target stays.
		if (view != NULL)
			SetTarget(view);
	}
}

BView* BScrollBar::Target() const
{
	return fTarget;
}

orientation BScrollBar::Orientation() const
{
	return fOrientation;
}

// The thickness is fixed; the length is whatever the bar has now.
void BScrollBar::GetPreferredSize(float* width, float* height)
{
	if (fOrientation == B_VERTICAL) {
		if (width != NULL)
			*width = B_V_SCROLL_BAR_WIDTH;
		if (height != NULL)
			*height = Bounds().Height();
	} else {
		if (width != NULL)
			*width = Bounds().Width();
		if (height != NULL)
			*height = B_H_SCROLL_BAR_HEIGHT;
	}
}
