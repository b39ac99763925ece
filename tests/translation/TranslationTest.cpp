// The translation kit on real codecs: the roster's translators and formats, round trips through every writer,
// EXIF orientation, reduced JPEG decoding, and damaged or hostile files.
#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>
#include <Entry.h>
#include <Message.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include "TestHome.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A smooth, opaque pattern that lossy codecs keep well: red across, green down, blue diagonal.
BBitmap* MakePattern(int32 width, int32 height, bool withAlpha = false)
{
	// The caller owns the bitmap. Dividing by the full width and height keeps the ramps below 255,
	// and alpha falls from 255 on the left without reaching 0: in a bitmap 32 wide the last column
	// has 255 - 247 = 8.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	for (int32 y = 0; y < height; y++) {
		uint8* row = static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
		for (int32 x = 0; x < width; x++) {
			row[x * 4 + 0] = uint8((x + y) * 255 / (width + height));
			row[x * 4 + 1] = uint8(y * 255 / height);
			row[x * 4 + 2] = uint8(x * 255 / width);
			row[x * 4 + 3] = withAlpha ? uint8(255 - x * 255 / width) : 255;
		}
	}
	return bitmap;
}

// Copies the four bytes out, which on a little-endian machine reads as 0xAARRGGBB.
uint32 PixelAt(BBitmap* bitmap, int32 x, int32 y)
{
	const uint8* row = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
	uint32 pixel;
	memcpy(&pixel, row + x * 4, 4);
	return pixel;
}

// The right edge is inclusive, so edges 0 to 63 make 64 pixels.
int32 PixelWidth(BBitmap* bitmap)
{
	return bitmap->Bounds().IntegerWidth() + 1;
}

int32 PixelHeight(BBitmap* bitmap)
{
	return bitmap->Bounds().IntegerHeight() + 1;
}

// Mean absolute difference per channel over the colour channels, and the largest one.
void Compare(BBitmap* a, BBitmap* b, double* mean, int* worst, bool alpha = false)
{
	// The size is taken from the first bitmap alone, so callers check beforehand that both are
	// equally large. Bytes 0 to 2 are the colours; byte 3 joins in only when alpha is asked for.
	double total = 0;
	*worst = 0;
	int32 w = PixelWidth(a), h = PixelHeight(a);
	int channels = alpha ? 4 : 3;
	for (int32 y = 0; y < h; y++) {
		const uint8* ra = static_cast<const uint8*>(a->Bits()) + y * a->BytesPerRow();
		const uint8* rb = static_cast<const uint8*>(b->Bits()) + y * b->BytesPerRow();
		for (int32 x = 0; x < w; x++) {
			for (int c = 0; c < channels; c++) {
				int d = abs(int(ra[x * 4 + c]) - int(rb[x * 4 + c]));
				total += d;
				*worst = std::max(*worst, d);
			}
		}
	}
	*mean = total / (double(w) * h * channels);
}

// Encodes a bitmap with one translator into memory.
status_t Encode(BBitmap* bitmap, translator_id translator, uint32 type, BMallocIO* out)
{
	// The stream would delete the bitmap on destruction, so it is detached whether or not the
	// translation worked, and the caller keeps its bitmap. The output is wound back to its start,
	// ready to be read.
	BBitmapStream stream(bitmap);
	status_t status = BTranslatorRoster::Default()->Translate(translator, &stream, NULL, out, type);
	BBitmap* detached;
	stream.DetachBitmap(&detached);
	out->Seek(0, SEEK_SET);
	return status;
}

// One way to write an image: a translator and one of its output formats. The format is copied,
// because the list it comes from is not the caller's.
struct Writer {
	translator_id translator;
	translation_format format;
};

// Lists every bitmap output format except the roster's own stream format, which is not an image
// file. A translator with several formats appears once for each.
std::vector<Writer> AllWriters()
{
	std::vector<Writer> writers;
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* ids;
	int32 count;
	EXPECT_EQ(roster->GetAllTranslators(&ids, &count), B_OK);
	for (int32 i = 0; i < count; i++) {
		const translation_format* formats;
		int32 formatCount;
		EXPECT_EQ(roster->GetOutputFormats(ids[i], &formats, &formatCount), B_OK);
		for (int32 f = 0; f < formatCount; f++) {
			if (formats[f].group == B_TRANSLATOR_BITMAP && strcmp(formats[f].MIME, "image/x-be-bitmap") != 0)
				writers.push_back({ids[i], formats[f]});
		}
	}
	delete[] ids;
	return writers;
}

// A length of 0 is valid and creates an empty file, as the damaged-file test needs.
void WriteBytes(const std::string& path, const void* data, size_t length)
{
	FILE* file = fopen(path.c_str(), "wb");
	ASSERT_NE(file, nullptr);
	ASSERT_EQ(fwrite(data, 1, length, file), length);
	fclose(file);
}

