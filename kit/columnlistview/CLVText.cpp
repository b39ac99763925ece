/*
 * Shortens a string from its end, measuring with the view's font after each cut.
 */
#include <CLVText.h>

#include <View.h>

namespace clv {

std::string
TruncateToWidth(BView* view, const char* text, float width)
{
	std::string result = text != NULL ? text : "";
	if (view->StringWidth(result.c_str()) <= width)
		return result;
	float room = width - view->StringWidth("...");
	while (!result.empty()) {
		// Drop one whole UTF-8 character: continuation bytes are 10xxxxxx.
		size_t cut = result.size() - 1;
		while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80)
			cut--;
		result.erase(cut);
		// With room below zero the loop runs until the string is empty, leaving "..." alone even
		// if that is wider than width.
		if (view->StringWidth(result.c_str()) <= room)
			break;
	}
	return result + "...";
}

}
