// A colour chooser: a palette of cells (columns x rows as the layout says) beside three fields for red,
// green and blue. Value() packs the colour as red << 24 | green << 16 | blue << 8, the low byte zero.
// Picking a cell or entering a component sets the value and invokes. Lives on its window's thread.
#ifndef _COLOR_CONTROL_H
#define _COLOR_CONTROL_H

#include <Control.h>

class BTextControl;

enum color_control_layout {
	B_CELLS_4x64 = 4,
	B_CELLS_8x32 = 8,
	B_CELLS_16x16 = 16,
	B_CELLS_32x8 = 32,
	B_CELLS_64x4 = 64
};

class BColorControl : public BControl {
public:
	BColorControl(BPoint start, color_control_layout layout, float cellSize, const char* name,
		BMessage* message = NULL, bool useOffscreen = false);
	virtual ~BColorControl();

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void AttachedToWindow();
	virtual void MessageReceived(BMessage* message);

	virtual void SetValue(int32 colorValue);
	void SetValue(rgb_color color);
	rgb_color ValueAsColor();
	virtual void SetEnabled(bool enabled);

	virtual void SetCellSize(float size);
	float CellSize() const;
	virtual void SetLayout(color_control_layout layout);
	color_control_layout Layout() const;

	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	// The colour of palette cell index (0 ... 255, row by row).
	static rgb_color _PaletteColor(int32 index);

private:
	BRect _PaletteFrame() const;
	int32 _CellAt(BPoint where) const;
	void _LayoutFields();
	void _UpdateFields();

	color_control_layout fLayout;
	float fCellSize;
	BTextControl* fFields[3];
	bool fTracking;
	int32 fValueAtPress;
};

#endif