// The bitwise CRC-32 that PNG chunks use: it starts from all ones, works from the lowest bit up,
// and is inverted at the end. The text "123456789" gives 0xCBF43926.
uint32 Crc32(const uint8* data, size_t length)
{
	uint32 crc = 0xFFFFFFFF;
	for (size_t i = 0; i < length; i++) {
		crc ^= data[i];
		// The term 0 - (crc & 1) is all ones when the lowest bit is set and 0 otherwise, so the
		// polynomial is applied without a branch.
		for (int k = 0; k < 8; k++)
			crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
	}
	return ~crc;
}

} // namespace

TEST(TranslatorRoster, OffersEveryImageFormat)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	// The default roster is one shared object, so repeated calls must return the same pointer.
	ASSERT_EQ(roster, BTranslatorRoster::Default());
	translator_id* ids;
	int32 count;
	ASSERT_EQ(roster->GetAllTranslators(&ids, &count), B_OK);

	std::set<std::string> reads, writes;
	for (int32 i = 0; i < count; i++) {
		const char* name;
		const char* info;
		int32 version;
		ASSERT_EQ(roster->GetTranslatorInfo(ids[i], &name, &info, &version), B_OK);
		EXPECT_GT(strlen(name), 0u);
		const translation_format* formats;
		int32 formatCount;
		ASSERT_EQ(roster->GetInputFormats(ids[i], &formats, &formatCount), B_OK);
		for (int32 f = 0; f < formatCount; f++)
			reads.insert(formats[f].MIME);
		ASSERT_EQ(roster->GetOutputFormats(ids[i], &formats, &formatCount), B_OK);
		ASSERT_GT(formatCount, 0);
		// Every image translator writes the bitmap stream format, first.
		EXPECT_EQ(formats[0].type, uint32(B_TRANSLATOR_BITMAP));
		EXPECT_STREQ(formats[0].MIME, "image/x-be-bitmap");
		for (int32 f = 0; f < formatCount; f++) {
			EXPECT_EQ(formats[f].group, uint32(B_TRANSLATOR_BITMAP));
			EXPECT_GT(strlen(formats[f].name), 0u);
			writes.insert(formats[f].MIME);
		}
	}
	delete[] ids;
	// The ids are expected to run from 1 to count, so count + 1 names no translator. The out
	// parameters may be null.
	EXPECT_EQ(roster->GetTranslatorInfo(translator_id(count + 1), NULL, NULL, NULL), B_NO_TRANSLATOR);

	// Reading knows the portable formats under one shared type, image/x-portable-anymap, whereas
	// writing below lists pixmap, graymap and bitmap separately.
	for (const char* mime : {"image/jpeg", "image/png", "image/gif", "image/bmp", "image/tiff", "image/webp",
			 "image/x-tga", "image/x-portable-anymap", "image/vnd.microsoft.icon", "image/x-be-bitmap"})
		EXPECT_TRUE(reads.count(mime)) << mime;
	for (const char* mime : {"image/jpeg", "image/png", "image/bmp", "image/tiff", "image/webp", "image/x-tga",
			 "image/x-portable-pixmap", "image/x-portable-graymap", "image/x-portable-bitmap",
			 "image/vnd.microsoft.icon"})
		EXPECT_TRUE(writes.count(mime)) << mime;
}

TEST(TranslatorRoster, RoundTripThroughEveryWriter)
{
	std::unique_ptr<BBitmap> original(MakePattern(64, 48));
	std::vector<Writer> writers = AllWriters();
	// Guards against an empty or shortened list, with which the loop below would pass without
	// testing anything.
	ASSERT_GE(writers.size(), 10u);
	for (const Writer& writer : writers) {
		SCOPED_TRACE(writer.format.MIME);
		BMallocIO encoded;
		ASSERT_EQ(Encode(original.get(), writer.translator, writer.format.type, &encoded), B_OK);
		ASSERT_GT(encoded.BufferLength(), 0u);

		// The encoded bytes are recognised as what they are.
		translator_info info;
		ASSERT_EQ(BTranslatorRoster::Default()->Identify(&encoded, NULL, &info), B_OK);
		// Identifying must leave the stream at its start, because the decode on the next line
		// reads from the current position.
		EXPECT_EQ(encoded.Position(), 0);
		std::unique_ptr<BBitmap> decoded(BTranslationUtils::GetBitmap(&encoded));
		ASSERT_NE(decoded, nullptr);
		EXPECT_EQ(decoded->ColorSpace(), B_RGBA32);
		ASSERT_EQ(PixelWidth(decoded.get()), 64);
		ASSERT_EQ(PixelHeight(decoded.get()), 48);

		double mean;
		int worst;
		std::string mime = writer.format.MIME;
		// These two formats cannot return the colours, so they are checked on a sparse grid for
		// being grey and then leave the loop before the comparison with the original.
		if (mime == "image/x-portable-graymap" || mime == "image/x-portable-bitmap") {
			// Grey (and black and white) keep only brightness: every pixel is grey, and PBM's only 0 or 255.
			for (int32 y = 0; y < 48; y += 7) {
				for (int32 x = 0; x < 64; x += 5) {
					uint32 p = PixelAt(decoded.get(), x, y);
					uint8 b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
					EXPECT_TRUE(b == g && g == r);
					if (mime == "image/x-portable-bitmap") {
						EXPECT_TRUE(r == 0 || r == 255);
					}
				}
			}
			continue;
		}
		Compare(original.get(), decoded.get(), &mean, &worst);
		// WebP counts as lossy here along with JPEG. Both get a limit on the mean and on the
		// single worst channel; whatever is left after GIF has to come back exactly.
		bool lossy = mime == "image/jpeg" || mime == "image/webp";
		if (lossy) {
			EXPECT_LT(mean, 3.0);
			EXPECT_LT(worst, 40);
		} else if (mime == "image/gif") {
			// More than 256 colours: a median-cut palette with error diffusion, so single pixels stray a little.
			EXPECT_LT(mean, 6.0);
		} else {
			EXPECT_EQ(worst, 0);
		}
	}
}

