// Thumbnail scaling (aspect correction, the smoothed and plain reductions, the bitmap worker) and the
// thumbnail cache in file attributes, on real files in a private home.
#include "BitmapUtil.h"
#include "TumbnailCache.h"
#include "ptvBitmapWorker.h"

#include <Bitmap.h>
#include <BitmapStream.h>
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>
#include <TypeConstants.h>

#include "PermissionChecksAsAUser.h"
#include "TestHome.h"
#include "TestVolume.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every pixel distinct enough to tell samples apart, and never zero, so that an unwritten pixel shows.
BBitmap* MakeSource(int32 width, int32 height, uint32 seed = 0)
{
	// The caller owns the returned bitmap. BRect edges are inclusive, so a width of 640 needs a
	// right edge of 639.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	for (int32 y = 0; y < height; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow());
		for (int32 x = 0; x < width; x++) {
			// Blue follows x, green y and red both. With seed 0, x = 3 and y = 2 this gives b =
			// 21, g = 26 and r = 2, made odd as 3: 0xFF031A15. Alpha is 255 throughout, and the
			// odd red means that no source pixel can equal the grey 0xFFDEDEDE that the plain
			// reduction fills in.
			uint32 b = (x * 7 + seed) & 0xFF, g = (y * 13 + seed) & 0xFF, r = ((x ^ y) + 1) & 0xFF;
			row[x] = b | g << 8 | (r | 1) << 16 | 0xFFu << 24;
		}
	}
	return bitmap;
}

// Rows are found through BytesPerRow, not through the width. Coordinates are not checked, so
// callers assert the size first.
uint32 PixelAt(const BBitmap* bitmap, int32 x, int32 y)
{
	return reinterpret_cast<const uint32*>(static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow())[x];
}

// Counts pixels through the utility rather than from the right edge, because aspect correction
// leaves fractional bounds: a far edge of 74.2112 stands for 76 pixels, not 75.
int32 Columns(const BBitmap* bitmap)
{
	return Bitmap_PixelWidth(bitmap->Bounds());
}

int32 Rows(const BBitmap* bitmap)
{
	return Bitmap_PixelHeight(bitmap->Bounds());
}

// Averages the 3 x 3 block around (sx, sy) one byte channel at a time, alpha included, so that no
// channel carries into the next. The division drops the remainder: nine values adding up to 100
// give 11. The centre must lie at least one pixel inside every edge of the source.
uint32 Average9(const BBitmap* source, int32 sx, int32 sy)
{
	uint32 result = 0;
	for (int shift = 0; shift < 32; shift += 8) {
		uint32 sum = 0;
		for (int32 dy = -1; dy <= 1; dy++)
			for (int32 dx = -1; dx <= 1; dx++)
				sum += (PixelAt(source, sx + dx, sy + dy) >> shift) & 0xFF;
		result |= (sum / 9) << shift;
	}
	return result;
}

// Writes a bitmap as an image file through the roster's writer for the MIME type.
void WriteImage(const std::string& path, BBitmap* bitmap, const char* mime)
{
	// The assertions make this a void function: a failed one leaves only this helper, and the
	// calling test goes on to its next line.
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* ids;
	int32 count;
	ASSERT_EQ(roster->GetAllTranslators(&ids, &count), B_OK);
	translator_id writer = 0;
	uint32 type = 0;
	// Takes the first translator that offers the MIME type. The break leaves only the format loop;
	// the outer loop then stops because writer is no longer 0.
	for (int32 i = 0; i < count && writer == 0; i++) {
		const translation_format* formats;
		int32 formatCount;
		roster->GetOutputFormats(ids[i], &formats, &formatCount);
		for (int32 f = 0; f < formatCount; f++) {
			if (strcmp(formats[f].MIME, mime) == 0) {
				writer = ids[i];
				type = formats[f].type;
				break;
			}
		}
	}
	// The array of ids belongs to the caller, while the format lists remain the translators' own
	// and are not freed.
	delete[] ids;
	ASSERT_NE(writer, 0u) << mime;
	BBitmapStream stream(bitmap);
	// Erasing matters when a path is written a second time: without it, a shorter new image would
	// keep the tail of the old one.
	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	ASSERT_EQ(roster->Translate(writer, &stream, NULL, &file, type), B_OK);
	// A BBitmapStream owns its bitmap and deletes it on destruction. Detaching hands it back, so
	// that the caller's unique_ptr remains the only owner.
	BBitmap* detached;
	stream.DetachBitmap(&detached);
}

// Returns the attribute's bytes exactly as stored, whatever their type, including a terminating
// NUL. Expected values therefore spell out their length: std::string("99x75", 6) is five
// characters and the NUL.
std::string ReadText(const std::string& path, const char* name)
{
	BNode node(path.c_str());
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK)
		return "<missing>";
	// Sized from the stored length, so an attribute that is too long or too short shows in the
	// comparison instead of being cut or padded.
	std::string value(size_t(info.size), '\0');
	node.ReadAttr(name, info.type, 0, value.data(), value.size());
	return value;
}

// Opens the node anew on each call, so it reports what is on the file now.
bool HasAttr(const std::string& path, const char* name)
{
	BNode node(path.c_str());
	attr_info info;
	return node.GetAttrInfo(name, &info) == B_OK;
}

// What a cached thumbnail leaves on its file: the file's length, the image size as text, the
// thumbnail's far edges as text (pixel counts less one), its raw pixels, and the file's
// modification time. Tests walk this list to show that nothing at all was written.
const char* const kAttrs[] = {"meta:tumbnail:off_t", "meta:tumbnail:real_dim", "meta:tumbnail:dim",
	"meta:tumbnail:data", "meta:tumbnail:mtime"};

