/*
 * Supplies the fixed HTML fragments and builds the variable ones: Cell links a thumbnail to its
 * image and passes both paths through FileURL.
 */
#include "GalleryPage.h"

namespace GalleryPage {

const char* const kHead = "<HTML>\n<HEAD>\n<TITLE>Pictavo</TITLE>\n</HEAD>\n<BODY bgcolor=\"#ffffff\" text=\"#000000\">\n";
const char* const kTableOpening = "<P align=center>\n<TABLE border=1>\n";
const char* const kRowStart = "<TR>\n";
const char* const kRowEnd = "</TR>\n";
const char* const kTableEnd = "</TABLE></P>\n";
const char* const kDocumentEnd = "</BODY>\n</HTML>\n";

std::string
FileURL(const std::string& path)
{
	static const char kHex[] = "0123456789ABCDEF";
	std::string url = "file://";
	// Unsigned, so that bytes from 128 up give a shift result of 0 to 15 and stay inside kHex.
	for (unsigned char c : path) {
		bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
			|| c == '.' || c == '_' || c == '~' || c == '/';
		if (plain) {
			url.push_back(char(c));
		} else {
			url.push_back('%');
			// High half first: a space, 0x20, becomes "%20", and the byte 0xC3 becomes "%C3".
			url.push_back(kHex[c >> 4]);
			url.push_back(kHex[c & 15]);
		}
	}
	return url;
}

std::string
Cell(const std::string& imagePath, const std::string& thumbnailPath)
{
	return "<TD ALIGN=CENTER VALIGN=CENTER><A HREF=\"" + FileURL(imagePath) + "\"><IMG SRC=\""
		+ FileURL(thumbnailPath) + "\" BORDER=0></IMG></A></TD>\n";
}

}	// namespace GalleryPage