TEST(TranslatorRoster, AlphaSurvivesFormatsThatKeepIt)
{
	// Alpha runs from 255 in the first column to 8 in the last, so both strong and faint pixels
	// are covered.
	std::unique_ptr<BBitmap> original(MakePattern(32, 16, true));
	for (const Writer& writer : AllWriters()) {
		std::string mime = writer.format.MIME;
		if (mime != "image/png" && mime != "image/tiff" && mime != "image/x-tga")
			continue;
		SCOPED_TRACE(mime);
		BMallocIO encoded;
		ASSERT_EQ(Encode(original.get(), writer.translator, writer.format.type, &encoded), B_OK);
		std::unique_ptr<BBitmap> decoded(BTranslationUtils::GetBitmap(&encoded));
		ASSERT_NE(decoded, nullptr);
		// TIFF stores colours premultiplied by alpha: they come back within what alpha leaves of them.
		for (int32 y = 0; y < 16; y++) {
			for (int32 x = 0; x < 32; x++) {
				uint32 a = PixelAt(original.get(), x, y), b = PixelAt(decoded.get(), x, y);
				// Alpha has to be exact in all three formats, TIFF included, because
				// premultiplying changes only the colours.
				ASSERT_EQ(a >> 24, b >> 24) << x << "," << y;
				// The fainter the pixel, the fewer colour steps survive: at alpha 255 the
				// tolerance is 2, at alpha 8 it is 31 + 1 = 32. The pattern's alpha does not reach
				// 0, so the division is defined.
				int tolerance = mime == "image/tiff" ? int(255 / (a >> 24)) + 1 : 0;
				for (int shift = 0; shift < 24; shift += 8)
					ASSERT_NEAR(int((a >> shift) & 0xFF), int((b >> shift) & 0xFF), tolerance) << x << "," << y;
			}
		}
	}
}

TEST(TranslatorRoster, GifKeepsFewColoursExactlyAndTransparency)
{
	translator_id gif = 0;
	// The id is looked up by MIME type, as ids are handed out by the roster and are not fixed.
	for (const Writer& writer : AllWriters())
		if (strcmp(writer.format.MIME, "image/gif") == 0)
			gif = writer.translator;
	ASSERT_NE(gif, 0u);

	// 255 colours and transparent pixels: all kept. 300 x 200 of noise: many table resets in the encoder,
	// read back by Qt's own decoder.
	std::unique_ptr<BBitmap> few(new BBitmap(BRect(0, 0, 39, 29), B_RGBA32));
	std::unique_ptr<BBitmap> noise(new BBitmap(BRect(0, 0, 299, 199), B_RGBA32));
	for (int32 y = 0; y < 30; y++) {
		for (int32 x = 0; x < 40; x++) {
			// At most 255 opaque colours and one transparent entry fill a GIF palette of 256
			// exactly, so no colour has to be merged.
			uint32 index = uint32(y * 40 + x) % 255;
			// A value of 0 is a fully transparent pixel. It differs from index 0, which gives
			// opaque black, 0xFF000000.
			uint32 color = (x + y) % 7 == 0 ? 0 : 0xFF000000 | index * 0x010305;
			memcpy(static_cast<uint8*>(few->Bits()) + y * few->BytesPerRow() + x * 4, &color, 4);
		}
	}
	// A fixed seed and unsigned arithmetic, which wraps, give the same noise on each run. The
	// upper 24 bits of each value become the colour.
	uint32 seed = 12345;
	for (int32 i = 0; i < 300 * 200; i++) {
		seed = seed * 1103515245 + 12345;
		uint32 color = 0xFF000000 | (seed >> 8);
		// Indexed straight through without BytesPerRow: 300 pixels of 4 bytes fill a row without
		// padding.
		memcpy(static_cast<uint8*>(noise->Bits()) + i * 4, &color, 4);
	}
	for (BBitmap* source : {few.get(), noise.get()}) {
		BMallocIO encoded;
		ASSERT_EQ(Encode(source, gif, B_GIF_FORMAT, &encoded), B_OK);
		std::unique_ptr<BBitmap> decoded(BTranslationUtils::GetBitmap(&encoded));
		ASSERT_NE(decoded, nullptr);
		ASSERT_EQ(decoded->Bounds(), source->Bounds());
		double mean;
		int worst;
		// Alpha is compared too, so a transparent pixel that came back opaque would count.
		Compare(source, decoded.get(), &mean, &worst, true);
		if (source == few.get())
			EXPECT_EQ(worst, 0);
		else
			EXPECT_LT(mean, 60.0);
	}
}

