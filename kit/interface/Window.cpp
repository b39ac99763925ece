// BWindow: construction, the native window's life, placement, looks and feels, shortcuts and the views.
// Input dispatch is in WindowInput.cpp, drawing in WindowUpdate.cpp.
#include <Window.h>

#include <Application.h>
#include <Bitmap.h>
#include <Message.h>
#include <Screen.h>
#include <View.h>
#include <WindowRegistry.h>

#include "app/private/LockCheck.h"
#include "display/DisplayServer.h"
#include "display/DisplayState.h"
#include "display/QtConvert.h"
#include "display/WindowData.h"

#include <math.h>

using ViewAccess = BView::Private;

namespace {

// These hooks are shared by the whole process, not kept per window. They stay NULL until the
// setters below run, so code that uses them has to cope with NULL, as SetDefaultButton() does.
BWindow::menu_shortcut_hook sMenuShortcutHook = NULL;
BWindow::button_view_hook sButtonViewHook = NULL;

// Splits a type into the look and feel that the window really stores; Type() maps them back. The
// normal feel is set first and the modal and floating cases override it. B_UNTYPED_WINDOW and
// unknown values get the titled look, so a window created untyped later reports B_TITLED_WINDOW.
void LookAndFeelOf(window_type type, window_look* look, window_feel* feel)
{
	*feel = B_NORMAL_WINDOW_FEEL;
	switch (type) {
		case B_MODAL_WINDOW:
			*look = B_MODAL_WINDOW_LOOK;
			*feel = B_MODAL_APP_WINDOW_FEEL;
			break;
		case B_DOCUMENT_WINDOW:
			*look = B_DOCUMENT_WINDOW_LOOK;
			break;
		case B_BORDERED_WINDOW:
			*look = B_BORDERED_WINDOW_LOOK;
			break;
		case B_FLOATING_WINDOW:
			*look = B_FLOATING_WINDOW_LOOK;
			*feel = B_FLOATING_APP_WINDOW_FEEL;
			break;
		case B_TITLED_WINDOW:
		case B_UNTYPED_WINDOW:
		default:
			*look = B_TITLED_WINDOW_LOOK;
			break;
	}
}

// Turns inclusive edges into a pixel size: (100, 100, 299, 299) has a width of 199 and becomes a
// QRect at 100, 100 of 200 x 200. floorf() comes before the cast because a plain cast rounds
// towards zero, which would move -0.5 to 0 instead of -1.
QRect GeometryOf(BRect frame)
{
	return QRect(static_cast<int>(floorf(frame.left)), static_cast<int>(floorf(frame.top)),
		frame.IntegerWidth() + 1, frame.IntegerHeight() + 1);
}

}