// Gives each test a fresh home, worker and cache. The tests mostly go through the globals
// TumbnailCache and _BitmapWorker instead of the members, so both objects must exist before the
// first Get().
class Thumbnails : public ::testing::Test {
protected:
	void SetUp() override
	{
		fWorker.reset(new ptvBitmapWorker());
		fCache.reset(new ptvTumbnailCache());
	}

	// Asks the cache for a thumbnail and passes ownership of the bitmap to the caller. The image
	// size starts at -1 x -1, so that a call which fails to report it cannot pass for a real size.
	BBitmap* Get(const std::string& path, int size, int* width = NULL, int* height = NULL)
	{
		int w = -1, h = -1;
		BBitmap* bitmap = TumbnailCache->GetTumbnail(path.c_str(), &w, &h, size);
		if (width != NULL)
			*width = w;
		if (height != NULL)
			*height = h;
		return bitmap;
	}

	// Members are destroyed in reverse order: the cache goes first, then the worker, and the home
	// they work in last.
	TestHome fHome;
	std::unique_ptr<ptvBitmapWorker> fWorker;
	std::unique_ptr<ptvTumbnailCache> fCache;
};

} // namespace

// The shorter side is scaled by the ratio of the edge coordinates, not of the pixel counts, and is
// not rounded: 479 / 639 × 99 = 74.2113, where 480 / 640 × 99 would give 74.25.
TEST(BitmapUtil, AspectCorrectionKeepsTheFractionalCoordinate)
{
	// The last two rows are the degenerate shapes. A source one pixel high keeps a height
	// coordinate of 0, and a single pixel, which has no ratio to keep, fills the whole target.
	struct Case {
		BRect source, expected;
	} cases[] = {
		{BRect(0, 0, 639, 479), BRect(0, 0, 99, 479.0f / 639.0f * 99)},
		{BRect(0, 0, 479, 639), BRect(0, 0, 479.0f / 639.0f * 99, 99)},
		{BRect(0, 0, 299, 299), BRect(0, 0, 99, 99)},
		{BRect(0, 0, 639, 0), BRect(0, 0, 99, 0)},
		{BRect(0, 0, 0, 0), BRect(0, 0, 99, 99)},
	};
	for (const Case& c : cases) {
		BRect got = Bitmap_KeepAspect(c.source, BRect(0, 0, 99, 99));
		// This compares floats exactly, so the expected values above divide first and multiply
		// second. Another order could differ in the last bit.
		EXPECT_EQ(got, c.expected);
	}
	BRect landscape = Bitmap_KeepAspect(BRect(0, 0, 639, 479), BRect(0, 0, 99, 99));
	EXPECT_NEAR(landscape.bottom, 74.2112, 1e-4);
	// The fraction is rounded up before the inclusive edge is added: 74.21 becomes 75, which makes
	// 76 rows.
	EXPECT_EQ(Bitmap_PixelHeight(landscape), 76);
}

// Recomputes each output pixel from the sampling rule and compares it exactly, so a change in
// step, rounding or edge handling shows at the first pixel it touches.
TEST(BitmapUtil, SmoothedReductionFollowsItsSamplingRule)
{
	// Columns and rows are pixel counts. For 333 x 97 the bottom edge is 96 / 332 × 99 = 28.63,
	// hence 30 rows.
	struct Case {
		int32 width, height;
		bool keepAspect;
		int32 columns, rows;
	} cases[] = {
		{640, 480, true, 100, 76},
		{480, 640, true, 76, 100},
		{300, 300, true, 100, 100},
		{640, 480, false, 100, 100},
		{333, 97, true, 100, 30},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.keepAspect ? " aspect" : ""));
		std::unique_ptr<BBitmap> source(MakeSource(c.width, c.height));
		std::unique_ptr<BBitmap> result(ConvertBitmap2(source.get(), BRect(0, 0, 99, 99), B_RGBA32, c.keepAspect));
		ASSERT_NE(result, nullptr);
		EXPECT_EQ(result->ColorSpace(), B_RGBA32);
		ASSERT_EQ(Columns(result.get()), c.columns);
		ASSERT_EQ(Rows(result.get()), c.rows);

		// Plain samples on the first row and column and within one step of the far edges; 3 x 3 averages
		// elsewhere; the last column and row sample the source's last column and row.
		// Positions are i × step, exactly enough that whole pixels stay whole.
		BRect target = result->Bounds();
		// The small e absorbs floating-point error: a position computed as 638.9999999 must sample
		// column 639, not 638.
		double sw = c.width - 1, sh = c.height - 1, e = 1e-6;
		// The step uses the fractional target edge. For 640 x 480 both steps are 639 / 99 =
		// 6.4545. The last row, 75, then falls at 484.1, past the source, and the min below brings
		// it back to 479.
		double xStep = sw / (target.right - target.left), yStep = sh / (target.bottom - target.top);
		int plain = 0, smoothed = 0;
		for (int32 j = 0; j < c.rows; j++) {
			double y = j * yStep;
			for (int32 i = 0; i < c.columns; i++) {
				double x = i * xStep;
				int32 sx = int32(std::min(x + e, sw)), sy = int32(std::min(y + e, sh));
				// For 640 columns the far limit is 639 - 6.45 = 632.55: column 97 at 626.09 is
				// averaged, column 98 lies on the limit and is a plain sample. This margin also
				// keeps the 3 x 3 block inside the source.
				bool interior = x > e && y > e && x < sw - xStep - e && y < sh - yStep - e;
				uint32 expected = interior ? Average9(source.get(), sx, sy) : PixelAt(source.get(), sx, sy);
				ASSERT_EQ(PixelAt(result.get(), i, j), expected) << i << "," << j;
				(interior ? smoothed : plain)++;
			}
		}
		// Guards the test itself: if the interior condition hardly ever held, the loop would prove
		// little about averaging. For 640 x 480 it holds for 97 × 73 = 7081 of the 7600 pixels.
		EXPECT_GT(smoothed, plain);
		EXPECT_EQ(PixelAt(result.get(), c.columns - 1, c.rows - 1), PixelAt(source.get(), c.width - 1, c.height - 1));
		EXPECT_EQ(PixelAt(result.get(), 0, 0), PixelAt(source.get(), 0, 0));
	}
}

