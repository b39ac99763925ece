/*
 * Implements an editable, selectable plain-text view in one font and one colour. The text is a
 * single UTF-8 byte string, and offsets throughout are byte positions in it. Keys, mouse clicks
 * and clipboard commands end up in InsertText() and DeleteText(), which change the string, shift
 * the selection and then have _Layout() rebuild the table of lines. Drawing, hit testing,
 * scrolling and caret movement read that table, so whatever alters text, font, text rect or
 * wrapping must lay out again before using it. The selection is kept as an ordered start and end
 * plus an anchor, the end that stays put while the other moves.
 */
#include <TextView.h>

#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

#include "controls/Clipboard.h"
#include "controls/ControlLook.h"

#include <math.h>
#include <string.h>

#include <algorithm>

using namespace control_look;

namespace {

// True for the second and later bytes of a multi-byte UTF-8 character, which have the form
// 10xxxxxx. In the pair C3 A9, C3 masks to C0 and starts a character, while A9 masks to 80 and
// continues it.
bool IsContinuation(char c)
{
	return (static_cast<uint8>(c) & 0xc0) == 0x80;
}

// Counts all bytes from 0x80 up as part of a word, so walking over words byte by byte cannot stop
// inside a multi-byte character.
bool IsWordChar(char c)
{
	uint8 u = static_cast<uint8>(c);
	return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}

}

// B_FRAME_EVENTS is added to the caller's flags because FrameResized() has to run to keep the
// scroll bars in step with the view's size.
BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_FRAME_EVENTS)
{
	_Init(textRect);
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
	const rgb_color* initialColor, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_FRAME_EVENTS)
{
	_Init(textRect);
	if (initialFont != NULL)
		SetFont(initialFont);
	if (initialColor != NULL)
		fTextColor = *initialColor;
	// _Init() already laid out with the default font; the line height and ascent must be taken
	// again once another font is set.
	_Layout();
}

BTextView::~BTextView()
{
}

// Sets the state both constructors share. The closing _Layout() leaves one empty line in fLines,
// so code that indexes the table finds a line even before there is text.
void BTextView::_Init(BRect textRect)
{
	fTextRect = textRect;
	fLineHeight = 14;
	fAscent = 11;
	fSelStart = fSelEnd = fAnchor = 0;
	// A negative value means that no column is remembered for vertical caret movement; the next
	// Up, Down or page key then takes it from the caret.
	fCaretX = -1;
	fEditable = true;
	fSelectable = true;
	fWordWrap = true;
	fSingleLine = false;
	fStylable = false;
	fAutoindent = false;
	fTracking = false;
	fMaxBytes = INT32_MAX;
	fTabWidth = 28;
	fAlignment = B_ALIGN_LEFT;
	fTextColor = kText;
	fDoesUndo = true;
	fUndoValid = false;
	fLastEditTyping = false;
	fUndoStart = fUndoEnd = 0;
	SetViewColor(kField);
	SetLowColor(kField);
	_Layout();
}

// #pragma mark - layout

void BTextView::_Layout()
{
	// Rebuilds fLines from nothing, so a reference to a Line does not survive this call. Lines
	// cover the text in order, and a newline lies between the end of one line and the start of the
	// next.
	font_height fh;
	GetFontHeight(&fh);
	fAscent = ceilf(fh.ascent);
	fLineHeight = ceilf(fh.ascent + fh.descent + fh.leading);
	// LineAt(BPoint) divides by the line height, so it must not be zero.
	if (fLineHeight < 1)
		fLineHeight = 1;

	fLines.clear();
	const char* text = fText.c_str();
	int32 length = static_cast<int32>(fText.size());
	// A BRect includes both its edges: one from 0 to 99 has a Width() of 99 but room for 100
	// pixels.
	float maxWidth = fTextRect.Width() + 1;
	bool wrap = fWordWrap && !fSingleLine && maxWidth > 4;
	float y = fTextRect.top;
	int32 pos = 0;
	// Each round handles one paragraph. Text that ends in a newline gets one more round with an
	// empty paragraph, which gives the caret a line to stand on after it.
	while (true) {
		int32 paraEnd = pos;
		while (paraEnd < length && text[paraEnd] != '\n')
			paraEnd++;
		int32 lineStart = pos;
		// The body runs at least once, so an empty paragraph still yields a line.
		do {
			int32 lineEnd = paraEnd;
			if (wrap) {
				// Words are added while the line still fits, so a long paragraph is measured a line at a
				// time; a word longer than the line breaks between characters.
				int32 lastFit = -1;
				int32 i = lineStart;
				bool overflow = false;
				while (i < paraEnd) {
					int32 j = i;
					while (j < paraEnd && text[j] != ' ')
						j++;
					// The word is measured without the spaces after it, so spaces may hang past
					// the right edge instead of forcing a break.
					int32 wordEnd = j;
					while (j < paraEnd && text[j] == ' ')
						j++;
					if (StringWidth(text + lineStart, wordEnd - lineStart) > maxWidth) {
						overflow = true;
						break;
					}
					lastFit = j;
					i = j;
				}
				if (!overflow) {
					lineEnd = paraEnd;
				} else if (lastFit > lineStart) {
					// The break comes after the spaces. With equally wide characters and room for
					// nine, "hello big world" fits up to "big", lastFit is 10, and the next line
					// starts at the "w".
					lineEnd = lastFit;
				} else {
					// Not even the first word fits, so whole characters are added until the line
					// is too wide. With characters 10 wide and room for 35, k stops at 4 and the
					// line takes three.
					int32 k = lineStart;
					do {
						k++;
						while (k < paraEnd && IsContinuation(text[k]))
							k++;
					} while (k < paraEnd && StringWidth(text + lineStart, k - lineStart) <= maxWidth);
					// k is the first boundary that no longer fits (keep at least one character).
					int32 back = k;
					if (StringWidth(text + lineStart, k - lineStart) > maxWidth && k > lineStart) {
						back = k - 1;
						while (back > lineStart && IsContinuation(text[back]))
							back--;
						// Not even one character fits. Taking it anyway keeps lineStart advancing;
						// otherwise the loop would never end.
						if (back == lineStart)
							back = k;
					}
					lineEnd = back;
				}
			}
			// Trailing spaces stay within the line's offsets but not its width, so they do not
			// push centred or right-aligned text aside.
			int32 shownEnd = lineEnd;
			while (shownEnd > lineStart && text[shownEnd - 1] == ' ')
				shownEnd--;
			Line line;
			line.start = lineStart;
			line.end = lineEnd;
			line.top = y;
			line.width = StringWidth(text + lineStart, shownEnd - lineStart);
			fLines.push_back(line);
			y += fLineHeight;
			lineStart = lineEnd;
		} while (lineStart < paraEnd);
		if (paraEnd >= length)
			break;
		pos = paraEnd + 1;
	}
}

