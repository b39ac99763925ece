/*
 * Lays out two child views with a bar between them that can be dragged, and keeps the bar's
 * position in a settings message. fPosition holds the wanted position, one coordinate per
 * orientation, and Along() picks the one that counts. Limits are applied when the position is
 * read, through Clamped(), so a wish that does not fit now can take effect once there is room.
 * Setters that affect geometry store their value and call Layout(), which derives the bar from
 * BarFrame() and fits the panes around it. A drag runs from MouseDown() through MouseMoved() to
 * MouseUp() and ends in the same Layout().
 */
#include <SplitPane.h>

#include <Cursor.h>
#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <math.h>

namespace {

const rgb_color kBarColor = {216, 216, 216, 255};
const rgb_color kBarLight = {255, 255, 255, 255};
const rgb_color kBarShadow = {152, 152, 152, 255};
const rgb_color kGripColor = {120, 120, 120, 255};
const float kDefaultThickness = 6;

}

BMessage* SplitPane::sDefaultSettings = NULL;
std::string SplitPane::sDefaultKey = "split:pos";


SplitPane::SplitPane(BRect frame, BView* one, BView* two, uint32 resizingMode)
	: BView(frame, "SplitPane", resizingMode, B_WILL_DRAW | B_FRAME_EVENTS),
	  fOne(NULL),
	  fTwo(NULL),
	  fAlignment(B_VERTICAL),
	  fThickness(kDefaultThickness, kDefaultThickness),
	  fMinOne(0, 0),
	  fMinTwo(0, 0),
	  fResizeOne(false),
	  fLocked(false),
	  fDragging(false),
	  fGrab(0),
	  fLastExtent(0),
	  fStateKey(sDefaultKey),
	  fSettings(NULL)
{
	SetViewColor(kBarColor);
	// BRect spans count from pixel to pixel, hence the + 1: a width of 199 is 200 pixels, and a
	// 6-pixel bar starts at 97.
	fPosition.Set(floorf((frame.Width() + 1 - kDefaultThickness) / 2),
		floorf((frame.Height() + 1 - kDefaultThickness) / 2));
	fLastExtent = Extent();
	// Comes after the middle position is set, so that a message without a usable point leaves the
	// bar there. The panes follow, and Layout() places them once.
	if (sDefaultSettings != NULL)
		SetSettings(sDefaultSettings);
	SetPane(&fOne, one);
	SetPane(&fTwo, two);
	Layout();
}


SplitPane::~SplitPane()
{
}


// Affects later constructors only: each pane copies the key and the pointer, so existing ones keep
// theirs.
void
SplitPane::SetDefaultSettings(BMessage* settings, const char* key)
{
	sDefaultSettings = settings;
	sDefaultKey = key != NULL ? key : "split:pos";
}


// #pragma mark - layout


float
SplitPane::Along(BPoint point) const
{
	return fAlignment == B_VERTICAL ? point.x : point.y;
}


// The splitter's length in pixels across the bar: its width for a vertical bar, its height for a
// horizontal one.
float
SplitPane::Extent() const
{
	BRect bounds = Bounds();
	return fAlignment == B_VERTICAL ? bounds.Width() + 1 : bounds.Height() + 1;
}


// At least one pixel, so the bar can still be seen and grabbed when the thickness is set to zero
// or less.
float
SplitPane::Thickness() const
{
	return std::max(1.0f, Along(fThickness));
}


float
SplitPane::MinOne() const
{
	return std::max(0.0f, Along(fMinOne));
}


float
SplitPane::MinTwo() const
{
	return std::max(0.0f, Along(fMinTwo));
}


// Pane one's minimum wins when the splitter is too small for both.
float
SplitPane::Clamped(float position) const
{
	// The order of the two limits decides who wins. With an extent of 100, a bar of 6 and minimums
	// of 60 and 50, the upper limit is 44, but the result is 60. Rounding down keeps the edges on
	// whole pixels.
	position = std::min(position, Extent() - Thickness() - MinTwo());
	return floorf(std::max(position, MinOne()));
}