// Builds a complete snapshot by value, so a posted closure can carry it without reading the
// window's data from another thread. It is used for creation and, through PostSetup(), for later
// changes.
NativeWindowSetup native_setup_of(const BWindow::Data* data)
{
	NativeWindowSetup setup;
	setup.geometry = GeometryOf(data->frame);
	setup.title = QString::fromStdString(data->title);
	setup.frameless = data->look == B_NO_BORDER_WINDOW_LOOK || data->look == B_BORDERED_WINDOW_LOOK;
	setup.popup = (data->flags & B_KIT_POP_UP_WINDOW) != 0;
	// B_FLOATING_ALL_WINDOW_FEEL does not make a tool window by itself. It sets stayOnTop below
	// instead, unless the floating look is used as well.
	setup.tool = data->feel == B_FLOATING_APP_WINDOW_FEEL || data->feel == B_FLOATING_SUBSET_WINDOW_FEEL
		|| data->look == B_FLOATING_WINDOW_LOOK;
	setup.stayOnTop = data->feel == B_FLOATING_ALL_WINDOW_FEEL || data->feel == B_MODAL_ALL_WINDOW_FEEL;
	setup.applicationModal = data->feel == B_MODAL_APP_WINDOW_FEEL || data->feel == B_MODAL_ALL_WINDOW_FEEL
		|| data->feel == B_MODAL_SUBSET_WINDOW_FEEL;
	setup.resizable = (data->flags & B_NOT_RESIZABLE) == 0;
	setup.closable = (data->flags & B_NOT_CLOSABLE) == 0;
	setup.acceptFirstClick = (data->flags & B_WILL_ACCEPT_FIRST_CLICK) != 0;
	// Limits are spans between inclusive edges, so 1 is added to get pixels: a limit of 199 gives
	// 200, and -5 is raised to 1. The upper bound also keeps very large float limits within the
	// range of an int, as casting a float beyond that is undefined.
	auto clampSize = [](float v) { return static_cast<int>(fminf(fmaxf(v + 1, 1), 16777215)); };
	setup.minimum = QSize(clampSize(data->minWidth), clampSize(data->minHeight));
	setup.maximum = QSize(clampSize(data->maxWidth), clampSize(data->maxHeight));
	// A fixed size is expressed as equal minimum and maximum, taken from the current frame. The
	// window's own size limits are ignored in this case.
	if (!setup.resizable) {
		setup.minimum = setup.maximum = setup.geometry.size();
	} else {
		// Pins one axis and leaves the other to its limits. A 200 x 100 window with
		// B_NOT_H_RESIZABLE gets 200 as both minimum and maximum width, while its height can still
		// change.
		if (data->flags & B_NOT_H_RESIZABLE)
			setup.minimum.setWidth(setup.geometry.width()), setup.maximum.setWidth(setup.geometry.width());
		if (data->flags & B_NOT_V_RESIZABLE)
			setup.minimum.setHeight(setup.geometry.height()), setup.maximum.setHeight(setup.geometry.height());
	}
	return setup;
}

namespace {

// Sends the whole setup whichever property changed, so setters store their value first and then
// call this. Without a link, as for an offscreen window, there is nothing to tell. The closure
// owns the setup and a reference to the link, so it stays valid if the window is deleted before it
// runs.
void PostSetup(const BWindow::Data* data)
{
	if (!data->link)
		return;
	WindowLinkRef link = data->link;
	NativeWindowSetup setup = native_setup_of(data);
	display_server::Post([link, setup] { display_server::UpdateNative(link, setup); });
}

}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
	: BLooper(title), fData(new Data), fTopView(NULL)
{
	window_look look;
	window_feel feel;
	LookAndFeelOf(type, &look, &feel);
	fData->workspaces = workspace;
	_Init(frame, title, look, feel, flags);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	uint32 workspace)
	: BLooper(title), fData(new Data), fTopView(NULL)
{
	fData->workspaces = workspace;
	_Init(frame, title, look, feel, flags);
}

// Sets up a window that draws straight into the bitmap's memory. It gets no link and no registry
// entry, and a show level of 0 makes it count as visible, since Show() and Hide() return early for
// it. The canvas keeps the bitmap pointer, so the bitmap must outlive the drawing.
BWindow::BWindow(BBitmap* bitmap) : BLooper("offscreen"), fData(new Data), fTopView(NULL)
{
	fData->offscreen = true;
	BRect bounds = bitmap->Bounds();
	fData->frame = BRect(0, 0, bounds.IntegerWidth(), bounds.IntegerHeight());
	fData->showLevel = 0;
	fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL_SIDES, 0);
	fTopView->SetViewColor(B_TRANSPARENT_COLOR);
	ViewAccess::SetWindow(fTopView, this);
	AddHandler(fTopView);
	fTopView->SetNextHandler(this);

	WindowCanvas& canvas = fData->canvas;
	canvas.bitmap = bitmap;
	int width = bounds.IntegerWidth() + 1;
	// The row count comes from the buffer's real size rather than from the bounds, so the image
	// matches the memory it wraps.
	int height = bitmap->BitsLength() / bitmap->BytesPerRow();
	// QImage uses the given memory without copying it, so drawing lands in the bitmap at once.
	// Bitmaps in other color spaces leave the canvas image null.
	if (bitmap->ColorSpace() == B_RGB32 || bitmap->ColorSpace() == B_RGBA32) {
		canvas.image = QImage(static_cast<uchar*>(bitmap->Bits()), width, height, bitmap->BytesPerRow(),
			bitmap->ColorSpace() == B_RGBA32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
	}
	// Never run: any thread that locks the bitmap may draw.
	Unlock();
}

