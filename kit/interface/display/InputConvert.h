// Kit-private: Qt's keys, buttons and modifiers in the platform's terms.
#ifndef _KIT_INPUT_CONVERT_H
#define _KIT_INPUT_CONVERT_H

#include <InterfaceDefs.h>

#include <QKeyEvent>
#include <QString>

namespace input_convert {

uint32 Buttons(Qt::MouseButtons buttons);
// Ctrl is the command key; Alt the option key; the logo key the control key.
uint32 Modifiers(Qt::KeyboardModifiers modifiers, int key = 0, bool pressed = false);

struct Key {
	int32 code;      // the "key" field: the platform's key code
	int32 rawChar;   // the character without modifiers (or the key's byte)
	QByteArray bytes; // UTF-8 of what the key types, the key's byte for special keys
	bool modifierOnly;
};

Key Convert(const QKeyEvent* event);

}

#endif