TEST(BitmapUtil, SmoothedEdgeCases)
{
	// Same size: a byte copy.
	std::unique_ptr<BBitmap> source(MakeSource(100, 100));
	// The target has the same bounds as the source, so no averaging may take place and every byte
	// has to match.
	std::unique_ptr<BBitmap> copy(ConvertBitmap2(source.get(), BRect(0, 0, 99, 99), B_RGBA32, true));
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(memcmp(copy->Bits(), source->Bits(), size_t(source->BitsLength())), 0);

	// One row high: one row of plain samples.
	std::unique_ptr<BBitmap> row(MakeSource(640, 1));
	// The source's height coordinate is 0, so aspect correction gives a bottom of 0: one row. It
	// has no neighbours above or below to average.
	std::unique_ptr<BBitmap> thin(ConvertBitmap2(row.get(), BRect(0, 0, 99, 99), B_RGBA32, true));
	ASSERT_NE(thin, nullptr);
	ASSERT_EQ(Rows(thin.get()), 1);
	ASSERT_EQ(Columns(thin.get()), 100);
	// The step is again 639 / 99: output column 1 reads source column 6, and column 99 reads 639.
	for (int32 i = 0; i < 100; i++)
		EXPECT_EQ(PixelAt(thin.get(), i, 0), PixelAt(row.get(), std::min(int32(i * 639.0 / 99.0 + 1e-6), 639), 0));

	// An enlargement reads nothing outside the source (the sanitizers watch) and writes every pixel.
	std::unique_ptr<BBitmap> small(MakeSource(3, 2));
	// Here the steps are below one pixel, 2 / 9 across and 1 / 9 down, so many outputs share a
	// source pixel and lie close to an edge. An unwritten pixel would show as 0, since every
	// source pixel has alpha 255.
	std::unique_ptr<BBitmap> big(ConvertBitmap2(small.get(), BRect(0, 0, 9, 9), B_RGBA32, false));
	ASSERT_NE(big, nullptr);
	for (int32 j = 0; j < 10; j++)
		for (int32 i = 0; i < 10; i++)
			EXPECT_NE(PixelAt(big.get(), i, j), 0u);
	// A missing source gives a null result, not a crash, so callers can pass on a failed load.
	EXPECT_EQ(ConvertBitmap2(NULL, BRect(0, 0, 9, 9), B_RGBA32, true), nullptr);
}

TEST(BitmapUtil, PlainReductionShowsGreyWhereTheSourceDoesNotReach)
{
	std::unique_ptr<BBitmap> source(MakeSource(640, 480));
	std::unique_ptr<BBitmap> result(ConvertBitmap(source.get(), BRect(0, 0, 99, 99), B_RGBA32, true));
	ASSERT_NE(result, nullptr);
	ASSERT_EQ(Columns(result.get()), 100);
	ASSERT_EQ(Rows(result.get()), 76);
	// The picture covers 100 x 75.21 pixels: the last row lies past it.
	const uint32 grey = 0xFFDEDEDE;
	// Row 74 is the last one the picture reaches and row 75 is pure fill. Because source reds are
	// odd and the grey's red is 0xDE, a grey pixel in row 74 could not be a copied source pixel.
	for (int32 i = 0; i < 100; i++) {
		EXPECT_EQ(PixelAt(result.get(), i, 75), grey);
		EXPECT_NE(PixelAt(result.get(), i, 74), grey);
	}

	// Without aspect: exactly the requested size, stretched.
	std::unique_ptr<BBitmap> stretched(ConvertBitmap(source.get(), BRect(0, 0, 49, 199), B_RGBA32, false));
	// Both sides are scaled on their own here, and the counts are the inclusive edges plus one: 49
	// gives 50 and 199 gives 200.
	ASSERT_NE(stretched, nullptr);
	EXPECT_EQ(Columns(stretched.get()), 50);
	EXPECT_EQ(Rows(stretched.get()), 200);
}