BWindow* BWindow::Private::CreateOffscreen(BBitmap* bitmap)
{
	return new BWindow(bitmap);
}

// Shared by both public constructors. The order matters: the data is filled in first, because
// Bounds() and native_setup_of() read it, and the native window is requested last.
void BWindow::_Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags)
{
	Data* data = fData;
	data->title = title != NULL ? title : "";
	data->look = look;
	data->feel = feel;
	data->flags = flags;
	// Edges are rounded one by one, so the width may change slightly: 10.4 to 50.6 becomes 10 to
	// 51. An inverted frame collapses to a span of 0, which still means one pixel because edges
	// are inclusive.
	frame.left = roundf(frame.left);
	frame.top = roundf(frame.top);
	frame.right = roundf(frame.right);
	frame.bottom = roundf(frame.bottom);
	if (frame.right < frame.left)
		frame.right = frame.left;
	if (frame.bottom < frame.top)
		frame.bottom = frame.top;
	data->frame = frame;

	fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	ViewAccess::SetWindow(fTopView, this);
	AddHandler(fTopView);
	fTopView->SetNextHandler(this);
	// Starts with the whole content area marked dirty, so the first update draws everything.
	data->dirty = QRegion(QRect(0, 0, frame.IntegerWidth() + 1, frame.IntegerHeight() + 1));

	window_registry::Add(this, this);

	// Without a display server the link stays empty and the window just keeps its state. This is
	// why code elsewhere checks the link before posting.
	if (display_server::Exists()) {
		data->link = std::make_shared<WindowLink>();
		data->link->target = BMessenger(this);
		data->link->geometry = GeometryOf(frame);
		// A first guess, so that the first drawing is usually at the right scale; the native window corrects it.
		data->link->scale = display_state::ScreenScale();
		// A local copy is needed for the closures: capturing through data would hold a pointer
		// that dies with the window, while this copy shares ownership of the link.
		WindowLinkRef link = data->link;
		display_server::RegisterLink(link);
		NativeWindowSetup setup = native_setup_of(data);
		display_server::Post([link, setup] { display_server::CreateNative(link, setup); });
	}
	if (flags & B_QUIT_ON_WINDOW_CLOSE) {
		// Nothing to prepare: Quit() tells the application.
	}
}

// Takes things down in dependency order: the pulse thread first, then the views, the painter, the
// top view and the native window, and the data last because the other steps read it.
BWindow::~BWindow()
{
	Data* data = fData;
	{
		// The flag is set under the mutex so that a pulse thread between checking it and going to
		// sleep cannot miss the change. The join then makes sure that thread is gone before
		// anything it might use is freed.
		std::lock_guard<std::mutex> guard(data->pulse.mutex);
		data->pulse.stop = true;
	}
	data->pulse.changed.notify_all();
	if (data->pulse.thread.joinable())
		data->pulse.thread.join();
	// Views leave while the window is still whole.
	while (BView* child = ViewAccess::FirstChild(fTopView)) {
		// Removing the view before deleting it unlinks it from the top view, so the next
		// FirstChild() call yields a different view and the loop ends.
		fTopView->RemoveChild(child);
		delete child;
	}
	// A painter has to end before the image it paints on goes away, and the canvas image is freed
	// with data below.
	data->canvas.painter.reset();
	RemoveHandler(fTopView);
	ViewAccess::SetWindow(fTopView, NULL);
	delete fTopView;
	fTopView = NULL;
	if (data->link) {
		// Marked closed before the request is posted; Quit() checks the same flag. The closure's
		// own reference keeps the link alive after data is deleted.
		data->link->closed = true;
		WindowLinkRef link = data->link;
		display_server::Post([link] { display_server::DestroyNative(link); });
	}
	// Balances the registration in _Init(), which offscreen windows do not go through.
	if (!data->offscreen)
		window_registry::Remove(this);
	delete data;
}

