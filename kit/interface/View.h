// A view: a rectangle of a window that draws itself and receives the input aimed at it.
//
// Views form a tree in their window; each has a frame in its parent's coordinates and bounds in its own
// (scrolling moves the bounds' origin). Views are plain objects without a thread: they live on their window's
// thread, and any other thread locks the window (LockLooper()) before calling in. Drawing calls work whenever
// the window is locked: inside Draw() they paint the part being updated, elsewhere they paint straight onto
// the window (the result shows after the current batch of messages, or on Flush()/Sync()).
//
// The kit draws at pixel centres: FillRect(BRect(0, 0, 9, 9)) fills exactly 10 x 10 pixels, StrokeRect draws
// the one-pixel outline on the rectangle's inclusive edges, StrokeLine((0, 0), (9, 0)) covers 10 pixels.
// Rectangles, lines and shapes are drawn without antialiasing; text is antialiased.
//
// Scroll bars: a BScrollBar tells its target about itself with _SetScrollBar() and overrides
// _ScrollTargetScrolledTo() to hear of the target's scrolling; ScrollBar() then returns it.
#ifndef _VIEW_H
#define _VIEW_H

#include <Font.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BBitmap;
class BCursor;
class BMessage;
class BPolygon;
class BRegion;
class BScrollBar;
class BScrollView;
class BWindow;

typedef enum {
	B_ROUND_CAP = 0,
	B_BUTT_CAP = 1,
	B_SQUARE_CAP = 2
} cap_mode;

typedef enum {
	B_ROUND_JOIN = 0,
	B_MITER_JOIN = 1,
	B_BEVEL_JOIN = 2,
	B_BUTT_JOIN = 3,
	B_SQUARE_JOIN = 4
} join_mode;

#define B_DEFAULT_MITER_LIMIT 10.0F

