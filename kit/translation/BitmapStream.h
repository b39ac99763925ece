// A BPositionIO whose content is a bitmap in the bitmap stream format (TranslatorFormats.h): a translator
// writing a decoded image into it builds the bitmap; one reading from it encodes that bitmap. The stream
// owns its bitmap until DetachBitmap hands it over; it deletes one still attached when it goes. One thread
// at a time.
#ifndef _BITMAP_STREAM_H
#define _BITMAP_STREAM_H

#include <DataIO.h>
#include <TranslatorFormats.h>

class BBitmap;
namespace BPrivate {
struct BitmapStreamAccess;
}

class BBitmapStream : public BPositionIO {
public:
	// Takes the bitmap (may be NULL, to be built by writing into the stream).
	BBitmapStream(BBitmap* bitmap = NULL);
	virtual ~BBitmapStream();

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);
	virtual off_t Seek(off_t position, uint32 seekMode);
	virtual off_t Position() const;
	virtual off_t Size() const;
	virtual status_t SetSize(off_t size);

	// Hands the bitmap to the caller, who then owns it; B_ERROR when there is none (or it was detached).
	status_t DetachBitmap(BBitmap** outBitmap);

private:
	friend struct BPrivate::BitmapStreamAccess;

	void _MakeHeader();
	status_t _BuildFromHeader();

	BBitmap* fBitmap;
	TranslatorBitmap fHeader; // host order
	uint8 fHeaderBytes[sizeof(TranslatorBitmap)]; // as in the stream
	size_t fHeaderWritten;
	off_t fPosition;
	off_t fSize;
	bool fDetached;
};

#endif