void BWindow::Quit()
{
	// This only posts a request, so the application handles it in its own loop and this window's
	// teardown does not wait for the answer.
	if (!fData->offscreen && (fData->flags & B_QUIT_ON_WINDOW_CLOSE) && be_app != NULL)
		be_app->PostMessage(B_QUIT_REQUESTED);
	if (fData->link && !fData->link->closed) {
		// Vanish at once, even while the thread finishes its current message.
		WindowLinkRef link = fData->link;
		display_server::Post([link] { display_server::ShowNative(link, false); });
	}
	// This has to stay last: it ends the looper and deletes the window, so no member may be
	// touched after it.
	BLooper::Quit();
}

// Agrees to close by default. A subclass returns false to keep the window open.
bool BWindow::QuitRequested()
{
	return true;
}

thread_id BWindow::Run()
{
	return BLooper::Run();
}

// #pragma mark - hooks

void BWindow::FrameMoved(BPoint newPosition) {}
void BWindow::FrameResized(float newWidth, float newHeight) {}
void BWindow::WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces) {}
void BWindow::WorkspaceActivated(int32 workspace, bool state) {}
void BWindow::ScreenChanged(BRect screenSize, color_space depth) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}
void BWindow::WindowActivated(bool active) {}

void BWindow::Minimize(bool minimize)
{
	KIT_CHECK_LOCK(this);
	fData->minimized = minimize;
	if (fData->link) {
		WindowLinkRef link = fData->link;
		display_server::Post([link, minimize] { display_server::MinimizeNative(link, minimize); });
	}
}

// Goes through MoveTo() and ResizeTo(), so rounding and the size limits apply here too. Subclasses
// can override this to choose another frame.
void BWindow::Zoom(BPoint origin, float width, float height)
{
	MoveTo(origin);
	ResizeTo(width, height);
}

void BWindow::Zoom()
{
	// Toggle between the largest size the screen and the zoom limits allow and the size before.
	BRect screen = BScreen(this).Frame();
	// The margins leave a strip free around the window. On a screen of (0, 0, 1919, 1079) without
	// tighter limits, the width is 1909 and the height 1049. Placed at 5, 25, the window ends at
	// 1914, 1074, which leaves 5 pixels at the right and at the bottom.
	float width = fminf(fminf(screen.Width() - 10, fData->zoomWidth), fData->maxWidth);
	float height = fminf(fminf(screen.Height() - 30, fData->zoomHeight), fData->maxHeight);
	Zoom(BPoint(screen.left + 5, screen.top + 25), width, height);
}

// Takes effect at the next Zoom(); the current size is left alone.
void BWindow::SetZoomLimits(float maxWidth, float maxHeight)
{
	KIT_CHECK_LOCK(this);
	fData->zoomWidth = maxWidth;
	fData->zoomHeight = maxHeight;
}

// #pragma mark - views

void BWindow::AddChild(BView* child, BView* before)
{
	// The window's children are really children of the top view, which fills the window and is not
	// handed out by the lookup methods here.
	fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

// Searches each child's subtree in order and returns the first match. Starting at the children
// keeps the top view's own name from being found.
BView* BWindow::FindView(const char* viewName) const
{
	if (viewName == NULL)
		return NULL;
	for (BView* child = ViewAccess::FirstChild(fTopView); child != NULL; child = ViewAccess::NextOf(child)) {
		if (BView* found = child->FindView(viewName))
			return found;
	}
	return NULL;
}

BView* window_view_at(BView* top, BPoint where);

// A point that hits nothing but the top view counts as a miss and gives NULL.
BView* BWindow::FindView(BPoint point) const
{
	BView* view = window_view_at(fTopView, point);
	return view == fTopView ? NULL : view;
}

BView* BWindow::CurrentFocus() const
{
	return fData->focus;
}

BView* BWindow::LastMouseMovedView() const
{
	return fData->lastMouseMoved;
}

// #pragma mark - shortcuts

namespace {

// Drops modifiers such as the lock keys and forces Command on, so passing 0 and passing
// B_COMMAND_KEY name the same shortcut.
uint32 ShortcutModifiers(uint32 modifiers)
{
	return (modifiers & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) | B_COMMAND_KEY;
}

// Makes ASCII letters independent of case: 'S' (83) becomes 's' (115), and Shift has to be asked
// for through the modifiers. Larger values pass unchanged, as tolower() is undefined for integers
// beyond the range of unsigned char.
uint32 ShortcutKey(uint32 key)
{
	return key < 128 ? static_cast<uint32>(tolower(static_cast<int>(key))) : key;
}

}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message)
{
	AddShortcut(key, modifiers, message, this);
}