void BTextView::_UpdateScrollBars()
{
	// Needs an up-to-date line table, hence the calls right after _Layout(). The top inset is
	// counted twice to leave the same room below the text.
	BRect bounds = Bounds();
	float textHeight = TextHeight(0, CountLines() - 1) + fTextRect.top * 2;
	if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
		float viewHeight = bounds.Height() + 1;
		// With 250 pixels of text in a view of 100, the range becomes 0 to 150 and the proportion
		// 0.4.
		float max = textHeight > viewHeight ? textHeight - viewHeight : 0;
		bar->SetRange(0, ceilf(max));
		bar->SetProportion(textHeight > 0 ? min_c(1.0f, viewHeight / textHeight) : 1);
		// A page step is one line short of the view, so a line of context stays visible.
		bar->SetSteps(fLineHeight, max_c(fLineHeight, viewHeight - fLineHeight));
	}
	if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
		float widest = 0;
		for (const Line& line : fLines)
			widest = max_c(widest, line.width);
		float textWidth = max_c(widest, fTextRect.Width() + 1) + fTextRect.left * 2;
		float viewWidth = bounds.Width() + 1;
		bar->SetRange(0, textWidth > viewWidth ? ceilf(textWidth - viewWidth) : 0);
		bar->SetProportion(textWidth > 0 ? min_c(1.0f, viewWidth / textWidth) : 1);
		bar->SetSteps(10, max_c(10.0f, viewWidth - 10));
	}
}

float BTextView::_LineLeft(const Line& line) const
{
	if (fAlignment == B_ALIGN_CENTER)
		return floorf(fTextRect.left + (fTextRect.Width() + 1 - line.width) / 2);
	if (fAlignment == B_ALIGN_RIGHT)
		return fTextRect.right + 1 - line.width;
	return fTextRect.left;
}

float BTextView::_XAt(const Line& line, int32 offset) const
{
	if (offset > line.end)
		offset = line.end;
	return _LineLeft(line) + const_cast<BTextView*>(this)->StringWidth(fText.c_str() + line.start, offset - line.start);
}

// Finds the character boundary nearest to x within the line by walking it from the left; on a tie
// the earlier one wins. With characters 10 wide starting at 0, x = 14 gives the first boundary and
// x = 16 the second.
int32 BTextView::_OffsetInLine(const Line& line, float x) const
{
	int32 best = line.start;
	float bestDistance = fabsf(x - _LineLeft(line));
	int32 end = line.end;
	// A wrapped line's trailing space belongs to it, but the caret goes before the break.
	bool wrapped = end < static_cast<int32>(fText.size()) && fText[end] != '\n';
	int32 offset = line.start;
	while (offset < end) {
		offset = _NextChar(offset);
		// The end of a wrapped line is also the start of the next, where LineAt() would place the
		// caret, so it is not offered here.
		if (wrapped && offset == end)
			break;
		float distance = fabsf(x - _XAt(line, offset));
		if (distance < bestDistance) {
			best = offset;
			bestDistance = distance;
		} else if (_XAt(line, offset) > x) {
			break;
		}
	}
	return best;
}

// #pragma mark - drawing