TEST(TranslatorRoster, DecodesFixturesQtCannotWrite)
{
	// Small files made by ImageMagick: GIF and run-length TGA (no writer here), an icon holding two sizes
	// (the larger one is wanted), and an Adobe CMYK JPEG.
	struct Case {
		// The top-left colour tells more than the size does: it shows whether rows are in the
		// right order and whether the colour channels are where they belong.
		const char* name;
		int32 width, height;
		uint32 topLeft; // 0xAARRGGBB
	} cases[] = {
		{"tiny.gif", 8, 6, 0xFFFF0000},
		// Its rows are stored from the bottom (descriptor 0): the last stored row, yellow, is the top one.
		{"tiny_rle.tga", 8, 6, 0xFFFFFF00},
		{"multi.ico", 32, 32, 0xFF0000FF},
		{"cmyk.jpg", 16, 12, 0xFFC82828},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::unique_ptr<BBitmap> bitmap(
			BTranslationUtils::GetBitmap((std::string(TEST_DATA_DIR) + "/translation/" + c.name).c_str()));
		ASSERT_NE(bitmap, nullptr);
		EXPECT_EQ(PixelWidth(bitmap.get()), c.width);
		EXPECT_EQ(PixelHeight(bitmap.get()), c.height);
		uint32 got = PixelAt(bitmap.get(), 0, 0);
		// One tolerance serves all the fixtures; the CMYK JPEG needs it, being lossy and converted
		// from another colour model.
		for (int shift = 0; shift < 32; shift += 8)
			EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.topLeft >> shift) & 0xFF), 24) << "shift " << shift;
	}
}

TEST(BitmapStream, WrapsAndDetaches)
{
	BBitmap* bitmap = MakePattern(3, 2);
	BBitmapStream stream(bitmap);
	// A header of 32 bytes, followed by two rows of three 4-byte pixels: 56 bytes in all.
	EXPECT_EQ(stream.Size(), off_t(32 + 3 * 4 * 2));

	// The header is big-endian: magic, bounds, row bytes, colour space, data size.
	uint8 header[32];
	ASSERT_EQ(stream.ReadAt(0, header, sizeof(header)), 32);
	EXPECT_EQ(memcmp(header, "bits", 4), 0);
	// Assembles the value byte by byte, so the result does not depend on the byte order of the
	// machine.
	auto be32 = [&](int at) {
		return uint32(header[at]) << 24 | uint32(header[at + 1]) << 16 | uint32(header[at + 2]) << 8
			| header[at + 3];
	};
	float right;
	// The bounds follow the 4-byte magic as left, top, right and bottom, which puts right at
	// offset 12. Its bits are copied into a float, not converted; for a width of 3 it is 2.0.
	uint32 rightBits = be32(12);
	memcpy(&right, &rightBits, 4);
	EXPECT_EQ(right, 2.0f);
	EXPECT_EQ(be32(20), 12u);
	EXPECT_EQ(be32(24), uint32(B_RGBA32));
	EXPECT_EQ(be32(28), 24u);
	uint8 firstPixel[4];
	ASSERT_EQ(stream.ReadAt(32, firstPixel, 4), 4);
	// Pixels follow the header as they lie in memory; only the header fields are big-endian.
	EXPECT_EQ(memcmp(firstPixel, bitmap->Bits(), 4), 0);

	// Writing the same bytes into an empty stream builds an equal bitmap.
	BBitmapStream copy;
	std::vector<uint8> bytes(size_t(stream.Size()));
	ASSERT_EQ(stream.ReadAt(0, bytes.data(), bytes.size()), ssize_t(bytes.size()));
	// The first write stops in the middle of the header, so the stream has to hold on to it until
	// the rest arrives and can create the bitmap only then.
	ASSERT_EQ(copy.WriteAt(0, bytes.data(), 10), 10);
	ASSERT_EQ(copy.WriteAt(10, bytes.data() + 10, bytes.size() - 10), ssize_t(bytes.size() - 10));
	BBitmap* built;
	ASSERT_EQ(copy.DetachBitmap(&built), B_OK);
	// The first detach took the bitmap away, so there is none left to give.
	EXPECT_EQ(copy.DetachBitmap(&built), B_ERROR);
	EXPECT_EQ(memcmp(built->Bits(), bitmap->Bits(), 24), 0);
	delete built;

	BBitmap* detached;
	ASSERT_EQ(stream.DetachBitmap(&detached), B_OK);
	// The stream wraps the very bitmap it was given and makes no copy. Once detached, the bitmap
	// is the test's to delete.
	EXPECT_EQ(detached, bitmap);
	delete detached;
}

