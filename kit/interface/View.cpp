// BView: the tree of views, geometry (frames, bounds, scrolling, resizing modes), focus, input masks,
// invalidation and the drawing state. The drawing calls themselves are in ViewDrawing.cpp.
#include <View.h>

#include <ScrollBar.h>

#include <Bitmap.h>
#include <Cursor.h>
#include <Looper.h>
#include <Message.h>
#include <MessageQueue.h>
#include <Region.h>
#include <Window.h>

#include "app/private/LockCheck.h"
#include "display/QtConvert.h"
#include "display/WindowData.h"

#include <math.h>
#include <string.h>

using window_private::DataOf;

// Resizing rules and flags share one set of bits: _RESIZE_MASK_ splits them, so rule bits passed
// in flags are dropped, and so are flag bits passed in resizingMode. The view starts without
// parent or window; AddChild supplies both.
BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), fWindow(NULL), fParent(NULL), fFirstChild(NULL), fNextSibling(NULL),
	  fPreviousSibling(NULL), fFrame(frame), fBoundsOrigin(0, 0), fResizingMode(resizingMode & _RESIZE_MASK_),
	  fFlags(flags & ~_RESIZE_MASK_), fHiddenLevel(0), fEventMask(0), fEventOptions(0), fMouseEventMask(0),
	  fMouseEventOptions(0), fState(new State)
{
	// Frames are whole pixels on the platform.
	fFrame.left = roundf(fFrame.left);
	// Rounding the four edges one by one means the size can change too: left 0.4 and right 10.6
	// become 0 and 11, so a width of 10.2 turns into 11.
	fFrame.top = roundf(fFrame.top);
	fFrame.right = roundf(fFrame.right);
	fFrame.bottom = roundf(fFrame.bottom);
	fScrollBar[0] = fScrollBar[1] = NULL;
	fScrollBarView[0] = fScrollBarView[1] = NULL;
}

// Derived parts are already destroyed here, so the detach hooks that RemoveChild triggers on this
// view are the empty ones of BView. A class that relies on its own DetachedFromWindow must be
// removed from its parent before it is deleted. Its children are still whole at that point and get
// their own hooks.
BView::~BView()
{
	// Scroll bars that target this view forget it, wherever they are in the tree.
	for (int i = 0; i < 2; i++) {
		if (fScrollBar[i] != NULL)
			fScrollBar[i]->SetTarget(static_cast<BView*>(NULL));
	}
	if (fParent != NULL)
		fParent->RemoveChild(this);
	// A view owns its children. Each is unlinked before it is deleted, so its destructor finds no
	// parent and leaves this list alone, and the loop ends when fFirstChild runs out.
	while (fFirstChild != NULL) {
		BView* child = fFirstChild;
		RemoveChild(child);
		delete child;
	}
	delete fState;
}

// #pragma mark - hooks

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect updateRect) {}
void BView::DrawAfterChildren(BRect updateRect) {}
void BView::FrameMoved(BPoint newPosition) {}
void BView::FrameResized(float newWidth, float newHeight) {}

void BView::KeyDown(const char* bytes, int32 numBytes)
{
	// The length check comes first because bytes[0] is read below.
	if (fWindow == NULL || numBytes < 1)
		return;
	// Tab moves the focus on among the navigable views, as the platform's views do by default.
	if (bytes[0] == B_TAB && IsFocus()) {
		BMessage* message = fWindow->CurrentMessage();
		// Without a current message, or without the field in it, the modifiers stay 0 and Tab
		// counts as a plain Tab.
		int32 modifiers = 0;
		if (message != NULL)
			message->FindInt32("modifiers", &modifiers);
		// Shift is left out of this test because it only picks the direction. Tab with Command,
		// Control or Option is no navigation and goes up to the parent like other keys.
		if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0) {
			window_private::NavigateFocus(fWindow, (modifiers & B_SHIFT_KEY) == 0);
			return;
		}
	}
	// Other unused keys travel up to the parent.
	if (fParent != NULL && fParent != fWindow->fTopView)
		fParent->KeyDown(bytes, numBytes);
}

void BView::KeyUp(const char* bytes, int32 numBytes)
{
	if (fParent != NULL && fWindow != NULL && fParent != fWindow->fTopView)
		fParent->KeyUp(bytes, numBytes);
}

void BView::MouseDown(BPoint where) {}
void BView::MouseUp(BPoint where) {}
void BView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) {}

// The window holds a single focus pointer, and IsFocus compares against it. Taking the focus first
// makes the previous holder give it up; giving it up does nothing if another view holds it.
// Overrides should call this version, since it is what moves the pointer.
void BView::MakeFocus(bool focus)
{
	KIT_CHECK_LOCK(fWindow);
	if (fWindow == NULL)
		return;
	BWindow::Data* data = DataOf(fWindow);
	if (focus) {
		BView* previous = data->focus;
		// Without this return, a view that already has the focus would be told to give it up and
		// then get it back.
		if (previous == this)
			return;
		// The old focus is told while it still has the focus, so that its own MakeFocus(false) sees the change
		// (a text field reports its edit and stops drawing its caret).
		if (previous != NULL)
			previous->MakeFocus(false);
		data->focus = this;
	} else if (data->focus == this) {
		data->focus = NULL;
	}
}