void BTextView::Draw(BRect updateRect)
{
	const char* text = fText.c_str();
	// The strong highlight and the caret appear only while the view has the focus in an active
	// window; otherwise the selection is drawn grey.
	bool focused = IsFocus() && Window() != NULL && Window()->IsActive();
	rgb_color highlight = focused ? make_color(176, 200, 240) : make_color(212, 212, 212);
	for (size_t i = 0; i < fLines.size(); i++) {
		const Line& line = fLines[i];
		if (line.top > updateRect.bottom || line.top + fLineHeight < updateRect.top)
			continue;
		float left = _LineLeft(line);
		if (fSelStart < fSelEnd && fSelectable) {
			int32 s = max_c(fSelStart, line.start);
			// Reaching to the next line's start brings the newline into the range, so a selected
			// newline can be made visible.
			int32 lineLimit = i + 1 < fLines.size() ? fLines[i + 1].start : static_cast<int32>(fText.size());
			int32 e = min_c(fSelEnd, lineLimit);
			if (s < e || (s == e && fSelStart < line.start && fSelEnd > line.end)) {
				float x1 = _XAt(line, s);
				// A selected newline shows as a strip 4 pixels wide after the text. With all of
				// "ab\ncd" selected, e is 3 on the first line while its end is 2, so the highlight
				// runs 4 pixels past the "b".
				float x2 = e > line.end ? max_c(_XAt(line, line.end) + 4, x1 + 4) : _XAt(line, e);
				SetHighColor(highlight);
				FillRect(BRect(x1, line.top, x2 - 1, line.top + fLineHeight - 1));
			}
		}
		SetHighColor(fTextColor);
		SetLowColor(ViewColor());
		// Drawing over, not copying, keeps the highlight visible behind the glyphs.
		SetDrawingMode(B_OP_OVER);
		if (line.end > line.start)
			DrawString(text + line.start, line.end - line.start, BPoint(left, line.top + fAscent));
		SetDrawingMode(B_OP_COPY);
	}
	if (focused && fEditable && fSelStart == fSelEnd) {
		BPoint caret = PointAt(fSelStart);
		SetHighColor(fTextColor);
		StrokeLine(BPoint(caret.x, caret.y), BPoint(caret.x, caret.y + fLineHeight - 1));
	}
}

// Redraws the whole view, not just the selected lines, so the old selection is erased along with
// drawing the new one.
void BTextView::_InvalidateSelection()
{
	Invalidate();
}

// The text rect does not follow the view's size here, so the line breaks stay; only the scroll
// ranges depend on the new bounds. Rewrapping to a new width takes a SetTextRect().
void BTextView::FrameResized(float width, float height)
{
	_UpdateScrollBars();
	BView::FrameResized(width, height);
}

void BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
	_Layout();
	_UpdateScrollBars();
}

// The border of an enclosing scroll view lights up only if that view scrolls this one.
void BTextView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	if (BScrollView* scroll = dynamic_cast<BScrollView*>(Parent())) {
		if (scroll->Target() == this)
			scroll->SetBorderHighlighted(focus);
	}
	Invalidate();
}

void BTextView::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	if (IsFocus())
		Invalidate();
}

// #pragma mark - editing

void BTextView::InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs)
{
	// The one place where text enters fText, for typing, pasting, undo and SetText() alike. It
	// does not look at fEditable; callers acting for the user check that first.
	if (text == NULL || length <= 0)
		return;
	int32 size = static_cast<int32>(fText.size());
	if (offset < 0)
		offset = 0;
	if (offset > size)
		offset = size;
	// Added in 64 bits, as the sum of two int32 sizes could overflow.
	if (static_cast<int64>(size) + length > fMaxBytes) {
		length = fMaxBytes - size;
		// Looks at the first byte to be dropped: if it continues a character, the cut moves back
		// to that character's start. With room for two bytes, "a" followed by C3 A9 is cut to "a"
		// alone.
		while (length > 0 && IsContinuation(text[length]))
			length--;
		if (length <= 0)
			return;
	}
	fText.insert(static_cast<size_t>(offset), text, static_cast<size_t>(length));
	// A position at the insertion point moves too, so a caret there ends up behind the new text. A
	// selection from 2 to 5 becomes 5 to 8 when three bytes go in at 2, but 2 to 8 when they go in
	// at 3.
	if (fSelStart >= offset)
		fSelStart += length;
	if (fSelEnd >= offset)
		fSelEnd += length;
	if (fAnchor >= offset)
		fAnchor += length;
	_Layout();
	_UpdateScrollBars();
	Invalidate();
}

// The counterpart of InsertText(): the one place where bytes leave fText. Offsets are clamped to
// the text, and a reversed range deletes nothing.
void BTextView::DeleteText(int32 fromOffset, int32 toOffset)
{
	int32 size = static_cast<int32>(fText.size());
	fromOffset = max_c(0, min_c(fromOffset, size));
	toOffset = max_c(fromOffset, min_c(toOffset, size));
	if (toOffset == fromOffset)
		return;
	fText.erase(static_cast<size_t>(fromOffset), static_cast<size_t>(toOffset - fromOffset));
	// Positions behind the gap move back by its length and those inside fall to its start. After
	// deleting 3 to 7, 9 becomes 5, 5 becomes 3 and 2 stays.
	auto adjust = [fromOffset, toOffset](int32& position) {
		if (position >= toOffset)
			position -= toOffset - fromOffset;
		else if (position > fromOffset)
			position = fromOffset;
	};
	adjust(fSelStart);
	adjust(fSelEnd);
	adjust(fAnchor);
	_Layout();
	_UpdateScrollBars();
	Invalidate();
}

void BTextView::_Replace(int32 from, int32 to, const char* text, int32 length)
{
	if (to > from)
		DeleteText(from, to);
	if (text != NULL && length > 0)
		InsertText(text, length, from, NULL);
}

void BTextView::SetText(const char* text, const text_run_array* runs)
{
	SetText(text, text != NULL ? static_cast<int32>(strlen(text)) : 0, runs);
}

// Replaces everything, even in a read-only view, though the byte limit still applies. The length
// is an upper bound, as a NUL byte ends the text sooner. The caret goes to the end while the view
// scrolls back to the top.
void BTextView::SetText(const char* text, int32 length, const text_run_array* runs)
{
	// A text set by the program starts afresh: there is nothing of the user's to undo.
	fUndoValid = false;
	fLastEditTyping = false;
	fSelStart = fSelEnd = fAnchor = 0;
	DeleteText(0, TextLength());
	if (text != NULL && length > 0)
		InsertText(text, static_cast<int32>(strnlen(text, static_cast<size_t>(length))), 0, runs);
	fSelStart = fSelEnd = fAnchor = TextLength();
	fCaretX = -1;
	if (Window() != NULL)
		ScrollTo(BPoint(0, 0));
	Invalidate();
}