TEST(BitmapStream, RefusesHostileHeaders)
{
	// Each header is wrong in one respect. In "row too short", for instance, 8 bytes cannot hold
	// 10 pixels of 4 bytes, although 80 does match 8 × 10 rows.
	struct Case {
		const char* what;
		float right, bottom;
		uint32 rowBytes, space, dataSize;
	} cases[] = {
		{"huge", 99999, 99999, 400000, B_RGBA32, 0xFFFFFFFF},
		{"row too short", 9, 9, 8, B_RGBA32, 80},
		{"data size wrong", 9, 9, 40, B_RGBA32, 41},
		{"unknown colour space", 9, 9, 40, 0x7777, 400},
		{"not a number", NAN, 9, 40, B_RGBA32, 400},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// The remaining bytes start as zero, which leaves the left and top edges at 0.
		uint8 header[32] = {'b', 'i', 't', 's'};
		auto put = [&](int at, uint32 v) {
			header[at] = uint8(v >> 24);
			header[at + 1] = uint8(v >> 16);
			header[at + 2] = uint8(v >> 8);
			header[at + 3] = uint8(v);
		};
		uint32 bits;
		// Copies the float's bit pattern unchanged, which is also how the NaN gets into the
		// header.
		memcpy(&bits, &c.right, 4);
		put(12, bits);
		memcpy(&bits, &c.bottom, 4);
		put(16, bits);
		put(20, c.rowBytes);
		put(24, c.space);
		put(28, c.dataSize);
		BBitmapStream stream;
		// The header alone must be refused, before any pixel arrives and before memory is set
		// aside for the claimed size.
		EXPECT_LT(stream.WriteAt(0, header, sizeof(header)), 0);
		BMemoryIO memory(header, sizeof(header));
		// The same bytes must also fail when they come in through the general decoding path
		// instead of a direct write.
		EXPECT_EQ(BTranslationUtils::GetBitmap(&memory), nullptr);
	}
}

