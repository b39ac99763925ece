/*
 * Keeps one packed colour in step with a clickable palette and three number fields. A palette
 * press goes through _CellAt and _PaletteColor to SetValue, which refreshes the fields and
 * redraws; a field's message arrives in MessageReceived and takes the same way back. The grid
 * geometry comes from fLayout and fCellSize, so a change to either must resize the view and move
 * the fields. Setting the value from code does not invoke; only user input does.
 */
#include <ColorControl.h>

#include <Message.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include "controls/ControlLook.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <stdlib.h>

using namespace control_look;

namespace {

const uint32 kMsgComponent = '_CCC';
const float kFieldsWidth = 78;

// Takes hue in degrees below 360, saturation and lightness from 0 to 1. c is the spread between
// the strongest and weakest component, x the middle one, and m lifts all three to the wanted
// lightness. Hue 120, saturation 0.85, lightness 0.54: c = 0.782, x = 0, m = 0.149, which gives
// 38, 237, 38.
rgb_color FromHsl(float hue, float saturation, float lightness)
{
	float c = (1 - fabsf(2 * lightness - 1)) * saturation;
	float h = hue / 60;
	float x = c * (1 - fabsf(fmodf(h, 2) - 1));
	float r = 0, g = 0, b = 0;
	if (h < 1) { r = c; g = x; }
	else if (h < 2) { r = x; g = c; }
	else if (h < 3) { g = c; b = x; }
	else if (h < 4) { g = x; b = c; }
	else if (h < 5) { r = x; b = c; }
	else { r = c; b = x; }
	float m = lightness - c / 2;
	// Clamps first, so rounding errors cannot push the result out of a byte.
	auto byte = [](float v) { return static_cast<uint8>(roundf(fminf(1, fmaxf(0, v)) * 255)); };
	return make_color(byte(r + m), byte(g + m), byte(b + m));
}

int32 Pack(rgb_color color)
{
	// Shifts unsigned values, since a red of 128 or more reaches the sign bit; 255, 128, 0 packs
	// to 0xff800000, a negative int32.
	return static_cast<int32>((static_cast<uint32>(color.red) << 24) | (static_cast<uint32>(color.green) << 16)
		| (static_cast<uint32>(color.blue) << 8));
}

}

rgb_color BColorControl::_PaletteColor(int32 index)
{
	// 16 greys, then 240 colours: 30 hues at 8 lightness steps, as a grid whatever the layout.
	if (index < 0)
		index = 0;
	if (index > 255)
		index = 255;
	if (index < 16) {
		// Steps of 17 run exactly from 255 at index 0 to 0 at index 15.
		uint8 grey = static_cast<uint8>(255 - index * 17);
		return make_color(grey, grey, grey);
	}
	// Index 99 gives k = 83, so hue 10 (120 degrees) and step 3 (lightness 0.54).
	int32 k = index - 16;
	int32 hue = k / 8;
	int32 step = k % 8;
	static const float kLightness[8] = {0.88f, 0.78f, 0.66f, 0.54f, 0.45f, 0.36f, 0.27f, 0.18f};
	return FromHsl(hue * 12.0f, 0.85f, kLightness[step]);
}

BColorControl::BColorControl(BPoint start, color_control_layout layout, float cellSize, const char* name,
	BMessage* message, bool useOffscreen)
	: BControl(BRect(start.x, start.y, start.x + 10, start.y + 10), name, NULL, message,
		  B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE_JUMP),
	  fLayout(layout), fCellSize(cellSize < 4 ? 4 : cellSize), fTracking(false), fValueAtPress(0)
{
	const char* labels[3] = {"Red", "Green", "Blue"};
	for (int i = 0; i < 3; i++) {
		// The component number tells MessageReceived which field was edited.
		BMessage* changed = new BMessage(kMsgComponent);
		changed->AddInt32("component", i);
		fFields[i] = new BTextControl(BRect(0, 0, kFieldsWidth, 20), NULL, labels[i], "0", changed);
		fFields[i]->SetDivider(38);
		BTextView* text = fFields[i]->TextView();
		// Three digits still allow 999; MessageReceived limits the number to 255.
		text->SetMaxBytes(3);
		for (uint32 c = 0; c < 256; c++) {
			if (c < '0' || c > '9')
				text->DisallowChar(c);
		}
		AddChild(fFields[i]);
	}
	ResizeToPreferred();
	_LayoutFields();
	SetValueNoUpdate(0);
	_UpdateFields();
}