// Inserts in front of the selection without replacing it; the selection keeps its text and moves
// behind what was inserted.
void BTextView::Insert(const char* text, const text_run_array* runs)
{
	if (text != NULL)
		Insert(fSelStart, text, static_cast<int32>(strlen(text)), runs);
}

void BTextView::Insert(const char* text, int32 length, const text_run_array* runs)
{
	if (text != NULL)
		Insert(fSelStart, text, static_cast<int32>(strnlen(text, static_cast<size_t>(length))), runs);
}

void BTextView::Insert(int32 offset, const char* text, int32 length, const text_run_array* runs)
{
	if (text == NULL || length <= 0)
		return;
	InsertText(text, length, offset, runs);
}

void BTextView::Delete()
{
	if (fSelStart < fSelEnd)
		DeleteText(fSelStart, fSelEnd);
}

void BTextView::Delete(int32 startOffset, int32 endOffset)
{
	DeleteText(startOffset, endOffset);
}

const char* BTextView::Text() const
{
	return fText.c_str();
}

int32 BTextView::TextLength() const
{
	return static_cast<int32>(fText.size());
}

// Copies bytes, not characters. The clamped range is followed by a NUL, so a buffer of length + 1
// bytes is needed. Asking for 10 bytes at offset 4 of a six-byte text copies two.
void BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	if (buffer == NULL)
		return;
	int32 size = TextLength();
	offset = max_c(0, min_c(offset, size));
	length = max_c(0, min_c(length, size - offset));
	memcpy(buffer, fText.data() + offset, static_cast<size_t>(length));
	buffer[length] = '\0';
}

uchar BTextView::ByteAt(int32 offset) const
{
	if (offset < 0 || offset >= TextLength())
		return 0;
	return static_cast<uchar>(fText[static_cast<size_t>(offset)]);
}

int32 BTextView::CountLines() const
{
	return static_cast<int32>(fLines.size());
}

int32 BTextView::CurrentLine() const
{
	return LineAt(fSelStart);
}

// Lines count from zero; numbers out of range go to the first or last line.
void BTextView::GoToLine(int32 lineNumber)
{
	lineNumber = max_c(0, min_c(lineNumber, CountLines() - 1));
	int32 offset = fLines[static_cast<size_t>(lineNumber)].start;
	Select(offset, offset);
	ScrollToOffset(offset);
}

void BTextView::Cut(BClipboard* clipboard)
{
	// Copying comes first and also works on read-only text; only the removal needs fEditable.
	Copy(clipboard);
	if (fEditable && fSelStart < fSelEnd) {
		_RememberForUndo(kEditOther);
		Delete();
	}
}

// Must be called before the change, since it saves the text and selection as they stand. There is
// one saved state. Consecutive typing keeps the state from before its first key, so one Undo
// removes the whole run, while any other kind of edit saves anew.
void BTextView::_RememberForUndo(EditKind kind)
{
	if (!fDoesUndo)
		return;
	bool typing = kind == kEditTyping;
	if (!(typing && fLastEditTyping && fUndoValid)) {
		fUndoText = fText;
		fUndoStart = fSelStart;
		fUndoEnd = fSelEnd;
		fUndoValid = true;
	}
	fLastEditTyping = typing;
}

void BTextView::Undo(BClipboard* clipboard)
{
	if (!fDoesUndo || !fUndoValid || !fEditable)
		return;
	// The current state takes the place of the saved one, so a second Undo brings back what the
	// first removed. The saved text has to be copied out before it is overwritten.
	std::string restore = fUndoText;
	int32 start = fUndoStart, end = fUndoEnd;
	fUndoText = fText;
	fUndoStart = fSelStart;
	fUndoEnd = fSelEnd;
	fLastEditTyping = false;
	// Through the hooks, so that those who watch every change (a text control) hear of it.
	DeleteText(0, TextLength());
	InsertText(restore.c_str(), static_cast<int32>(restore.size()), 0, NULL);
	Select(start, end);
	fAnchor = start;
	ScrollToSelection();
}

void BTextView::SetDoesUndo(bool undo)
{
	fDoesUndo = undo;
	// Turning undo off drops the saved state, so turning it on again cannot bring back text from
	// before.
	if (!undo)
		fUndoValid = false;
}

bool BTextView::DoesUndo() const
{
	return fDoesUndo;
}

void BTextView::Copy(BClipboard* clipboard)
{
	// With nothing selected the clipboard keeps what it holds.
	if (fSelStart < fSelEnd)
		clipboard_text::Set(fText.substr(static_cast<size_t>(fSelStart), static_cast<size_t>(fSelEnd - fSelStart)));
}

void BTextView::Paste(BClipboard* clipboard)
{
	if (!fEditable)
		return;
	std::string text = clipboard_text::Get();
	if (fSingleLine) {
		// One line takes the first line of what was copied.
		size_t newline = text.find_first_of("\r\n");
		if (newline != std::string::npos)
			text.resize(newline);
	}
	// Passed as kEditOther, a paste is an undo step of its own. If nothing is left to paste,
	// _TypeText() returns before touching the selection.
	_TypeText(text.c_str(), static_cast<int32>(text.size()), kEditOther);
}

