/*
 * Keeps one cell per column in fCells, grown on demand as content is set, and paints each cell as
 * text or bitmap over a solid background. The setters only change the cell: they neither redraw
 * nor remeasure the row. Update works out the row height and fTextOffset, the baseline
 * DrawItemColumn uses, so it has to run once content and font are in place and before drawing.
 * CompareItems reads the same cells through GetColumnContentText, so bitmap and empty cells count
 * as having no text.
 */
#include <CLVEasyItem.h>

#include <Bitmap.h>
#include <CLVColumn.h>
#include <CLVText.h>
#include <ColumnListView.h>
#include <Font.h>
#include <View.h>

#include <algorithm>
#include <math.h>
#include <string.h>
#include <strings.h>

namespace {

const rgb_color kSelectedBackground = {56, 117, 215, 255};
const rgb_color kSelectedText = {255, 255, 255, 255};
const rgb_color kBackground = {255, 255, 255, 255};
const rgb_color kText = {0, 0, 0, 255};

}

CLVEasyItem::CLVEasyItem(uint32 level, bool superitem, bool expanded, float minHeight)
	: CLVListItem(level, superitem, expanded, minHeight),
	  fTextOffset(0)
{
}


CLVEasyItem::~CLVEasyItem()
{
}


// Setting column 3 first leaves 0 to 2 as kEmpty cells. The pointer holds only until the next
// growth, which may move the cells.
CLVEasyItem::Cell*
CLVEasyItem::CellFor(int32 column)
{
	if (column < 0)
		return NULL;
	if (static_cast<size_t>(column) >= fCells.size())
		fCells.resize(column + 1);
	return &fCells[column];
}


const CLVEasyItem::Cell*
CLVEasyItem::CellAt(int32 column) const
{
	// Never grows fCells: a column past the end, or the -1 of the area right of the columns, gives
	// NULL.
	if (column < 0 || static_cast<size_t>(column) >= fCells.size())
		return NULL;
	return &fCells[column];
}


void
CLVEasyItem::SetColumnContent(int32 column, const char* text, bool truncate, bool rightJustify)
{
	Cell* cell = CellFor(column);
	if (cell == NULL)
		return;
	cell->kind = Cell::kText;
	cell->text = text != NULL ? text : "";
	cell->truncate = truncate;
	cell->rightJustify = rightJustify;
	// Dropping the earlier bitmap matters beyond drawing: Update and GetColumnContentBitmap look
	// at the pointer without checking kind.
	cell->ownedBitmap.reset();
	cell->bitmap = NULL;
}


void
CLVEasyItem::SetColumnContent(int32 column, const BBitmap* bitmap, float horizontalOffset, bool copy,
	bool rightJustify)
{
	Cell* cell = CellFor(column);
	if (cell == NULL)
		return;
	cell->kind = bitmap != NULL ? Cell::kBitmap : Cell::kEmpty;
	cell->text.clear();
	cell->offset = horizontalOffset;
	cell->rightJustify = rightJustify;
	cell->ownedBitmap.reset();
	cell->bitmap = bitmap;
	if (bitmap != NULL && copy) {
		cell->ownedBitmap = std::make_unique<BBitmap>(bitmap->Bounds(), bitmap->ColorSpace());
		// The raw copy needs equal buffer lengths, or memcpy would run past the end of one of
		// them.
		if (cell->ownedBitmap->InitCheck() == B_OK && cell->ownedBitmap->BitsLength() == bitmap->BitsLength())
			memcpy(cell->ownedBitmap->Bits(), bitmap->Bits(), bitmap->BitsLength());
		cell->bitmap = cell->ownedBitmap.get();
	}
}


void
CLVEasyItem::SetColumnUserTextContent(int32 column, bool truncate)
{
	Cell* cell = CellFor(column);
	if (cell != NULL)
		cell->truncate = truncate;
}


const char*
CLVEasyItem::GetColumnContentText(int32 column) const
{
	const Cell* cell = CellAt(column);
	if (cell == NULL || cell->kind != Cell::kText)
		return NULL;
	return cell->text.c_str();
}