TEST_F(Thumbnails, BitmapWorkerLoadsAndReduces)
{
	std::string path = fHome / "image.png";
	std::unique_ptr<BBitmap> source(MakeSource(640, 480));
	WriteImage(path, source.get(), "image/png");

	std::unique_ptr<BBitmap> loaded(_BitmapWorker->LoadBitmap(path.c_str()));
	ASSERT_NE(loaded, nullptr);
	// PNG is lossless, so a file written from the source must load back byte for byte.
	EXPECT_EQ(memcmp(loaded->Bits(), source->Bits(), size_t(source->BitsLength())), 0);

	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	// The worker takes pixel counts where ConvertBitmap2 takes a rectangle: 100 x 100 here matches
	// BRect(0, 0, 99, 99) on the next line.
	std::unique_ptr<BBitmap> smooth(_BitmapWorker->CreateTumbnail(&ref, 100, 100, true, true, true));
	std::unique_ptr<BBitmap> expected(ConvertBitmap2(source.get(), BRect(0, 0, 99, 99), B_RGBA32, true));
	ASSERT_NE(smooth, nullptr);
	EXPECT_EQ(smooth->Bounds(), expected->Bounds());
	EXPECT_EQ(memcmp(smooth->Bits(), expected->Bits(), size_t(expected->BitsLength())), 0);
	// With the last two flags false the worker gives the plain reduction, recognised by its grey
	// last row.
	std::unique_ptr<BBitmap> plain(_BitmapWorker->CreateTumbnail(path.c_str(), 100, 100, true, false, false));
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(PixelAt(plain.get(), 50, 75), 0xFFDEDEDEu);

	// The name says JPEG but the content is text. Both calls must return null, so the extension
	// alone does not make an image.
	std::string text = fHome.WriteFile("notes.jpg", "not an image");
	EXPECT_EQ(_BitmapWorker->LoadBitmap(text.c_str()), nullptr);
	EXPECT_EQ(_BitmapWorker->CreateTumbnail(text.c_str(), 100, 100, true, true, true), nullptr);
	// The cast picks the overload that takes a bitmap; a bare NULL would not say which pointer
	// type is meant.
	EXPECT_EQ(_BitmapWorker->CreateTumbnail(static_cast<BBitmap*>(NULL), 100, 100, true, true, true), nullptr);
}

// Checks name, type, length and value of each stored attribute, then shows that a second request
// is answered from them.
TEST_F(Thumbnails, StoresTheFourAttributesExactly)
{
	std::string path = fHome / "photo.png";
	std::unique_ptr<BBitmap> source(MakeSource(640, 480));
	WriteImage(path, source.get(), "image/png");
	struct stat st;
	// Taken after the image is written and before the thumbnail is made. Writing attributes does
	// not change a file's length or modification time, so these values still hold when compared
	// below.
	ASSERT_EQ(stat(path.c_str(), &st), 0);

	int width, height;
	std::unique_ptr<BBitmap> tumbnail(Get(path, 100, &width, &height));
	ASSERT_NE(tumbnail, nullptr);
	EXPECT_EQ(width, 640);
	EXPECT_EQ(height, 480);
	EXPECT_EQ(Columns(tumbnail.get()), 100);
	EXPECT_EQ(Rows(tumbnail.get()), 76);

	BNode node(path.c_str());
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("meta:tumbnail:off_t", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_RAW_TYPE));
	EXPECT_EQ(info.size, 8);
	int64 storedSize = 0;
	node.ReadAttr("meta:tumbnail:off_t", B_RAW_TYPE, 0, &storedSize, 8);
	EXPECT_EQ(storedSize, st.st_size);

	ASSERT_EQ(node.GetAttrInfo("meta:tumbnail:real_dim", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_STRING_TYPE));
	EXPECT_EQ(ReadText(path, "meta:tumbnail:real_dim"), std::string("640x480", 8));
	ASSERT_EQ(node.GetAttrInfo("meta:tumbnail:dim", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_STRING_TYPE));
	// The thumbnail's bounds end at 99 and 74.21; the stored text has the fraction rounded up,
	// which is one less than the 100 x 76 pixels.
	EXPECT_EQ(ReadText(path, "meta:tumbnail:dim"), std::string("99x75", 6));

	ASSERT_EQ(node.GetAttrInfo("meta:tumbnail:data", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_RAW_TYPE));
	// 100 × 76 pixels of 4 bytes make 30400. The length is asserted first because the comparisons
	// below read that many bytes.
	ASSERT_EQ(info.size, 30400);
	std::vector<uint8> data(30400);
	ASSERT_EQ(node.ReadAttr("meta:tumbnail:data", B_RAW_TYPE, 0, data.data(), data.size()), 30400);
	EXPECT_EQ(memcmp(data.data(), tumbnail->Bits(), data.size()), 0);
	std::unique_ptr<BBitmap> expected(ConvertBitmap2(source.get(), BRect(0, 0, 99, 99), B_RGBA32, true));
	EXPECT_EQ(memcmp(data.data(), expected->Bits(), data.size()), 0);

	ASSERT_EQ(node.GetAttrInfo("meta:tumbnail:mtime", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_INT64_TYPE));
	int64 modified = 0;
	node.ReadAttr("meta:tumbnail:mtime", B_INT64_TYPE, 0, &modified, 8);
	// Nanoseconds since the epoch. The seconds are widened to 64 bits before the multiplication,
	// which would overflow 32.
	EXPECT_EQ(modified, int64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);

	// The next visit reads the attributes: replacing the stored pixels shows in what comes back.
	std::vector<uint8> marked(data);
	// Flipping one byte leaves the length right, so the entry stays valid, yet no fresh decode
	// could produce these pixels.
	marked[0] ^= 0xFF;
	ASSERT_EQ(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, marked.data(), marked.size()), 30400);
	std::unique_ptr<BBitmap> cached(Get(path, 100, &width, &height));
	ASSERT_NE(cached, nullptr);
	EXPECT_EQ(width, 640);
	EXPECT_EQ(height, 480);
	// A thumbnail read back has whole bounds built from the text "99x75", whereas a fresh one ends
	// at the fractional 74.21. Both have 76 rows.
	EXPECT_EQ(cached->Bounds(), BRect(0, 0, 99, 75));
	EXPECT_EQ(memcmp(cached->Bits(), marked.data(), marked.size()), 0);
}