void BTextView::Clear()
{
	if (fEditable)
		Delete();
}

bool BTextView::AcceptsPaste(BClipboard* clipboard)
{
	return fEditable;
}

void BTextView::_TypeText(const char* text, int32 length, EditKind kind)
{
	if (!fEditable || length <= 0)
		return;
	// Typing groups with the typing before it; typing over a selection starts a group that goes on.
	bool replacing = fSelStart != fSelEnd;
	// A selection to be replaced must be in the saved state, so kEditOther forces a new one. The
	// flag set afterwards lets the following keys join it, and one Undo restores the selected
	// text.
	_RememberForUndo(replacing || kind != kEditTyping ? kEditOther : kEditTyping);
	if (replacing && kind == kEditTyping)
		fLastEditTyping = true;
	// Deleting first also frees room under the byte limit. With "ell" selected in "hello", typing
	// "x" deletes to "ho" with the caret at 1, and InsertText() then moves the caret to 2 in
	// "hxo".
	int32 at = fSelStart;
	_Replace(fSelStart, fSelEnd, NULL, 0);
	fSelStart = fSelEnd = fAnchor = at;
	InsertText(text, length, at, NULL);
	fCaretX = -1;
	ScrollToSelection();
}

// #pragma mark - selection

void BTextView::Select(int32 startOffset, int32 endOffset)
{
	int32 size = TextLength();
	startOffset = max_c(0, min_c(startOffset, size));
	// A reversed range collapses to its start.
	endOffset = max_c(startOffset, min_c(endOffset, size));
	// Widens the range to whole characters, the start backwards and the end forwards. An empty
	// range inside a two-byte character therefore selects that character.
	while (startOffset > 0 && IsContinuation(fText[static_cast<size_t>(startOffset)]))
		startOffset--;
	while (endOffset < size && IsContinuation(fText[static_cast<size_t>(endOffset)]))
		endOffset++;
	if (startOffset == fSelStart && endOffset == fSelEnd)
		return;
	fSelStart = startOffset;
	fSelEnd = endOffset;
	fAnchor = startOffset;
	_InvalidateSelection();
}

void BTextView::SelectAll()
{
	Select(0, TextLength());
}

void BTextView::GetSelection(int32* startOffset, int32* endOffset) const
{
	if (startOffset != NULL)
		*startOffset = fSelStart;
	if (endOffset != NULL)
		*endOffset = fSelEnd;
}

// Extending spans from the anchor to the new offset, whichever comes first: with the anchor at 5,
// moving to 2 selects 2 to 5, and moving on to 8 selects 5 to 8. The remembered column is left to
// the caller.
void BTextView::_MoveCaret(int32 offset, bool extend)
{
	offset = max_c(0, min_c(offset, TextLength()));
	if (extend) {
		fSelStart = min_c(fAnchor, offset);
		fSelEnd = max_c(fAnchor, offset);
	} else {
		fSelStart = fSelEnd = fAnchor = offset;
	}
	Invalidate();
	ScrollToOffset(offset);
}

int32 BTextView::_PreviousChar(int32 offset) const
{
	if (offset <= 0)
		return 0;
	offset--;
	while (offset > 0 && IsContinuation(fText[static_cast<size_t>(offset)]))
		offset--;
	return offset;
}

int32 BTextView::_NextChar(int32 offset) const
{
	int32 size = TextLength();
	if (offset >= size)
		return size;
	offset++;
	while (offset < size && IsContinuation(fText[static_cast<size_t>(offset)]))
		offset++;
	return offset;
}

// Skips separators first, then the word before them. In "foo, bar" offset 5 goes back over the
// space and comma to 3 and on to 0.
int32 BTextView::_WordStart(int32 offset) const
{
	while (offset > 0 && !IsWordChar(fText[static_cast<size_t>(offset - 1)]))
		offset--;
	while (offset > 0 && IsWordChar(fText[static_cast<size_t>(offset - 1)]))
		offset--;
	return offset;
}

// Mirror image of _WordStart(): from offset 3 in "foo, bar" it passes the comma and space, then
// runs to the word's end at 8.
int32 BTextView::_WordEnd(int32 offset) const
{
	int32 size = TextLength();
	while (offset < size && !IsWordChar(fText[static_cast<size_t>(offset)]))
		offset++;
	while (offset < size && IsWordChar(fText[static_cast<size_t>(offset)]))
		offset++;
	return offset;
}

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	if (font != NULL)
		SetFont(font, mode);
	if (color != NULL)
		fTextColor = *color;
	// Line widths and heights are stored, so a new font makes the whole table out of date.
	_Layout();
	_UpdateScrollBars();
	Invalidate();
}

// One font and colour hold for the whole text, so everything is reported as uniform.
void BTextView::GetFontAndColor(BFont* font, uint32* sameProperties, rgb_color* color, bool* sameColor)
{
	if (font != NULL)
		GetFont(font);
	if (sameProperties != NULL)
		*sameProperties = B_FONT_ALL;
	if (color != NULL)
		*color = fTextColor;
	if (sameColor != NULL)
		*sameColor = true;
}

// #pragma mark - geometry

int32 BTextView::OffsetAt(BPoint point) const
{
	if (fLines.empty())
		return 0;
	int32 line = LineAt(point);
	return _OffsetInLine(fLines[static_cast<size_t>(line)], point.x);
}

