// The kit's image codecs, below the translators: each decodes one file format into B_RGBA32 pixels (blue,
// green, red, alpha in memory) and encodes such pixels back. Translators wrap them in the platform's stream
// API; nothing here is public.
//
// Every decoder checks the image's size from its header against the pixel limit before it allocates, so a
// hostile header cannot make it allocate without bound. Codecs keep no state; any thread may call them.
#ifndef _TRANSLATION_PRIVATE_IMAGE_CODEC_H
#define _TRANSLATION_PRIVATE_IMAGE_CODEC_H

#include <DataIO.h>
#include <SupportDefs.h>

#include <memory>

namespace BPrivate {

// The largest image decoded, in pixels (4 bytes each in memory): 200 megapixels. Larger images, or headers
// claiming them, fail with B_NO_MEMORY before any pixel memory is allocated.
constexpr uint64 kDefaultPixelLimit = 200 * 1000 * 1000;
// No side may exceed this either, so that bounds stay exact in a BRect's floats.
constexpr int32 kMaxImageSide = 65535;

uint64 decode_pixel_limit();
// For tests and fuzzing, which want to reach the limit cheaply. 0 restores the default.
void set_decode_pixel_limit(uint64 pixels);
// Whether an image of this size may be decoded.
bool image_size_allowed(int64 width, int64 height);

// Receives a decoded image. Begin is called once, with the final (upright) size; the memory it returns must
// hold height rows of bytesPerRow bytes, be zeroed, and stay valid until the sink is destroyed.
class RasterSink {
public:
	virtual ~RasterSink() {}
	virtual uint8* Begin(int32 width, int32 height, size_t* bytesPerRow) = 0;
};

// A sink that owns its memory.
class HeapRaster : public RasterSink {
public:
	uint8* Begin(int32 width, int32 height, size_t* bytesPerRow) override;

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	size_t BytesPerRow() const { return fBytesPerRow; }
	uint8* Bits() const { return fBits.get(); }

private:
	struct Free {
		void operator()(uint8* p) const;
	};
	std::unique_ptr<uint8, Free> fBits;
	int32 fWidth = 0;
	int32 fHeight = 0;
	size_t fBytesPerRow = 0;
};

struct DecodeOptions {
	// When positive, the decoder may hand back a reduced image whose longer side is still at least this many
	// pixels (codecs that can reduce while decoding, such as JPEG's DCT scaling, do). 0 asks for full size.
	int32 minimumSide = 0;
	// When both are positive (and minimumSide is 0), a decoder that can reduce while decoding hands back the
	// smallest reduction that, fitted into a box of this size, still has a pixel for every pixel of the box:
	// its width reaches the box's width or its height the box's height. An image inside the box comes whole.
	int32 coverWidth = 0;
	int32 coverHeight = 0;
	// When positive, an image of more pixels than this fails with B_NO_MEMORY before its pixels are allocated
	// (below the decoding limit, which always holds).
	uint64 pixelLimit = 0;
};

struct DecodeResult {
	// The full image's upright size, whatever size was delivered.
	int32 fullWidth = 0;
	int32 fullHeight = 0;
	// True when the file ended early or was damaged and the image is partly made up.
	bool partial = false;
};

// A read-only view of B_RGBA32-like pixels handed to an encoder; alpha says whether the fourth byte counts.
struct PixelView {
	const uint8* bits = nullptr;
	int32 width = 0;
	int32 height = 0;
	size_t bytesPerRow = 0;
	bool alpha = true;
};

// EXIF orientations (1 = upright … 8) applied to pixels: the upright size, and the transformation itself.
void oriented_size(int orientation, int32 width, int32 height, int32* outWidth, int32* outHeight);
void apply_orientation(int orientation, const uint8* source, int32 width, int32 height, size_t sourceBpr,
	uint8* destination, size_t destinationBpr);
// The orientation in an EXIF block (starting at "Exif\0\0"), or 1 when there is none or it cannot be read.
int exif_orientation(const uint8* data, size_t length);

// libjpeg-turbo.
bool jpeg_sniff(const uint8* header, size_t length);
status_t jpeg_decode(BPositionIO* source, const DecodeOptions& options, RasterSink& sink, DecodeResult* result);
status_t jpeg_encode(const PixelView& pixels, int quality, BPositionIO* destination);

// libwebp, with its scaler (animated files go to Qt for their first frame).
status_t webp_decode(BPositionIO* source, const DecodeOptions& options, RasterSink& sink, DecodeResult* result);
status_t webp_encode(const PixelView& pixels, int quality, BPositionIO* destination);

// Qt's image I/O for every other format; format is Qt's name for it ("png", "gif", "tiff", …).
status_t qt_decode(BPositionIO* source, const char* format, RasterSink& sink, DecodeResult* result);
status_t qt_encode(const PixelView& pixels, const char* format, int quality, BPositionIO* destination);

// GIF writing, by the kit itself (Qt reads GIF but writes none).
status_t gif_encode(const PixelView& pixels, BPositionIO* destination);

// Truevision TGA, by the kit itself (Qt reads only some TGA files and writes none).
status_t tga_decode(BPositionIO* source, RasterSink& sink, DecodeResult* result);
status_t tga_encode(const PixelView& pixels, BPositionIO* destination);

} // namespace BPrivate

#endif
