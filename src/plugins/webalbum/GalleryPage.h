// The gallery page's text, piece by piece: a table of thumbnails, five to a row, each linking to its image.
// Paths go into the page as file:// URLs with every byte outside the unreserved set percent-encoded, so that a
// name holding quotes, markup, '#', '?', '%', spaces or any other letter neither breaks the page nor its link.
#ifndef GALLERY_PAGE_H
#define GALLERY_PAGE_H

#include <string>

namespace GalleryPage {

extern const char* const kHead;
extern const char* const kTableOpening;
extern const char* const kRowStart;
extern const char* const kRowEnd;
extern const char* const kTableEnd;
extern const char* const kDocumentEnd;
constexpr int kCellsPerRow = 5;

// "file://" and the absolute path, percent-encoded.
std::string FileURL(const std::string& path);
// One table cell: the thumbnail linking to the image.
std::string Cell(const std::string& imagePath, const std::string& thumbnailPath);

}	// namespace GalleryPage

#endif