const BBitmap*
CLVEasyItem::GetColumnContentBitmap(int32 column) const
{
	const Cell* cell = CellAt(column);
	return cell != NULL ? cell->bitmap : NULL;
}


void
CLVEasyItem::Update(BView* owner, const BFont* font)
{
	// Rows with a bitmap must be tall enough to show it whole.
	float bitmapHeight = 0;
	for (const Cell& cell : fCells) {
		// Bounds().Height() is one less than the number of pixel rows, and 4 is margin: a 16-pixel
		// icon has height 15 and asks for 20.
		if (cell.bitmap != NULL)
			bitmapHeight = std::max(bitmapHeight, cell.bitmap->Bounds().Height() + 1 + 4);
	}
	CLVListItem::Update(owner, font);
	if (bitmapHeight > Height())
		SetHeight(bitmapHeight);
	font_height metrics = {0, 0, 0};
	if (font != NULL)
		font->GetHeight(&metrics);
	float textHeight = ceilf(metrics.ascent) + ceilf(metrics.descent);
	// With height 20, ascent 10.2 and descent 2.5 the text is 11 + 3 = 14 high, so the baseline
	// lies 3 + 11 = 14 below the row's top.
	fTextOffset = floorf((Height() - textHeight) / 2) + ceilf(metrics.ascent);
}


void
CLVEasyItem::DrawItemColumn(BView* owner, BRect itemColumnRect, int32 columnIndex, bool complete)
{
	owner->SetDrawingMode(B_OP_COPY);
	// ColumnListView::Draw reads this low colour back after the call to pick a latch colour that
	// contrasts with it.
	owner->SetLowColor(IsSelected() ? kSelectedBackground : kBackground);
	owner->FillRect(itemColumnRect, B_SOLID_LOW);
	const Cell* cell = CellAt(columnIndex);
	if (cell == NULL)
		return;

	ColumnListView* list = dynamic_cast<ColumnListView*>(owner);
	CLVColumn* column = list != NULL ? list->ColumnAt(columnIndex) : NULL;
	bool rightJustify = cell->rightJustify
		|| (column != NULL && (column->Flags() & CLV_RIGHT_JUSTIFIED) != 0);

	if (cell->kind == Cell::kText) {
		float room = itemColumnRect.Width() - 8;
		std::string text = cell->truncate ? clv::TruncateToWidth(owner, cell->text.c_str(), room) : cell->text;
		float x = itemColumnRect.left + 4;
		if (rightJustify)
			x = itemColumnRect.right - 4 - owner->StringWidth(text.c_str());
		owner->SetHighColor(IsSelected() ? kSelectedText : kText);
		owner->DrawString(text.c_str(), BPoint(x, itemColumnRect.top + fTextOffset));
	} else if (cell->kind == Cell::kBitmap && cell->bitmap != NULL) {
		BRect bounds = cell->bitmap->Bounds();
		float x = rightJustify ? itemColumnRect.right - cell->offset - bounds.Width()
			: itemColumnRect.left + cell->offset;
		float y = itemColumnRect.top + floorf((itemColumnRect.Height() - bounds.Height()) / 2);
		owner->SetDrawingMode(B_OP_OVER);
		owner->DrawBitmap(cell->bitmap, BPoint(x, y));
		owner->SetDrawingMode(B_OP_COPY);
	}
}


int
CLVEasyItem::CompareItems(const CLVListItem* a, const CLVListItem* b, int32 keyColumn)
{
	const CLVEasyItem* first = dynamic_cast<const CLVEasyItem*>(a);
	const CLVEasyItem* second = dynamic_cast<const CLVEasyItem*>(b);
	const char* textA = first != NULL ? first->GetColumnContentText(keyColumn) : NULL;
	const char* textB = second != NULL ? second->GetColumnContentText(keyColumn) : NULL;
	// A row without text sorts before one with text, and two without are equal: NULL against "a"
	// gives 0 - 1 = -1.
	if (textA == NULL || textB == NULL)
		return (textA != NULL) - (textB != NULL);
	return strcasecmp(textA, textB);
}
