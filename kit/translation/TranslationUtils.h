// Helpers on top of the default roster: decode a file or stream into a bitmap in one call. Stateless; any
// thread may call them.
#ifndef _TRANSLATION_UTILS_H
#define _TRANSLATION_UTILS_H

#include <TranslationDefs.h>

class BBitmap;
class BMessage;
class BPositionIO;
class BTranslatorRoster;
struct entry_ref;

class BTranslationUtils {
public:
	// A new bitmap (B_RGBA32, upright by the image's EXIF orientation) that the caller owns, or NULL when the
	// file cannot be opened, no translator reads it, it is damaged beyond use, or it is larger than the
	// decoding limit (docs/translation.md). A NULL roster means the default one.
	static BBitmap* GetBitmap(const char* path, BTranslatorRoster* roster = NULL);
	static BBitmap* GetBitmap(const entry_ref* ref, BTranslatorRoster* roster = NULL);
	static BBitmap* GetBitmap(BPositionIO* stream, BTranslatorRoster* roster = NULL);
	// The platform names the file variant apart from resource look-ups; here both read files.
	static BBitmap* GetBitmapFile(const char* path, BTranslatorRoster* roster = NULL);

	// Kit extension: ioExtension is handed to the translator (B_TRANSLATOR_EXT_MINIMUM_SIDE in,
	// B_TRANSLATOR_EXT_FULL_WIDTH/HEIGHT out).
	static BBitmap* GetBitmap(const char* path, BTranslatorRoster* roster, BMessage* ioExtension);
	static BBitmap* GetBitmap(BPositionIO* stream, BTranslatorRoster* roster, BMessage* ioExtension);

private:
	BTranslationUtils() = delete;
};

#endif
