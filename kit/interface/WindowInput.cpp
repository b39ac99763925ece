// BWindow's one dispatch point: the display server's messages become view hooks here, after the window's
// own bookkeeping (the view under the pointer, mouse masks, focus, shortcuts, activation, geometry).
#include <Window.h>

#include <Application.h>
#include <Message.h>
#include <MessageQueue.h>
#include <View.h>

#include "display/DisplayServer.h"
#include "display/QtConvert.h"
#include "display/WindowData.h"

#include <ctype.h>
#include <string.h>

using ViewAccess = BView::Private;

// Either hook may be unset, so KeyDown tests the returned pointer before calling it.
BWindow::menu_shortcut_hook window_menu_shortcut_hook();
BWindow::button_view_hook window_button_view_hook();
void window_apply_size(BWindow* window, float width, float height);
void window_drag_moved(BWindow* window, BMessage* message);
void window_drag_released(BWindow* window, BPoint where);

// The deepest shown view under a point in window coordinates (the top view when no other is).
BView* window_view_at(BView* top, BPoint where)
{
	// Goes down one level per pass and stops when no child holds the point. A point outside every
	// child, or outside the top view itself, still yields top.
	BView* found = top;
	for (;;) {
		BView* hit = NULL;
		for (BView* child = ViewAccess::FirstChild(found); child != NULL; child = ViewAccess::NextOf(child)) {
			if (child->IsHidden(found))
				continue;
			// The region is clipped to every ancestor, so a part sticking out of its parent cannot
			// be hit: with a parent 100 wide and a child starting at 80, x = 110 misses the child.
			if (window_private::VisibleRegion(child, false).contains(qt_convert::ToPixel(where)))
				hit = child;  // later siblings lie on top
		}
		if (hit == NULL)
			return found;
		found = hit;
	}
}

namespace {

BPoint ToView(const BView* view, BPoint windowWhere)
{
	// The offset adds frame position minus scroll origin for the view and each ancestor. A view at
	// 30 in a parent at 10 that is scrolled by 5 has offset 35, so window x 50 becomes 15.
	QPointF offset = window_private::ViewToWindowOffset(view);
	return BPoint(windowWhere.x - static_cast<float>(offset.x()), windowWhere.y - static_cast<float>(offset.y()));
}

bool ContainsPoint(const BView* view, BPoint windowWhere)
{
	// Children are not cut out of the region, so a point over a child counts as inside.
	return window_private::VisibleRegion(view, false).contains(qt_convert::ToPixel(windowWhere));
}

void SetViewWhere(BMessage* message, BPoint where)
{
	// One message serves several views in turn, so the point must be overwritten; adding a second
	// value would leave the first view's point in front.
	if (message->ReplacePoint("where", where) != B_OK)
		message->AddPoint("where", where);
	if (message->ReplacePoint("be:view_where", where) != B_OK)
		message->AddPoint("be:view_where", where);
}

void ActivateTree(BView* view, bool active)
{
	view->WindowActivated(active);
	for (BView* child = ViewAccess::FirstChild(view); child != NULL; child = ViewAccess::NextOf(child))
		ActivateTree(child, active);
}

void PulseTree(BView* view)
{
	// The flag decides for this view alone; children of a view without it are still visited.
	if (view->Flags() & B_PULSE_NEEDED)
		view->Pulse();
	for (BView* child = ViewAccess::FirstChild(view); child != NULL; child = ViewAccess::NextOf(child))
		PulseTree(child);
}

}

// Keeps no state of its own: what must last between messages lives in the window's Data.
class WindowInput {
public:
	static void Mouse(BWindow* window, BWindow::Data* data, BMessage* message);
	static void KeyDown(BWindow* window, BWindow::Data* data, BMessage* message);
	static void Moves(BWindow* window, BWindow::Data* data, BPoint where, BMessage* message);
};