void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	KIT_CHECK_LOCK(this);
	// Returns before the removal below, so a NULL message leaves an existing shortcut in place.
	if (message == NULL)
		return;
	// Keeps at most one entry per key and modifier pair: a new shortcut replaces the old one
	// instead of standing behind it.
	RemoveShortcut(key, modifiers);
	Shortcut shortcut;
	shortcut.key = ShortcutKey(key);
	shortcut.modifiers = ShortcutModifiers(modifiers);
	shortcut.message.reset(message);
	shortcut.target = target != NULL ? target : this;
	fData->shortcuts.push_back(std::move(shortcut));
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	KIT_CHECK_LOCK(this);
	key = ShortcutKey(key);
	modifiers = ShortcutModifiers(modifiers);
	auto& list = fData->shortcuts;
	for (auto it = list.begin(); it != list.end(); ++it) {
		if (it->key == key && it->modifiers == modifiers) {
			// Erasing invalidates the iterator, so the loop must end here. One match is enough
			// because AddShortcut() keeps the pairs unique.
			list.erase(it);
			return;
		}
	}
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
	// Normalised the same way as in AddShortcut(), so a query for 'S' with no modifiers finds a
	// shortcut added as 's' with B_COMMAND_KEY.
	key = ShortcutKey(key);
	modifiers = ShortcutModifiers(modifiers);
	for (const Shortcut& shortcut : fData->shortcuts) {
		if (shortcut.key == key && shortcut.modifiers == modifiers)
			return true;
	}
	return false;
}

void BWindow::_SetMenuShortcutHook(menu_shortcut_hook hook)
{
	sMenuShortcutHook = hook;
}

void BWindow::_SetButtonViewHook(button_view_hook hook)
{
	sButtonViewHook = hook;
}

// The hook variables are local to this source file; these two functions let other parts of the kit
// read them.
BWindow::menu_shortcut_hook window_menu_shortcut_hook()
{
	return sMenuShortcutHook;
}

BWindow::button_view_hook window_button_view_hook()
{
	return sButtonViewHook;
}

void BWindow::SetDefaultButton(BButton* button)
{
	KIT_CHECK_LOCK(this);
	BButton* previous = fData->defaultButton;
	if (previous == button)
		return;
	// Stored before either button is invalidated, because a button compares itself with
	// DefaultButton() when it draws. NULL is valid and leaves the window without a default button.
	// The hook is needed because BButton is only declared here, so its BView cannot be reached by
	// a cast.
	fData->defaultButton = button;
	// Both buttons draw themselves anew (the default one has an extra frame).
	if (sButtonViewHook != NULL) {
		if (previous != NULL) {
			if (BView* view = sButtonViewHook(previous))
				view->Invalidate();
		}
		if (button != NULL) {
			if (BView* view = sButtonViewHook(button))
				view->Invalidate();
		}
	}
}

BButton* BWindow::DefaultButton() const
{
	return fData->defaultButton;
}

BMenuBar* BWindow::KeyMenuBar() const
{
	return fData->keyMenuBar;
}

void BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	KIT_CHECK_LOCK(this);
	fData->keyMenuBar = bar;
}

// #pragma mark - placement

BRect BWindow::Bounds() const
{
	// Keeps the inclusive-edge convention: a frame from 100 to 299 gives bounds from 0 to 199,
	// which is 200 pixels.
	return BRect(0, 0, fData->frame.Width(), fData->frame.Height());
}

BRect BWindow::Frame() const
{
	return fData->frame;
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fData->frame.left + dx, fData->frame.top + dy);
}

void BWindow::MoveTo(BPoint point)
{
	MoveTo(point.x, point.y);
}