// Portrait, square and wide images must each be recognised on the next request. For 300 x 101 the
// bottom is 100 / 299 × 99 = 33.11, stored as 34.
TEST_F(Thumbnails, ThumbnailsOfEveryShapeAreFoundAgain)
{
	struct Case {
		int32 width, height;
		const char* dim;
	} cases[] = {{480, 640, "75x99"}, {1000, 1000, "99x99"}, {300, 101, "99x34"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.dim);
		std::string path = fHome / (std::string(c.dim) + ".png");
		std::unique_ptr<BBitmap> source(MakeSource(c.width, c.height));
		WriteImage(path, source.get(), "image/png");
		std::unique_ptr<BBitmap> first(Get(path, 100));
		ASSERT_NE(first, nullptr);
		EXPECT_EQ(ReadText(path, "meta:tumbnail:dim"), std::string(c.dim) + '\0');
		// Mark the cached pixels: a hit returns the mark.
		BNode node(path.c_str());
		// Its top byte, the alpha, is 0x12, while the source's alpha is 255 everywhere, so this
		// pixel can come back only from the attribute.
		uint32 mark = 0x12345678;
		std::vector<uint8> data(static_cast<uint8*>(first->Bits()),
			static_cast<uint8*>(first->Bits()) + first->BitsLength());
		memcpy(data.data(), &mark, 4);
		ASSERT_EQ(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, data.data(), data.size()),
			ssize_t(data.size()));
		std::unique_ptr<BBitmap> second(Get(path, 100));
		ASSERT_NE(second, nullptr);
		EXPECT_EQ(PixelAt(second.get(), 0, 0), mark);
	}

	// A new thumbnail size makes it again: 640 x 480 at 150 is stored as 149x112.
	std::string path = fHome / "resize.png";
	std::unique_ptr<BBitmap> source(MakeSource(640, 480));
	WriteImage(path, source.get(), "image/png");
	std::unique_ptr<BBitmap> at100(Get(path, 100));
	EXPECT_EQ(ReadText(path, "meta:tumbnail:dim"), std::string("99x75", 6));
	// Neither stored extent equals 149, so the entry made for 100 no longer fits. The bottom is
	// now 479 / 639 × 149 = 111.69, stored as 112.
	std::unique_ptr<BBitmap> at150(Get(path, 150));
	ASSERT_NE(at150, nullptr);
	EXPECT_EQ(Columns(at150.get()), 150);
	EXPECT_EQ(ReadText(path, "meta:tumbnail:dim"), std::string("149x112", 8));
	EXPECT_EQ(ReadText(path, "meta:tumbnail:real_dim"), std::string("640x480", 8));
}

// An image of 100 x 80 already fits a size of 100: it comes back unscaled with its own bounds, and
// a stored copy would save nothing.
TEST_F(Thumbnails, SmallImagesAreUsedWholeAndNeverCached)
{
	std::string path = fHome / "small.png";
	std::unique_ptr<BBitmap> source(MakeSource(100, 80));
	WriteImage(path, source.get(), "image/png");
	int width, height;
	std::unique_ptr<BBitmap> bitmap(Get(path, 100, &width, &height));
	ASSERT_NE(bitmap, nullptr);
	EXPECT_EQ(width, 100);
	EXPECT_EQ(height, 80);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 99, 79));
	EXPECT_EQ(memcmp(bitmap->Bits(), source->Bits(), size_t(source->BitsLength())), 0);
	for (const char* name : kAttrs)
		EXPECT_FALSE(HasAttr(path, name)) << name;
}

TEST_F(Thumbnails, CachingOffReadsAndWritesNothing)
{
	std::string path = fHome / "photo.png";
	std::unique_ptr<BBitmap> source(MakeSource(640, 480));
	WriteImage(path, source.get(), "image/png");
	// The switch works on the live cache, so one object can be turned off and on within a test.
	TumbnailCache->Enable(false);
	std::unique_ptr<BBitmap> fresh(Get(path, 100));
	ASSERT_NE(fresh, nullptr);
	EXPECT_EQ(Rows(fresh.get()), 76);
	for (const char* name : kAttrs)
		EXPECT_FALSE(HasAttr(path, name)) << name;

	// Valid attributes are ignored while caching is off, and used again when it is back on.
	TumbnailCache->Enable(true);
	std::unique_ptr<BBitmap> stored(Get(path, 100));
	BNode node(path.c_str());
	// A marked entry of the right length is valid by every other measure, so only the switch can
	// explain why it is ignored.
	std::vector<uint8> marked(30400, 0x5A);
	ASSERT_EQ(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, marked.data(), marked.size()), 30400);
	TumbnailCache->Enable(false);
	std::unique_ptr<BBitmap> ignored(Get(path, 100));
	// Compared with the decode made before anything was cached: the mark is not used.
	EXPECT_EQ(memcmp(ignored->Bits(), fresh->Bits(), 30400), 0);
	std::vector<uint8> after(30400);
	node.ReadAttr("meta:tumbnail:data", B_RAW_TYPE, 0, after.data(), after.size());
	// Nor was it overwritten: with caching off a request leaves existing attributes as they are.
	EXPECT_EQ(after, marked);
	TumbnailCache->Enable(true);
	std::unique_ptr<BBitmap> again(Get(path, 100));
	EXPECT_EQ(memcmp(again->Bits(), marked.data(), 30400), 0);
}