int32 BTextView::OffsetAt(int32 line) const
{
	if (line < 0)
		return 0;
	if (line >= CountLines())
		return TextLength();
	return fLines[static_cast<size_t>(line)].start;
}

// The y coordinate is the top of the line, not its baseline.
BPoint BTextView::PointAt(int32 offset, float* height) const
{
	if (height != NULL)
		*height = fLineHeight;
	if (fLines.empty())
		return fTextRect.LeftTop();
	const Line& line = fLines[static_cast<size_t>(LineAt(offset))];
	return BPoint(_XAt(line, offset), line.top);
}

int32 BTextView::LineAt(int32 offset) const
{
	int32 result = 0;
	for (size_t i = 0; i < fLines.size(); i++) {
		if (fLines[i].start <= offset)
			result = static_cast<int32>(i);
		else
			break;
	}
	// The caret at a wrapped line's end is shown at the start of the next line, unless the text ends there.
	return result;
}

int32 BTextView::LineAt(BPoint point) const
{
	if (fLines.empty())
		return 0;
	int32 line = static_cast<int32>(floorf((point.y - fTextRect.top) / fLineHeight));
	return max_c(0, min_c(line, CountLines() - 1));
}

float BTextView::LineWidth(int32 lineNumber) const
{
	if (lineNumber < 0 || lineNumber >= CountLines())
		return 0;
	return fLines[static_cast<size_t>(lineNumber)].width;
}

float BTextView::LineHeight(int32 lineNumber) const
{
	return fLineHeight;
}

float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	startLine = max_c(0, startLine);
	endLine = min_c(endLine, CountLines() - 1);
	if (endLine < startLine)
		return 0;
	return (endLine - startLine + 1) * fLineHeight;
}

void BTextView::ScrollToOffset(int32 offset)
{
	if (Window() == NULL)
		return;
	BRect bounds = Bounds();
	BPoint point = PointAt(offset);
	// Starts from the current position and moves only as far as needed. A line above the view is
	// brought to its top, one below to its bottom, each with the text rect's inset beside it.
	BPoint origin = bounds.LeftTop();
	if (point.y < bounds.top)
		origin.y = point.y - fTextRect.top > 0 ? point.y - fTextRect.top : 0;
	else if (point.y + fLineHeight > bounds.bottom + 1)
		origin.y = point.y + fLineHeight + fTextRect.top - bounds.Height() - 1;
	float margin = fSingleLine ? 12 : 4;
	if (point.x < bounds.left + (bounds.left > 0 ? margin : 0))
		origin.x = max_c(0.0f, point.x - margin);
	else if (point.x > bounds.right - 2)
		origin.x = point.x - bounds.Width() + margin;
	if (fSingleLine) {
		// Never leave empty room at the right end when the text could fill it.
		float textRight = fLines.empty() ? 0 : _LineLeft(fLines[0]) + fLines[0].width + 2;
		// Matters after deletions: if the text ends at 120 in a view 100 wide scrolled to 50, the
		// origin is pulled back to 20.
		if (origin.x > 0 && textRight - origin.x < bounds.Width())
			origin.x = max_c(0.0f, textRight - bounds.Width());
		origin.y = 0;
	}
	origin.x = floorf(origin.x);
	origin.y = floorf(max_c(0.0f, origin.y));
	if (origin != bounds.LeftTop())
		ScrollTo(origin);
}

void BTextView::ScrollToSelection()
{
	// Follows the moving end of the selection, which is the start when the anchor sits at the end.
	ScrollToOffset(fSelEnd > fSelStart && fAnchor == fSelEnd ? fSelStart : fSelEnd);
}

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	_Layout();
	_UpdateScrollBars();
	Invalidate();
}

BRect BTextView::TextRect() const
{
	return fTextRect;
}

void BTextView::SetStylable(bool stylable)
{
	fStylable = stylable;
}

bool BTextView::IsStylable() const
{
	return fStylable;
}

void BTextView::SetTabWidth(float width)
{
	fTabWidth = width;
}

float BTextView::TabWidth() const
{
	return fTabWidth;
}

void BTextView::MakeSelectable(bool selectable)
{
	fSelectable = selectable;
	// The selection collapses to its end, as none may stay behind once selecting is off.
	if (!selectable)
		Select(fSelEnd, fSelEnd);
	Invalidate();
}

bool BTextView::IsSelectable() const
{
	return fSelectable;
}

void BTextView::MakeEditable(bool editable)
{
	fEditable = editable;
	Invalidate();
}

bool BTextView::IsEditable() const
{
	return fEditable;
}

void BTextView::SetWordWrap(bool wrap)
{
	fWordWrap = wrap;
	_Layout();
	_UpdateScrollBars();
	Invalidate();
}

bool BTextView::DoesWordWrap() const
{
	return fWordWrap;
}

void BTextView::SetMaxBytes(int32 max)
{
	fMaxBytes = max < 0 ? 0 : max;
	// Text already over the new limit is cut at once, back to a character boundary: "a" followed
	// by C3 A9 with a limit of 2 leaves just "a".
	if (TextLength() > fMaxBytes) {
		int32 cut = fMaxBytes;
		while (cut > 0 && IsContinuation(fText[static_cast<size_t>(cut)]))
			cut--;
		DeleteText(cut, TextLength());
	}
}

int32 BTextView::MaxBytes() const
{
	return fMaxBytes;
}

// The set is consulted in KeyDown() for keys of one byte; pasted text and text set by the program
// do not pass through it.
void BTextView::DisallowChar(uint32 character)
{
	fDisallowed.insert(character);
}

