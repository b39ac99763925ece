// One translator per image format. Each reads its format into the bitmap stream format and, when it has a
// writer, the bitmap stream format back into its format. Decoding goes straight into the destination
// bitmap when the destination is a BBitmapStream, which is how GetBitmap calls them.
#include "translation/private/ImageTranslators.h"

#include <Bitmap.h>
#include <BitmapStream.h>
#include <Message.h>
#include <TranslatorFormats.h>

#include "translation/private/BitmapStreamAccess.h"
#include "translation/private/ImageCodec.h"

#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>

namespace BPrivate {

namespace {

// Identify hands a sniffer at most this many bytes. Of the tests below, sniff_ico reaches
// furthest, with 22.
constexpr size_t kSniffSize = 32;
// Used for JPEG and WebP when the caller's message names no quality.
constexpr int kDefaultQuality = 90;
const char* const kBitsMIME = "image/x-be-bitmap";

// kBits stands for the bitmap stream itself, which needs no image codec. kGif is only ever an
// encoder here: GIF files are decoded through kQt.
enum class Codec { kJpeg, kWebp, kQt, kTga, kGif, kBits };

// One format a translator writes, and how.
struct Writer {
	uint32 type;
	const char* mime;
	const char* name;
	Codec codec;
	// Only qt_encode is given this; writers with another codec ignore it.
	const char* qtFormat;
};

// One row of the table in make_builtin_translators. The strings are held as bare pointers, so they
// must outlive the translator; the table uses literals.
struct Definition {
	const char* translatorName;
	const char* info;
	uint32 type; // the file format read
	const char* mime;
	const char* formatName;
	Codec decoder;
	const char* qtFormat;
	// May be null, as for the bitmap stream translator: Identify looks for that format itself
	// before it gets here.
	bool (*sniff)(const uint8* header, size_t length);
	float capability;
	// When empty, the translator produces nothing but bitmap streams, and the constructor offers
	// bitmap streams as input only if the decoder is kBits.
	std::vector<Writer> writers;
};

// Puts the value together from single bytes, so neither the host's byte order nor the alignment of
// p matters: 0x80 0x02 gives 0x0280, or 640. The caller must have checked that the bytes are
// there.
uint16 le16(const uint8* p)
{
	return uint16(p[0] | p[1] << 8);
}

// Each byte is widened before its shift. As a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
uint32 le32(const uint8* p)
{
	return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
}

// These four letters are B_TRANSLATOR_BITMAP written high byte first, as write_bitmap_stream does.
// As in the other tests, the length is compared first, so bytes that were never read are not
// looked at.
bool sniff_bits(const uint8* h, size_t n)
{
	return n >= 4 && memcmp(h, "bits", 4) == 0;
}

bool sniff_png(const uint8* h, size_t n)
{
	return n >= 8 && memcmp(h, "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool sniff_gif(const uint8* h, size_t n)
{
	return n >= 6 && (memcmp(h, "GIF87a", 6) == 0 || memcmp(h, "GIF89a", 6) == 0);
}

bool sniff_bmp(const uint8* h, size_t n)
{
	// Two letters alone would match plain text that starts with BM, so the info header size at
	// offset 14 must also be a known one. The 18 bytes are that offset plus the four bytes of the
	// size.
	if (n < 18 || h[0] != 'B' || h[1] != 'M')
		return false;
	uint32 infoSize = le32(h + 14);
	return infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64
		|| infoSize == 108 || infoSize == 124;
}

bool sniff_tiff(const uint8* h, size_t n)
{
	// Little-endian and big-endian files store the same number 42 in opposite byte order. The
	// signature contains a zero byte, so it needs memcmp; a string comparison would stop there.
	return n >= 4 && (memcmp(h, "II*\0", 4) == 0 || memcmp(h, "MM\0*", 4) == 0);
}

bool sniff_webp(const uint8* h, size_t n)
{
	// Bytes 4 to 7 hold the RIFF size, which differs from file to file, so they are left out of
	// the test.
	return n >= 12 && memcmp(h, "RIFF", 4) == 0 && memcmp(h + 8, "WEBP", 4) == 0;
}

bool sniff_pnm(const uint8* h, size_t n)
{
	// The separator after the digit keeps out text such as "P10" or "P2x". All six kinds, plain
	// and raw, pass.
	return n >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6'
		&& (h[2] == ' ' || h[2] == '\t' || h[2] == '\n' || h[2] == '\r' || h[2] == '#');
}

// The first entry starts at byte 6, after the directory header, and is 16 bytes long, hence the
// minimum of 22. A cursor file has type 2 and is refused.
bool sniff_ico(const uint8* h, size_t n)
{
	// Reserved 0, type 1, at least one image; the first entry's reserved byte is 0 and its planes 0 or 1.
	return n >= 6 + 16 && le16(h) == 0 && le16(h + 2) == 1 && le16(h + 4) > 0 && h[6 + 3] == 0
		&& le16(h + 6 + 4) <= 1;
}

bool sniff_tga(const uint8* h, size_t n)
{
	// TGA has no signature; its header must at least make sense.
	if (n < 18)
		return false;
	uint8 mapType = h[1], imageType = h[2], depth = h[16], descriptor = h[17];
	// Types 9, 10 and 11 are the run-length forms of 1, 2 and 3. Types 1 and 9 index a colour map
	// and must have one; the others may carry one, and then its entry size is checked as well.
	bool mapped = imageType == 1 || imageType == 9;
	bool known = mapped || imageType == 2 || imageType == 3 || imageType == 10 || imageType == 11;
	if (!known || mapType > 1 || (mapped && mapType != 1))
		return false;
	if (mapType == 1) {
		uint8 entryBits = h[7];
		if (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32)
			return false;
	}
	if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
		return false;
	// Width and height are at bytes 12 and 14. A 24-bit image of type 2 without a map passes if
	// neither is zero and the top two descriptor bits are clear.
	return le16(h + 12) > 0 && le16(h + 14) > 0 && (descriptor & 0xC0) == 0;
}

translation_format make_format(uint32 type, const char* mime, const char* name, float quality,
	float capability)
{
	// Starts from all zeros. snprintf cuts a MIME type or name that is too long for its array and
	// still terminates it.
	translation_format format = {};
	format.type = type;
	format.group = B_TRANSLATOR_BITMAP;
	format.quality = quality;
	format.capability = capability;
	snprintf(format.MIME, sizeof(format.MIME), "%s", mime);
	snprintf(format.name, sizeof(format.name), "%s", name);
	return format;
}

// Decoded pixels go either into the BBitmapStream's own new bitmap, or into memory of their own that is then
// written out as a bitmap stream.
class BitmapSink : public RasterSink {
public:
	// Frees a bitmap nobody took, as when a decoder fails after Begin.
	~BitmapSink() override { delete fBitmap; }

	uint8* Begin(int32 width, int32 height, size_t* bytesPerRow) override
	{
		if (!image_size_allowed(width, height))
			return nullptr;
		// A repeated Begin drops the earlier bitmap along with its pixels, so a pointer from the
		// first call must not be used again.
		delete fBitmap;
		// BRect edges are inclusive: a width of 100 runs from 0 to 99. With nothrow a failed
		// allocation shows up as null and ends the decode rather than throwing through the codec.
		fBitmap = new (std::nothrow) BBitmap(BRect(0, 0, width - 1, height - 1), B_RGBA32);
		if (fBitmap == nullptr || fBitmap->InitCheck() != B_OK) {
			delete fBitmap;
			fBitmap = nullptr;
			return nullptr;
		}
		// A new bitmap's pixels are zero already (and untouched, so a large one costs no memory until used).
		uint8* bits = static_cast<uint8*>(fBitmap->Bits());
		*bytesPerRow = size_t(fBitmap->BytesPerRow());
		return bits;
	}

	// Passes ownership to the caller and clears fBitmap, so the destructor does not delete it as
	// well. Gives null if no Begin succeeded.
	BBitmap* Take()
	{
		BBitmap* bitmap = fBitmap;
		fBitmap = nullptr;
		return bitmap;
	}

private:
	BBitmap* fBitmap = nullptr;
};

// Writes a 32-byte header and then all rows in one piece. The header fields are the type, four
// bounds edges as floats, the row length, the colour space and the data size; BitsSource::Read
// takes the same layout apart.
status_t write_bitmap_stream(const HeapRaster& raster, BPositionIO* destination)
{
	uint8 header[32];
	// Header numbers go out high byte first whatever the host: 400 becomes 00 00 01 90. The pixel
	// rows are not converted.
	auto put = [&](int at, uint32 value) {
		header[at] = uint8(value >> 24);
		header[at + 1] = uint8(value >> 16);
		header[at + 2] = uint8(value >> 8);
		header[at + 3] = uint8(value);
	};
	auto putFloat = [&](int at, float value) {
		// Copies the float's bit pattern into an integer, so that put can order its bytes; a
		// conversion by value would lose the fraction.
		uint32 bits;
		memcpy(&bits, &value, 4);
		put(at, bits);
	};
	put(0, B_TRANSLATOR_BITMAP);
	putFloat(4, 0);
	putFloat(8, 0);
	// Right and bottom are inclusive edges: 640 by 480 pixels are stored as 639 and 479.
	putFloat(12, float(raster.Width() - 1));
	putFloat(16, float(raster.Height() - 1));
	put(20, uint32(raster.BytesPerRow()));
	put(24, B_RGBA32);
	put(28, uint32(raster.BytesPerRow() * size_t(raster.Height())));
	status_t status = destination->WriteExactly(header, sizeof(header));
	if (status == B_OK)
		status = destination->WriteExactly(raster.Bits(), raster.BytesPerRow() * size_t(raster.Height()));
	return status;
}

// A bitmap stream read back into 32-bit pixels for an encoder: the stream's own bitmap when it is a
// BBitmapStream in B_RGB(A)32, else a converted copy.
class BitsSource {
public:
	// Fills fView from the source. B_NO_TRANSLATOR means the header is too short, not a bitmap
	// stream or in a colour space not handled here; B_BAD_VALUE means its numbers do not fit
	// together; B_BAD_DATA means the rows end early.
	status_t Read(BPositionIO* source)
	{
		if (BBitmapStream* stream = dynamic_cast<BBitmapStream*>(source)) {
			BBitmap* bitmap = BitmapStreamAccess::Bitmap(stream);
			if (bitmap != nullptr && (bitmap->ColorSpace() == B_RGBA32 || bitmap->ColorSpace() == B_RGB32)) {
				// The view borrows the stream's pixels without a copy, so the stream must keep its
				// bitmap while the view is in use. The stream's position plays no part on this
				// path.
				fView.bits = static_cast<const uint8*>(bitmap->Bits());
				fView.width = bitmap->Bounds().IntegerWidth() + 1;
				fView.height = bitmap->Bounds().IntegerHeight() + 1;
				fView.bytesPerRow = size_t(bitmap->BytesPerRow());
				// The fourth byte of a B_RGB32 pixel is not opacity; this flag tells the encoder
				// which case it has.
				fView.alpha = bitmap->ColorSpace() == B_RGBA32;
				return B_OK;
			}
		}
		uint8 h[32];
		if (source->ReadExactly(h, sizeof(h)) != B_OK)
			return B_NO_TRANSLATOR;
		auto get = [&](int at) {
			return uint32(h[at]) << 24 | uint32(h[at + 1]) << 16 | uint32(h[at + 2]) << 8 | uint32(h[at + 3]);
		};
		auto getFloat = [&](int at) {
			uint32 bits = get(at);
			float value;
			memcpy(&value, &bits, 4);
			return value;
		};
		if (get(0) != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		BRect bounds(getFloat(4), getFloat(8), getFloat(12), getFloat(16));
		uint32 rowBytes = get(20);
		uint32 space = get(24);
		uint32 dataSize = get(28);
		// Phrased as a negated test so that a NaN edge, which fails every comparison, is refused
		// too. It has to come before the conversion to integers below, which is undefined for
		// floats out of range.
		if (!(bounds.right - bounds.left >= 0 && bounds.bottom - bounds.top >= 0
				&& bounds.right - bounds.left < kMaxImageSide && bounds.bottom - bounds.top < kMaxImageSide))
			return B_BAD_VALUE;
		int32 width = bounds.IntegerWidth() + 1, height = bounds.IntegerHeight() + 1;
		size_t pixelSize = 0;
		switch (space) {
			case B_RGB32: case B_RGBA32: case B_RGB32_BIG: case B_RGBA32_BIG: pixelSize = 4; break;
			case B_RGB24: case B_RGB24_BIG: pixelSize = 3; break;
			case B_GRAY8: pixelSize = 1; break;
			default: return B_NO_TRANSLATOR;
		}
		// A row may be padded by up to 4096 bytes, which bounds the row buffer allocated below.
		// For 100 pixels in B_RGB24, 300 to 4396 bytes pass. The products are formed in 64 bits,
		// so large header values cannot wrap round and slip through.
		if (!image_size_allowed(width, height) || rowBytes < uint64(width) * pixelSize
			|| rowBytes > uint64(width) * pixelSize + 4096 || uint64(dataSize) < uint64(rowBytes) * height)
			return B_BAD_VALUE;

		size_t bpr;
		uint8* out = fRaster.Begin(width, height, &bpr);
		// Holds one source row with its padding. Reading whole rows leaves the source at the start
		// of the next one.
		std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[rowBytes]);
		if (out == nullptr || !row)
			return B_NO_MEMORY;
		for (int32 y = 0; y < height; y++) {
			if (source->ReadExactly(row.get(), rowBytes) != B_OK)
				return B_BAD_DATA;
			const uint8* in = row.get();
			uint8* o = out + size_t(y) * bpr;
			for (int32 x = 0; x < width; x++, o += 4) {
				// Output pixels are blue, green, red, alpha in memory, the layout of B_RGBA32.
				switch (space) {
					case B_RGB32: case B_RGBA32:
						memcpy(o, in + x * 4, 4);
						break;
					case B_RGB32_BIG: case B_RGBA32_BIG: // alpha, red, green, blue
						o[0] = in[x * 4 + 3]; o[1] = in[x * 4 + 2]; o[2] = in[x * 4 + 1]; o[3] = in[x * 4];
						break;
					// Already in output order; only an opaque alpha is added, so 10 20 30 becomes
					// 10 20 30 255.
					case B_RGB24:
						o[0] = in[x * 3]; o[1] = in[x * 3 + 1]; o[2] = in[x * 3 + 2]; o[3] = 255;
						break;
					// Red comes first here, so 10 20 30 becomes 30 20 10 255.
					case B_RGB24_BIG:
						o[0] = in[x * 3 + 2]; o[1] = in[x * 3 + 1]; o[2] = in[x * 3]; o[3] = 255;
						break;
					default: // B_GRAY8
						o[0] = o[1] = o[2] = in[x]; o[3] = 255;
						break;
				}
			}
		}
		// These pixels belong to fRaster, so the view is good only while this BitsSource lives.
		fView.bits = out;
		fView.width = width;
		fView.height = height;
		fView.bytesPerRow = bpr;
		fView.alpha = space == B_RGBA32 || space == B_RGBA32_BIG;
		return B_OK;
	}

	// Meaningful only after Read has returned B_OK.
	const PixelView& View() const { return fView; }

private:
	HeapRaster fRaster;
	PixelView fView;
};

// A null message, a missing name and a value of another type all give the fallback.
int32 find_int32(BMessage* message, const char* name, int32 fallback)
{
	int32 value;
	if (message != nullptr && message->FindInt32(name, &value) == B_OK)
		return value;
	return fallback;
}

// Refuses an image of more pixels than the caller accepts, for the decoders that cannot say so from their
// header before allocating (JPEG checks the limit itself, before any decoding).
class LimitedSink : public RasterSink {
public:
	// A limit of 0 means none. The wrapped sink is held by reference and must outlive this one.
	LimitedSink(RasterSink& sink, uint64 limit) : fSink(sink), fLimit(limit) {}

	uint8* Begin(int32 width, int32 height, size_t* bytesPerRow) override
	{
		// Both factors are widened before the product: 70000 by 70000 is 4,900,000,000, more than
		// 32 bits hold. An image of exactly the limit is accepted.
		if (fLimit > 0 && uint64(width) * uint64(height) > fLimit)
			return nullptr;
		return fSink.Begin(width, height, bytesPerRow);
	}

private:
	RasterSink& fSink;
	uint64 fLimit;
};

// Serves all formats, with fDefinition supplying the differences. Identify sniffs the source and
// reports one of fInputs; Translate then goes by that type, a bitmap stream to _Encode and a file
// format to _Decode. The format lists are built once, in the constructor.
class ImageTranslator : public BTranslator {
public:
	explicit ImageTranslator(Definition definition) : fDefinition(std::move(definition))
	{
		// The bitmap stream format comes first both ways, as on the platform; then the file formats.
		std::string bitsName = std::string("Be Bitmap Format (") + fDefinition.translatorName + ")";
		// Identify depends on the order built here: it takes the bitmap stream from the front of
		// fInputs and the file format from the back.
		bool bitsOnly = fDefinition.decoder == Codec::kBits;
		if (!fDefinition.writers.empty() || bitsOnly)
			fInputs.push_back(make_format(B_TRANSLATOR_BITMAP, kBitsMIME, bitsName.c_str(), 0.4f,
				bitsOnly ? fDefinition.capability : 0.6f));
		if (!bitsOnly)
			fInputs.push_back(make_format(fDefinition.type, fDefinition.mime, fDefinition.formatName, 0.8f, fDefinition.capability));
		fOutputs.push_back(make_format(B_TRANSLATOR_BITMAP, kBitsMIME, bitsName.c_str(), 0.4f, 0.6f));
		for (const Writer& writer : fDefinition.writers)
			fOutputs.push_back(make_format(writer.type, writer.mime, writer.name, 0.8f, fDefinition.capability));
	}

	const char* TranslatorName() const override { return fDefinition.translatorName; }
	const char* TranslatorInfo() const override { return fDefinition.info; }
	int32 TranslatorVersion() const override { return 100; }

	// The pointer goes straight into the vector. No method changes the vector after construction,
	// so it stays good for the translator's lifetime.
	const translation_format* InputFormats(int32* outCount) const override
	{
		*outCount = int32(fInputs.size());
		return fInputs.data();
	}

	const translation_format* OutputFormats(int32* outCount) const override
	{
		*outCount = int32(fOutputs.size());
		return fOutputs.data();
	}

	status_t Identify(BPositionIO* source, const translation_format* format, BMessage* ioExtension,
		translator_info* outInfo, uint32 outType) override
	{
		if (source == nullptr || outInfo == nullptr)
			return B_BAD_VALUE;
		uint8 header[kSniffSize];
		// ReadAt leaves the source's position where it was, so the decoder still starts at the
		// first byte of the image.
		ssize_t length = source->ReadAt(source->Position(), header, sizeof(header));
		if (length <= 0)
			return B_NO_TRANSLATOR;
		const translation_format* input = nullptr;
		if (sniff_bits(header, size_t(length))) {
			// Bitmaps in, to the bitmap stream format or to one of the formats written here.
			if (fInputs.empty() || fInputs[0].type != B_TRANSLATOR_BITMAP)
				return B_NO_TRANSLATOR;
			// An outType of 0 accepts whatever the translator offers. Any other file type needs a
			// writer in this same translator.
			if (outType != 0 && outType != B_TRANSLATOR_BITMAP && _FindWriter(outType) == nullptr)
				return B_NO_TRANSLATOR;
			input = &fInputs[0];
		} else if (fDefinition.sniff != nullptr && fDefinition.sniff(header, size_t(length))) {
			// A file format is turned only into a bitmap stream. Going from PNG to JPEG therefore
			// takes two translations with a bitmap between them.
			if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
				return B_NO_TRANSLATOR;
			input = &fInputs.back();
		} else {
			return B_NO_TRANSLATOR;
		}
		// Everything but the translator id is filled in; this object does not know its id.
		outInfo->type = input->type;
		outInfo->group = input->group;
		outInfo->quality = input->quality;
		outInfo->capability = input->capability;
		snprintf(outInfo->name, sizeof(outInfo->name), "%s", input->name);
		snprintf(outInfo->MIME, sizeof(outInfo->MIME), "%s", input->MIME);
		return B_OK;
	}

	status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
		uint32 outType, BPositionIO* destination) override
	{
		if (source == nullptr || destination == nullptr)
			return B_BAD_VALUE;
		translator_info identified;
		if (info == nullptr) {
			// Passing outType on lets Identify refuse an output this translator cannot make before
			// anything is decoded.
			status_t status = Identify(source, nullptr, ioExtension, &identified, outType);
			if (status != B_OK)
				return status;
			info = &identified;
		}
		// When the caller supplied info, only its type counts here and the source is not sniffed
		// again.
		if (info->type == B_TRANSLATOR_BITMAP)
			return _Encode(source, ioExtension, outType, destination);
		if (outType != 0 && outType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		return _Decode(source, ioExtension, destination);
	}

private:
	// Returns a pointer into fDefinition, which is not changed after construction, or null if this
	// translator does not write the type.
	const Writer* _FindWriter(uint32 type) const
	{
		for (const Writer& writer : fDefinition.writers)
			if (writer.type == type)
				return &writer;
		return nullptr;
	}

	status_t _DecodeInto(BPositionIO* source, BMessage* ioExtension, RasterSink& target)
	{
		DecodeOptions options;
		options.minimumSide = find_int32(ioExtension, B_TRANSLATOR_EXT_MINIMUM_SIDE, 0);
		options.coverWidth = find_int32(ioExtension, B_TRANSLATOR_EXT_COVER_WIDTH, 0);
		options.coverHeight = find_int32(ioExtension, B_TRANSLATOR_EXT_COVER_HEIGHT, 0);
		int64 limit = 0;
		// A missing, zero or negative limit leaves the value DecodeOptions starts with.
		if (ioExtension != nullptr && ioExtension->FindInt64(B_TRANSLATOR_EXT_PIXEL_LIMIT, &limit) == B_OK
			&& limit > 0)
			options.pixelLimit = uint64(limit);
		// All four decoders draw into this wrapper, so the limit also holds for tga_decode and
		// qt_decode, which are not given the options.
		LimitedSink sink(target, options.pixelLimit);
		DecodeResult result;
		status_t status;
		if (fDefinition.decoder == Codec::kJpeg)
			status = jpeg_decode(source, options, sink, &result);
		else if (fDefinition.decoder == Codec::kWebp)
			status = webp_decode(source, options, sink, &result);
		else if (fDefinition.decoder == Codec::kTga)
			status = tga_decode(source, sink, &result);
		else
			status = qt_decode(source, fDefinition.qtFormat, sink, &result);
		// The old values are removed first because AddInt32 appends. In a message used for a
		// second image, FindInt32 would otherwise still return the first image's size.
		if (status == B_OK && ioExtension != nullptr) {
			ioExtension->RemoveName(B_TRANSLATOR_EXT_FULL_WIDTH);
			ioExtension->RemoveName(B_TRANSLATOR_EXT_FULL_HEIGHT);
			ioExtension->AddInt32(B_TRANSLATOR_EXT_FULL_WIDTH, result.fullWidth);
			ioExtension->AddInt32(B_TRANSLATOR_EXT_FULL_HEIGHT, result.fullHeight);
		}
		return status;
	}

	status_t _Decode(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
	{
		if (fDefinition.decoder == Codec::kBits)
			return _CopyBits(source, destination);
		BBitmapStream* stream = dynamic_cast<BBitmapStream*>(destination);
		// Only an empty stream can take over a finished bitmap. One that already has content is
		// written to like any other destination.
		if (stream != nullptr && BitmapStreamAccess::IsEmpty(stream)) {
			BitmapSink sink;
			status_t status = _DecodeInto(source, ioExtension, sink);
			if (status != B_OK)
				return status;
			BBitmap* bitmap = sink.Take();
			// Catches a decoder that reports success although no bitmap was made.
			if (bitmap == nullptr)
				return B_NO_TRANSLATOR;
			// Happens only after the whole decode has succeeded, so a damaged image leaves the
			// stream empty. The sink gave up its claim in Take.
			BitmapStreamAccess::Adopt(stream, bitmap);
			return B_OK;
		}
		// The image is decoded completely in memory first; a failed decode writes nothing to the
		// destination.
		HeapRaster raster;
		status_t status = _DecodeInto(source, ioExtension, raster);
		if (status != B_OK)
			return status;
		if (raster.Bits() == nullptr)
			return B_NO_TRANSLATOR;
		return write_bitmap_stream(raster, destination);
	}

	status_t _CopyBits(BPositionIO* source, BPositionIO* destination)
	{
		BitsSource bits;
		status_t status = bits.Read(source);
		if (status != B_OK)
			return status;
		const PixelView& view = bits.View();
		HeapRaster raster;
		size_t bpr;
		uint8* out = raster.Begin(view.width, view.height, &bpr);
		if (out == nullptr)
			return B_NO_MEMORY;
		// Goes row by row because the two row lengths can differ. Only the pixels are taken, four
		// bytes each, not the source's padding.
		for (int32 y = 0; y < view.height; y++)
			memcpy(out + size_t(y) * bpr, view.bits + size_t(y) * view.bytesPerRow, size_t(view.width) * 4);
		return write_bitmap_stream(raster, destination);
	}

	// Takes a bitmap stream to the requested output. Without a particular file type, that is again
	// a bitmap stream.
	status_t _Encode(BPositionIO* source, BMessage* ioExtension, uint32 outType, BPositionIO* destination)
	{
		if (outType == 0 || outType == B_TRANSLATOR_BITMAP)
			return _CopyBits(source, destination);
		const Writer* writer = _FindWriter(outType);
		// Still needed after Identify's own test, which is skipped when the caller passes info.
		if (writer == nullptr)
			return B_NO_TRANSLATOR;
		BitsSource bits;
		status_t status = bits.Read(source);
		if (status != B_OK)
			return status;
		// Only lossy writers take a quality; for Qt's PNG writer it would mean the compression level.
		bool lossy = writer->type == B_JPEG_FORMAT || writer->type == B_WEBP_FORMAT;
		// In Qt, -1 asks for the format's default setting.
		int quality = lossy ? find_int32(ioExtension, B_TRANSLATOR_EXT_QUALITY, kDefaultQuality) : -1;
		switch (writer->codec) {
			case Codec::kJpeg:
				return jpeg_encode(bits.View(), quality, destination);
			case Codec::kWebp:
				return webp_encode(bits.View(), quality, destination);
			case Codec::kTga:
				return tga_encode(bits.View(), destination);
			case Codec::kGif:
				return gif_encode(bits.View(), destination);
			// Among the writers in the table below, only those with kQt come here.
			default:
				return qt_encode(bits.View(), writer->qtFormat, quality, destination);
		}
	}

	Definition fDefinition;
	std::vector<translation_format> fInputs;
	std::vector<translation_format> fOutputs;
};

} // namespace

// The caller gets new objects, each holding the one reference its constructor starts with.
std::vector<BTranslator*> make_builtin_translators()
{
	// Reader and writer are chosen separately in a row: GIF is read through Qt but written by
	// gif_encode. The PPM row reads all six portable kinds under one type and has three writers,
	// so the output type picks pixmap, greymap or bitmap.
	std::vector<Definition> definitions = {
		{"JPEG Images", "JPEG images, read and written with libjpeg-turbo", B_JPEG_FORMAT, "image/jpeg",
			"JPEG image", Codec::kJpeg, nullptr, jpeg_sniff, 0.8f,
			{{B_JPEG_FORMAT, "image/jpeg", "JPEG image", Codec::kJpeg, nullptr}}},
		{"PNG Images", "PNG images", B_PNG_FORMAT, "image/png", "PNG image", Codec::kQt, "png", sniff_png,
			0.8f, {{B_PNG_FORMAT, "image/png", "PNG image", Codec::kQt, "png"}}},
		{"GIF Images", "GIF images (the first frame of an animation), written with 256 colours at most",
			B_GIF_FORMAT, "image/gif", "GIF image", Codec::kQt, "gif", sniff_gif, 0.8f,
			{{B_GIF_FORMAT, "image/gif", "GIF image", Codec::kGif, nullptr}}},
		{"BMP Images", "Windows and OS/2 bitmaps", B_BMP_FORMAT, "image/bmp", "BMP image", Codec::kQt, "bmp",
			sniff_bmp, 0.8f, {{B_BMP_FORMAT, "image/bmp", "BMP image", Codec::kQt, "bmp"}}},
		{"TIFF Images", "TIFF images (the first page)", B_TIFF_FORMAT, "image/tiff", "TIFF image", Codec::kQt,
			"tiff", sniff_tiff, 0.8f, {{B_TIFF_FORMAT, "image/tiff", "TIFF image", Codec::kQt, "tiff"}}},
		{"WebP Images", "WebP images, read and written with libwebp", B_WEBP_FORMAT, "image/webp", "WebP image",
			Codec::kWebp, "webp", sniff_webp, 0.8f,
			{{B_WEBP_FORMAT, "image/webp", "WebP image", Codec::kWebp, "webp"}}},
		{"PPM Images", "Portable pixmaps, greymaps and bitmaps (PPM, PGM, PBM)", B_PPM_FORMAT,
			"image/x-portable-anymap", "PPM image", Codec::kQt, "ppm", sniff_pnm, 0.8f,
			{{B_PPM_FORMAT, "image/x-portable-pixmap", "PPM image", Codec::kQt, "ppm"},
				{B_PGM_FORMAT, "image/x-portable-graymap", "PGM image", Codec::kQt, "pgm"},
				{B_PBM_FORMAT, "image/x-portable-bitmap", "PBM image", Codec::kQt, "pbm"}}},
		{"ICO Images", "Windows icons (the largest image)", B_ICO_FORMAT, "image/vnd.microsoft.icon",
			"ICO image", Codec::kQt, "ico", sniff_ico, 0.7f,
			{{B_ICO_FORMAT, "image/vnd.microsoft.icon", "ICO image", Codec::kQt, "ico"}}},
		// Last among the file formats: TGA has no signature, so its test is the weakest.
		{"TGA Images", "Truevision TGA images", B_TGA_FORMAT, "image/x-tga", "TGA image", Codec::kTga, nullptr,
			sniff_tga, 0.3f, {{B_TGA_FORMAT, "image/x-tga", "TGA image", Codec::kTga, nullptr}}},
		{"Be Bitmap Images", "The bitmap stream format itself", B_TRANSLATOR_BITMAP, kBitsMIME,
			"Be Bitmap Format", Codec::kBits, nullptr, nullptr, 0.9f, {}},
	};
	std::vector<BTranslator*> translators;
	// Keeps the table's order. Each row is moved from, so definitions must not be used after the
	// loop.
	for (Definition& definition : definitions)
		translators.push_back(new ImageTranslator(std::move(definition)));
	return translators;
}

} // namespace BPrivate