TEST_F(Thumbnails, ChangesToTheFileMakeItAgain)
{
	// Same-size edits are the trap: a BMP of the same dimensions keeps its length exactly.
	std::string path = fHome / "edit.bmp";
	std::unique_ptr<BBitmap> before(MakeSource(640, 480, 0));
	std::unique_ptr<BBitmap> after(MakeSource(640, 480, 99));
	WriteImage(path, before.get(), "image/bmp");
	struct stat first;
	ASSERT_EQ(stat(path.c_str(), &first), 0);
	// An older modification time, so that the edit gets another one even on a coarse clock.
	struct timespec times[2] = {{0, UTIME_OMIT}, {first.st_mtim.tv_sec - 10, 0}};
	// Only the modification time is moved, ten seconds back; UTIME_OMIT leaves the access time
	// alone.
	ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
	std::unique_ptr<BBitmap> old(Get(path, 100));
	ASSERT_NE(old, nullptr);

	WriteImage(path, after.get(), "image/bmp");
	struct stat second;
	ASSERT_EQ(stat(path.c_str(), &second), 0);
	// The precondition for this step: with equal lengths, the stored file size cannot reveal the
	// edit and the modification time has to.
	ASSERT_EQ(second.st_size, first.st_size);
	std::unique_ptr<BBitmap> edited(Get(path, 100));
	std::unique_ptr<BBitmap> expected(ConvertBitmap2(after.get(), BRect(0, 0, 99, 99), B_RGBA32, true));
	ASSERT_NE(edited, nullptr);
	EXPECT_EQ(memcmp(edited->Bits(), expected->Bits(), size_t(expected->BitsLength())), 0);

	// Appending changes the size: made again, the stored size follows.
	FILE* file = fopen(path.c_str(), "ab");
	// These 14 bytes follow the picture data, so the decoded image is unchanged and the expected
	// pixels from above still apply.
	fputs("trailing bytes", file);
	fclose(file);
	BNode node(path.c_str());
	std::vector<uint8> marked(30400, 0x11);
	// The planted pixels make a stale hit visible: if the old entry were still used, 0x11 bytes
	// would come back.
	ASSERT_EQ(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, marked.data(), marked.size()), 30400);
	std::unique_ptr<BBitmap> appended(Get(path, 100));
	ASSERT_NE(appended, nullptr);
	EXPECT_EQ(memcmp(appended->Bits(), expected->Bits(), size_t(expected->BitsLength())), 0);
	int64 storedSize = 0;
	node.ReadAttr("meta:tumbnail:off_t", B_RAW_TYPE, 0, &storedSize, 8);
	EXPECT_EQ(storedSize, second.st_size + 14);

	// A thumbnail stored without the modification time is made again once, then trusted.
	ASSERT_EQ(node.RemoveAttr("meta:tumbnail:mtime"), B_OK);
	ASSERT_EQ(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, marked.data(), marked.size()), 30400);
	std::unique_ptr<BBitmap> remade(Get(path, 100));
	EXPECT_EQ(memcmp(remade->Bits(), expected->Bits(), size_t(expected->BitsLength())), 0);
	EXPECT_TRUE(HasAttr(path, "meta:tumbnail:mtime"));
	ASSERT_EQ(node.WriteAttr("meta:tumbnail:data", B_RAW_TYPE, 0, marked.data(), marked.size()), 30400);
	std::unique_ptr<BBitmap> trusted(Get(path, 100));
	EXPECT_EQ(memcmp(trusted->Bits(), marked.data(), 30400), 0);
}

// Each case spoils one stored entry in its own way. The request must treat it as a miss, decode
// the file, and leave a whole entry behind.
TEST_F(Thumbnails, DamagedAttributesAreMisses)
{
	std::string path = fHome / "photo.png";
	std::unique_ptr<BBitmap> source(MakeSource(640, 480));
	WriteImage(path, source.get(), "image/png");
	std::unique_ptr<BBitmap> good(Get(path, 100));
	ASSERT_NE(good, nullptr);
	std::vector<uint8> pixels(static_cast<uint8*>(good->Bits()), static_cast<uint8*>(good->Bits()) + 30400);

	// An empty value stands for the bytes already stored, to be written back under another type,
	// so that the type alone is wrong.
	struct Value {
		const char* name;
		type_code type;
		std::string value;
	};
	// Cases that change both extents and pixels keep the two consistent, for instance 99x10 with
	// 100 × 11 × 4 bytes, so a length check alone would accept them.
	struct Case {
		const char* what;
		std::vector<Value> values;
	} cases[] = {
		{"short pixels", {{"meta:tumbnail:data", B_RAW_TYPE, std::string(30399, 'x')}}},
		{"long pixels", {{"meta:tumbnail:data", B_RAW_TYPE, std::string(30404, 'x')}}},
		{"garbage extents", {{"meta:tumbnail:dim", B_STRING_TYPE, std::string("garbage", 8)}}},
		{"overlong extents", {{"meta:tumbnail:dim", B_STRING_TYPE, std::string(40, '9') + "x75"}}},
		{"extents in hex", {{"meta:tumbnail:dim", B_STRING_TYPE, std::string("0x63x0x4b", 10)}}},
		{"extents without NUL", {{"meta:tumbnail:dim", B_STRING_TYPE, "99x75"}}},
		{"one side matching", {{"meta:tumbnail:dim", B_STRING_TYPE, std::string("99x10", 6)},
			{"meta:tumbnail:data", B_RAW_TYPE, std::string(100 * 11 * 4, 'x')}}},
		{"the other side matching", {{"meta:tumbnail:dim", B_STRING_TYPE, std::string("10x75", 6)},
			{"meta:tumbnail:data", B_RAW_TYPE, std::string(11 * 76 * 4, 'x')}}},
		{"no image size", {{"meta:tumbnail:real_dim", B_STRING_TYPE, std::string("0x0", 4)}}},
		// Consistent with its extents (99x0, 400 bytes), but no decoder gives such an image.
		{"huge image size", {{"meta:tumbnail:real_dim", B_STRING_TYPE, std::string("2147483647x1", 13)},
			{"meta:tumbnail:dim", B_STRING_TYPE, std::string("99x0", 5)},
			{"meta:tumbnail:data", B_RAW_TYPE, std::string(400, 'x')}}},
		{"an image no larger than the size", {{"meta:tumbnail:real_dim", B_STRING_TYPE, std::string("100x75", 7)}}},
		{"short file size", {{"meta:tumbnail:off_t", B_RAW_TYPE, "1234"}}},
		{"file size as int64", {{"meta:tumbnail:off_t", B_INT64_TYPE, ""}}},
		{"pixels as text", {{"meta:tumbnail:data", B_STRING_TYPE, ""}}},
		{"extents as raw bytes", {{"meta:tumbnail:dim", B_RAW_TYPE, std::string("99x75", 6)}}},
		{"image size as raw bytes", {{"meta:tumbnail:real_dim", B_RAW_TYPE, std::string("640x480", 8)}}},
		{"time as raw bytes", {{"meta:tumbnail:mtime", B_RAW_TYPE, ""}}},
	};
	// The cases share one file: each starts from the whole entry that the request of the case
	// before has stored again.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		BNode node(path.c_str());
		for (const Value& v : c.values) {
			std::string value = v.value;
			if (value.empty()) {
				// The stored value itself under another type.
				attr_info info;
				ASSERT_EQ(node.GetAttrInfo(v.name, &info), B_OK);
				value.resize(size_t(info.size));
				ASSERT_EQ(node.ReadAttr(v.name, info.type, 0, value.data(), value.size()), info.size);
			}
			ASSERT_EQ(node.WriteAttr(v.name, v.type, 0, value.data(), value.size()), ssize_t(value.size()));
		}
		std::unique_ptr<BBitmap> bitmap(Get(path, 100));
		ASSERT_NE(bitmap, nullptr);
		// Asserted before the comparison below, which reads 30400 bytes from the bitmap.
		ASSERT_EQ(Rows(bitmap.get()), 76);
		EXPECT_EQ(memcmp(bitmap->Bits(), pixels.data(), pixels.size()), 0);
		// Made again: the attributes are whole once more.
		EXPECT_EQ(ReadText(path, "meta:tumbnail:dim"), std::string("99x75", 6));
		EXPECT_EQ(ReadText(path, "meta:tumbnail:real_dim"), std::string("640x480", 8));
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo("meta:tumbnail:data", &info), B_OK);
		EXPECT_EQ(info.size, 30400);
		EXPECT_EQ(info.type, uint32(B_RAW_TYPE));
	}
}

