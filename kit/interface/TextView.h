// An editable, selectable text in one font and colour: caret, selection by mouse and keys, the clipboard
// (Ctrl-X/C/V/A and B_CUT/B_COPY/B_PASTE/B_SELECT_ALL), word wrap inside the text rectangle, and scrolling to
// the caret with the scroll bars that target it. Every change of the text goes through the InsertText and
// DeleteText hooks. Text is UTF-8; offsets are byte offsets that the view keeps on character boundaries.
// Lives on its window's thread.
#ifndef _TEXT_VIEW_H
#define _TEXT_VIEW_H

#include <Font.h>
#include <View.h>

#include <set>
#include <string>
#include <vector>

class BClipboard;
class BMessage;

struct text_run {
	int32 offset;
	BFont font;
	rgb_color color;
};

struct text_run_array {
	int32 count;
	text_run runs[1];
};

class BTextView : public BView {
public:
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
	BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
		const rgb_color* initialColor, uint32 resizingMode, uint32 flags);
	virtual ~BTextView();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MakeFocus(bool focus = true);
	virtual void WindowActivated(bool active);
	virtual void AttachedToWindow();
	virtual void MessageReceived(BMessage* message);

	void SetText(const char* text, const text_run_array* runs = NULL);
	void SetText(const char* text, int32 length, const text_run_array* runs = NULL);
	void Insert(const char* text, const text_run_array* runs = NULL);
	void Insert(const char* text, int32 length, const text_run_array* runs = NULL);
	void Insert(int32 offset, const char* text, int32 length, const text_run_array* runs = NULL);
	void Delete();
	void Delete(int32 startOffset, int32 endOffset);

	const char* Text() const;
	int32 TextLength() const;
	void GetText(int32 offset, int32 length, char* buffer) const;
	uchar ByteAt(int32 offset) const;
	int32 CountLines() const;
	int32 CurrentLine() const;
	void GoToLine(int32 lineNumber);

	virtual void Cut(BClipboard* clipboard);
	virtual void Copy(BClipboard* clipboard);
	virtual void Paste(BClipboard* clipboard);
	void Clear();
	virtual bool AcceptsPaste(BClipboard* clipboard);

	virtual void Select(int32 startOffset, int32 endOffset);
	void SelectAll();
	void GetSelection(int32* startOffset, int32* endOffset) const;

	void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL, const rgb_color* color = NULL);
	void GetFontAndColor(BFont* font, uint32* sameProperties, rgb_color* color = NULL, bool* sameColor = NULL);

	int32 OffsetAt(BPoint point) const;
	int32 OffsetAt(int32 line) const;
	BPoint PointAt(int32 offset, float* height = NULL) const;
	int32 LineAt(int32 offset) const;
	int32 LineAt(BPoint point) const;
	float LineWidth(int32 lineNumber = 0) const;
	float LineHeight(int32 lineNumber = 0) const;
	float TextHeight(int32 startLine, int32 endLine) const;

	virtual void ScrollToOffset(int32 offset);
	void ScrollToSelection();

	void SetTextRect(BRect rect);
	BRect TextRect() const;
	void SetStylable(bool stylable);
	bool IsStylable() const;
	void SetTabWidth(float width);
	float TabWidth() const;
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const;
	void MakeEditable(bool editable = true);
	bool IsEditable() const;
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const;
	void SetMaxBytes(int32 max);
	int32 MaxBytes() const;
	void DisallowChar(uint32 character);
	void AllowChar(uint32 character);
	void SetAlignment(alignment flag);
	alignment Alignment() const;
	void SetAutoindent(bool state);
	bool DoesAutoindent() const;
	// One level of undo for the user's edits (Ctrl-Z, B_UNDO); undoing again redoes.
	void SetDoesUndo(bool undo);
	bool DoesUndo() const;
	void Undo(BClipboard* clipboard);

	virtual void GetPreferredSize(float* width, float* height);

protected:
	// The hooks every change passes through: text is inserted at offset; [fromOffset, toOffset) removed.
	virtual void InsertText(const char* text, int32 length, int32 offset, const text_run_array* runs);
	virtual void DeleteText(int32 fromOffset, int32 toOffset);

	// Kit-private: one-line mode for text controls (Enter and Tab are not inserted, no wrapping).
	void _SetSingleLine(bool single);
	bool _IsSingleLine() const { return fSingleLine; }

private:
	enum EditKind { kEditTyping, kEditOther };

	struct Line {
		int32 start;  // first byte
		int32 end;    // one past the last byte shown (a line feed is not shown)
		float top;    // in view coordinates
		float width;
	};

	void _Init(BRect textRect);
	void _Layout();
	void _UpdateScrollBars();
	void _Replace(int32 from, int32 to, const char* text, int32 length);
	void _TypeText(const char* text, int32 length, EditKind kind = kEditTyping);
	void _MoveCaret(int32 offset, bool extend);
	int32 _PreviousChar(int32 offset) const;
	int32 _NextChar(int32 offset) const;
	int32 _WordStart(int32 offset) const;
	int32 _WordEnd(int32 offset) const;
	float _LineLeft(const Line& line) const;
	float _XAt(const Line& line, int32 offset) const;
	int32 _OffsetInLine(const Line& line, float x) const;
	void _InvalidateSelection();
	uint32 _Modifiers() const;
	// Remembers the text before a user edit; consecutive typing counts as one edit.
	void _RememberForUndo(EditKind kind);

	std::string fText;
	std::vector<Line> fLines;
	BRect fTextRect;
	float fLineHeight;
	float fAscent;
	int32 fSelStart;
	int32 fSelEnd;
	int32 fAnchor;
	float fCaretX;  // remembered column for Up/Down
	bool fEditable;
	bool fSelectable;
	bool fWordWrap;
	bool fSingleLine;
	bool fStylable;
	bool fAutoindent;
	bool fTracking;
	int32 fMaxBytes;
	float fTabWidth;
	alignment fAlignment;
	rgb_color fTextColor;
	std::set<uint32> fDisallowed;
	bool fDoesUndo;
	bool fUndoValid;
	bool fLastEditTyping;
	std::string fUndoText;
	int32 fUndoStart;
	int32 fUndoEnd;
};

#endif