void BView::WindowActivated(bool active) {}
void BView::Pulse() {}
void BView::TargetedByScrollView(BScrollView* scrollView) {}

void BView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		// A view with a scroll bar lets the bar scroll it; otherwise the wheel travels up to the parent.
		BView* bar = fScrollBarView[B_VERTICAL];
		// Both deltas start at 0, so a message that lacks one of the fields counts as no movement
		// on that axis.
		float dy = 0, dx = 0;
		message->FindFloat("be:wheel_delta_y", &dy);
		message->FindFloat("be:wheel_delta_x", &dx);
		// Any horizontal movement picks the horizontal bar if there is one, even when the message
		// also has a vertical delta. With only a vertical bar, that bar gets the message.
		if (dx != 0 && fScrollBarView[B_HORIZONTAL] != NULL)
			bar = fScrollBarView[B_HORIZONTAL];
		if (bar != NULL) {
			bar->MessageReceived(message);
			return;
		}
	}
	// The base class passes the message on to the next handler, which Attach set to the parent
	// view or, for a view without one, to the window.
	BHandler::MessageReceived(message);
}

// #pragma mark - the tree

namespace {

// New edges of a child whose parent grew by (dw, dh), by the child's resizing mode.
BRect FollowParent(BRect frame, uint32 mode, float dw, float dh)
{
	// Amount one edge moves: the full growth if it is tied to the far side, half if it is tied to
	// the centre, and nothing for any other rule. A shrinking parent gives a negative delta, and
	// the same sums apply.
	auto shift = [](uint32 rule, float delta, uint32 far, uint32 center) -> float {
		if (rule == far)
			return delta;
		if (rule == center)
			return delta / 2;
		return 0;
	};
	// The mode packs four rules of four bits each, from the high end: left, top, right, bottom.
	// With left tied left and right tied right, a child from 10 to 50 in a parent that grows by 20
	// ends up from 10 to 70.
	uint32 leftRule = (mode >> 12) & 0xf, topRule = (mode >> 8) & 0xf;
	uint32 rightRule = (mode >> 4) & 0xf, bottomRule = mode & 0xf;
	BRect result = frame;
	result.left += shift(leftRule, dw, _VIEW_RIGHT_, _VIEW_CENTER_);
	result.right += shift(rightRule, dw, _VIEW_RIGHT_, _VIEW_CENTER_);
	result.top += shift(topRule, dh, _VIEW_BOTTOM_, _VIEW_CENTER_);
	result.bottom += shift(bottomRule, dh, _VIEW_BOTTOM_, _VIEW_CENTER_);
	// Half of an odd growth is a fraction. For a child from 10 to 50 and a growth of 5, the left
	// edge goes to 12.5 and rounds to 13, and the right edge is set to 53, so the width stays 40.
	if (leftRule == _VIEW_CENTER_ && rightRule == _VIEW_CENTER_) {
		// Centred views keep their width whole.
		float width = frame.Width();
		result.left = roundf(result.left);
		result.right = result.left + width;
	}
	if (topRule == _VIEW_CENTER_ && bottomRule == _VIEW_CENTER_) {
		float height = frame.Height();
		result.top = roundf(result.top);
		result.bottom = result.top + height;
	}
	return result;
}

}


// Sets only the window pointer through the subtree: no hook is called and no handler is
// registered, unlike Attach.
void BView::Private::SetWindow(BView* view, BWindow* window)
{
	view->fWindow = window;
	for (BView* child = view->fFirstChild; child != NULL; child = child->fNextSibling)
		SetWindow(child, window);
}

// Works from the top down: a view has its window, its place among the window's handlers and its
// next handler before its AttachedToWindow runs, and its parent's hook has run before its own.
void BView::Private::Attach(BView* view, BWindow* window)
{
	view->fWindow = window;
	window->AddHandler(view);
	BHandler* next = view->fParent != NULL ? static_cast<BHandler*>(view->fParent) : window;
	view->SetNextHandler(next);
	view->AttachedToWindow();
	for (BView* child = view->fFirstChild; child != NULL; child = child->fNextSibling)
		Attach(child, window);
}

// Children come before their parent, so a view's AllAttached can count on its descendants having
// had theirs. AttachTree calls this only after Attach has gone through the whole subtree.
void BView::Private::AllAttached(BView* view)
{
	for (BView* child = view->fFirstChild; child != NULL; child = child->fNextSibling)
		AllAttached(child);
	view->AllAttached();
}