// Calls up to three hooks for one move, each with the point in that view's coordinates. Going from
// A to B while C holds the grab, A gets B_EXITED_VIEW, B gets B_ENTERED_VIEW, and C gets inside or
// outside.
void WindowInput::Moves(BWindow* window, BWindow::Data* data, BPoint where, BMessage* message)
{
	BView* top = BWindow::Private::TopView(window);
	BView* under = data->mouseGrab == NULL ? window_view_at(top, where) : window_view_at(top, where);
	BView* previous = data->lastMouseMoved;
	const BMessage* drag = data->dragging ? data->dragMessage.get() : NULL;
	BView* grab = data->mouseGrab;

	// Must be stored before the hooks: UpdateCursor reads it, and ViewRemoved clears it if a hook
	// takes the view away, which the test before the second hook relies on.
	data->lastMouseMoved = under;
	if (under != previous)
		window_private::UpdateCursor(window);
	// Keep a view alive across the hooks: each hook may remove views, so look each one up again.
	if (previous != NULL && previous != under && previous->Window() == window) {
		BPoint local = ToView(previous, where);
		SetViewWhere(message, local);
		previous->MouseMoved(local, B_EXITED_VIEW, drag);
	}
	if (data->lastMouseMoved == under && under != NULL && under->Window() == window) {
		BPoint local = ToView(under, where);
		SetViewWhere(message, local);
		under->MouseMoved(local, previous == under ? B_INSIDE_VIEW : B_ENTERED_VIEW, drag);
	}
	// A view that asked for every pointer event hears of moves outside itself too.
	if (grab != NULL && data->mouseGrab == grab && grab != under && grab != previous && grab->Window() == window) {
		BPoint local = ToView(grab, where);
		SetViewWhere(message, local);
		// The view under the pointer is another one here, so inside means that a child or an
		// overlapping view was hit within the grabbing view's area.
		grab->MouseMoved(local, ContainsPoint(grab, where) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, drag);
	}
}

void WindowInput::Mouse(BWindow* window, BWindow::Data* data, BMessage* message)
{
	BPoint where;
	if (message->FindPoint("be:window_where", &where) != B_OK) {
		if (message->FindPoint("where", &where) != B_OK)
			return;
		// SetViewWhere later replaces "where" with view coordinates, so the window point is kept
		// under its own name.
		message->AddPoint("be:window_where", where);
	}
	// A missing field counts as no buttons, which on B_MOUSE_UP ends the grab.
	int32 buttons = 0;
	message->FindInt32("buttons", &buttons);
	// Recorded even for clicks and moves that are dropped below; wheel messages without a point
	// fall back on it.
	data->lastMouse = where;
	data->buttons = static_cast<uint32>(buttons);
	BView* top = BWindow::Private::TopView(window);

	switch (message->what) {
		case B_MOUSE_DOWN: {
			bool firstClick = false;
			message->FindBool("be:first_click", &firstClick);
			if (firstClick) {
				if ((data->flags & B_WILL_ACCEPT_FIRST_CLICK) == 0)
					return;
				// The click activates the window, and a window that accepts it handles it as a click into the
				// active window, as on the platform, where the activation comes first: the views see neither
				// the mark nor an inactive window.
				message->RemoveName("be:first_click");
				if (!data->active) {
					// Set before the hooks, so a later B_WINDOW_ACTIVATED with the same state
					// finds no change and does not call them twice.
					data->active = true;
					window->WindowActivated(true);
					ActivateTree(top, true);
				}
			}
			BView* target = data->mouseGrab != NULL ? data->mouseGrab : window_view_at(top, where);
			BPoint local = ToView(target, where);
			SetViewWhere(message, local);
			target->MouseDown(local);
			break;
		}
		case B_MOUSE_UP: {
			// Picked before the grab is cleared, so the view that held it also gets the final
			// release. With two buttons down, releasing one leaves buttons nonzero and the grab in
			// place.
			BView* target = data->mouseGrab != NULL ? data->mouseGrab : window_view_at(top, where);
			if (buttons == 0) {
				data->mouseGrab = NULL;
				if (target != NULL)
					ViewAccess::SetMouseEventMask(target, 0);
			}
			BPoint local = ToView(target, where);
			SetViewWhere(message, local);
			// The drag ends only with the last button, and before the view's MouseUp runs.
			if (data->dragging && buttons == 0)
				window_drag_released(window, where);
			target->MouseUp(local);
			break;
		}
		case B_MOUSE_MOVED: {
			// Only the newest of several queued moves matters.
			if (window->MessageQueue()->FindMessage(static_cast<uint32>(B_MOUSE_MOVED), 0) != NULL)
				return;
			if (data->dragging)
				window_drag_moved(window, message);
			Moves(window, data, where, message);
			break;
		}
	}
}