void BWindow::MoveTo(float x, float y)
{
	KIT_CHECK_LOCK(this);
	x = roundf(x);
	y = roundf(y);
	// Compared after rounding, so a move of less than a pixel posts nothing.
	if (x == fData->frame.left && y == fData->frame.top)
		return;
	// The frame changes at once, so Frame() gives the new position before the native window has
	// moved.
	fData->frame.OffsetTo(x, y);
	if (fData->link) {
		WindowLinkRef link = fData->link;
		QRect geometry = GeometryOf(fData->frame);
		{
			// The link is shared with the display server, so its geometry is written under the
			// link's mutex. The scope ends before Post(), so the mutex is not held during that
			// call.
			std::lock_guard<std::mutex> guard(link->mutex);
			link->geometry = geometry;
		}
		display_server::Post([link, geometry] { display_server::SetGeometry(link, geometry); });
	}
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fData->frame.Width() + dx, fData->frame.Height() + dy);
}

void window_apply_size(BWindow* window, float width, float height);

void BWindow::ResizeTo(float width, float height)
{
	KIT_CHECK_LOCK(this);
	// Clamped first, then rounded. Comparing the result with the current size below means that a
	// request beyond a limit already reached does nothing.
	width = roundf(fminf(fmaxf(width, fData->minWidth), fData->maxWidth));
	height = roundf(fminf(fmaxf(height, fData->minHeight), fData->maxHeight));
	if (width == fData->frame.Width() && height == fData->frame.Height())
		return;
	// Must come before GeometryOf() below, because this call updates the frame that the geometry
	// is computed from.
	window_apply_size(this, width, height);
	if (fData->link) {
		WindowLinkRef link = fData->link;
		QRect geometry = GeometryOf(fData->frame);
		{
			std::lock_guard<std::mutex> guard(link->mutex);
			link->geometry = geometry;
		}
		display_server::Post([link, geometry] { display_server::SetGeometry(link, geometry); });
	}
}

// Gives the window a new size and lets the views follow; the display server is told by the caller.
void window_apply_size(BWindow* window, float width, float height)
{
	BWindow::Data* data = BWindow::Private::DataOf(window);
	// Width and height are spans, so 199 gives a window 200 pixels wide. The left and top edges
	// stay where they are.
	data->frame.right = data->frame.left + width;
	data->frame.bottom = data->frame.top + height;
	BView* top = BWindow::Private::TopView(window);
	ViewAccess::ApplyFrame(top, BRect(0, 0, width, height));
	window_private::GeometryChanged(window);
	// A new size means a new canvas, which redraws everything (PrepareCanvas).
	window_private::Invalidate(window, QRegion(0, 0, static_cast<int>(width) + 1, static_cast<int>(height) + 1));
}

void BWindow::CenterOnScreen()
{
	BRect screen = BScreen(this).Frame();
	// With a screen width of 1919 and a window width of 199, the offset is (1919 - 199) / 2 = 860.
	// The window covers 860 to 1059, with 860 pixels free on either side.
	MoveTo(screen.left + roundf((screen.Width() - fData->frame.Width()) / 2),
		screen.top + roundf((screen.Height() - fData->frame.Height()) / 2));
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	KIT_CHECK_LOCK(this);
	// When the limits contradict each other the minimum wins. Raising the maximum here also gives
	// the clamping in ResizeTo() a valid range.
	if (maxWidth < minWidth)
		maxWidth = minWidth;
	if (maxHeight < minHeight)
		maxHeight = minHeight;
	fData->minWidth = minWidth;
	fData->maxWidth = maxWidth;
	fData->minHeight = minHeight;
	fData->maxHeight = maxHeight;
	// The new limits are posted before the resize, so the native window hears of them ahead of a
	// geometry that the old limits might not allow.
	PostSetup(fData);
	float width = fminf(fmaxf(fData->frame.Width(), minWidth), maxWidth);
	float height = fminf(fmaxf(fData->frame.Height(), minHeight), maxHeight);
	// Returns without effect when the current size already fits the new limits.
	ResizeTo(width, height);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight)
{
	// Callers pass NULL for values they do not need.
	if (minWidth)
		*minWidth = fData->minWidth;
	if (maxWidth)
		*maxWidth = fData->maxWidth;
	if (minHeight)
		*minHeight = fData->minHeight;
	if (maxHeight)
		*maxHeight = fData->maxHeight;
}