TEST(TranslationUtils, DamagedAndHostileFilesFailQuietly)
{
	TestHome home;
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	std::unique_ptr<BBitmap> pattern(MakePattern(320, 240));
	translator_id jpeg = 0, png = 0;
	for (const Writer& writer : AllWriters()) {
		if (strcmp(writer.format.MIME, "image/jpeg") == 0)
			jpeg = writer.translator;
		if (strcmp(writer.format.MIME, "image/png") == 0)
			png = writer.translator;
	}
	BMallocIO jpegBytes, pngBytes;
	ASSERT_EQ(Encode(pattern.get(), jpeg, B_JPEG_FORMAT, &jpegBytes), B_OK);
	ASSERT_EQ(Encode(pattern.get(), png, B_PNG_FORMAT, &pngBytes), B_OK);
	// These point into the buffers of the two streams, which must stay alive and unwritten while
	// the cases below use them.
	const uint8* jpegData = static_cast<const uint8*>(jpegBytes.Buffer());
	const uint8* pngData = static_cast<const uint8*>(pngBytes.Buffer());

	// A PNG whose header claims 100,000 x 100,000 pixels, with a correct checksum.
	std::vector<uint8> huge(pngData, pngData + pngBytes.BufferLength());
	// A PNG begins with an 8-byte signature, then the header chunk's length and type, so the width
	// starts at byte 16 and the height at byte 20, both big-endian.
	for (int at : {16, 20}) {
		uint32 side = 100000;
		huge[at] = uint8(side >> 24);
		huge[at + 1] = uint8(side >> 16);
		huge[at + 2] = uint8(side >> 8);
		huge[at + 3] = uint8(side);
	}
	// The checksum covers the chunk's type and its 13 data bytes, 17 bytes from offset 12, and is
	// stored at offset 29. With it corrected, the file cannot be turned down for a bad checksum
	// and the size itself has to be judged.
	uint32 crc = Crc32(huge.data() + 12, 17);
	for (int i = 0; i < 4; i++)
		huge[29 + i] = uint8(crc >> (24 - 8 * i));

	std::string text = "This is plain text, not a picture at all.\n";
	struct Case {
		const char* name;
		const void* data;
		size_t length;
		// True where enough of the picture is present for a decoder to return something. A null
		// result is accepted in those cases as well.
		bool partialAllowed;
	} cases[] = {
		{"empty.jpg", "", 0, false},
		{"text.jpg", text.data(), text.size(), false},
		{"half.jpg", jpegData, jpegBytes.BufferLength() / 2, true},
		{"header-only.jpg", jpegData, 200, false},
		{"half.png", pngData, pngBytes.BufferLength() / 2, true},
		{"huge.png", huge.data(), huge.size(), false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = home / c.name;
		WriteBytes(path, c.data, c.length);
		auto start = std::chrono::steady_clock::now();
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		// No decoding of a damaged file may take long; this bound is for hangs, not speed.
		EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
		// A partial picture must still have the full 320 x 240 geometry.
		if (bitmap != nullptr) {
			EXPECT_TRUE(c.partialAllowed);
			EXPECT_EQ(PixelWidth(bitmap.get()), 320);
			EXPECT_EQ(PixelHeight(bitmap.get()), 240);
		}
	}
	translator_info info;
	BMemoryIO textIO(text.data(), text.size());
	EXPECT_EQ(roster->Identify(&textIO, NULL, &info), B_NO_TRANSLATOR);
	// A missing file and, below, a directory give null just like unreadable content.
	EXPECT_EQ(BTranslationUtils::GetBitmap((home / "missing.png").c_str()), nullptr);
	entry_ref textRef;
	ASSERT_EQ(get_ref_for_path((home / "text.jpg").c_str(), &textRef), B_OK);
	EXPECT_EQ(BTranslationUtils::GetBitmap(&textRef), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmap(home.Path().c_str()), nullptr);

	// A JPEG cut in half keeps its first rows.
	entry_ref halfRef;
	// Uses the file that the loop above left in the home.
	ASSERT_EQ(get_ref_for_path((home / "half.jpg").c_str(), &halfRef), B_OK);
	std::unique_ptr<BBitmap> partial(BTranslationUtils::GetBitmap(&halfRef));
	ASSERT_NE(partial, nullptr);
	// Row 5 of 240 lies well within the first half of the data. The tolerance covers JPEG loss.
	uint32 expected = PixelAt(pattern.get(), 10, 5), got = PixelAt(partial.get(), 10, 5);
	for (int shift = 0; shift < 24; shift += 8)
		EXPECT_NEAR(int((expected >> shift) & 0xFF), int((got >> shift) & 0xFF), 12);
}

TEST(TranslationUtils, ReducedJpegDecodeReportsTheFullSize)
{
	std::unique_ptr<BBitmap> pattern(MakePattern(1600, 1200));
	translator_id jpeg = 0;
	for (const Writer& writer : AllWriters())
		if (strcmp(writer.format.MIME, "image/jpeg") == 0)
			jpeg = writer.translator;
	BMallocIO encoded;
	ASSERT_EQ(Encode(pattern.get(), jpeg, B_JPEG_FORMAT, &encoded), B_OK);

	// JPEG can be decoded at a half, a quarter or an eighth. The smallest step whose longer side
	// still reaches the minimum is chosen: 200 gives 1600 / 8 = 200, but 201 already needs 400 x
	// 300, and 1000 is more than 800, so the image stays whole.
	struct Case {
		int32 minimumSide, width, height;
	} cases[] = {{0, 1600, 1200}, {200, 200, 150}, {201, 400, 300}, {500, 800, 600}, {1000, 1600, 1200}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.minimumSide);
		// The decode of the previous case moved the position, so the stream is wound back each
		// time.
		encoded.Seek(0, SEEK_SET);
		// The message goes both ways: it carries the request in and the size of the full image
		// out. A new one for each case keeps earlier answers from being mistaken for current ones.
		BMessage extension;
		if (c.minimumSide > 0)
			extension.AddInt32(B_TRANSLATOR_EXT_MINIMUM_SIDE, c.minimumSide);
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(&encoded, NULL, &extension));
		ASSERT_NE(bitmap, nullptr);
		EXPECT_EQ(PixelWidth(bitmap.get()), c.width);
		EXPECT_EQ(PixelHeight(bitmap.get()), c.height);
		int32 fullWidth = 0, fullHeight = 0;
		EXPECT_EQ(extension.FindInt32(B_TRANSLATOR_EXT_FULL_WIDTH, &fullWidth), B_OK);
		EXPECT_EQ(extension.FindInt32(B_TRANSLATOR_EXT_FULL_HEIGHT, &fullHeight), B_OK);
		EXPECT_EQ(fullWidth, 1600);
		EXPECT_EQ(fullHeight, 1200);
	}
}