// Options of DrawBitmap.
enum {
	B_FILTER_BITMAP_BILINEAR = 0x00000100,
	B_WAIT_FOR_RETRACE = 0x00000800
};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	virtual ~BView();

	// Hooks: drawing, resizing and moving, keys, mouse, focus and activation, messages.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MakeFocus(bool focus = true);
	virtual void WindowActivated(bool active);
	virtual void Pulse();
	virtual void TargetedByScrollView(BScrollView* scrollView);
	virtual void MessageReceived(BMessage* message);

	// The tree.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* Parent() const;
	BWindow* Window() const;
	BView* FindView(const char* name) const;

	// Geometry. The frame is in the parent's coordinates, the bounds in the view's own.
	BRect Bounds() const;
	BRect Frame() const;
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;
	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertToParent(BRect* rect) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BRect* rect) const;
	BRect ConvertFromParent(BRect rect) const;

	void MoveBy(float dh, float dv);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dh, float dv);
	void ResizeTo(float width, float height);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	// Scrolling moves the bounds' origin (and the children with the content).
	void ScrollBy(float dh, float dv);
	void ScrollTo(float x, float y);
	virtual void ScrollTo(BPoint where);
	BScrollBar* ScrollBar(orientation direction) const;

	uint32 ResizingMode() const;
	virtual void SetResizingMode(uint32 mode);
	uint32 Flags() const;
	virtual void SetFlags(uint32 flags);
	const char* Name() const;
	void SetName(const char* name);

	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsHidden(const BView* looking) const;
	bool IsFocus() const;
	bool IsPrinting() const;

	// Input.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	status_t SetEventMask(uint32 mask, uint32 options = 0);
	uint32 EventMask();
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
	void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = NULL);
	// The view takes ownership of image.
	void DragMessage(BMessage* message, BBitmap* image, BPoint offset, BHandler* replyTo = NULL);
	void DragMessage(BMessage* message, BBitmap* image, drawing_mode dragMode, BPoint offset,
		BHandler* replyTo = NULL);
	void SetViewCursor(const BCursor* cursor, bool sync = true);

	// Updates.
	void Invalidate(BRect invalRect);
	void Invalidate(const BRegion* invalRegion);
	void Invalidate();
	void Flush() const;
	void Sync() const;

	// Drawing state.
	virtual void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
	void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
	virtual void SetPenSize(float size);
	float PenSize() const;
	void SetLineMode(cap_mode lineCap, join_mode lineJoin, float miterLimit = B_DEFAULT_MITER_LIMIT);
	join_mode LineJoinMode() const;
	cap_mode LineCapMode() const;
	float LineMiterLimit() const;
	void SetOrigin(BPoint where);
	void SetOrigin(float x, float y);
	BPoint Origin() const;
	void PushState();
	void PopState();

	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color ViewColor() const;
	virtual void SetHighColor(rgb_color color);
	void SetHighColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color HighColor() const;
	virtual void SetLowColor(rgb_color color);
	void SetLowColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
	rgb_color LowColor() const;

	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(char* stringArray[], int32 lengthArray[], int32 numStrings, float widthArray[]) const;
	void TruncateString(BString* in_out, uint32 mode, float width) const;

	// Clipping, in the view's coordinates; NULL removes the constraint.
	void ConstrainClippingRegion(BRegion* region);
	void GetClippingRegion(BRegion* region) const;

	// Drawing.
	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y);
	void MovePenBy(float x, float y);
	BPoint PenLocation() const;
	void StrokeLine(BPoint toPoint, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
	void BeginLineArray(int32 count);
	void AddLine(BPoint start, BPoint end, rgb_color color);
	void EndLineArray();

	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void FillRegion(BRegion* region, pattern p = B_SOLID_HIGH);
	void InvertRect(BRect rect);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void FillEllipse(BPoint center, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	// Angles in degrees, counter-clockwise from the positive x axis.
	void StrokeArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle,
		pattern p = B_SOLID_HIGH);
	void StrokeArc(BRect rect, float startAngle, float arcAngle, pattern p = B_SOLID_HIGH);
	void FillArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle,
		pattern p = B_SOLID_HIGH);
	void FillArc(BRect rect, float startAngle, float arcAngle, pattern p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint pt1, BPoint pt2, BPoint pt3, pattern p = B_SOLID_HIGH);
	void FillTriangle(BPoint pt1, BPoint pt2, BPoint pt3, pattern p = B_SOLID_HIGH);
	void StrokePolygon(const BPolygon* polygon, bool closed = true, pattern p = B_SOLID_HIGH);
	void StrokePolygon(const BPoint* pointArray, int32 numPoints, bool closed = true, pattern p = B_SOLID_HIGH);
	void FillPolygon(const BPolygon* polygon, pattern p = B_SOLID_HIGH);
	void FillPolygon(const BPoint* pointArray, int32 numPoints, pattern p = B_SOLID_HIGH);

	// Text at the pen (or at a point) on the baseline; the pen moves to the end of the text.
	void DrawChar(char aChar);
	void DrawChar(char aChar, BPoint location);
	void DrawString(const char* string, escapement_delta* delta = NULL);
	void DrawString(const char* string, BPoint location, escapement_delta* delta = NULL);
	void DrawString(const char* string, int32 length, escapement_delta* delta = NULL);
	void DrawString(const char* string, int32 length, BPoint location, escapement_delta* delta = NULL);

	// Bitmaps. With a destination rectangle the source part is scaled into it (smoothly).
	void DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect, uint32 options = 0);
	void DrawBitmap(const BBitmap* bitmap, BRect dstRect);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect dstRect);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect dstRect);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
	void DrawBitmapAsync(const BBitmap* bitmap);
	void CopyBits(BRect src, BRect dst);

	// Kit-private.
	void _SetScrollBar(orientation direction, BScrollBar* bar, BView* barView);
	virtual void _ScrollTargetScrolledTo(BView* target, BPoint origin);
	struct State;
	struct Private;

private:
	friend class BWindow;
	friend class BBitmap;
	friend struct Private;

	BView(const BView&) = delete;
	BView& operator=(const BView&) = delete;

	BWindow* fWindow;
	BView* fParent;
	BView* fFirstChild;
	BView* fNextSibling;
	BView* fPreviousSibling;
	BRect fFrame;
	BPoint fBoundsOrigin;
	uint32 fResizingMode;
	uint32 fFlags;
	int32 fHiddenLevel;
	uint32 fEventMask;
	uint32 fEventOptions;
	uint32 fMouseEventMask;
	uint32 fMouseEventOptions;
	BScrollBar* fScrollBar[2];
	BView* fScrollBarView[2];
	State* fState;
};

#endif