// Edges are inclusive: position 97 and thickness 6 cover pixels 97 to 102. Layout, drawing and hit
// testing all use this rectangle, so they agree.
BRect
SplitPane::BarFrame() const
{
	BRect bounds = Bounds();
	float position = Clamped(Along(fPosition));
	if (fAlignment == B_VERTICAL)
		return BRect(bounds.left + position, bounds.top, bounds.left + position + Thickness() - 1, bounds.bottom);
	return BRect(bounds.left, bounds.top + position, bounds.right, bounds.top + position + Thickness() - 1);
}


void
SplitPane::PlacePane(BView* view, BRect frame)
{
	if (view == NULL)
		return;
	// A bar at 0 would leave pane one with a right edge of -1; a pane without room is kept one
	// pixel wide or high instead of inverted.
	frame.right = std::max(frame.right, frame.left);
	frame.bottom = std::max(frame.bottom, frame.top);
	if (view->Frame() == frame)
		return;
	view->MoveTo(frame.LeftTop());
	view->ResizeTo(frame.Width(), frame.Height());
}


void
SplitPane::DropDetachedPanes()
{
	// RemoveChild is the platform's own and tells us nothing: a pane that left us is simply gone.
	if (fOne != NULL && fOne->Parent() != this)
		fOne = NULL;
	if (fTwo != NULL && fTwo->Parent() != this)
		fTwo = NULL;
}


void
SplitPane::Layout()
{
	DropDetachedPanes();
	BRect bounds = Bounds();
	BRect bar = BarFrame();
	if (fAlignment == B_VERTICAL) {
		PlacePane(fOne, BRect(bounds.left, bounds.top, bar.left - 1, bounds.bottom));
		PlacePane(fTwo, BRect(bar.right + 1, bounds.top, bounds.right, bounds.bottom));
	} else {
		PlacePane(fOne, BRect(bounds.left, bounds.top, bounds.right, bar.top - 1));
		PlacePane(fTwo, BRect(bounds.left, bar.bottom + 1, bounds.right, bounds.bottom));
	}
	// Before the view is attached there is nothing to redraw; the panes are placed all the same.
	if (Window() != NULL)
		Invalidate();
}


void
SplitPane::Update()
{
	Layout();
}


// Puts a view into fOne or fTwo, given by address. The old view is removed but not deleted, so it
// belongs to the caller again. Nothing is placed here; callers run Layout() afterwards.
void
SplitPane::SetPane(BView** slot, BView* view)
{
	DropDetachedPanes();
	if (*slot == view)
		return;
	if (*slot != NULL && (*slot)->Parent() == this)
		RemoveChild(*slot);
	*slot = view;
	if (view != NULL) {
		// A view may have just one parent, so it has to leave its present one before AddChild().
		if (view->Parent() != NULL)
			view->RemoveSelf();
		AddChild(view);
	}
}


void
SplitPane::AddChildOne(BView* view)
{
	SetPane(&fOne, view);
	Layout();
}


void
SplitPane::AddChildTwo(BView* view)
{
	SetPane(&fTwo, view);
	Layout();
}


BView*
SplitPane::ViewOne() const
{
	// A const method cannot clear the slot as DropDetachedPanes() does, so a pane that has left is
	// reported as NULL.
	return fOne != NULL && fOne->Parent() == this ? fOne : NULL;
}


BView*
SplitPane::ViewTwo() const
{
	return fTwo != NULL && fTwo->Parent() == this ? fTwo : NULL;
}


