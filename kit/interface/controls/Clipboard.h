// Kit-private: the system clipboard's text for the text views. Any thread may call these. Reading never
// blocks on the display thread: the kit mirrors the clipboard's text, refreshed by the display thread
// whenever the system clipboard changes, so a window thread cannot deadlock against it.
#ifndef _KIT_CLIPBOARD_TEXT_H
#define _KIT_CLIPBOARD_TEXT_H

#include <string>

namespace clipboard_text {

void Set(const std::string& text);
std::string Get();

}

#endif
