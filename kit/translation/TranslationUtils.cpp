/*
 * Turns a path, an entry_ref or a stream into one bitmap. The path and ref forms lead to the
 * stream form with three arguments, which does the decoding. Each failure on the way comes back as
 * a null pointer.
 */
#include <TranslationUtils.h>

#include <Bitmap.h>
#include <BitmapStream.h>
#include <EntryRef.h>
#include <Path.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include "translation/private/FileSource.h"

BBitmap* BTranslationUtils::GetBitmap(BPositionIO* stream, BTranslatorRoster* roster, BMessage* ioExtension)
{
	if (stream == nullptr)
		return nullptr;
	if (roster == nullptr)
		roster = BTranslatorRoster::Default();
	BBitmapStream bitmapStream;
	if (roster->Translate(stream, nullptr, ioExtension, &bitmapStream, B_TRANSLATOR_BITMAP) != B_OK)
		return nullptr;
	// Without the detach, bitmapStream would delete the decoded bitmap on return.
	BBitmap* bitmap = nullptr;
	if (bitmapStream.DetachBitmap(&bitmap) != B_OK)
		return nullptr;
	return bitmap;
}

BBitmap* BTranslationUtils::GetBitmap(BPositionIO* stream, BTranslatorRoster* roster)
{
	return GetBitmap(stream, roster, nullptr);
}

BBitmap* BTranslationUtils::GetBitmap(const char* path, BTranslatorRoster* roster, BMessage* ioExtension)
{
	// Lives only for this call, which is enough because the pixels end up in a bitmap of their
	// own.
	BPrivate::FileSource file(path);
	if (file.InitCheck() != B_OK)
		return nullptr;
	return GetBitmap(&file, roster, ioExtension);
}

BBitmap* BTranslationUtils::GetBitmap(const char* path, BTranslatorRoster* roster)
{
	return GetBitmap(path, roster, nullptr);
}

BBitmap* BTranslationUtils::GetBitmapFile(const char* path, BTranslatorRoster* roster)
{
	return GetBitmap(path, roster, nullptr);
}

BBitmap* BTranslationUtils::GetBitmap(const entry_ref* ref, BTranslatorRoster* roster)
{
	if (ref == nullptr)
		return nullptr;
	// Path() points into this object, so it has to last until GetBitmap returns.
	BPath path(ref);
	if (path.InitCheck() != B_OK)
		return nullptr;
	return GetBitmap(path.Path(), roster, nullptr);
}