void
SplitPane::SetAlignment(orientation alignment)
{
	fAlignment = alignment;
	// Measured again along the new axis. Otherwise, in a 400 by 300 splitter, the next
	// FrameResized() would take the change from 400 to 300 for a resize and shift the bar by -100.
	fLastExtent = Extent();
	// Without a window the cursor waits for AttachedToWindow(), which sets it for the alignment of
	// that moment.
	if (Window() != NULL)
		UpdateCursor();
	Layout();
}


void
SplitPane::SetBarPosition(BPoint position)
{
	// Stored as given; Clamped() applies the limits on each use.
	fPosition = position;
	Layout();
}


BPoint
SplitPane::GetBarPosition() const
{
	// What the user sees, not a wish the current size cannot honour.
	BPoint position = fPosition;
	// Only the coordinate in use is limited; the other passes through unchanged for the other
	// orientation.
	if (fAlignment == B_VERTICAL)
		position.x = Clamped(position.x);
	else
		position.y = Clamped(position.y);
	return position;
}


void
SplitPane::SetBarThickness(BPoint thickness)
{
	fThickness = thickness;
	Layout();
}


void
SplitPane::SetBarThickness(float thickness)
{
	SetBarThickness(BPoint(thickness, thickness));
}


void
SplitPane::SetMinSizeOne(const BPoint& size)
{
	fMinOne = size;
	Layout();
}


void
SplitPane::SetMinSizeTwo(const BPoint& size)
{
	fMinTwo = size;
	Layout();
}


void
SplitPane::SetResizeViewOne(bool resizeOne)
{
	fResizeOne = resizeOne;
}


// #pragma mark - hooks


void
SplitPane::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Later size changes are counted from the size the view has when it is attached.
	fLastExtent = Extent();
	UpdateCursor();
	Layout();
}


// The panes cover everything but the bar, so the pointer is over this view only on the bar.
void
SplitPane::UpdateCursor()
{
	BCursor cursor(fAlignment == B_VERTICAL ? B_CURSOR_ID_RESIZE_EAST_WEST : B_CURSOR_ID_RESIZE_NORTH_SOUTH);
	SetViewCursor(&cursor);
}


void
SplitPane::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	float extent = Extent();
	if (fResizeOne) {
		// Moving the bar by the whole change keeps pane two's size: growing from 200 to 260 moves
		// a bar at 97 to 157, and with a 6-pixel bar pane two stays at 97 pixels.
		float delta = extent - fLastExtent;
		if (fAlignment == B_VERTICAL)
			fPosition.x += delta;
		else
			fPosition.y += delta;
	}
	// Updated in both modes, so that switching fResizeOne on later does not apply old changes at
	// once.
	fLastExtent = extent;
	Layout();
}


void
SplitPane::Draw(BRect updateRect)
{
	BRect bar = BarFrame();
	if (!bar.Intersects(updateRect))
		return;
	SetHighColor(kBarColor);
	FillRect(bar);
	if (fAlignment == B_VERTICAL) {
		// A light edge on one side and a dark one on the other make the bar look raised.
		SetHighColor(kBarLight);
		StrokeLine(bar.LeftTop(), bar.LeftBottom());
		SetHighColor(kBarShadow);
		StrokeLine(bar.RightTop(), bar.RightBottom());
	} else {
		SetHighColor(kBarLight);
		StrokeLine(bar.LeftTop(), bar.RightTop());
		SetHighColor(kBarShadow);
		StrokeLine(bar.LeftBottom(), bar.RightBottom());
	}
	// A grip of three dots in the middle tells the user the bar can be dragged.
	SetHighColor(kGripColor);
	float centerX = floorf((bar.left + bar.right) / 2);
	float centerY = floorf((bar.top + bar.bottom) / 2);
	for (int i = -1; i <= 1; i++) {
		BPoint dot = fAlignment == B_VERTICAL ? BPoint(centerX, centerY + i * 4) : BPoint(centerX + i * 4, centerY);
		// Inclusive edges make each dot 2 by 2 pixels; their centres are 4 apart.
		FillRect(BRect(dot.x - 1, dot.y - 1, dot.x, dot.y));
	}
}