void BWindow::ConvertToScreen(BPoint* point) const
{
	// The frame is the content area, so a plain offset is enough and borders play no part: in a
	// window at 100, 100 the point 10, 5 becomes 110, 105. The other conversions add or subtract
	// the same offset.
	point->x += fData->frame.left;
	point->y += fData->frame.top;
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	point->x -= fData->frame.left;
	point->y -= fData->frame.top;
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void BWindow::ConvertToScreen(BRect* rect) const
{
	rect->OffsetBy(fData->frame.left, fData->frame.top);
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
	rect->OffsetBy(-fData->frame.left, -fData->frame.top);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

// #pragma mark - showing

void BWindow::Show()
{
	Data* data = fData;
	if (data->offscreen)
		return;
	// The first Show() starts the thread and may come from anyone; later ones need the lock.
	KIT_CHECK_LOCK(data->everShown ? this : NULL);
	// Show() and Hide() count against each other, and the window appears when the level reaches
	// exactly 0. After two calls to Hide() it takes two calls to Show().
	if (--data->showLevel == 0) {
		if (data->link) {
			WindowLinkRef link = data->link;
			link->shown = true;
			display_server::Post([link] { display_server::ShowNative(link, true); });
		}
		// Everything is drawn afresh for the display.
		data->needsPresentAll = true;
		window_private::Invalidate(this, QRegion(0, 0, Bounds().IntegerWidth() + 1, Bounds().IntegerHeight() + 1));
	}
	// Before the thread runs: once it does, the window may quit (and be deleted) at any moment.
	window_private::UpdatePulse(this);
	// Kept outside the level check above: a window hidden again before its first Show() stays
	// invisible, but its thread still starts and it can handle messages.
	if (!data->everShown) {
		data->everShown = true;
		Run();
	}
}

void BWindow::Hide()
{
	KIT_CHECK_LOCK(this);
	Data* data = fData;
	if (data->offscreen)
		return;
	// The native window is hidden on the step from 0 to 1. Further calls just raise the level that
	// Show() has to bring down again.
	if (++data->showLevel == 1 && data->link) {
		WindowLinkRef link = data->link;
		link->shown = false;
		display_server::Post([link] { display_server::ShowNative(link, false); });
	}
}

bool BWindow::IsHidden() const
{
	return fData->showLevel > 0;
}

bool BWindow::IsMinimized() const
{
	return fData->minimized;
}

void BWindow::Activate(bool active)
{
	KIT_CHECK_LOCK(this);
	// Passing false does nothing, and a hidden window is not brought up. The active flag is not
	// changed here, so IsActive() may still return false right after this call.
	if (!active || !fData->link || fData->showLevel > 0)
		return;
	WindowLinkRef link = fData->link;
	display_server::Post([link] { display_server::ActivateNative(link); });
}

bool BWindow::IsActive() const
{
	return fData->active;
}

bool BWindow::IsFront() const
{
	// Treats the active window as the front one; there is no separate stacking state.
	return fData->active;
}

bool BWindow::IsFloating() const
{
	// Decided by feel alone: a window with the floating look but a normal feel is not floating.
	return fData->feel == B_FLOATING_APP_WINDOW_FEEL || fData->feel == B_FLOATING_SUBSET_WINDOW_FEEL
		|| fData->feel == B_FLOATING_ALL_WINDOW_FEEL;
}

bool BWindow::IsModal() const
{
	return fData->feel == B_MODAL_APP_WINDOW_FEEL || fData->feel == B_MODAL_SUBSET_WINDOW_FEEL
		|| fData->feel == B_MODAL_ALL_WINDOW_FEEL;
}

// #pragma mark - title, looks and feels

const char* BWindow::Title() const
{
	// The pointer belongs to the window's string and is good until the next SetTitle(), so callers
	// on other threads should copy it while they hold the lock.
	return fData->title.c_str();
}

void BWindow::SetTitle(const char* title)
{
	KIT_CHECK_LOCK(this);
	fData->title = title != NULL ? title : "";
	// The looper's name follows the title, as it did in the constructor.
	SetName(fData->title.c_str());
	PostSetup(fData);
}

status_t BWindow::SetType(window_type type)
{
	KIT_CHECK_LOCK(this);
	window_look look;
	window_feel feel;
	// The type itself is not stored, just the look and feel derived from it.
	LookAndFeelOf(type, &look, &feel);
	fData->look = look;
	fData->feel = feel;
	PostSetup(fData);
	return B_OK;
}

// Works backwards from look and feel, and names a type when the pair is one that LookAndFeelOf()
// produces. A titled look with a modal feel, or the borderless look with any feel, gives
// B_UNTYPED_WINDOW.
window_type BWindow::Type() const
{
	switch (fData->look) {
		case B_MODAL_WINDOW_LOOK:
			return fData->feel == B_MODAL_APP_WINDOW_FEEL ? B_MODAL_WINDOW : B_UNTYPED_WINDOW;
		case B_DOCUMENT_WINDOW_LOOK:
			return fData->feel == B_NORMAL_WINDOW_FEEL ? B_DOCUMENT_WINDOW : B_UNTYPED_WINDOW;
		case B_BORDERED_WINDOW_LOOK:
			return fData->feel == B_NORMAL_WINDOW_FEEL ? B_BORDERED_WINDOW : B_UNTYPED_WINDOW;
		case B_FLOATING_WINDOW_LOOK:
			return fData->feel == B_FLOATING_APP_WINDOW_FEEL ? B_FLOATING_WINDOW : B_UNTYPED_WINDOW;
		case B_TITLED_WINDOW_LOOK:
			return fData->feel == B_NORMAL_WINDOW_FEEL ? B_TITLED_WINDOW : B_UNTYPED_WINDOW;
		default:
			return B_UNTYPED_WINDOW;
	}
}

status_t BWindow::SetLook(window_look look)
{
	KIT_CHECK_LOCK(this);
	// The feel stays as it is, so Type() may report B_UNTYPED_WINDOW afterwards.
	fData->look = look;
	PostSetup(fData);
	return B_OK;
}

window_look BWindow::Look() const
{
	return fData->look;
}

status_t BWindow::SetFeel(window_feel feel)
{
	KIT_CHECK_LOCK(this);
	fData->feel = feel;
	PostSetup(fData);
	return B_OK;
}

window_feel BWindow::Feel() const
{
	return fData->feel;
}

status_t BWindow::SetFlags(uint32 flags)
{
	KIT_CHECK_LOCK(this);
	// Replaces the whole set, so to add one flag pass Flags() combined with it.
	// B_QUIT_ON_WINDOW_CLOSE is read in Quit(), so it can still be changed while the window is
	// open.
	fData->flags = flags;
	PostSetup(fData);
	return B_OK;
}

uint32 BWindow::Flags() const
{
	return fData->flags;
}

status_t BWindow::AddToSubset(BWindow* window)
{
	return window != NULL ? B_OK : B_BAD_VALUE;
}

status_t BWindow::RemoveFromSubset(BWindow* window)
{
	return window != NULL ? B_OK : B_BAD_VALUE;
}

uint32 BWindow::Workspaces() const
{
	return fData->workspaces;
}

void BWindow::SetWorkspaces(uint32 workspaces)
{
	KIT_CHECK_LOCK(this);
	fData->workspaces = workspaces;
}

void BWindow::SetPulseRate(bigtime_t rate)
{
	KIT_CHECK_LOCK(this);
	fData->pulseRate = rate;
	{
		// The rate is kept twice: PulseRate() reads the copy above, while this one is guarded by
		// the pulse mutex for the pulse thread. The notification afterwards wakes a waiting
		// thread, so it need not sit out the old interval first.
		std::lock_guard<std::mutex> guard(fData->pulse.mutex);
		fData->pulse.rate = rate;
	}
	fData->pulse.changed.notify_all();
}

bigtime_t BWindow::PulseRate() const
{
	return fData->pulseRate;
}
