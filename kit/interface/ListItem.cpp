/*
 * Keeps the measurements and state flags of list rows and draws the plain text row. Update() has
 * to run with the owner's font before drawing, because it sets the height the list stacks rows by
 * and the baseline that DrawItem() places the text on. Setters here only store values; repainting
 * and repositioning are left to the list.
 */
#include <ListItem.h>

#include <Font.h>
#include <View.h>

#include "controls/ControlLook.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

using namespace control_look;

BListItem::BListItem(uint32 outlineLevel, bool expanded)
	: fTop(0), fWidth(0), fHeight(0), fLevel(outlineLevel), fSelected(false), fEnabled(true),
	  fExpanded(expanded)
{
}

BListItem::~BListItem()
{
}

float BListItem::Height() const
{
	return fHeight;
}

float BListItem::Width() const
{
	return fWidth;
}

bool BListItem::IsSelected() const
{
	return fSelected;
}

void BListItem::Select()
{
	fSelected = true;
}

void BListItem::Deselect()
{
	fSelected = false;
}

void BListItem::SetEnabled(bool enabled)
{
	fEnabled = enabled;
}

bool BListItem::IsEnabled() const
{
	return fEnabled;
}

void BListItem::SetHeight(float height)
{
	fHeight = height;
}

void BListItem::SetWidth(float width)
{
	fWidth = width;
}

void BListItem::Update(BView* owner, const BFont* font)
{
	font_height fh;
	font->GetHeight(&fh);
	SetWidth(owner->Bounds().Width());
	SetHeight(ceilf(fh.ascent + fh.descent + fh.leading));
}

bool BListItem::IsExpanded() const
{
	return fExpanded;
}

void BListItem::SetExpanded(bool expanded)
{
	fExpanded = expanded;
}

uint32 BListItem::OutlineLevel() const
{
	return fLevel;
}

// Keeps its own copy of text, freed in the destructor; NULL is allowed and gives a row without
// text.
BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
	: BListItem(outlineLevel, expanded), fText(text != NULL ? strdup(text) : NULL), fBaselineOffset(0)
{
}

BStringItem::~BStringItem()
{
	free(fText);
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	// Tracks what lies behind the text, since the low colour set from it is what glyph edges are
	// blended with.
	rgb_color background = owner->ViewColor();
	if (IsSelected()) {
		owner->SetHighColor(kSelection);
		owner->FillRect(frame);
		background = kSelection;
	} else if (complete) {
		owner->SetHighColor(background);
		owner->FillRect(frame);
	}
	if (fText == NULL)
		return;
	owner->SetLowColor(background);
	owner->SetHighColor(IsSelected() ? kSelectionText : (IsEnabled() ? kText : kDisabledText));
	// Each outline level indents by 10 pixels after a 4 pixel margin. In a frame from 0 to 199, a
	// level 2 item starts at 24 and has 199 - 24 - 2 = 173 pixels before its text is shortened.
	float left = frame.left + 4 + OutlineLevel() * 10;
	std::string shown = Truncated(owner, fText, frame.right - left - 2);
	owner->DrawString(shown.c_str(), BPoint(left, frame.top + fBaselineOffset));
}

// Replaces only the string; height, width and baseline stay as the last Update() left them.
void BStringItem::SetText(const char* text)
{
	free(fText);
	fText = text != NULL ? strdup(text) : NULL;
}

const char* BStringItem::Text() const
{
	return fText;
}

void BStringItem::Update(BView* owner, const BFont* font)
{
	font_height fh;
	font->GetHeight(&fh);
	// Two pixels above and below the text keep rows readable without wasting room.
	SetHeight(ceilf(fh.ascent + fh.descent + fh.leading) + 4);
	SetWidth(fText != NULL ? font->StringWidth(fText) + 8 : 8);
	// Skips the upper 2 pixels of padding. An ascent of 9.4, descent of 2.5 and leading of 0.6
	// give a height of 13 + 4 = 17 and a baseline at 2 + 10 = 12.
	fBaselineOffset = 2 + ceilf(fh.ascent);
}

float BStringItem::BaselineOffset() const
{
	return fBaselineOffset;
}