BColorControl::~BColorControl()
{
}

BRect BColorControl::_PaletteFrame() const
{
	// The layout's enum value is its column count. B_CELLS_32x8 with cells of 8 gives 8 rows and a
	// frame of 0, 0, 257, 65, which includes a one-pixel border on each side.
	int32 columns = fLayout;
	int32 rows = 256 / columns;
	return BRect(0, 0, columns * fCellSize + 1, rows * fCellSize + 1);
}

void BColorControl::_LayoutFields()
{
	BRect palette = _PaletteFrame();
	float x = palette.right + 8;
	for (int i = 0; i < 3; i++) {
		fFields[i]->MoveTo(x, i * 23);
		fFields[i]->ResizeTo(kFieldsWidth, 21);
	}
}

void BColorControl::_UpdateFields()
{
	rgb_color color = ValueAsColor();
	uint8 parts[3] = {color.red, color.green, color.blue};
	for (int i = 0; i < 3; i++) {
		char text[8];
		snprintf(text, sizeof(text), "%u", parts[i]);
		if (strcmp(fFields[i]->Text(), text) != 0)
			fFields[i]->SetText(text);
	}
}

void BColorControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// Labels take what the font needs; the fields keep room for three digits.
	float labels = 0;
	for (int i = 0; i < 3; i++)
		labels = max_c(labels, fFields[i]->StringWidth(fFields[i]->Label()));
	// A second pass, because the widest label must be known before all three fields can share one
	// divider.
	for (int i = 0; i < 3; i++)
		fFields[i]->SetDivider(ceilf(labels) + 6);
	// Sends the fields' messages to MessageReceived of this control.
	for (int i = 0; i < 3; i++)
		fFields[i]->SetTarget(this);
}

void BColorControl::Draw(BRect updateRect)
{
	BRect palette = _PaletteFrame();
	bool enabled = IsEnabled();
	SetHighColor(kDarkShadow);
	StrokeRect(palette);
	int32 columns = fLayout;
	int32 rows = 256 / columns;
	// Stays -1 when no painted cell has the exact colour, as with most typed colours; then no cell
	// is marked.
	int32 current = -1;
	rgb_color value = ValueAsColor();
	for (int32 row = 0; row < rows; row++) {
		for (int32 column = 0; column < columns; column++) {
			int32 index = row * columns + column;
			// Lay the palette out in columns for wide layouts so that each hue stays one column.
			int32 colorIndex = columns >= rows ? column * rows + row : index;
			// colorIndex must follow the same mapping as _CellAt, or a click would pick another
			// colour than the one shown. In a 32x8 layout, column 2 and row 3 show colour 2 * 8 +
			// 3 = 19.
			rgb_color color = _PaletteColor(colorIndex);
			// Averaging with 216 fades the palette: 0 becomes 108 and 255 becomes 235.
			if (!enabled)
				color = make_color((color.red + 216) / 2, (color.green + 216) / 2, (color.blue + 216) / 2);
			BRect cell(1 + column * fCellSize, 1 + row * fCellSize, column * fCellSize + fCellSize,
				row * fCellSize + fCellSize);
			if (!cell.Intersects(updateRect))
				continue;
			SetHighColor(color);
			FillRect(cell);
			if (color.red == value.red && color.green == value.green && color.blue == value.blue)
				current = index;
		}
	}
	if (current >= 0 && enabled) {
		int32 row = current / columns, column = current % columns;
		// The black ring lies one pixel outside the cell and the white one on its edge, so the
		// mark shows on dark and light colours alike.
		BRect cell(column * fCellSize, row * fCellSize, column * fCellSize + fCellSize + 1,
			row * fCellSize + fCellSize + 1);
		SetHighColor(0, 0, 0);
		StrokeRect(cell);
		SetHighColor(255, 255, 255);
		StrokeRect(cell.InsetByCopy(1, 1));
	}
	// A swatch of the current colour under the fields.
	BRect fields = fFields[2]->Frame();
	BRect swatch(fields.left + 40, fields.bottom + 4, fields.right, min_c(palette.bottom, fields.bottom + 18));
	// A low palette leaves no room: with a bottom of 65 and a last field ending at 67, the swatch
	// would start at 71 and end at 65, so it is skipped.
	if (swatch.IsValid() && swatch.Height() > 4) {
		SetHighColor(value);
		FillRect(swatch.InsetByCopy(1, 1));
		SetHighColor(kDarkShadow);
		StrokeRect(swatch);
	}
}

