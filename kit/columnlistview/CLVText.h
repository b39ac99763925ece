// Text helpers shared by the header and the easy rows (kit-private).
#ifndef _CLV_TEXT_H
#define _CLV_TEXT_H

#include <string>

class BView;

namespace clv {

// The text shortened with "..." so that it fits width in the view's font; whole UTF-8 characters only.
std::string TruncateToWidth(BView* view, const char* text, float width);

}

#endif