void BTextView::AllowChar(uint32 character)
{
	fDisallowed.erase(character);
}

void BTextView::SetAlignment(alignment flag)
{
	// No new layout is needed: breaks and widths do not depend on the alignment, and _LineLeft()
	// applies it when drawing.
	fAlignment = flag;
	Invalidate();
}

alignment BTextView::Alignment() const
{
	return fAlignment;
}

void BTextView::SetAutoindent(bool state)
{
	fAutoindent = state;
}

bool BTextView::DoesAutoindent() const
{
	return fAutoindent;
}

void BTextView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = Bounds().Width();
	if (height != NULL)
		*height = max_c(fLineHeight, TextHeight(0, CountLines() - 1)) + fTextRect.top * 2;
}

void BTextView::_SetSingleLine(bool single)
{
	// Wrapping is off in a single line whatever fWordWrap says, so the line breaks have to be
	// worked out again.
	fSingleLine = single;
	_Layout();
	Invalidate();
}

// #pragma mark - input

uint32 BTextView::_Modifiers() const
{
	// Taken from the message the window is handling now, so it only tells something during event
	// handling; without a message no modifier counts as held.
	BMessage* current = Window() != NULL ? Window()->CurrentMessage() : NULL;
	int32 modifiers = 0;
	if (current != NULL)
		current->FindInt32("modifiers", &modifiers);
	return static_cast<uint32>(modifiers);
}

// Tries shortcuts first, then editing and movement keys, and types what is left. Keys this view
// has no use for go to BView::KeyDown().
void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes <= 0)
		return;
	uint32 modifiers = _Modifiers();
	bool shift = (modifiers & B_SHIFT_KEY) != 0;
	bool command = (modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0;
	uint8 key = static_cast<uint8>(bytes[0]);

	// Arrows, Home and End are let through because the command key gives them a meaning of their
	// own below: moving by words or to the ends of the text.
	if (command && numBytes == 1 && key != B_LEFT_ARROW && key != B_RIGHT_ARROW && key != B_HOME && key != B_END) {
		// Setting this bit folds capitals to small letters: 'A' is 0x41 and becomes 0x61, 'a'.
		switch (key | 0x20) {
			case 'a':
				if (fSelectable)
					SelectAll();
				return;
			case 'c':
				Copy(NULL);
				return;
			case 'x':
				Cut(NULL);
				ScrollToSelection();
				return;
			case 'v':
				Paste(NULL);
				return;
			case 'z':
				Undo(NULL);
				return;
			default:
				BView::KeyDown(bytes, numBytes);
				return;
		}
	}

	switch (key) {
		case B_BACKSPACE:
			if (!fEditable)
				break;
			// Saved only if something will be deleted, so Backspace at the start of the text does
			// not displace a useful undo state.
			if (fSelStart < fSelEnd || fSelStart > 0)
				_RememberForUndo(kEditOther);
			if (fSelStart < fSelEnd)
				DeleteText(fSelStart, fSelEnd);
			else if (fSelStart > 0)
				DeleteText(command ? _WordStart(fSelStart) : _PreviousChar(fSelStart), fSelStart);
			fAnchor = fSelStart;
			fCaretX = -1;
			ScrollToSelection();
			return;
		case B_DELETE:
			if (!fEditable)
				break;
			if (fSelStart < fSelEnd || fSelEnd < TextLength())
				_RememberForUndo(kEditOther);
			if (fSelStart < fSelEnd)
				DeleteText(fSelStart, fSelEnd);
			else if (fSelEnd < TextLength())
				DeleteText(fSelStart, command ? _WordEnd(fSelStart) : _NextChar(fSelStart));
			fAnchor = fSelStart;
			fCaretX = -1;
			ScrollToSelection();
			return;
		case B_LEFT_ARROW: {
			// The caret is the end away from the anchor; with nothing selected both are the same
			// place.
			int32 caret = fAnchor == fSelStart ? fSelEnd : fSelStart;
			// Without Shift, an arrow first collapses a selection to its edge on that side and
			// goes no further.
			if (!shift && fSelStart < fSelEnd)
				_MoveCaret(fSelStart, false);
			else
				_MoveCaret(command ? _WordStart(caret) : _PreviousChar(caret), shift);
			fCaretX = -1;
			return;
		}
		case B_RIGHT_ARROW: {
			int32 caret = fAnchor == fSelStart ? fSelEnd : fSelStart;
			if (!shift && fSelStart < fSelEnd)
				_MoveCaret(fSelEnd, false);
			else
				_MoveCaret(command ? _WordEnd(caret) : _NextChar(caret), shift);
			fCaretX = -1;
			return;
		}
		case B_UP_ARROW:
		case B_DOWN_ARROW:
		case B_PAGE_UP:
		case B_PAGE_DOWN: {
			if (fSingleLine) {
				BView::KeyDown(bytes, numBytes);
				return;
			}
			int32 caret = fAnchor == fSelStart ? fSelEnd : fSelStart;
			int32 line = LineAt(caret);
			// The column is taken once and kept through a run of vertical moves, so passing a
			// short line does not lose it: a caret at x = 200 returns there on the next long line.
			if (fCaretX < 0)
				fCaretX = PointAt(caret).x;
			// A page is one line less than fits, but at least one: 100 pixels at 14 per line hold
			// seven, so it moves six.
			int32 page = max_c(1, static_cast<int32>((Bounds().Height() + 1) / fLineHeight) - 1);
			int32 delta = key == B_UP_ARROW ? -1 : key == B_DOWN_ARROW ? 1 : key == B_PAGE_UP ? -page : page;
			int32 target = line + delta;
			int32 offset;
			if (target < 0)
				offset = 0;
			else if (target >= CountLines())
				offset = TextLength();
			else
				offset = _OffsetInLine(fLines[static_cast<size_t>(target)], fCaretX);
			float keep = fCaretX;
			_MoveCaret(offset, shift);
			fCaretX = keep;
			return;
		}
		case B_HOME:
		case B_END: {
			int32 caret = fAnchor == fSelStart ? fSelEnd : fSelStart;
			int32 offset;
			if (command || fSingleLine) {
				offset = key == B_HOME ? 0 : TextLength();
			} else {
				const Line& line = fLines[static_cast<size_t>(LineAt(caret))];
				offset = key == B_HOME ? line.start : line.end;
				// A wrapped line's end is drawn on the next line, so End stops one character
				// short. On a line from 0 to 10 that wraps, it goes to 9 if the last character is
				// one byte.
				if (key == B_END && line.end > line.start && line.end < TextLength() && fText[line.end] != '\n')
					offset = _PreviousChar(line.end);
			}
			_MoveCaret(offset, shift);
			fCaretX = -1;
			return;
		}
		case B_ENTER:
			if (fSingleLine || !fEditable) {
				BView::KeyDown(bytes, numBytes);
				return;
			}
			if (fAutoindent) {
				const Line& line = fLines[static_cast<size_t>(LineAt(fSelStart))];
				// Copies the blanks at the line's start, but only those before the caret. The
				// string is complete before _TypeText() runs, since that rebuilds fLines and ends
				// the life of the reference.
				int32 end = line.start;
				while (end < fSelStart && (fText[end] == ' ' || fText[end] == '\t'))
					end++;
				std::string insert = "\n" + fText.substr(line.start, end - line.start);
				_TypeText(insert.c_str(), static_cast<int32>(insert.size()));
			} else {
				_TypeText("\n", 1);
			}
			return;
		case B_TAB:
			if (fSingleLine || !fEditable) {
				BView::KeyDown(bytes, numBytes);
				return;
			}
			_TypeText("\t", 1);
			return;
		case B_ESCAPE:
		case B_FUNCTION_KEY:
			BView::KeyDown(bytes, numBytes);
			return;
		default:
			break;
	}
	// Catches the remaining control characters, and also Backspace and Delete in a read-only view,
	// which left the switch above.
	if (key < 0x20 || key == B_DELETE) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	if (!fEditable)
		return;
	uint32 character = key;
	if (numBytes == 1 && fDisallowed.count(character) != 0)
		return;
	_TypeText(bytes, numBytes);
}

