// Kit-private access to a BBitmapStream's bitmap, so that translators decode straight into a bitmap and
// encode straight from one instead of copying every byte through the stream.
#ifndef _TRANSLATION_PRIVATE_BITMAP_STREAM_ACCESS_H
#define _TRANSLATION_PRIVATE_BITMAP_STREAM_ACCESS_H

#include <BitmapStream.h>

namespace BPrivate {

struct BitmapStreamAccess {
	// The stream's bitmap, or NULL while it has none.
	static BBitmap* Bitmap(BBitmapStream* stream) { return stream->fDetached ? nullptr : stream->fBitmap; }
	// Whether nothing was written to the stream yet, so that a bitmap may be put in.
	static bool IsEmpty(BBitmapStream* stream)
	{
		return stream->fBitmap == nullptr && !stream->fDetached && stream->fHeaderWritten == 0;
	}
	// Puts a bitmap into an empty stream, which takes it, and places the position at its end.
	static void Adopt(BBitmapStream* stream, BBitmap* bitmap);
};

// Bytes per pixel of a colour space the bitmap stream carries, or 0 for one it does not.
size_t bitmap_stream_pixel_size(uint32 space);

} // namespace BPrivate

#endif