TEST_F(Thumbnails, AVolumeThatKeepsNoCacheGetsNoAttributes)
{
	// Memory file systems are not persistent: what is cached there is never read back, so nothing is written,
	// neither into the files nor into the overflow store.
	TestVolume volume(fHome);
	// Mounting may not be possible on every machine, so the test is skipped with the reason
	// instead of failing.
	if (!volume.Mounted())
		GTEST_SKIP() << volume.Why();
	std::string path = volume / "photo.png";
	std::unique_ptr<BBitmap> source(MakeSource(640, 480));
	WriteImage(path, source.get(), "image/png");
	std::unique_ptr<BBitmap> first(Get(path, 100));
	std::unique_ptr<BBitmap> second(Get(path, 100));
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(Rows(second.get()), 76);
	for (const char* name : kAttrs)
		EXPECT_FALSE(HasAttr(path, name)) << name;
	// With no buffer, listxattr returns the length of the name list. Zero means no attribute under
	// any name, which is stricter than the loop above.
	EXPECT_EQ(listxattr(path.c_str(), NULL, 0), 0);
	EXPECT_NE(access((fHome / ".local/share/Pictavo/attributes.db").c_str(), F_OK), 0);
}

TEST_F(Thumbnails, ReadOnlyFileDecodesEveryTimeAndWritesNothing)
{
	std::string path = fHome / "locked.png";
	std::unique_ptr<BBitmap> source(MakeSource(640, 480));
	WriteImage(path, source.get(), "image/png");
	ASSERT_EQ(chmod(path.c_str(), 0444), 0);
	// The cache reads and writes on this thread.
	PermissionChecksAsAUser asUser;
	// Root is not bound by the mode 0444, so without ordinary permission checks the cache could
	// write and the test would prove nothing.
	ASSERT_TRUE(asUser.Active());
	// The second visit shows that the failed store of the first does no harm: the image is decoded
	// again with the same result.
	for (int visit = 0; visit < 2; visit++) {
		int width, height;
		std::unique_ptr<BBitmap> bitmap(Get(path, 100, &width, &height));
		ASSERT_NE(bitmap, nullptr);
		EXPECT_EQ(width, 640);
		EXPECT_EQ(Rows(bitmap.get()), 76);
		for (const char* name : kAttrs)
			EXPECT_FALSE(HasAttr(path, name)) << name;
	}
}

// The cache must report and store the size of the full image, 1600 x 1200, even when the decoder
// delivers fewer pixels.
TEST_F(Thumbnails, LargeJpegDecodedReducedKeepsTheFullImageGeometry)
{
	std::string path = fHome / "large.jpg";
	std::unique_ptr<BBitmap> source(MakeSource(1600, 1200));
	WriteImage(path, source.get(), "image/jpeg");
	int width, height;
	std::unique_ptr<BBitmap> tumbnail(Get(path, 100, &width, &height));
	ASSERT_NE(tumbnail, nullptr);
	EXPECT_EQ(width, 1600);
	EXPECT_EQ(height, 1200);
	// The bounds are those the full image gives: 1199 / 1599 × 99 = 74.23…, so 76 rows and "99x75".
	std::unique_ptr<BBitmap> full(_BitmapWorker->LoadBitmap(path.c_str()));
	std::unique_ptr<BBitmap> expected(ConvertBitmap2(full.get(), BRect(0, 0, 99, 99), B_RGBA32, true));
	// Only the bounds are compared: a reduced decode gives slightly different pixels from scaling
	// the full image.
	EXPECT_EQ(tumbnail->Bounds(), expected->Bounds());
	EXPECT_EQ(ReadText(path, "meta:tumbnail:real_dim"), std::string("1600x1200", 10));
	EXPECT_EQ(ReadText(path, "meta:tumbnail:dim"), std::string("99x75", 6));
}