// Only calls the hooks, from the top down. The window pointers and handlers stay in place until
// Unregister, so DetachedFromWindow can still use Window().
void BView::Private::Detach(BView* view)
{
	view->DetachedFromWindow();
	for (BView* child = view->fFirstChild; child != NULL; child = child->fNextSibling)
		Detach(child);
}

void BView::Private::AllDetached(BView* view)
{
	for (BView* child = view->fFirstChild; child != NULL; child = child->fNextSibling)
		AllDetached(child);
	view->AllDetached();
}

// Cuts the ties to the window, children first. ViewRemoved is called while fWindow is still set,
// and the handler is removed only if it belongs to this window.
void BView::Private::Unregister(BView* view, BWindow* window)
{
	for (BView* child = view->fFirstChild; child != NULL; child = child->fNextSibling)
		Unregister(child, window);
	window_private::ViewRemoved(window, view);
	if (view->Looper() == window)
		window->RemoveHandler(view);
	view->SetNextHandler(NULL);
	view->fWindow = NULL;
}


void BView::Private::AttachTree(BView* view, BWindow* window)
{
	Attach(view, window);
	AllAttached(view);
}

// The window is read before anything else because Unregister needs it and clears fWindow as it
// goes. Unregister must stay last: both rounds of detach hooks may still use the window.
void BView::Private::DetachTree(BView* view)
{
	BWindow* window = view->Window();
	Detach(view);
	AllDetached(view);
	Unregister(view, window);
}

// A child that already has a parent or a window is refused without a word, so it must be removed
// from its old place first. A "before" that is not a child of this view is ignored and the child
// goes to the end of the list.
void BView::AddChild(BView* child, BView* before)
{
	KIT_CHECK_LOCK(fWindow);
	if (child == NULL || child == this || child->fParent != NULL || child->fWindow != NULL)
		return;
	if (before != NULL && before->fParent != this)
		before = NULL;
	if (before != NULL) {
		// Inserting B before C in the list A, C gives B the neighbours A and C, then points A
		// forward and C back to B. If C was first, fFirstChild becomes B instead.
		child->fNextSibling = before;
		child->fPreviousSibling = before->fPreviousSibling;
		if (before->fPreviousSibling)
			before->fPreviousSibling->fNextSibling = child;
		else
			fFirstChild = child;
		before->fPreviousSibling = child;
	} else {
		BView* last = fFirstChild;
		while (last != NULL && last->fNextSibling != NULL)
			last = last->fNextSibling;
		if (last != NULL) {
			last->fNextSibling = child;
			child->fPreviousSibling = last;
		} else {
			fFirstChild = child;
		}
		child->fNextSibling = NULL;
	}
	child->fParent = this;
	// The child is linked completely before its hooks run, so they find their parent and siblings.
	// Invalidate comes after GeometryChanged because it works out the visible region from the new
	// tree.
	if (fWindow != NULL) {
		Private::AttachTree(child, fWindow);
		window_private::GeometryChanged(fWindow);
		child->Invalidate();
		window_private::UpdatePulse(fWindow);
	}
}

// Takes the child out without deleting it; from here on it belongs to the caller. Returns false
// for NULL or for a view that is not a direct child.
bool BView::RemoveChild(BView* child)
{
	KIT_CHECK_LOCK(fWindow);
	if (child == NULL || child->fParent != this)
		return false;
	if (fWindow != NULL) {
		// The area has to be taken while the child is still in the window, since afterwards there
		// is no visible region left to repaint. The detach hooks also run before the unlinking
		// below, so they still see the parent.
		window_private::Invalidate(fWindow, window_private::VisibleRegion(child, false));
		Private::DetachTree(child);
		window_private::GeometryChanged(fWindow);
	}
	if (child->fPreviousSibling)
		child->fPreviousSibling->fNextSibling = child->fNextSibling;
	else
		fFirstChild = child->fNextSibling;
	if (child->fNextSibling)
		child->fNextSibling->fPreviousSibling = child->fPreviousSibling;
	child->fParent = NULL;
	// Cleared links let the child be added again: AddChild refuses a child with a parent and does
	// not reset fPreviousSibling when the child becomes the first one.
	child->fNextSibling = child->fPreviousSibling = NULL;
	return true;
}

bool BView::RemoveSelf()
{
	if (fParent == NULL)
		return false;
	return fParent->RemoveChild(this);
}

int32 BView::CountChildren() const
{
	int32 count = 0;
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling)
		count++;
	return count;
}

// Walks the list from the front, so the cost grows with the index. A negative index or one past
// the end gives NULL.
BView* BView::ChildAt(int32 index) const
{
	if (index < 0)
		return NULL;
	BView* child = fFirstChild;
	while (child != NULL && index-- > 0)
		child = child->fNextSibling;
	return child;
}

BView* BView::NextSibling() const
{
	return fNextSibling;
}

BView* BView::PreviousSibling() const
{
	return fPreviousSibling;
}

