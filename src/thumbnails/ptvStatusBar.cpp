/*
 * Draws the status line, stacks it under a content view, and shortens text to a pixel width. The
 * label setters replace their string and invalidate the view, so that the next Draw shows it. The
 * stacking view places its children on attachment and again when its frame changes. Both
 * EnshortStringToFit overloads share one template and differ only in what measures the text.
 */
#include "ptvStatusBar.h"

#include <AppDefs.h>
#include <Message.h>
#include <Colors.h>
#include <Font.h>
#include <Window.h>

#include <stdlib.h>
#include <string.h>

ptvStatusBar::ptvStatusBar()
	:
	BView(BRect(0, 0, 100, 14), NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	label(NULL),
	nextLabel(NULL)
{
	SetViewColor(BeBackgroundGrey);
	SetLowColor(BeBackgroundGrey);
}

ptvStatusBar::~ptvStatusBar()
{
	free(label);
	free(nextLabel);
}

void
ptvStatusBar::SetLabel(const char* text)
{
	free(label);
	// NULL becomes an empty string, because Draw takes a NULL label as one never set and then
	// leaves out both texts.
	label = strdup(text != NULL ? text : "");
	Invalidate();
}

void
ptvStatusBar::SetNextLabel(const char* text)
{
	free(nextLabel);
	nextLabel = text != NULL ? strdup(text) : NULL;
	Invalidate();
}

void
ptvStatusBar::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	float w = bounds.Width();
	float b = bounds.bottom;
	float h = bounds.Height();

	SetHighColor(BeShadow);
	FillRect(BRect(0, 0, w, 0));
	SetHighColor(White);
	FillRect(BRect(0, 1, w, 1));
	SetHighColor(BeShadow);
	FillRect(BRect(0, b, w, b));

	if (label == NULL)
		return;
	SetHighColor(Black);
	DrawString(label, BPoint(5, h - 2));
	if (nextLabel != NULL)
		DrawString(nextLabel, BPoint(5 + StringWidth(label) + 3, h - 2));
}

ptvStatusBarView::ptvStatusBarView(BView* content, BView* statusBar)
	:
	BView(BRect(0, 0, 300, 300), NULL, B_FOLLOW_ALL_SIDES, B_FRAME_EVENTS | B_NAVIGABLE),
	content(content),
	statusBar(statusBar)
{
	AddChild(content);
	AddChild(statusBar);
}

void
ptvStatusBarView::AttachedToWindow()
{
	// A size given before the view was attached brought no FrameResized: lay out for the size we have.
	BView::AttachedToWindow();
	BRect bounds = Bounds();
	FrameResized(bounds.Width(), bounds.Height());
}

void
ptvStatusBarView::FrameResized(float width, float height)
{
	content->MoveTo(0, 0);
	content->ResizeTo(width + 1, height - 13);
	// At height 300 the bar runs from 287 to 300, flush with the lower edge.
	statusBar->MoveTo(0, height - 13);
	statusBar->ResizeTo(width, 13);
}

void
ptvStatusBarView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_KEY_DOWN:
		case B_MOUSE_DOWN:
			if (Window() != NULL)
				Window()->PostMessage(message);
			break;
		default:
			BView::MessageReceived(message);
	}
}

namespace {

// Removes the last UTF-8 character of text (never half of one).
void
RemoveLastCharacter(char* text)
{
	size_t length = strlen(text);
	if (length == 0)
		return;
	size_t end = length - 1;
	// Bytes of the form 10xxxxxx continue a character: with 61 C3 A9 the loop steps from A9 back
	// to C3, and the cut leaves 61.
	while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
		end--;
	text[end] = '\0';
}

template<typename Measure>
void
Shorten(const char* src, char* dst, float width, Measure measure)
{
	strcpy(dst, src);
	if (measure(dst) <= width)
		return;
	// With 10 pixels a character and width 100, "holiday.jpg" measures 110, the limit is 70 and
	// the result is "holiday...". A width below that of the dots empties the text and leaves just
	// "...".
	float limit = width - measure("...");
	while (dst[0] != '\0' && measure(dst) > limit)
		RemoveLastCharacter(dst);
	strcat(dst, "...");
}

}	// namespace

void
EnshortStringToFit(const char* src, char* dst, float width, BView* view)
{
	Shorten(src, dst, width, [view](const char* text) { return view->StringWidth(text); });
}

void
EnshortStringToFit(const char* src, char* dst, float width, const BFont* font)
{
	Shorten(src, dst, width, [font](const char* text) { return font->StringWidth(text); });
}