// Returns a palette index for _PaletteColor, not a position in the grid, or -1 on the border and
// outside. With 32x8 cells of 8, the point 18, 26 is column 2, row 3, so 19.
int32 BColorControl::_CellAt(BPoint where) const
{
	BRect palette = _PaletteFrame();
	if (!palette.InsetByCopy(1, 1).Contains(where))
		return -1;
	int32 columns = fLayout;
	int32 rows = 256 / columns;
	int32 column = static_cast<int32>((where.x - 1) / fCellSize);
	int32 row = static_cast<int32>((where.y - 1) / fCellSize);
	if (column < 0 || column >= columns || row < 0 || row >= rows)
		return -1;
	return columns >= rows ? column * rows + row : row * columns + column;
}

void BColorControl::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	int32 cell = _CellAt(where);
	if (cell < 0)
		return;
	// Lets MouseUp compare the whole drag with its start and invoke once at most.
	fValueAtPress = Value();
	fTracking = true;
	SetValue(_PaletteColor(cell));
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BColorControl::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!fTracking)
		return;
	int32 cell = _CellAt(where);
	// Outside the cells the last colour picked stays.
	if (cell >= 0)
		SetValue(_PaletteColor(cell));
}

void BColorControl::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	fTracking = false;
	if (Value() != fValueAtPress)
		Invoke();
}

void BColorControl::MessageReceived(BMessage* message)
{
	if (message->what == kMsgComponent) {
		int32 component = message->GetInt32("component", -1);
		if (component < 0 || component > 2)
			return;
		// An empty field reads as 0.
		long part = strtol(fFields[component]->Text(), NULL, 10);
		if (part < 0)
			part = 0;
		if (part > 255)
			part = 255;
		rgb_color color = ValueAsColor();
		uint8* parts[3] = {&color.red, &color.green, &color.blue};
		*parts[component] = static_cast<uint8>(part);
		int32 old = Value();
		SetValue(color);
		// Needed although SetValue updates the fields, because it returns early on an unchanged
		// colour. Typing 999 where red is already 255 changes nothing, yet the field must go back
		// to 255.
		_UpdateFields();
		if (Value() != old)
			Invoke();
		return;
	}
	BControl::MessageReceived(message);
}

void BColorControl::SetValue(int32 colorValue)
{
	// Alpha is not carried: the low byte stays zero.
	colorValue &= static_cast<int32>(0xffffff00u);
	if (colorValue == Value())
		return;
	// Must come before _UpdateFields(), which reads the stored value.
	BControl::SetValue(colorValue);
	_UpdateFields();
	Invalidate();
}

void BColorControl::SetValue(rgb_color color)
{
	SetValue(Pack(color));
}

rgb_color BColorControl::ValueAsColor()
{
	uint32 value = static_cast<uint32>(Value());
	return make_color(static_cast<uint8>(value >> 24), static_cast<uint8>(value >> 16),
		static_cast<uint8>(value >> 8), 255);
}

void BColorControl::SetEnabled(bool enabled)
{
	BControl::SetEnabled(enabled);
	for (int i = 0; i < 3; i++)
		fFields[i]->SetEnabled(enabled);
}

void BColorControl::SetCellSize(float size)
{
	fCellSize = size < 4 ? 4 : size;
	// Both the view's size and the fields' positions follow from the palette frame, so they are
	// redone together.
	ResizeToPreferred();
	_LayoutFields();
	Invalidate();
}

float BColorControl::CellSize() const
{
	return fCellSize;
}

void BColorControl::SetLayout(color_control_layout layout)
{
	fLayout = layout;
	ResizeToPreferred();
	_LayoutFields();
	Invalidate();
}

color_control_layout BColorControl::Layout() const
{
	return fLayout;
}

void BColorControl::GetPreferredSize(float* width, float* height)
{
	BRect palette = _PaletteFrame();
	if (width != NULL)
		*width = palette.right + 8 + kFieldsWidth;
	// 67 is the bottom of the third field, which starts at 46 and is 21 high.
	if (height != NULL)
		*height = max_c(palette.bottom, 3 * 23 - 2.0f);
}

void BColorControl::ResizeToPreferred()
{
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}