BView* BView::Parent() const
{
	// The window's own top view stays out of sight, as on the platform.
	if (fParent != NULL && fWindow != NULL && fParent == fWindow->fTopView)
		return NULL;
	return fParent;
}

BWindow* BView::Window() const
{
	return fWindow;
}

// Searches depth first and starts with this view itself, so the view can be its own result. Among
// views of the same name the first in tree order wins, a parent before its children.
BView* BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	if (Name() != NULL && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child = fFirstChild; child != NULL; child = child->fNextSibling) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}

const char* BView::Name() const
{
	return BHandler::Name();
}

void BView::SetName(const char* name)
{
	BHandler::SetName(name);
}

// #pragma mark - geometry

BRect BView::Bounds() const
{
	// The size comes from the frame and the position from scrolling. A frame 200 wide and 50 high,
	// scrolled down by 100, has the bounds (0, 100, 200, 150).
	return BRect(fBoundsOrigin.x, fBoundsOrigin.y, fBoundsOrigin.x + fFrame.Width(),
		fBoundsOrigin.y + fFrame.Height());
}

BRect BView::Frame() const
{
	return fFrame;
}

// Adds the frame's position in the parent and takes off the scroll offset. With the frame's left
// at 20 and the view scrolled to 5, x = 8 becomes 23; ConvertFromParent turns 23 back into 8.
void BView::ConvertToParent(BPoint* point) const
{
	point->x += fFrame.left - fBoundsOrigin.x;
	point->y += fFrame.top - fBoundsOrigin.y;
}

BPoint BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}

void BView::ConvertFromParent(BPoint* point) const
{
	point->x -= fFrame.left - fBoundsOrigin.x;
	point->y -= fFrame.top - fBoundsOrigin.y;
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}

void BView::ConvertToParent(BRect* rect) const
{
	rect->OffsetBy(fFrame.left - fBoundsOrigin.x, fFrame.top - fBoundsOrigin.y);
}

BRect BView::ConvertToParent(BRect rect) const
{
	ConvertToParent(&rect);
	return rect;
}

void BView::ConvertFromParent(BRect* rect) const
{
	rect->OffsetBy(fBoundsOrigin.x - fFrame.left, fBoundsOrigin.y - fFrame.top);
}

BRect BView::ConvertFromParent(BRect rect) const
{
	ConvertFromParent(&rect);
	return rect;
}

