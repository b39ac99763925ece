// A ready-made row: each column holds a text or a bitmap, drawn in the list's colours, the selection
// highlighted. CLVEasyItem::CompareItems sorts such rows by the texts of the key column, case ignored.
#ifndef _CLV_EASY_ITEM_H
#define _CLV_EASY_ITEM_H

#include <CLVListItem.h>
#include <GraphicsDefs.h>

#include <memory>
#include <string>
#include <vector>

class BBitmap;

class CLVEasyItem : public CLVListItem {
public:
	CLVEasyItem(uint32 level = 0, bool superitem = false, bool expanded = false, float minHeight = 0.0);
	virtual ~CLVEasyItem();

	void SetColumnContent(int32 column, const char* text, bool truncate = true, bool rightJustify = false);
	// With copy false the row borrows the bitmap, which must outlive it; with copy true it keeps its own copy.
	void SetColumnContent(int32 column, const BBitmap* bitmap, float horizontalOffset = 2.0, bool copy = true,
		bool rightJustify = false);
	void SetColumnUserTextContent(int32 column, bool truncate = true);

	const char* GetColumnContentText(int32 column) const;
	const BBitmap* GetColumnContentBitmap(int32 column) const;

	virtual void DrawItemColumn(BView* owner, BRect itemColumnRect, int32 columnIndex, bool complete);
	virtual void Update(BView* owner, const BFont* font);

	static int CompareItems(const CLVListItem* a, const CLVListItem* b, int32 keyColumn);

private:
	struct Cell {
		enum Kind { kEmpty, kText, kBitmap } kind = kEmpty;
		std::string text;
		bool truncate = true;
		bool rightJustify = false;
		std::unique_ptr<BBitmap> ownedBitmap;
		const BBitmap* bitmap = NULL;
		float offset = 2.0;
	};

	Cell* CellFor(int32 column);
	const Cell* CellAt(int32 column) const;

	std::vector<Cell> fCells;
	float fTextOffset;
};

#endif
