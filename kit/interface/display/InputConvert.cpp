// Qt's input in the platform's terms: buttons, modifier keys, key codes, raw characters and bytes.
#include "InputConvert.h"

#include <ctype.h>

namespace input_convert {

// Maps Qt button, modifier and key values to platform constants with fixed tables and bit tests,
// keeping no state between calls. For a key event, NativeWindow calls Modifiers() for the mask and
// Convert() for the rest. Convert() takes the position code from KeyCode(), then asks
// SpecialByte() for a fixed byte, and falls back on the event's text when there is none. Qt
// buttons other than left, right and middle are dropped from the mask.
uint32 Buttons(Qt::MouseButtons buttons)
{
	uint32 result = 0;
	if (buttons & Qt::LeftButton)
		result |= B_PRIMARY_MOUSE_BUTTON;
	if (buttons & Qt::RightButton)
		result |= B_SECONDARY_MOUSE_BUTTON;
	if (buttons & Qt::MiddleButton)
		result |= B_TERTIARY_MOUSE_BUTTON;
	return result;
}

// Qt's flags don't say which side a modifier key is on, so the left-hand bit is set along with the
// general one. Mouse and wheel callers leave key at 0, which skips the correction at the end.
uint32 Modifiers(Qt::KeyboardModifiers modifiers, int key, bool pressed)
{
	uint32 result = 0;
	if (modifiers & Qt::ShiftModifier)
		result |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
	if (modifiers & Qt::ControlModifier)
		result |= B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
	if (modifiers & Qt::AltModifier)
		result |= B_OPTION_KEY | B_LEFT_OPTION_KEY;
	if (modifiers & Qt::MetaModifier)
		result |= B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
	// Qt reports the modifiers as they were before a modifier key itself went down or up.
	uint32 own = 0;
	switch (key) {
		case Qt::Key_Shift:
			own = B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
			break;
		case Qt::Key_Control:
			own = B_COMMAND_KEY | B_LEFT_COMMAND_KEY;
			break;
		case Qt::Key_Alt:
			own = B_OPTION_KEY | B_LEFT_OPTION_KEY;
			break;
		case Qt::Key_Meta:
			own = B_CONTROL_KEY | B_LEFT_CONTROL_KEY;
			break;
		default:
			break;
	}
	// Pressing Shift alone arrives with no Qt modifiers, so the shift bits are added here; on its
	// release they are taken out even if Qt still reports them.
	if (own != 0)
		result = pressed ? (result | own) : (result & ~own);
	return result;
}

namespace {

// The platform's key codes for a PC keyboard, by position.
int32 KeyCode(int key)
{
	// Qt's codes for digits and letters equal their ASCII capitals, so a string index gives the
	// position in the row: E is index 2 of the second row, giving 0x27 + 2 = 0x29. The order of
	// characters in these strings therefore matters.
	static const char kRow1[] = "1234567890";
	static const char kRow2[] = "QWERTYUIOP";
	static const char kRow3[] = "ASDFGHJKL";
	static const char kRow4[] = "ZXCVBNM";
	if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
		return B_F1_KEY + (key - Qt::Key_F1);
	for (int i = 0; kRow1[i]; i++)
		if (key == kRow1[i])
			return 0x12 + i;
	for (int i = 0; kRow2[i]; i++)
		if (key == kRow2[i])
			return 0x27 + i;
	for (int i = 0; kRow3[i]; i++)
		if (key == kRow3[i])
			return 0x3c + i;
	for (int i = 0; kRow4[i]; i++)
		if (key == kRow4[i])
			return 0x4c + i;
	// Punctuation continues the rows above: 0 ends at 0x12 + 9 = 0x1b and minus follows at 0x1c. A
	// key not listed gives 0, and _KeyEvent drops such an event if it has no bytes either.
	switch (key) {
		case Qt::Key_Escape: return 0x01;
		case Qt::Key_Print: return B_PRINT_KEY;
		case Qt::Key_ScrollLock: return B_SCROLL_KEY;
		case Qt::Key_Pause: return B_PAUSE_KEY;
		case Qt::Key_QuoteLeft: return 0x11;
		case Qt::Key_Minus: return 0x1c;
		case Qt::Key_Equal: return 0x1d;
		case Qt::Key_Backspace: return 0x1e;
		case Qt::Key_Insert: return 0x1f;
		case Qt::Key_Home: return 0x20;
		case Qt::Key_PageUp: return 0x21;
		case Qt::Key_Tab: return 0x26;
		case Qt::Key_BracketLeft: return 0x31;
		case Qt::Key_BracketRight: return 0x32;
		case Qt::Key_Backslash: return 0x33;
		case Qt::Key_Delete: return 0x34;
		case Qt::Key_End: return 0x35;
		case Qt::Key_PageDown: return 0x36;
		case Qt::Key_CapsLock: return 0x3b;
		case Qt::Key_Semicolon: return 0x45;
		case Qt::Key_Apostrophe: return 0x46;
		case Qt::Key_Return: return 0x47;
		case Qt::Key_Enter: return 0x5b;
		case Qt::Key_Shift: return 0x4b;
		case Qt::Key_Comma: return 0x53;
		case Qt::Key_Period: return 0x54;
		case Qt::Key_Slash: return 0x55;
		case Qt::Key_Up: return 0x57;
		case Qt::Key_Control: return 0x5c;
		case Qt::Key_Alt: return 0x5d;
		case Qt::Key_Space: return 0x5e;
		case Qt::Key_Left: return 0x61;
		case Qt::Key_Down: return 0x62;
		case Qt::Key_Right: return 0x63;
		case Qt::Key_Meta: return 0x66;
		case Qt::Key_Menu: return 0x68;
		default: return 0;
	}
}

// The byte of a key that types no text of its own, or 0.
char SpecialByte(int key)
{
	switch (key) {
		case Qt::Key_Return:
		case Qt::Key_Enter: return B_ENTER;
		case Qt::Key_Escape: return B_ESCAPE;
		case Qt::Key_Backspace: return B_BACKSPACE;
		case Qt::Key_Tab:
		case Qt::Key_Backtab: return B_TAB;
		case Qt::Key_Delete: return B_DELETE;
		case Qt::Key_Insert: return B_INSERT;
		case Qt::Key_Home: return B_HOME;
		case Qt::Key_End: return B_END;
		case Qt::Key_PageUp: return B_PAGE_UP;
		case Qt::Key_PageDown: return B_PAGE_DOWN;
		case Qt::Key_Left: return B_LEFT_ARROW;
		case Qt::Key_Right: return B_RIGHT_ARROW;
		case Qt::Key_Up: return B_UP_ARROW;
		case Qt::Key_Down: return B_DOWN_ARROW;
		default: break;
	}
	// These keys share one byte, so a receiver must tell them apart by the key code.
	if ((key >= Qt::Key_F1 && key <= Qt::Key_F12) || key == Qt::Key_Print || key == Qt::Key_ScrollLock
		|| key == Qt::Key_Pause)
		return B_FUNCTION_KEY;
	return 0;
}

}

Key Convert(const QKeyEvent* event)
{
	Key result;
	int key = event->key();
	result.code = KeyCode(key);
	// _KeyEvent reports these as a modifier change and sends no key message for them.
	result.modifierOnly = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
		|| key == Qt::Key_Meta || key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_AltGr
		|| key == Qt::Key_Super_L || key == Qt::Key_Super_R;
	// Tested before the text, so these keys give the same byte whatever modifiers are held.
	if (char special = SpecialByte(key)) {
		result.rawChar = special;
		result.bytes = QByteArray(1, special);
		return result;
	}
	bool shift = event->modifiers() & Qt::ShiftModifier;
	bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
	if (key >= Qt::Key_A && key <= Qt::Key_Z) {
		char lower = static_cast<char>('a' + (key - Qt::Key_A));
		result.rawChar = lower;
		// With Ctrl held Qt's text may be a control character, such as 0x03 for Ctrl+C, so the
		// letter is rebuilt from the key: "c", or "C" with Shift. Otherwise the text is kept,
		// which also reflects Caps Lock.
		if (command || event->text().isEmpty() || event->text().at(0).unicode() < 0x20)
			result.bytes = QByteArray(1, shift ? static_cast<char>(toupper(lower)) : lower);
		else
			result.bytes = event->text().toUtf8();
		return result;
	}
	// Letters have already returned, which leaves space, digits and ASCII punctuation.
	if (key >= 0x20 && key < 0x7f) {
		// Qt names printable keys by the character they type (the shifted one when shift is held).
		char typed = static_cast<char>(key);
		result.rawChar = typed;
		if (command || event->text().isEmpty() || event->text().at(0).unicode() < 0x20)
			result.bytes = QByteArray(1, typed);
		else
			result.bytes = event->text().toUtf8();
		return result;
	}
	result.bytes = event->text().toUtf8();
	// The cast matters where char is signed: a UTF-8 lead byte such as 0xc3 would be negative and
	// pass for a control character.
	if (!result.bytes.isEmpty() && static_cast<uint8>(result.bytes.at(0)) < 0x20 && command)
		result.bytes.clear();
	QString text = event->text();
	// Unlike bytes, this is a UTF-16 value: é gives 0xe9 here but the two bytes 0xc3 0xa9 above.
	result.rawChar = text.isEmpty() ? 0 : static_cast<int32>(text.at(0).unicode());
	return result;
}

}
