// A window: a looper with its own thread and lock, a native window of the display server and a tree of views.
//
// A window is created hidden (and locked by its creator until Show() starts its thread). Its frame is the
// content area in screen coordinates with inclusive edges: (100, 100, 299, 299) is 200 x 200 pixels. Input
// arrives from the display server as messages (B_MOUSE_DOWN, B_KEY_DOWN, ...) that DispatchMessage hands to
// the view concerned; after each batch of messages the window redraws what was invalidated into its back
// buffer and hands it to the display server. Other threads lock the window before touching it or its views.
// Quit() deletes the window.
//
// Kit-private parts for the menus and controls of the kit:
// - Command-key presses (Ctrl) go first to the window's shortcuts, then to the menu shortcut hook with the
//   window's key menu bar (a BMenuBar sets itself with SetKeyMenuBar() when attached and clears it when
//   detached); the hook returns true when a menu item took the key.
// - B_ENTER goes to the default button's view (found through the button view hook) unless the focus view is
//   that button; BButton draws itself as default when Window()->DefaultButton() is itself.
// - B_KIT_POP_UP_WINDOW makes a pop-up window (menus): frameless, above the others, and while it shows it
//   receives all of the application's mouse input, with "where" outside its bounds for clicks elsewhere.
#ifndef _WINDOW_H
#define _WINDOW_H

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

class BBitmap;
class BButton;
class BMenuBar;
class BMessage;
class BView;

typedef enum {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21
} window_type;

typedef enum {
	B_BORDERED_WINDOW_LOOK = 20,
	B_NO_BORDER_WINDOW_LOOK = 19,
	B_TITLED_WINDOW_LOOK = 1,
	B_DOCUMENT_WINDOW_LOOK = 11,
	B_MODAL_WINDOW_LOOK = 3,
	B_FLOATING_WINDOW_LOOK = 7
} window_look;

typedef enum {
	B_NORMAL_WINDOW_FEEL = 0,
	B_MODAL_SUBSET_WINDOW_FEEL = 2,
	B_MODAL_APP_WINDOW_FEEL = 1,
	B_MODAL_ALL_WINDOW_FEEL = 3,
	B_FLOATING_SUBSET_WINDOW_FEEL = 5,
	B_FLOATING_APP_WINDOW_FEEL = 4,
	B_FLOATING_ALL_WINDOW_FEEL = 6
} window_feel;

typedef enum {
	B_BYTE_ALIGNMENT = 0,
	B_PIXEL_ALIGNMENT = 1
} window_alignment;

// Window flags.
enum {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_AVOID_FRONT = 0x00000080,
	B_AVOID_FOCUS = 0x00002000,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_OUTLINE_RESIZE = 0x00001000,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
	B_SAME_POSITION_IN_ALL_WORKSPACES = 0x00200000,
	B_AUTO_UPDATE_SIZE_LIMITS = 0x00400000,
	B_CLOSE_ON_ESCAPE = 0x00800000,
	// Kit extension: a pop-up window (see above).
	B_KIT_POP_UP_WINDOW = 0x40000000
};

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	virtual ~BWindow();

	virtual void Quit();
	void Close() { Quit(); }

	// Hooks.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);
	virtual void WorkspaceActivated(int32 workspace, bool state);
	virtual void Minimize(bool minimize);
	virtual void Zoom(BPoint origin, float width, float height);
	virtual void ScreenChanged(BRect screenSize, color_space depth);
	virtual void MenusBeginning();
	virtual void MenusEnded();
	virtual void WindowActivated(bool active);
	virtual bool QuitRequested();

	// Views.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* viewName) const;
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;
	BView* LastMouseMovedView() const;

	// Shortcuts: Command (Ctrl) plus key. The window owns message; target defaults to the window.
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
	void RemoveShortcut(uint32 key, uint32 modifiers);
	bool HasShortcut(uint32 key, uint32 modifiers);

	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const;
	BMenuBar* KeyMenuBar() const;
	void SetKeyMenuBar(BMenuBar* bar);

	// Updates.
	bool NeedsUpdate() const;
	void UpdateIfNeeded();
	void DisableUpdates();
	void EnableUpdates();
	void BeginViewTransaction();
	void EndViewTransaction();
	void Flush() const;
	void Sync() const;

	// Placement and state.
	BRect Bounds() const;
	BRect Frame() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint point);
	void MoveTo(float x, float y);
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void CenterOnScreen();
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight);
	void SetZoomLimits(float maxWidth, float maxHeight);
	void Zoom();

	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsMinimized() const;
	void Activate(bool active = true);
	bool IsActive() const;
	bool IsFront() const;
	bool IsFloating() const;
	bool IsModal() const;

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	const char* Title() const;
	void SetTitle(const char* title);
	status_t SetType(window_type type);
	window_type Type() const;
	status_t SetLook(window_look look);
	window_look Look() const;
	status_t SetFeel(window_feel feel);
	window_feel Feel() const;
	status_t SetFlags(uint32 flags);
	uint32 Flags() const;
	status_t AddToSubset(BWindow* window);
	status_t RemoveFromSubset(BWindow* window);
	uint32 Workspaces() const;
	void SetWorkspaces(uint32 workspaces);
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

	virtual thread_id Run();

	// Kit-private hooks (see above), set once at library load by the part of the kit that implements them.
	typedef bool (*menu_shortcut_hook)(BWindow* window, BMenuBar* bar, uint32 key, uint32 modifiers);
	typedef BView* (*button_view_hook)(BButton* button);
	static void _SetMenuShortcutHook(menu_shortcut_hook hook);
	static void _SetButtonViewHook(button_view_hook hook);

	class Private;
	struct Data;

protected:
	virtual void _QueueDrained();

private:
	friend class BView;
	friend class BBitmap;
	friend class Private;

	// The window of a bitmap that accepts views: no native window and no thread.
	BWindow(BBitmap* bitmap);
	void _Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags);

	Data* fData;
	BView* fTopView;
};

#endif