// The first taker ends the search: window shortcuts, the menu bar, quit and close, the default
// button, Escape, and last the focus view.
void WindowInput::KeyDown(BWindow* window, BWindow::Data* data, BMessage* message)
{
	const char* bytes = NULL;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == NULL)
		bytes = "";
	int32 modifiers = 0, rawChar = 0;
	message->FindInt32("modifiers", &modifiers);
	message->FindInt32("raw_char", &rawChar);

	if (modifiers & B_COMMAND_KEY) {
		// Shift must not change the key, so 'S' (83) becomes 's' (115). Outside 1 to 127 the first
		// byte is used, through uint8 so that 0xC3 gives 195 and not a sign-extended value.
		uint32 key = rawChar > 0 && rawChar < 128 ? static_cast<uint32>(tolower(rawChar))
												  : static_cast<uint32>(static_cast<uint8>(bytes[0]));
		// Other bits, such as caps lock, are dropped because the comparison is exact: a shortcut
		// for Command+S does not fire on Command+Shift+S.
		uint32 wanted = (static_cast<uint32>(modifiers) & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY))
			| B_COMMAND_KEY;
		for (const Shortcut& shortcut : data->shortcuts) {
			if (shortcut.key == key && shortcut.modifiers == wanted) {
				// The stored message is used again at the next key press, so the time goes into a
				// copy.
				BMessage copy(*shortcut.message);
				copy.AddInt64("when", system_time());
				window->PostMessage(&copy, shortcut.target);
				return;
			}
		}
		if (BWindow::menu_shortcut_hook hook = window_menu_shortcut_hook()) {
			if (data->keyMenuBar != NULL && hook(window, data->keyMenuBar, key, static_cast<uint32>(modifiers)))
				return;
		}
		if (key == 'q' && (modifiers & (B_SHIFT_KEY | B_OPTION_KEY | B_CONTROL_KEY)) == 0) {
			if (be_app != NULL)
				be_app->PostMessage(B_QUIT_REQUESTED);
			return;
		}
		// In a window that is not closable the key is not consumed and goes on to the focus view.
		if (key == 'w' && (modifiers & (B_SHIFT_KEY | B_OPTION_KEY | B_CONTROL_KEY)) == 0
			&& (data->flags & B_NOT_CLOSABLE) == 0) {
			window->PostMessage(B_QUIT_REQUESTED);
			return;
		}
	}
	int32 length = static_cast<int32>(strlen(bytes));
	if (bytes[0] == B_ENTER && data->defaultButton != NULL) {
		if (BWindow::button_view_hook hook = window_button_view_hook()) {
			BView* button = hook(data->defaultButton);
			// A default button that already has the focus gets the key below like any focus view.
			if (button != NULL && button != data->focus && button->Window() == window) {
				button->KeyDown(bytes, length);
				return;
			}
		}
	}
	if (bytes[0] == B_ESCAPE && (data->flags & B_CLOSE_ON_ESCAPE)) {
		window->PostMessage(B_QUIT_REQUESTED);
		return;
	}
	if (data->focus != NULL) {
		data->focus->KeyDown(bytes, length);
	} else if (bytes[0] == B_TAB) {
		// Tab reaches this point only without a focus view; otherwise that view receives it and
		// decides. Shift reverses the direction.
		int32 shift = modifiers & B_SHIFT_KEY;
		window_private::NavigateFocus(window, shift == 0);
	}
}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	Data* data = fData;
	BView* targetView = dynamic_cast<BView*>(handler);
	// Input goes to the views (the focus view, the view under the pointer), which see it marked as delivered;
	// when a view passes such a message on to its window, it goes to the window's MessageReceived.
	bool delivered = false;
	message->FindBool("be:delivered", &delivered);
	if (handler == this && delivered) {
		switch (message->what) {
			case B_MOUSE_DOWN:
			case B_MOUSE_UP:
			case B_MOUSE_MOVED:
			case B_MOUSE_WHEEL_CHANGED:
			case B_KEY_DOWN:
			case B_KEY_UP:
			case B_MODIFIERS_CHANGED:
				BLooper::DispatchMessage(message, handler);
				return;
			default:
				break;
		}
	}
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
		case B_MOUSE_WHEEL_CHANGED:
		case B_KEY_DOWN:
		case B_KEY_UP:
		case B_MODIFIERS_CHANGED:
			// Marked before any hook runs, so a message passed on from inside a hook already
			// carries it.
			if (!delivered)
				message->AddBool("be:delivered", true);
			break;
		default:
			break;
	}
	switch (message->what) {
		case kMsgUpdate:
			// Clearing the flag lets the next change post a wake-up again. Nothing is drawn here;
			// that happens once the queue has drained.
			data->wakePending = false;
			return;
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			if (handler == this) {
				WindowInput::Mouse(this, data, message);
			} else if (targetView != NULL) {
				BPoint where;
				// A message addressed to a view is taken as being in its own coordinates and skips
				// the grab, focus and drag bookkeeping.
				message->FindPoint("where", &where);
				if (message->what == B_MOUSE_DOWN)
					targetView->MouseDown(where);
				else if (message->what == B_MOUSE_UP)
					targetView->MouseUp(where);
				else
					targetView->MouseMoved(where, B_INSIDE_VIEW, NULL);
			}
			return;
		case B_MOUSE_WHEEL_CHANGED:
			if (handler == this) {
				BView* target = data->mouseGrab;
				if (target == NULL) {
					BPoint where;
					if (message->FindPoint("be:window_where", &where) != B_OK)
						where = data->lastMouse;
					target = window_view_at(fTopView, where);
				}
				// Over the bare top view the wheel goes to the focus view, and without one to the
				// window itself.
				if (target == fTopView && data->focus != NULL)
					target = data->focus;
				if (target != NULL && target != fTopView)
					target->MessageReceived(message);
				else
					MessageReceived(message);
			} else if (handler != NULL) {
				handler->MessageReceived(message);
			}
			return;
		case B_KEY_DOWN:
			if (handler == this)
				WindowInput::KeyDown(this, data, message);
			else if (targetView != NULL) {
				const char* bytes = "";
				message->FindString("bytes", &bytes);
				targetView->KeyDown(bytes, static_cast<int32>(strlen(bytes)));
			}
			return;
		case B_KEY_UP: {
			// Releases skip the shortcut and default button checks that KeyDown makes.
			BView* target = targetView != NULL ? targetView : data->focus;
			if (target != NULL) {
				const char* bytes = "";
				message->FindString("bytes", &bytes);
				target->KeyUp(bytes, static_cast<int32>(strlen(bytes)));
			}
			return;
		}
		case B_MODIFIERS_CHANGED:
			if (data->focus != NULL)
				data->focus->MessageReceived(message);
			return;
		case B_WINDOW_ACTIVATED: {
			if (handler != this)
				break;
			bool active = false;
			message->FindBool("active", &active);
			if (active == data->active)
				return;
			data->active = active;
			WindowActivated(active);
			ActivateTree(fTopView, active);
			return;
		}
		case B_WINDOW_MOVED: {
			if (handler != this)
				break;
			BPoint where;
			if (message->FindPoint("where", &where) != B_OK)
				return;
			// A newer move is waiting, so this position is already outdated.
			if (MessageQueue()->FindMessage(static_cast<uint32>(B_WINDOW_MOVED), 0) != NULL)
				return;
			data->frame.OffsetTo(where);
			FrameMoved(where);
			return;
		}
		case B_WINDOW_RESIZED: {
			if (handler != this)
				break;
			int32 width = 0, height = 0;
			if (message->FindInt32("width", &width) != B_OK || message->FindInt32("height", &height) != B_OK)
				return;
			if (MessageQueue()->FindMessage(static_cast<uint32>(B_WINDOW_RESIZED), 0) != NULL)
				return;
			// Apply the size the native window has now; an older one may be on its way out.
			QRect geometry;
			if (data->link) {
				// Held only for the copy, so no hook runs under the link's mutex.
				std::lock_guard<std::mutex> guard(data->link->mutex);
				geometry = data->link->geometry;
			}
			// Widths and heights here are one less than the pixel count: 199 matches a native
			// window 200 pixels wide.
			if (geometry.width() != width + 1 || geometry.height() != height + 1)
				return;
			if (width != Bounds().IntegerWidth() || height != Bounds().IntegerHeight())
				window_apply_size(this, static_cast<float>(width), static_cast<float>(height));
			// Called even when the size was already in place.
			FrameResized(static_cast<float>(width), static_cast<float>(height));
			return;
		}
		case B_MINIMIZE: {
			// A message without the field means minimize.
			bool minimize = true;
			message->FindBool("minimize", &minimize);
			if (minimize != data->minimized)
				Minimize(minimize);
			return;
		}
		case B_ZOOM:
			Zoom();
			return;
		case B_PULSE:
			PulseTree(fTopView);
			return;
		case kMsgDragTrack:
			// Moves the drag along without calling any MouseMoved hook.
			window_drag_moved(this, message);
			return;
		default:
			break;
	}
	// Also takes activation, move and resize messages addressed to a handler other than the
	// window.
	BLooper::DispatchMessage(message, handler);
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}
