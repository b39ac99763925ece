/*
 * Draws the shared parts of controls straight into a BView: frames, labels, arrows and ticks, with
 * the palette they use. The functions keep no drawing state of their own but change the view's
 * high colour and do not restore it, so a caller sets its colour again afterwards. Text goes from
 * DrawLabel through Truncated, which shortens it to the width, and CenteredBaseline, which places
 * it. The one piece of shared mutable state is the truncation observer.
 */
#include "ControlLook.h"

#include <Font.h>
#include <View.h>

#include <math.h>
#include <string.h>

#include <atomic>

namespace control_look {

const rgb_color kPanel = {216, 216, 216, 255};
const rgb_color kControl = {234, 234, 234, 255};
const rgb_color kControlPressed = {196, 196, 196, 255};
const rgb_color kField = {255, 255, 255, 255};
const rgb_color kLight = {255, 255, 255, 255};
const rgb_color kShadow = {160, 160, 160, 255};
const rgb_color kDarkShadow = {112, 112, 112, 255};
const rgb_color kText = {0, 0, 0, 255};
const rgb_color kDisabledText = {144, 144, 144, 255};
const rgb_color kFocus = {0, 72, 216, 255};
const rgb_color kSelection = {64, 112, 200, 255};
const rgb_color kSelectionText = {255, 255, 255, 255};
const rgb_color kMark = {32, 32, 32, 255};

namespace {

// Blends from a (t = 0) to b (t = 1), always opaque. For example, red 234 towards 216 at 0.5 gives
// 234 - 9 = 225.
rgb_color Mix(rgb_color a, rgb_color b, float t)
{
	rgb_color c;
	c.red = static_cast<uint8>(a.red + (b.red - a.red) * t);
	c.green = static_cast<uint8>(a.green + (b.green - a.green) * t);
	c.blue = static_cast<uint8>(a.blue + (b.blue - a.blue) * t);
	c.alpha = 255;
	return c;
}

// Byte length of the UTF-8 character starting at text[0].
int32 CharLength(const char* text)
{
	// Counts the continuation bytes (binary 10xxxxxx) after the first byte: e2 80 a6 gives 3. The
	// terminating zero is no continuation byte, so a sequence cut short ends the count there.
	uint8 c = static_cast<uint8>(text[0]);
	if (c < 0x80)
		return 1;
	int32 length = 1;
	while ((static_cast<uint8>(text[length]) & 0xc0) == 0x80)
		length++;
	return length;
}

}

void DrawButtonFrame(BView* view, BRect frame, bool pressed, bool enabled, bool isDefault)
{
	rgb_color outline = enabled ? kDarkShadow : kShadow;
	if (isDefault && enabled)
		outline = kMark;
	rgb_color face = pressed ? kControlPressed : kControl;
	// Disabled wins over pressed: the face computed above is replaced either way.
	if (!enabled)
		face = Mix(kControl, kPanel, 0.5f);

	BRect r = frame;
	view->SetHighColor(face);
	view->FillRoundRect(r, 3, 3);
	// A soft vertical shade makes the face read as raised without looking busy.
	if (!pressed && enabled && r.Height() > 6) {
		view->SetHighColor(Mix(face, kLight, 0.6f));
		view->StrokeLine(BPoint(r.left + 2, r.top + 1), BPoint(r.right - 2, r.top + 1));
		view->SetHighColor(Mix(face, kShadow, 0.25f));
		view->StrokeLine(BPoint(r.left + 2, r.bottom - 1), BPoint(r.right - 2, r.bottom - 1));
	}
	view->SetHighColor(outline);
	view->StrokeRoundRect(r, 3, 3);
	if (isDefault && enabled) {
		// The default button gets a second outline one pixel further in, with a smaller radius to
		// follow the first.
		r.InsetBy(1, 1);
		view->StrokeRoundRect(r, 2, 2);
	}
}

void DrawSunkenFrame(BView* view, BRect frame, rgb_color fill, bool enabled)
{
	view->SetHighColor(enabled ? fill : Mix(fill, kPanel, 0.6f));
	view->FillRect(frame.InsetByCopy(1, 1));
	view->SetHighColor(kShadow);
	view->StrokeLine(frame.LeftBottom(), frame.LeftTop());
	view->StrokeLine(frame.LeftTop(), frame.RightTop());
	view->SetHighColor(kLight);
	// The light lines start one pixel in, so the top right and bottom left corners keep the shadow
	// colour.
	view->StrokeLine(BPoint(frame.right, frame.top + 1), frame.RightBottom());
	view->StrokeLine(frame.RightBottom(), BPoint(frame.left + 1, frame.bottom));
	BRect inner = frame.InsetByCopy(1, 1);
	// A frame too small to have an inside gets no inner edge.
	if (inner.IsValid()) {
		view->SetHighColor(enabled ? kDarkShadow : kShadow);
		view->StrokeLine(inner.LeftBottom(), inner.LeftTop());
		view->StrokeLine(inner.LeftTop(), inner.RightTop());
	}
}

void DrawFocusFrame(BView* view, BRect frame)
{
	view->SetHighColor(kFocus);
	view->StrokeRect(frame);
}

float CenteredBaseline(BView* view, BRect frame)
{
	font_height fh;
	view->GetFontHeight(&fh);
	// Ascent and descent are rounded up separately, so the baseline falls on a whole pixel below
	// the full ascent. With top 10, Height() 19, ascent 9.3 and descent 2.5: the text is 10 + 3 =
	// 13 high, and 10 + (20 - 13) / 2 + 10 = 23.5 gives 23. Height() is bottom minus top, hence
	// the + 1 for pixel rows.
	float textHeight = ceilf(fh.ascent) + ceilf(fh.descent);
	return floorf(frame.top + (frame.Height() + 1 - textHeight) / 2 + ceilf(fh.ascent));
}

static std::atomic<void (*)(const char*, float)> sTruncationObserver{nullptr};

void SetTruncationObserver(void (*observer)(const char* text, float width))
{
	sTruncationObserver = observer;
}

// Returns text unchanged when it fits, an empty string for NULL, and otherwise the longest run of
// whole characters that leaves room for the ellipsis.
std::string Truncated(BView* view, const char* text, float width)
{
	if (text == NULL)
		return std::string();
	if (view->StringWidth(text) <= width)
		return text;
	// Loaded once into a local, so that clearing the observer between the test and the call cannot
	// lead to a call through NULL.
	if (auto observer = sTruncationObserver.load())
		observer(text, width);
	const char* ellipsis = "\xe2\x80\xa6";
	float available = width - view->StringWidth(ellipsis);
	int32 length = 0;
	int32 total = static_cast<int32>(strlen(text));
	while (length < total) {
		int32 next = length + CharLength(text + length);
		// The whole prefix is measured each time, not the single character. When not even the
		// ellipsis fits, available is negative, the loop stops at once and the ellipsis alone is
		// returned, wider than asked.
		if (view->StringWidth(text, next) > available)
			break;
		length = next;
	}
	return std::string(text, length) + ellipsis;
}

void DrawLabel(BView* view, const char* text, BRect frame, alignment align, bool enabled)
{
	if (text == NULL || text[0] == '\0')
		return;
	std::string shown = Truncated(view, text, frame.Width() + 1);
	float width = view->StringWidth(shown.c_str());
	// For a frame from 0 to 99 and a text 40 wide, x is 0 for left, 30 for centre and 60 for right
	// alignment.
	float x = frame.left;
	if (align == B_ALIGN_CENTER)
		x = floorf(frame.left + (frame.Width() + 1 - width) / 2);
	else if (align == B_ALIGN_RIGHT)
		x = frame.right + 1 - width;
	view->SetHighColor(enabled ? kText : kDisabledText);
	view->DrawString(shown.c_str(), BPoint(x, CenteredBaseline(view, frame)));
}

void DrawArrow(BView* view, BRect frame, char direction, bool enabled)
{
	// The arrow takes half of the shorter side, but at least 3. With size 8, h is 4: a down arrow
	// has its 8 wide base at c.y - 2 and its tip at c.y + 3.
	float size = floorf(min_c(frame.Width(), frame.Height()) * 0.5f);
	if (size < 3)
		size = 3;
	BPoint c(floorf((frame.left + frame.right) / 2), floorf((frame.top + frame.bottom) / 2));
	float h = floorf(size / 2);
	BPoint a, b, d;
	switch (direction) {
		case B_UP_ARROW:
			a = BPoint(c.x - h, c.y + h / 2);
			b = BPoint(c.x + h, c.y + h / 2);
			d = BPoint(c.x, c.y - h / 2 - 1);
			break;
		case B_DOWN_ARROW:
			a = BPoint(c.x - h, c.y - h / 2);
			b = BPoint(c.x + h, c.y - h / 2);
			d = BPoint(c.x, c.y + h / 2 + 1);
			break;
		case B_LEFT_ARROW:
			a = BPoint(c.x + h / 2, c.y - h);
			b = BPoint(c.x + h / 2, c.y + h);
			d = BPoint(c.x - h / 2 - 1, c.y);
			break;
		// B_RIGHT_ARROW, and whatever other value is passed, points right.
		default:
			a = BPoint(c.x - h / 2, c.y - h);
			b = BPoint(c.x - h / 2, c.y + h);
			d = BPoint(c.x + h / 2 + 1, c.y);
			break;
	}
	view->SetHighColor(enabled ? kMark : kShadow);
	view->FillTriangle(a, b, d);
}

void DrawCheckMark(BView* view, BRect frame, rgb_color color)
{
	view->SetHighColor(color);
	// A tick two pixels thick, drawn as offset one-pixel lines so it stays crisp without antialiasing.
	BPoint p1(floorf(frame.left + frame.Width() * 0.12f), floorf(frame.top + frame.Height() * 0.50f));
	// The corners are fractions of the frame, floored to whole pixels: in a frame from 0 to 12
	// both ways the tick runs (1, 6), (4, 9), (10, 1).
	BPoint p2(floorf(frame.left + frame.Width() * 0.40f), floorf(frame.top + frame.Height() * 0.80f));
	BPoint p3(floorf(frame.left + frame.Width() * 0.90f), floorf(frame.top + frame.Height() * 0.10f));
	for (int d = 0; d <= 2; d++) {
		// The three passes are unshifted, one pixel down and one pixel right.
		BPoint offset(d == 2 ? 1 : 0, d == 1 ? 1 : 0);
		view->StrokeLine(p1 + offset, p2 + offset);
		view->StrokeLine(p2 + offset, p3 + offset);
	}
}

float LineHeight(BView* view)
{
	font_height fh;
	view->GetFontHeight(&fh);
	return ceilf(fh.ascent + fh.descent + fh.leading);
}

}