TEST_F(Thumbnails, RotatedPhotoGivesAnUprightThumbnail)
{
	if (system("command -v exiftool >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "exiftool (libimage-exiftool-perl) is not installed";
	// Stored 1600 x 1200, left half dark and right half light; orientation 6 shows it turned a quarter to the
	// right, 1200 x 1600, dark on top.
	std::unique_ptr<BBitmap> source(new BBitmap(BRect(0, 0, 1599, 1199), B_RGBA32));
	for (int32 y = 0; y < 1200; y++) {
		uint32* row = reinterpret_cast<uint32*>(static_cast<uint8*>(source->Bits()) + y * source->BytesPerRow());
		for (int32 x = 0; x < 1600; x++)
			row[x] = x < 800 ? 0xFF202020 : 0xFFE0E0E0;
	}
	std::string path = fHome / "rotated.jpg";
	WriteImage(path, source.get(), "image/jpeg");
	// The option -n takes the orientation as a number. The path is quoted for the shell.
	ASSERT_EQ(system(("exiftool -q -overwrite_original -n -Orientation=6 '" + path + "'").c_str()), 0);

	int width, height;
	std::unique_ptr<BBitmap> tumbnail(Get(path, 100, &width, &height));
	ASSERT_NE(tumbnail, nullptr);
	EXPECT_EQ(width, 1200);
	EXPECT_EQ(height, 1600);
	// The turned image is 1200 x 1600, so the width is now the shorter side: 1199 / 1599 × 99 =
	// 74.23, hence 76 columns.
	EXPECT_EQ(Columns(tumbnail.get()), 76);
	EXPECT_EQ(Rows(tumbnail.get()), 100);
	EXPECT_EQ(ReadText(path, "meta:tumbnail:real_dim"), std::string("1200x1600", 10));
	EXPECT_EQ(ReadText(path, "meta:tumbnail:dim"), std::string("75x99", 6));
	// Samples the middle column near the top and near the bottom, well away from the border at
	// half height. The picture is grey, so the blue byte is enough, and the limits leave room for
	// JPEG loss around 0x20 and 0xE0.
	EXPECT_LT(PixelAt(tumbnail.get(), 38, 10) & 0xFF, 0x40u);
	EXPECT_GT(PixelAt(tumbnail.get(), 38, 90) & 0xFF, 0xC0u);
}

TEST_F(Thumbnails, ThreadsMakeThumbnailsAtOnce)
{
	// The thumbnail worker and the application thread may both ask, for the same file or others.
	std::vector<std::string> paths;
	for (const char* mime : {"image/jpeg", "image/png", "image/tiff", "image/webp"}) {
		// The part of the MIME type after the slash becomes the extension, as in shared.jpeg.
		std::string path = fHome / (std::string("shared.") + (strchr(mime, '/') + 1));
		std::unique_ptr<BBitmap> source(MakeSource(800, 600));
		WriteImage(path, source.get(), mime);
		paths.push_back(path);
	}
	std::vector<std::vector<uint8>> expected;
	{
		// The reference pixels come from a cache that stores nothing, so the threads below start
		// on files without attributes.
		ptvTumbnailCache uncached;
		uncached.Enable(false);
		for (const std::string& path : paths) {
			int w, h;
			std::unique_ptr<BBitmap> bitmap(uncached.GetTumbnail(path.c_str(), &w, &h, 100));
			ASSERT_NE(bitmap, nullptr);
			expected.emplace_back(static_cast<uint8*>(bitmap->Bits()),
				static_cast<uint8*>(bitmap->Bits()) + bitmap->BitsLength());
		}
	}
	ptvTumbnailCache* cache = fCache.get();
	// The temporary cache is gone by now; the global is made to name the fixture's cache, which
	// the threads use.
	TumbnailCache = cache;
	std::atomic<int> mismatches{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < 6; t++) {
		// The thread number is captured by value, since the loop variable changes while threads
		// run. The rest is captured by reference and outlives the threads, which are joined below.
		threads.emplace_back([&, t] {
			for (int round = 0; round < 3; round++) {
				for (size_t i = 0; i < paths.size(); i++) {
					// Each thread starts at another file, but with six threads and four files,
					// threads 0 and 4 both begin at file 0, and 1 and 5 at file 1: requests for
					// the same file overlap as well as requests for different ones.
					size_t k = (i + size_t(t)) % paths.size();
					int w, h;
					std::unique_ptr<BBitmap> bitmap(cache->GetTumbnail(paths[k].c_str(), &w, &h, 100));
					// The order matters: null is ruled out first, then the length, and only then
					// are the bytes compared.
					if (bitmap == nullptr || size_t(bitmap->BitsLength()) != expected[k].size()
						|| memcmp(bitmap->Bits(), expected[k].data(), expected[k].size()) != 0 || w != 800)
						mismatches++;
				}
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(mismatches.load(), 0);
	// After all the overlapping stores, each file must still hold one whole extents text.
	for (const std::string& path : paths)
		EXPECT_EQ(ReadText(path, "meta:tumbnail:dim"), std::string("99x75", 6)) << path;
}