// A viewer asks for the smallest reduction that still covers its window once fitted into it; the limit on
// pixels refuses a larger image before any pixel is decoded, in every format.
TEST(TranslationUtils, JpegReducesToCoverABoxAndPixelLimitsRefuse)
{
	TestHome home;
	std::unique_ptr<BBitmap> pattern(MakePattern(1600, 1200));
	translator_id jpeg = 0, png = 0;
	for (const Writer& writer : AllWriters()) {
		if (strcmp(writer.format.MIME, "image/jpeg") == 0)
			jpeg = writer.translator;
		if (strcmp(writer.format.MIME, "image/png") == 0)
			png = writer.translator;
	}
	BMallocIO encoded;
	ASSERT_EQ(Encode(pattern.get(), jpeg, B_JPEG_FORMAT, &encoded), B_OK);
	std::string plain = home / "plain.jpg";
	WriteBytes(plain, encoded.Buffer(), encoded.BufferLength());
	// The same photo turned a quarter by its EXIF tag: the box is compared with its upright sides.
	std::string turned = home / "turned.jpg";
	bool haveTurned = system("command -v exiftool >/dev/null 2>&1") == 0;
	// If the tool is absent or fails, only the turned case is left out; the others still run.
	if (haveTurned) {
		WriteBytes(turned, encoded.Buffer(), encoded.BufferLength());
		haveTurned = system(("exiftool -q -overwrite_original -n -Orientation=6 '" + turned + "'").c_str()) == 0;
	}

	// A reduction is enough when one of its sides reaches the box, as the fitted picture is then
	// no larger than the decoded one. For 801 x 601 the half size, 800 x 600, misses on both sides
	// and the image stays whole.
	struct Case {
		const std::string* path;
		int32 boxWidth, boxHeight, width, height;
	} cases[] = {
		{&plain, 1266, 982, 1600, 1200}, // no reduction reaches the box: whole
		{&plain, 801, 601, 1600, 1200},
		{&plain, 400, 1000, 400, 300}, // the width reaches the box's
		{&plain, 1000, 300, 400, 300}, // the height does
		{&plain, 199, 5000, 200, 150},
		{&plain, 3000, 3000, 1600, 1200}, // inside the box
		{&turned, 1000, 400, 300, 400},
	};
	for (const Case& c : cases) {
		// Cases are told apart by the address of their path, not by its text.
		if (c.path == &turned && !haveTurned)
			continue;
		SCOPED_TRACE(*c.path + " " + std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight));
		BMessage extension;
		extension.AddInt32(B_TRANSLATOR_EXT_COVER_WIDTH, c.boxWidth);
		extension.AddInt32(B_TRANSLATOR_EXT_COVER_HEIGHT, c.boxHeight);
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(c.path->c_str(), NULL, &extension));
		ASSERT_NE(bitmap, nullptr);
		EXPECT_EQ(PixelWidth(bitmap.get()), c.width);
		EXPECT_EQ(PixelHeight(bitmap.get()), c.height);
		int32 fullWidth = 0;
		EXPECT_EQ(extension.FindInt32(B_TRANSLATOR_EXT_FULL_WIDTH, &fullWidth), B_OK);
		// The full size is reported upright: the turned photo is stored 1600 wide but counts as
		// 1200.
		EXPECT_EQ(fullWidth, c.path == &plain ? 1600 : 1200);
	}

	BMallocIO encodedPng;
	ASSERT_EQ(Encode(pattern.get(), png, B_PNG_FORMAT, &encodedPng), B_OK);
	std::string flat = home / "flat.png";
	WriteBytes(flat, encodedPng.Buffer(), encodedPng.BufferLength());
	for (const std::string* path : {&plain, &flat}) {
		// The limit is inclusive: 1,920,000 pixels pass at a limit of 1,920,000 and are refused at
		// 1,919,999.
		for (int64 limit : {int64(1600 * 1200 - 1), int64(1600 * 1200)}) {
			SCOPED_TRACE(*path + " limit " + std::to_string(limit));
			BMessage extension;
			extension.AddInt64(B_TRANSLATOR_EXT_PIXEL_LIMIT, limit);
			std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path->c_str(), NULL, &extension));
			EXPECT_EQ(bitmap != nullptr, limit == 1600 * 1200);
		}
	}
}

TEST(TranslationUtils, ReducedWebpDecodeIsSmallSharpAndReportsTheFullSize)
{
	// A smooth pattern with alpha: the reduced decode must keep both the colours and the alpha of each spot.
	std::unique_ptr<BBitmap> pattern(MakePattern(1600, 900, true));
	translator_id webp = 0;
	for (const Writer& writer : AllWriters())
		if (strcmp(writer.format.MIME, "image/webp") == 0)
			webp = writer.translator;
	ASSERT_NE(webp, 0);
	BMallocIO encoded;
	ASSERT_EQ(Encode(pattern.get(), webp, B_WEBP_FORMAT, &encoded), B_OK);

	// WebP is not bound to JPEG's steps: 200 gives exactly 200 wide and 900 × 200 / 1600 = 112.5,
	// rounded to 113 high. A minimum beyond the image, 3000, does not enlarge it.
	struct Case {
		int32 minimumSide, width, height;
	} cases[] = {{0, 1600, 900}, {200, 200, 113}, {1600, 1600, 900}, {3000, 1600, 900}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.minimumSide);
		encoded.Seek(0, SEEK_SET);
		BMessage extension;
		if (c.minimumSide > 0)
			extension.AddInt32(B_TRANSLATOR_EXT_MINIMUM_SIDE, c.minimumSide);
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(&encoded, NULL, &extension));
		ASSERT_NE(bitmap, nullptr);
		// The sizes are asserted because the sampling below would otherwise read outside the
		// bitmap.
		ASSERT_EQ(PixelWidth(bitmap.get()), c.width);
		ASSERT_EQ(PixelHeight(bitmap.get()), c.height);
		int32 fullWidth = 0, fullHeight = 0;
		EXPECT_EQ(extension.FindInt32(B_TRANSLATOR_EXT_FULL_WIDTH, &fullWidth), B_OK);
		EXPECT_EQ(extension.FindInt32(B_TRANSLATOR_EXT_FULL_HEIGHT, &fullHeight), B_OK);
		EXPECT_EQ(fullWidth, 1600);
		EXPECT_EQ(fullHeight, 900);
		// The same spots of the picture, at whatever size it came.
		for (double fx : {0.1, 0.5, 0.9}) {
			for (double fy : {0.2, 0.7}) {
				// Spots are given as fractions, so the same place is found at both sizes: (0.5,
				// 0.2) is pixel (800, 180) in the original and (100, 22) in the reduced picture.
				uint32 want = PixelAt(pattern.get(), int32(fx * 1600), int32(fy * 900));
				uint32 got = PixelAt(bitmap.get(), int32(fx * c.width), int32(fy * c.height));
				// All four bytes are compared, so alpha is held to the same tolerance as the
				// colours.
				for (int shift = 0; shift < 32; shift += 8)
					EXPECT_NEAR(int((want >> shift) & 0xFF), int((got >> shift) & 0xFF), 10)
						<< "at " << fx << "," << fy << " byte " << shift / 8;
			}
		}
	}

	// Cut short or damaged, it fails quietly or keeps what it has; nothing larger than the image appears.
	TestHome home;
	const uint8* data = static_cast<const uint8*>(encoded.Buffer());
	// The lengths run from an empty file through the bare 12-byte RIFF header and a start of the
	// data to half the image.
	for (size_t length : {size_t(0), size_t(12), size_t(40), encoded.BufferLength() / 2}) {
		SCOPED_TRACE(length);
		std::string path = home / ("cut" + std::to_string(length) + ".webp");
		WriteBytes(path, data, length);
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		// Null is accepted at each length, but whatever does come back must have the full image's
		// size.
		if (bitmap != nullptr) {
			EXPECT_EQ(PixelWidth(bitmap.get()), 1600);
			EXPECT_EQ(PixelHeight(bitmap.get()), 900);
		}
	}
}