void BView::ConvertToScreen(BPoint* point) const
{
	// Follows fParent rather than Parent(), which hides the window's top view; that view's offset
	// counts too. Without a window the result is in the coordinates outside the topmost ancestor.
	for (const BView* view = this; view != NULL; view = view->fParent)
		view->ConvertToParent(point);
	if (fWindow != NULL)
		fWindow->ConvertToScreen(point);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

void BView::ConvertFromScreen(BPoint* point) const
{
	// Each step up the tree is a plain shift, so the screen position of (0, 0) is the whole
	// difference. If it is (300, 200), the screen point (310, 205) becomes (10, 5). The rectangle
	// versions use the same trick.
	BPoint offset(0, 0);
	ConvertToScreen(&offset);
	point->x -= offset.x;
	point->y -= offset.y;
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void BView::ConvertToScreen(BRect* rect) const
{
	BPoint offset(0, 0);
	ConvertToScreen(&offset);
	rect->OffsetBy(offset);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

void BView::ConvertFromScreen(BRect* rect) const
{
	BPoint offset(0, 0);
	ConvertToScreen(&offset);
	rect->OffsetBy(-offset.x, -offset.y);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

// Moves and resizes a view to a new frame, lets its children follow, and tells whoever asked for frame
// events. Invalidation is left to the caller.
void BView::Private::ApplyFrame(BView* view, BRect frame)
{
	{
		BRect old = view->fFrame;
		// The new frame is stored before the children follow and before any hook runs, so all of
		// them see the final geometry. Children adjust and get their hooks before the parent's
		// FrameMoved and FrameResized.
		view->fFrame = frame;
		float dw = frame.Width() - old.Width();
		float dh = frame.Height() - old.Height();
		if (dw != 0 || dh != 0) {
			// A change of position alone leaves the children as they are, because their frames are
			// relative to this view.
			for (BView* child = view->fFirstChild; child != NULL; child = child->fNextSibling)
				ApplyFrame(child, FollowParent(child->fFrame, child->fResizingMode, dw, dh));
		}
		// Views outside a window, or without B_FRAME_EVENTS, still change their frame and their
		// children's, but get no hooks.
		if (view->fWindow == NULL || (view->fFlags & B_FRAME_EVENTS) == 0)
			return;
		if (frame.left != old.left || frame.top != old.top)
			view->FrameMoved(frame.LeftTop());
		if (dw != 0 || dh != 0)
			view->FrameResized(frame.Width(), frame.Height());
	}
}

void BView::Private::SetFrame(BView* view, BRect frame)
{
	BWindow* window = view->Window();
	QRegion before;
	if (window != NULL)
		before = window_private::VisibleRegion(view, false);
	BView::Private::ApplyFrame(view, frame);
	if (window != NULL) {
		window_private::GeometryChanged(window);
		window_private::Invalidate(window, before + window_private::VisibleRegion(view, false));
	}
}

void BView::MoveBy(float dh, float dv)
{
	MoveTo(fFrame.left + dh, fFrame.top + dv);
}

void BView::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

void BView::MoveTo(float x, float y)
{
	KIT_CHECK_LOCK(fWindow);
	x = roundf(x);
	y = roundf(y);
	// Compared after rounding, so a move of less than a pixel that rounds to the same place costs
	// nothing and sends no FrameMoved.
	if (x == fFrame.left && y == fFrame.top)
		return;
	Private::SetFrame(this, fFrame.OffsetToCopy(x, y));
}

void BView::ResizeBy(float dh, float dv)
{
	ResizeTo(fFrame.Width() + dh, fFrame.Height() + dv);
}

void BView::ResizeTo(float width, float height)
{
	KIT_CHECK_LOCK(fWindow);
	width = roundf(width);
	height = roundf(height);
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	BRect frame = fFrame;
	// Width is right minus left, so a width of 99 from left 0 gives right 99, which covers 100
	// pixels.
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	Private::SetFrame(this, frame);
}

// The default answer is the current size, so ResizeToPreferred changes nothing unless a class
// overrides this.
void BView::GetPreferredSize(float* width, float* height)
{
	if (width)
		*width = fFrame.Width();
	if (height)
		*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	float width, height;
	// An override has to fill in both values, as they have no starting value here.
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

// #pragma mark - scrolling

void BView::ScrollBy(float dh, float dv)
{
	ScrollTo(BPoint(fBoundsOrigin.x + dh, fBoundsOrigin.y + dv));
}

void BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}

void BView::ScrollTo(BPoint where)
{
	KIT_CHECK_LOCK(fWindow);
	where.x = roundf(where.x);
	where.y = roundf(where.y);
	// This also ends a round trip: a scroll bar told of the new position may scroll its target to
	// that same position, and the second call stops here.
	if (where == fBoundsOrigin)
		return;
	BPoint delta = where - fBoundsOrigin;
	// The origin is changed before GeometryChanged and ScrollContent, so both work with the new
	// position. The casts of delta lose nothing as long as the old origin is whole too, which the
	// rounding above sees to.
	fBoundsOrigin = where;
	if (fWindow != NULL) {
		window_private::GeometryChanged(fWindow);
		window_private::ScrollContent(fWindow, this, static_cast<int>(delta.x), static_cast<int>(delta.y));
	}
	// The bars are told even when the view is in no window.
	for (int i = 0; i < 2; i++) {
		if (fScrollBarView[i] != NULL)
			fScrollBarView[i]->_ScrollTargetScrolledTo(this, where);
	}
}

BScrollBar* BView::ScrollBar(orientation direction) const
{
	return fScrollBar[direction == B_VERTICAL ? 1 : 0];
}

// Slot 0 is horizontal and slot 1 vertical. The bar is kept under two types: one for ScrollBar()
// and the destructor, one as a plain BView for passing on wheel messages and scroll positions.
// Both are cleared together, and the view does not own the bar.
void BView::_SetScrollBar(orientation direction, BScrollBar* bar, BView* barView)
{
	int index = direction == B_VERTICAL ? 1 : 0;
	fScrollBar[index] = bar;
	fScrollBarView[index] = bar != NULL ? barView : NULL;
}

// Does nothing here; ScrollTo calls it on the view of each attached bar so that the bar can follow
// its target.
void BView::_ScrollTargetScrolledTo(BView* target, BPoint origin) {}

// #pragma mark - modes and flags

uint32 BView::ResizingMode() const
{
	return fResizingMode;
}

void BView::SetResizingMode(uint32 mode)
{
	KIT_CHECK_LOCK(fWindow);
	fResizingMode = mode & _RESIZE_MASK_;
}

uint32 BView::Flags() const
{
	return fFlags;
}

void BView::SetFlags(uint32 flags)
{
	KIT_CHECK_LOCK(fWindow);
	fFlags = flags & ~_RESIZE_MASK_;
	if (fWindow != NULL) {
		// Flags can change which part of the window a view may draw in, B_DRAW_ON_CHILDREN for
		// one, so the geometry is renewed before the repaint.
		window_private::GeometryChanged(fWindow);
		Invalidate();
		window_private::UpdatePulse(fWindow);
	}
}

// Hide and Show count: after two calls of Hide the view comes back only with the second Show. A
// Show too many is ignored and does not offset a later Hide.
void BView::Show()
{
	KIT_CHECK_LOCK(fWindow);
	if (fHiddenLevel <= 0)
		return;
	fHiddenLevel--;
	if (fHiddenLevel == 0 && fWindow != NULL) {
		window_private::GeometryChanged(fWindow);
		Invalidate();
	}
}

void BView::Hide()
{
	KIT_CHECK_LOCK(fWindow);
	// The area is invalidated before the level goes up, while the view still counts as visible.
	// Further levels change nothing on the screen and skip this.
	if (fHiddenLevel == 0 && fWindow != NULL)
		window_private::Invalidate(fWindow, window_private::VisibleRegion(this, false));
	fHiddenLevel++;
	if (fWindow != NULL) {
		window_private::GeometryChanged(fWindow);
		BWindow::Data* data = DataOf(fWindow);
		if (data->mouseGrab != NULL && IsHidden(NULL))
			data->mouseGrab = NULL;
	}
}

// Walks up from this view and stops before "looking", whose own hidden state does not count. With
// NULL it goes to the top of the tree.
bool BView::IsHidden(const BView* looking) const
{
	for (const BView* view = this; view != NULL && view != looking; view = view->fParent) {
		if (view->fHiddenLevel > 0)
			return true;
	}
	return false;
}

bool BView::IsHidden() const
{
	if (IsHidden(NULL))
		return true;
	// A hidden window hides its views, except for an offscreen one, where a view counts as visible
	// although the window is not shown.
	return fWindow != NULL && fWindow->IsHidden() && !DataOf(fWindow)->offscreen;
}

bool BView::IsFocus() const
{
	return fWindow != NULL && DataOf(fWindow)->focus == this;
}

bool BView::IsPrinting() const
{
	return false;
}

// #pragma mark - input

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	// Without a window the answer is (0, 0) and no buttons. Either pointer may be NULL.
	KIT_CHECK_LOCK(fWindow);
	BPoint where(0, 0);
	uint32 held = 0;
	if (fWindow != NULL) {
		BWindow::Data* data = DataOf(fWindow);
		bool found = false;
		// Only the window's own thread looks into the queue; a call from another thread falls back
		// to the recorded state below.
		if (checkMessageQueue && fWindow->Thread() == find_thread(NULL)) {
			// The first mouse message waiting tells what the user did since the one being handled; a move is
			// consumed, a press or release stays queued for its own dispatch.
			BMessageQueue* queue = fWindow->MessageQueue();
			for (int32 i = 0; BMessage* message = queue->FindMessage(i); i++) {
				if (message->what != B_MOUSE_MOVED && message->what != B_MOUSE_UP && message->what != B_MOUSE_DOWN)
					continue;
				BPoint point;
				int32 value = 0;
				// The window position is preferred because the offset taken off at the end is that
				// of the view in its window; "where" serves only if the field is missing.
				if (message->FindPoint("be:window_where", &point) != B_OK)
					message->FindPoint("where", &point);
				message->FindInt32("buttons", &value);
				where = point;
				held = static_cast<uint32>(value);
				found = true;
				if (message->what == B_MOUSE_MOVED) {
					// Once out of the queue the message belongs to this code, so it is deleted
					// here. Its position and buttons are recorded first, since it will not be
					// dispatched to do so.
					queue->RemoveMessage(message);
					data->lastMouse = point;
					data->buttons = held;
					delete message;
				}
				break;
			}
		}
		if (!found) {
			// A caller that asked for the queue gets the recorded state when nothing waits, in
			// step with the messages handled so far. One that did not ask gets the live state from
			// the link, if there is one.
			if (checkMessageQueue || data->link == nullptr) {
				where = data->lastMouse;
				held = data->buttons;
			} else {
				// The link's mouse fields are read together under its mutex, so the position and
				// the buttons belong to the same moment.
				std::lock_guard<std::mutex> guard(data->link->mutex);
				where = BPoint(data->link->mouse.x(), data->link->mouse.y());
				held = data->link->mouseButtons;
			}
		}
		// Window coordinates to the view's.
		QPointF offset = window_private::ViewToWindowOffset(this);
		where.x -= offset.x();
		where.y -= offset.y();
	}
	if (location)
		*location = where;
	if (buttons)
		*buttons = held;
}

status_t BView::SetEventMask(uint32 mask, uint32 options)
{
	KIT_CHECK_LOCK(fWindow);
	fEventMask = mask;
	fEventOptions = options;
	return B_OK;
}

uint32 BView::EventMask()
{
	return fEventMask;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	KIT_CHECK_LOCK(fWindow);
	if (fWindow == NULL)
		return B_ERROR;
	BWindow::Data* data = DataOf(fWindow);
	// Only while a button is held (in MouseDown, typically): the mask lasts until the buttons are released.
	if (data->buttons == 0 && fWindow->CurrentMessage() != NULL
		&& fWindow->CurrentMessage()->what != B_MOUSE_DOWN)
		return B_ERROR;
	fMouseEventMask = mask;
	fMouseEventOptions = options;
	// Only B_POINTER_EVENTS makes this view the grabbing one; other masks are stored and leave an
	// existing grab in place.
	if (mask & B_POINTER_EVENTS) {
		data->mouseGrab = this;
		data->mouseGrabOptions = options;
	}
	return B_OK;
}

void BView::SetViewCursor(const BCursor* cursor, bool sync)
{
	KIT_CHECK_LOCK(fWindow);
	fState->cursor = cursor != NULL ? cursor->ID() : 0;
	if (fWindow != NULL)
		window_private::UpdateCursor(fWindow);
}

// #pragma mark - updates

void BView::Invalidate(BRect invalRect)
{
	KIT_CHECK_LOCK(fWindow);
	if (fWindow == NULL || !invalRect.IsValid())
		return;
	QPointF offset = window_private::ViewToWindowOffset(this);
	invalRect.OffsetBy(offset.x(), offset.y());
	QRegion region(qt_convert::ToPixels(invalRect));
	// Clipping to the visible region means an oversized rectangle does no harm: parts outside the
	// view are dropped.
	window_private::Invalidate(fWindow, region & window_private::VisibleRegion(this, false));
}

void BView::Invalidate(const BRegion* invalRegion)
{
	KIT_CHECK_LOCK(fWindow);
	if (fWindow == NULL || invalRegion == NULL)
		return;
	QPointF offset = window_private::ViewToWindowOffset(this);
	// The offset is rounded down rather than cut off, which matters for negative values: -0.5
	// becomes -1, not 0.
	QRegion region = qt_convert::ToQRegion(*invalRegion).translated(static_cast<int>(floor(offset.x())),
		static_cast<int>(floor(offset.y())));
	window_private::Invalidate(fWindow, region & window_private::VisibleRegion(this, false));
}

void BView::Invalidate()
{
	KIT_CHECK_LOCK(fWindow);
	if (fWindow == NULL)
		return;
	window_private::Invalidate(fWindow, window_private::VisibleRegion(this, false));
}

void BView::Flush() const
{
	if (fWindow != NULL)
		fWindow->Flush();
}

void BView::Sync() const
{
	if (fWindow != NULL)
		fWindow->Sync();
}

// #pragma mark - drawing state

void BView::SetDrawingMode(drawing_mode mode)
{
	KIT_CHECK_LOCK(fWindow);
	fState->mode = mode;
}

drawing_mode BView::DrawingMode() const
{
	return fState->mode;
}

void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	KIT_CHECK_LOCK(fWindow);
	fState->sourceAlpha = srcAlpha;
	fState->alphaFunction = alphaFunc;
}

void BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
	if (srcAlpha)
		*srcAlpha = fState->sourceAlpha;
	if (alphaFunc)
		*alphaFunc = fState->alphaFunction;
}

void BView::SetPenSize(float size)
{
	KIT_CHECK_LOCK(fWindow);
	fState->penSize = size < 0 ? 0 : size;
}

float BView::PenSize() const
{
	return fState->penSize;
}

void BView::SetLineMode(cap_mode lineCap, join_mode lineJoin, float miterLimit)
{
	KIT_CHECK_LOCK(fWindow);
	fState->cap = lineCap;
	fState->join = lineJoin;
	fState->miter = miterLimit;
}

join_mode BView::LineJoinMode() const
{
	return fState->join;
}

cap_mode BView::LineCapMode() const
{
	return fState->cap;
}

float BView::LineMiterLimit() const
{
	return fState->miter;
}

void BView::SetOrigin(BPoint where)
{
	KIT_CHECK_LOCK(fWindow);
	fState->origin = where;
	// The origin shifts the view's drawing coordinates, so geometry worked out earlier no longer
	// holds.
	if (fWindow != NULL)
		window_private::GeometryChanged(fWindow);
}

void BView::SetOrigin(float x, float y)
{
	SetOrigin(BPoint(x, y));
}

BPoint BView::Origin() const
{
	return fState->origin;
}

void BView::PushState()
{
	KIT_CHECK_LOCK(fWindow);
	State saved = *fState;
	// The stack stays with the live state alone. Without clearing it, each push would store a copy
	// of all earlier states inside the new one. The lines are left out as PopState carries them
	// over.
	saved.stack.clear();
	saved.lines.clear();
	fState->stack.push_back(std::move(saved));
	// A pushed state starts without its own origin offset or clipping, as on the platform, keeping the
	// saved ones in force underneath; the kit keeps them in force by leaving them as they are.
}

void BView::PopState()
{
	KIT_CHECK_LOCK(fWindow);
	if (fState->stack.empty())
		return;
	State restored = std::move(fState->stack.back());
	fState->stack.pop_back();
	// The remaining stack, the collected lines and the line array flag move into the restored
	// state before it replaces the live one; otherwise the assignment would lose the outer saved
	// states and any line array still open.
	restored.stack = std::move(fState->stack);
	restored.lines = std::move(fState->lines);
	restored.inLineArray = fState->inLineArray;
	// The view colour is not part of the state stack.
	restored.view = fState->view;
	*fState = std::move(restored);
	// The restored origin and clipping may differ from those just dropped.
	if (fWindow != NULL)
		window_private::GeometryChanged(fWindow);
}

void BView::SetViewColor(rgb_color color)
{
	KIT_CHECK_LOCK(fWindow);
	// Unlike the high and low colours, which only affect later drawing, the view colour repaints
	// the whole view, so an unchanged colour returns early.
	if (fState->view == color)
		return;
	fState->view = color;
	if (fWindow != NULL)
		Invalidate();
}

void BView::SetViewColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetViewColor(make_color(red, green, blue, alpha));
}