void BTextView::MouseDown(BPoint where)
{
	if (!IsFocus() && (fEditable || fSelectable))
		MakeFocus(true);
	if (!fSelectable)
		return;
	BMessage* current = Window() != NULL ? Window()->CurrentMessage() : NULL;
	int32 clicks = current != NULL ? current->GetInt32("clicks", 1) : 1;
	int32 offset = OffsetAt(where);
	// A double click selects the word around the offset: offset 5 in "foo bar" gives 4 to 7. The
	// anchor goes to its start, so dragging on extends from there.
	if (clicks == 2) {
		int32 start = offset, end = offset;
		while (start > 0 && IsWordChar(fText[static_cast<size_t>(start - 1)]))
			start--;
		while (end < TextLength() && IsWordChar(fText[static_cast<size_t>(end)]))
			end++;
		fSelStart = fAnchor = start;
		fSelEnd = end;
	} else if (clicks >= 3) {
		// A third click takes the line as displayed, without its newline; in a wrapped paragraph
		// that is one row.
		const Line& line = fLines[static_cast<size_t>(LineAt(offset))];
		fSelStart = fAnchor = line.start;
		fSelEnd = line.end;
	} else if ((_Modifiers() & B_SHIFT_KEY) != 0) {
		fSelStart = min_c(fAnchor, offset);
		fSelEnd = max_c(fAnchor, offset);
	} else {
		fSelStart = fSelEnd = fAnchor = offset;
	}
	fCaretX = -1;
	fTracking = true;
	// Keeps pointer events coming when the mouse leaves the view with the button down, so a drag
	// can go on outside and MouseUp() still ends it.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	Invalidate();
}

void BTextView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!fTracking)
		return;
	int32 offset = OffsetAt(where);
	int32 start = min_c(fAnchor, offset), end = max_c(fAnchor, offset);
	if (start != fSelStart || end != fSelEnd) {
		fSelStart = start;
		fSelEnd = end;
		Invalidate();
	}
	// The offset under a pointer beyond the edge may lie out of sight, so this makes the view
	// scroll along with the drag.
	ScrollToOffset(offset);
}

void BTextView::MouseUp(BPoint where)
{
	fTracking = false;
}

void BTextView::MessageReceived(BMessage* message)
{
	// Edit commands arriving as messages run the same methods as the keyboard shortcuts, with the
	// same checks for read-only text.
	switch (message->what) {
		case B_CUT:
			Cut(NULL);
			break;
		case B_COPY:
			Copy(NULL);
			break;
		case B_PASTE:
			Paste(NULL);
			break;
		case B_UNDO:
			Undo(NULL);
			break;
		case B_SELECT_ALL:
			if (fSelectable)
				SelectAll();
			break;
		default:
			BView::MessageReceived(message);
	}
}