void
SplitPane::MouseDown(BPoint where)
{
	if (fLocked || !BarFrame().Contains(where))
		return;
	fDragging = true;
	// The distance from the bar's edge to the pointer: a click at 100 on a bar at 97 gives 3.
	// Subtracting it in MouseMoved() keeps the bar from jumping to the pointer.
	fGrab = Along(where) - Clamped(Along(fPosition));
	// Moves and the release keep arriving when the pointer leaves the bar, which a drag does at
	// once; the mask lasts until the button is up.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}


void
SplitPane::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!fDragging)
		return;
	float position = Clamped(Along(where) - fGrab);
	// Compares visible positions, so moving the pointer beyond a limit causes no new layout.
	if (position == Clamped(Along(fPosition)))
		return;
	if (fAlignment == B_VERTICAL)
		fPosition.x = position;
	else
		fPosition.y = position;
	Layout();
}


void
SplitPane::MouseUp(BPoint where)
{
	// The release may be at a point that no move reported, so it is applied as a last step while
	// fDragging is still set.
	if (fDragging)
		MouseMoved(where, B_INSIDE_VIEW, NULL);
	fDragging = false;
}


void
SplitPane::KeyDown(const char* bytes, int32 numBytes)
{
	BWindow* window = Window();
	// The whole message is passed on, not just the bytes, because it also carries modifiers and
	// the raw key. A call made outside a key event has none to pass and takes the default path.
	BMessage* message = window != NULL ? window->CurrentMessage() : NULL;
	if (message == NULL || message->what != B_KEY_DOWN) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	MessageReceived(message);
}


void
SplitPane::MessageReceived(BMessage* message)
{
	if (message->what != B_KEY_DOWN) {
		BView::MessageReceived(message);
		return;
	}
	// Handed over directly, on the window's own thread and under its lock: posting it back to the window would
	// only route it to the focus view again.
	if (BWindow* window = Window())
		window->MessageReceived(message);
}


// #pragma mark - state


void
SplitPane::SetStateKey(const char* key)
{
	fStateKey = key != NULL ? key : "split:pos";
	// The new key may name another saved position, so it is read at once; if there is none, the
	// bar stays put.
	if (fSettings != NULL)
		SetState(fSettings);
}


void
SplitPane::SetSettings(BMessage* settings)
{
	fSettings = settings;
	if (settings != NULL)
		SetState(settings);
}


status_t
SplitPane::GetState()
{
	if (fSettings == NULL)
		return B_NO_INIT;
	return GetState(fSettings);
}


status_t
SplitPane::GetState(BMessage* state) const
{
	if (state == NULL)
		return B_BAD_VALUE;
	// Saves the position as shown, within the limits, not the raw wish.
	BPoint position = GetBarPosition();
	type_code type;
	int32 count = 0;
	if (state->GetInfo(fStateKey.c_str(), &type, &count) == B_OK) {
		// A point already there is overwritten in place, so repeated saves do not pile up values
		// under the key.
		if (type == B_POINT_TYPE)
			return state->ReplacePoint(fStateKey.c_str(), position);
		if (count > 1)
			state->RemoveData(fStateKey.c_str(), 0);
		else
			state->RemoveName(fStateKey.c_str());
	}
	return state->AddPoint(fStateKey.c_str(), position);
}


status_t
SplitPane::SetState(const BMessage* state)
{
	if (state == NULL)
		return B_BAD_VALUE;
	BPoint position;
	status_t result = state->FindPoint(fStateKey.c_str(), &position);
	if (result != B_OK)
		return result;
	// NaN would slip through both comparisons in Clamped() and end up in the pane frames. A
	// rejected value leaves the bar where it was.
	if (!isfinite(position.x) || !isfinite(position.y))
		return B_BAD_VALUE;
	SetBarPosition(position);
	return B_OK;
}