rgb_color BView::ViewColor() const
{
	return fState->view;
}

void BView::SetHighColor(rgb_color color)
{
	KIT_CHECK_LOCK(fWindow);
	fState->high = color;
}

void BView::SetHighColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetHighColor(make_color(red, green, blue, alpha));
}

rgb_color BView::HighColor() const
{
	return fState->high;
}

void BView::SetLowColor(rgb_color color)
{
	KIT_CHECK_LOCK(fWindow);
	fState->low = color;
}

void BView::SetLowColor(uchar red, uchar green, uchar blue, uchar alpha)
{
	SetLowColor(make_color(red, green, blue, alpha));
}

rgb_color BView::LowColor() const
{
	return fState->low;
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	KIT_CHECK_LOCK(fWindow);
	if (font == NULL)
		return;
	BFont& own = fState->font;
	// The full mask copies the font whole; any other mask changes only the named properties and
	// leaves the rest of the view's font alone. Family and style share one bit and change
	// together.
	if (mask == B_FONT_ALL) {
		own = *font;
		return;
	}
	if (mask & B_FONT_FAMILY_AND_STYLE) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		own.SetFamilyAndStyle(family, style);
	}
	if (mask & B_FONT_SIZE)
		own.SetSize(font->Size());
	if (mask & B_FONT_SHEAR)
		own.SetShear(font->Shear());
	if (mask & B_FONT_ROTATION)
		own.SetRotation(font->Rotation());
	if (mask & B_FONT_SPACING)
		own.SetSpacing(font->Spacing());
	if (mask & B_FONT_ENCODING)
		own.SetEncoding(font->Encoding());
	if (mask & B_FONT_FACE)
		own.SetFace(font->Face());
	if (mask & B_FONT_FLAGS)
		own.SetFlags(font->Flags());
}