TEST(TranslationUtils, ExifOrientationTurnsPhotosUpright)
{
	if (system("command -v exiftool >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
	TestHome home;
	// 40 x 20, four quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
	const uint32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
	std::unique_ptr<BBitmap> source(new BBitmap(BRect(0, 0, 39, 19), B_RGBA32));
	for (int32 y = 0; y < 20; y++) {
		for (int32 x = 0; x < 40; x++) {
			// The quadrants are 20 x 10 pixels each, and their four different colours make the
			// eight orientations distinguishable from the corners alone.
			uint32 color = y < 10 ? (x < 20 ? kRed : kGreen) : (x < 20 ? kBlue : kWhite);
			memcpy(static_cast<uint8*>(source->Bits()) + y * source->BytesPerRow() + x * 4, &color, 4);
		}
	}
	translator_id jpeg = 0;
	for (const Writer& writer : AllWriters())
		if (strcmp(writer.format.MIME, "image/jpeg") == 0)
			jpeg = writer.translator;
	BMallocIO encoded;
	ASSERT_EQ(Encode(source.get(), jpeg, B_JPEG_FORMAT, &encoded), B_OK);

	// Where each source quadrant appears upright: top-left, top-right, bottom-left, bottom-right.
	struct Case {
		// The odd and even values matter: 1 to 4 keep the sides, 5 to 8 swap them. With 6, a
		// quarter turn to the right, the stored bottom-left corner, blue, moves to the top left.
		int orientation;
		int32 width, height;
		uint32 corners[4];
	} cases[] = {
		{1, 40, 20, {kRed, kGreen, kBlue, kWhite}},
		{2, 40, 20, {kGreen, kRed, kWhite, kBlue}},
		{3, 40, 20, {kWhite, kBlue, kGreen, kRed}},
		{4, 40, 20, {kBlue, kWhite, kRed, kGreen}},
		{5, 20, 40, {kRed, kBlue, kGreen, kWhite}},
		{6, 20, 40, {kBlue, kRed, kWhite, kGreen}},
		{7, 20, 40, {kWhite, kGreen, kBlue, kRed}},
		{8, 20, 40, {kGreen, kWhite, kRed, kBlue}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.orientation);
		std::string path = home / ("rotated" + std::to_string(c.orientation) + ".jpg");
		// Each file starts from the same encoded bytes, so the cases differ in their tag alone.
		WriteBytes(path, encoded.Buffer(), encoded.BufferLength());
		std::string command = "exiftool -q -overwrite_original -n -Orientation=" + std::to_string(c.orientation)
			+ " '" + path + "'";
		ASSERT_EQ(system(command.c_str()), 0);
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		ASSERT_NE(bitmap, nullptr);
		ASSERT_EQ(PixelWidth(bitmap.get()), c.width);
		ASSERT_EQ(PixelHeight(bitmap.get()), c.height);
		// Samples two pixels in from each edge: close enough to identify the corner, and away from
		// the quadrant borders, where JPEG blends neighbouring colours.
		int32 at[4][2] = {{2, 2}, {c.width - 3, 2}, {2, c.height - 3}, {c.width - 3, c.height - 3}};
		for (int k = 0; k < 4; k++) {
			uint32 got = PixelAt(bitmap.get(), at[k][0], at[k][1]);
			for (int shift = 0; shift < 24; shift += 8)
				EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.corners[k] >> shift) & 0xFF), 40) << "corner " << k;
		}
	}
}