void BView::GetFont(BFont* font) const
{
	if (font)
		*font = fState->font;
}

void BView::SetFontSize(float size)
{
	KIT_CHECK_LOCK(fWindow);
	fState->font.SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
	fState->font.GetHeight(height);
}

float BView::StringWidth(const char* string) const
{
	return fState->font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return fState->font.StringWidth(string, length);
}

// All three arrays need at least numStrings entries; lengths are in bytes.
void BView::GetStringWidths(char* stringArray[], int32 lengthArray[], int32 numStrings, float widthArray[]) const
{
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = fState->font.StringWidth(stringArray[i], lengthArray[i]);
}

void BView::TruncateString(BString* in_out, uint32 mode, float width) const
{
	fState->font.TruncateString(in_out, mode, width);
}

void BView::ConstrainClippingRegion(BRegion* region)
{
	KIT_CHECK_LOCK(fWindow);
	// NULL lifts the clipping, while an empty region clips everything away. The hasClip flag keeps
	// the two apart, since the stored region is empty in both cases.
	if (region == NULL) {
		fState->hasClip = false;
		fState->clip = QRegion();
	} else {
		fState->hasClip = true;
		fState->clip = qt_convert::ToQRegion(*region);
	}
	if (fWindow != NULL)
		window_private::GeometryChanged(fWindow);
}

void BView::GetClippingRegion(BRegion* region) const
{
	if (region == NULL)
		return;
	// Emptied first, so a view without a window reports an empty region.
	region->MakeEmpty();
	if (fWindow == NULL)
		return;
	BWindow::Data* data = DataOf(fWindow);
	// Built in window coordinates: children are cut out unless the view draws on them, and during
	// an update only the part being updated remains.
	QRegion visible = window_private::VisibleRegion(this, (fFlags & B_DRAW_ON_CHILDREN) == 0);
	if (data->inUpdate)
		visible &= data->updateClip;
	QPointF offset = window_private::ViewToWindowOffset(this);
	// Shifted into view coordinates before the clip is applied, because ConstrainClippingRegion
	// stores it in those. For a view at (20, 30) in the window, the window pixel (25, 40) becomes
	// (5, 10).
	QRegion local = visible.translated(-static_cast<int>(floor(offset.x())), -static_cast<int>(floor(offset.y())));
	if (fState->hasClip)
		local &= fState->clip;
	qt_convert::ToQRegion(*region) = local;
}
