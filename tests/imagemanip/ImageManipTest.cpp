// The library as a caller sees it: the listing, the manipulators' effect on a real photo, kept settings and
// settings given per call, sections, and what it refuses.
#include <Bitmap.h>
#include <Message.h>
#include <TranslationUtils.h>

#include <ImageManip.h>

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Decodes the test photo and copies it into a B_RGBA32 bitmap, because At(), Detail() and the
// tests address pixels as four bytes whatever space the decoder chose. Returns null when the file
// cannot be decoded, so callers assert on the result before using it.
std::unique_ptr<BBitmap> Photo()
{
	std::unique_ptr<BBitmap> decoded(BTranslationUtils::GetBitmap(TEST_DATA_DIR "/browser/photo_a.jpg"));
	if (!decoded)
		return nullptr;
	auto photo = std::make_unique<BBitmap>(decoded->Bounds(), B_RGBA32);
	photo->ImportBits(decoded.get());
	return photo;
}

// Fills a bitmap with one colour, bytes in memory order blue, green, red, alpha. BRect edges are
// inclusive, hence the minus one: a width of 37 gives a right edge of 36. Each row starts from
// BytesPerRow(), so padding at a row's end would do no harm.
std::unique_ptr<BBitmap> Uniform(int32 width, int32 height, uint8 b, uint8 g, uint8 r, uint8 a)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	for (int32 y = 0; y < height; y++) {
		uint8* p = static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
		for (int32 x = 0; x < width; x++, p += 4) {
			p[0] = b;
			p[1] = g;
			p[2] = r;
			p[3] = a;
		}
	}
	return bitmap;
}

// Points at the four bytes of one pixel: index 0 is blue, 1 green, 2 red, 3 alpha. It holds for
// 32-bit bitmaps only, does not check the coordinates, and the pointer is valid only as long as
// the bitmap.
const uint8* At(const BBitmap* bitmap, int32 x, int32 y)
{
	return static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + 4 * x;
}

int32 Width(const BBitmap* bitmap)
{
	// Bounds are inclusive, so a bitmap 37 pixels wide reports an integer width of 36.
	return bitmap->Bounds().IntegerWidth() + 1;
}

int32 Height(const BBitmap* bitmap)
{
	return bitmap->Bounds().IntegerHeight() + 1;
}

// Sum of the differences between horizontal neighbours: how much fine detail an image has.
double Detail(const BBitmap* bitmap)
{
	double total = 0;
	for (int32 y = 0; y < Height(bitmap); y++) {
		// Starts at 1 because each pixel is compared with its left neighbour. Values of 10 and 30
		// side by side add 20 for that channel. The total grows with the image's size, so only
		// images of equal size can be compared by it.
		for (int32 x = 1; x < Width(bitmap); x++) {
			for (int c = 0; c < 3; c++)
				total += abs(At(bitmap, x, y)[c] - At(bitmap, x - 1, y)[c]);
		}
	}
	return total;
}

bool SamePixels(const BBitmap* a, const BBitmap* b)
{
	// The lengths are compared before memcmp so that it never reads past the shorter buffer. The
	// comparison covers every byte, alpha included, so it is exact and allows no rounding
	// difference.
	return a->Bounds() == b->Bounds() && a->BitsLength() == b->BitsLength()
		&& memcmp(a->Bits(), b->Bits(), a->BitsLength()) == 0;
}

// Starts the library before each test and records what it lists, so that tests can name a
// manipulator instead of knowing its id. Shutting down in TearDown gives each test a fresh start.
class ImageManip : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(Image_Init(NULL), B_OK);
		image_addon_id* ids = NULL;
		int32 count = 0;
		// The listing depends on the bitmap offered. A 32-bit probe gets the full list, whereas a
		// B_GRAY8 one gets none, as RefusesWhatItCannotRead shows.
		auto probe = Uniform(2, 2, 0, 0, 0, 255);
		BBitmapAccessor accessor(probe.get());
		// The bitmap belongs to the unique_ptr here, and to the stack or another owner elsewhere,
		// so the accessor must not dispose of it as well.
		accessor.SetDispose(false);
		ASSERT_EQ(Image_GetManipulators(&accessor, NULL, &ids, &count), B_OK);
		for (int32 i = 0; i < count; i++) {
			const char* name = NULL;
			ASSERT_EQ(Image_GetAddonInfo(ids[i], &name, NULL, NULL, NULL), B_OK);
			names.push_back(name);
			// The local array hides the member of the same name, hence this->. Both vectors grow
			// together, which keeps names[i] and ids[i] about the same manipulator.
			this->ids.push_back(ids[i]);
		}
		// The array is handed over to the caller, who frees it.
		delete[] ids;
	}
	void TearDown() override { Image_Shutdown(); }

	image_addon_id Id(const char* name) const
	{
		for (size_t i = 0; i < names.size(); i++) {
			if (names[i] == name)
				return ids[i];
		}
		// This marks the test as failed without ending it; the caller goes on with -1.
		ADD_FAILURE() << "no manipulator " << name;
		return -1;
	}

	// A manipulated copy of source (null when the library refused).
	std::unique_ptr<BBitmap> Run(const char* name, const BBitmap* source, const BMessage* settings = NULL) const
	{
		// Works on a copy, so one source can serve several runs and still be compared with the
		// results afterwards. With no source accessor given, the manipulation happens in place on
		// that copy.
		auto copy = std::make_unique<BBitmap>(*source);
		BBitmapAccessor accessor(copy.get());
		accessor.SetDispose(false);
		if (Image_Manipulate(Id(name), settings, &accessor, NULL, false) != B_OK)
			return nullptr;
		return copy;
	}

	std::vector<std::string> names;
	std::vector<image_addon_id> ids;
};

}

TEST_F(ImageManip, ListsItsManipulatorsWithTheirSettingsFlag)
{
	// The vectors are compared element by element, so the order of the listing is part of what is
	// checked, not just its content.
	const std::vector<std::string> expected = {"Grey Scale", "Sepia", "Sharpen", "Gaussian Blur", "Emboss",
		"Edge Detection", "Auto Levels", "Posterize", "Mirror", "Pixelate"};
	EXPECT_EQ(names, expected);
	const std::set<std::string> configurable = {"Sharpen", "Gaussian Blur", "Posterize", "Mirror", "Pixelate"};
	for (size_t i = 0; i < ids.size(); i++) {
		uint32 flags = 0;
		ASSERT_EQ(Image_GetAddonInfo(ids[i], NULL, NULL, NULL, &flags), B_OK);
		// A set's count() is 0 or 1, so this checks both directions: the configurable ones carry
		// the flag and the others lack it.
		EXPECT_EQ((flags & IMAGE_MANIP_CONFIGURABLE) != 0, configurable.count(names[i]) == 1) << names[i];
	}

	const char* name = NULL;
	EXPECT_EQ(Image_GetAddonInfo(12345, &name, NULL, NULL, NULL), B_BAD_VALUE);

	// The category criterion, as a caller that wants only geometry would ask.
	BMessage criteria;
	criteria.AddInt32("category", IMAGE_MANIP_GEOMETRY);
	auto bitmap = Uniform(2, 2, 0, 0, 0, 255);
	BBitmapAccessor accessor(bitmap.get());
	accessor.SetDispose(false);
	image_addon_id* list = NULL;
	int32 count = 0;
	ASSERT_EQ(Image_GetManipulators(&accessor, &criteria, &list, &count), B_OK);
	// Fatal on purpose: the next lines read two elements of the array.
	ASSERT_EQ(count, 2);
	EXPECT_EQ(list[0], Id("Mirror"));
	EXPECT_EQ(list[1], Id("Pixelate"));
	delete[] list;
}

TEST_F(ImageManip, RefusesWhatItCannotRead)
{
	// Narrower pixels than 32 bits: nothing applies, and a manipulation is refused without touching them.
	BBitmap grey(BRect(0, 0, 9, 9), B_GRAY8);
	memset(grey.Bits(), 77, grey.BitsLength());
	BBitmapAccessor accessor(&grey);
	accessor.SetDispose(false);
	image_addon_id* list = NULL;
	// Starts at -1 so that a 0 afterwards shows that the call really wrote the count.
	int32 count = -1;
	ASSERT_EQ(Image_GetManipulators(&accessor, NULL, &list, &count), B_OK);
	EXPECT_EQ(count, 0);
	delete[] list;
	EXPECT_EQ(Image_Manipulate(Id("Grey Scale"), NULL, &accessor, NULL, false), B_BAD_TYPE);
	EXPECT_EQ(static_cast<uint8*>(grey.Bits())[0], 77);

	// A section outside the bitmap, an unknown id, a source of another size.
	auto bitmap = Uniform(8, 8, 1, 2, 3, 255);
	// The bitmap covers 0 to 7 in both directions, so this section has no pixel in common with it.
	BRect outside(20, 20, 30, 30);
	BBitmapAccessor nowhere(bitmap.get(), &outside);
	nowhere.SetDispose(false);
	EXPECT_FALSE(nowhere.IsValid());
	EXPECT_NE(Image_Manipulate(Id("Sepia"), NULL, &nowhere, NULL, false), B_OK);
	BBitmapAccessor whole(bitmap.get());
	whole.SetDispose(false);
	EXPECT_EQ(Image_Manipulate(9999, NULL, &whole, NULL, false), B_BAD_VALUE);
	auto small = Uniform(4, 4, 9, 9, 9, 255);
	BBitmapAccessor smaller(small.get());
	smaller.SetDispose(false);
	// The target is 8 by 8 and the source 4 by 4; sizes must match, since a source is copied into
	// the target before the work.
	EXPECT_EQ(Image_Manipulate(Id("Sepia"), NULL, &whole, &smaller, false), B_MISMATCHED_VALUES);
	EXPECT_EQ(At(bitmap.get(), 0, 0)[0], 1);
}

TEST_F(ImageManip, NeedsInit)
{
	Image_Shutdown();
	auto bitmap = Uniform(4, 4, 10, 20, 30, 255);
	BBitmapAccessor accessor(bitmap.get());
	accessor.SetDispose(false);
	image_addon_id* list = NULL;
	int32 count = 0;
	EXPECT_EQ(Image_GetManipulators(&accessor, NULL, &list, &count), B_NO_INIT);
	// The id was valid when SetUp fetched it, so the refusal expected here comes from the missing
	// initialisation.
	EXPECT_EQ(Image_Manipulate(ids[0], NULL, &accessor, NULL, false), B_NO_INIT);
	EXPECT_EQ(At(bitmap.get(), 0, 0)[0], 10);
	ASSERT_EQ(Image_Init(NULL), B_OK);  // for TearDown
}

TEST_F(ImageManip, UniformImagesStayUniformUnderTheFilters)
{
	struct Case {
		const char* name;
		const char* key;
		int32 value;
	} cases[] = {{"Gaussian Blur", "radius", 1}, {"Gaussian Blur", "radius", 7}, {"Gaussian Blur", "radius", 50},
		{"Sharpen", "radius", 1}, {"Sharpen", "radius", 20}, {"Emboss", NULL, 0}, {"Auto Levels", NULL, 0},
		{"Pixelate", "size", 7}};
	// Odd sizes, so that box passes and blocks meet the edges unevenly.
	auto uniform = Uniform(37, 23, 30, 140, 220, 77);
	// With blocks of 7, 37 columns leave a last block 2 wide (5 * 7 + 2) and 23 rows one 2 high (3
	// * 7 + 2). A radius of 50 is larger than the whole image. Auto Levels meets channels whose
	// lowest and highest values are equal, where there is no range to stretch.
	for (const Case& c : cases) {
		BMessage settings;
		if (c.key != NULL)
			settings.AddInt32(c.key, c.value);
		auto out = Run(c.name, uniform.get(), &settings);
		ASSERT_TRUE(out) << c.name;
		EXPECT_TRUE(SamePixels(out.get(), uniform.get())) << c.name << " " << c.value;
	}
	// Nothing changes anywhere: no edges at all, and the fourth byte stays.
	auto edges = Run("Edge Detection", uniform.get());
	ASSERT_TRUE(edges);
	for (int32 y = 0; y < 23; y++) {
		for (int32 x = 0; x < 37; x++) {
			const uint8* p = At(edges.get(), x, y);
			// The bytes are added as ints and cannot be negative, so a sum of 0 means all three
			// are 0.
			ASSERT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;
			ASSERT_EQ(p[3], 77);
		}
	}
}

TEST_F(ImageManip, ColourManipulatorsOnAPhoto)
{
	auto photo = Photo();
	ASSERT_TRUE(photo);

	auto grey = Run("Grey Scale", photo.get());
	ASSERT_TRUE(grey);
	std::set<uint8> shades;
	for (int32 y = 0; y < Height(photo.get()); y++) {
		for (int32 x = 0; x < Width(photo.get()); x++) {
			const uint8* p = At(grey.get(), x, y);
			ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
			ASSERT_EQ(p[3], At(photo.get(), x, y)[3]);
			shades.insert(p[0]);
		}
	}
	EXPECT_GT(shades.size(), 50u);  // a photo, not a flat grey

	// Sepia: warm tones, red over green over blue, everywhere.
	auto sepia = Run("Sepia", photo.get());
	ASSERT_TRUE(sepia);
	for (int32 y = 0; y < Height(photo.get()); y += 3) {
		for (int32 x = 0; x < Width(photo.get()); x += 3) {
			const uint8* p = At(sepia.get(), x, y);
			// Equal values pass too, since black and white have no tone to show. One pixel in nine
			// is looked at.
			ASSERT_TRUE(p[2] >= p[1] && p[1] >= p[0]) << x << "," << y;
		}
	}

	// Posterize: only the levels asked for remain.
	for (int32 levels : {2, 4}) {
		BMessage settings;
		settings.AddInt32("levels", levels);
		auto poster = Run("Posterize", photo.get(), &settings);
		ASSERT_TRUE(poster);
		// The levels are spread evenly with both ends included: 2 levels give 0 and 255, 4 give 0,
		// 85, 170 and 255. The sets must be equal, so every level has to turn up somewhere as well
		// as no other value.
		std::set<uint8> allowed;
		for (int32 i = 0; i < levels; i++)
			allowed.insert(static_cast<uint8>(lround(i * 255.0 / (levels - 1))));
		std::set<uint8> seen;
		for (int32 y = 0; y < Height(photo.get()); y++) {
			for (int32 x = 0; x < Width(photo.get()); x++) {
				for (int c = 0; c < 3; c++)
					seen.insert(At(poster.get(), x, y)[c]);
			}
		}
		EXPECT_EQ(seen, allowed) << levels << " levels";
	}

	// Auto levels stretches a dull copy of the photo back over the whole range, channel by channel.
	auto dull = std::make_unique<BBitmap>(*photo);
	uint8* bits = static_cast<uint8*>(dull->Bits());
	// Squeezes each colour byte into 60 to 160: 0 becomes 60, 128 becomes 110 and 255 becomes 160.
	// Every fourth byte is alpha and is left alone.
	for (int32 i = 0; i < dull->BitsLength(); i++) {
		if (i % 4 != 3)
			bits[i] = static_cast<uint8>(60 + bits[i] * 100 / 255);
	}
	auto levelled = Run("Auto Levels", dull.get());
	ASSERT_TRUE(levelled);
	for (int c = 0; c < 3; c++) {
		// Start at the opposite ends so that the first pixel replaces both.
		int low = 255, high = 0;
		for (int32 y = 0; y < Height(photo.get()); y++) {
			for (int32 x = 0; x < Width(photo.get()); x++) {
				low = std::min<int>(low, At(levelled.get(), x, y)[c]);
				high = std::max<int>(high, At(levelled.get(), x, y)[c]);
			}
		}
		EXPECT_EQ(low, 0) << "channel " << c;
		EXPECT_EQ(high, 255) << "channel " << c;
	}
}

TEST_F(ImageManip, FiltersOnAPhoto)
{
	auto photo = Photo();
	ASSERT_TRUE(photo);
	double detail = Detail(photo.get());

	BMessage light, strong;
	light.AddInt32("radius", 1);
	strong.AddInt32("radius", 6);
	auto lightBlur = Run("Gaussian Blur", photo.get(), &light);
	auto strongBlur = Run("Gaussian Blur", photo.get(), &strong);
	ASSERT_TRUE(lightBlur && strongBlur);
	// The light blur must lose over a fifth of the detail, and the strong one must fall below 60 %
	// of what the light one left, so below 48 % of the photo's.
	EXPECT_LT(Detail(lightBlur.get()), detail * 0.8);
	EXPECT_LT(Detail(strongBlur.get()), Detail(lightBlur.get()) * 0.6);

	BMessage some, more;
	some.AddInt32("amount", 50);
	more.AddInt32("amount", 300);
	auto sharper = Run("Sharpen", photo.get(), &some);
	auto sharpest = Run("Sharpen", photo.get(), &more);
	ASSERT_TRUE(sharper && sharpest);
	// Only the amount is given, so the radius is the same kept value in both runs and the
	// difference comes from the amount alone.
	EXPECT_GT(Detail(sharper.get()), detail * 1.1);
	EXPECT_GT(Detail(sharpest.get()), Detail(sharper.get()) * 1.3);

	auto embossed = Run("Emboss", photo.get());
	ASSERT_TRUE(embossed);
	EXPECT_FALSE(SamePixels(embossed.get(), photo.get()));
}

TEST_F(ImageManip, EdgeDetectionLightsUpAStep)
{
	// Left half black, right half white: bright at the step, black away from it.
	auto step = Uniform(40, 12, 0, 0, 0, 255);
	// Columns 20 to 39 turn white. Only three bytes per pixel are set; alpha is 255 already.
	for (int32 y = 0; y < 12; y++) {
		for (int32 x = 20; x < 40; x++)
			memset(static_cast<uint8*>(step->Bits()) + y * step->BytesPerRow() + 4 * x, 255, 3);
	}
	auto edges = Run("Edge Detection", step.get());
	ASSERT_TRUE(edges);
	for (int32 y = 0; y < 12; y++) {
		// Columns 19 and 20 are the two that touch the step. Columns 5 and 35 lie at least 14
		// columns from it.
		EXPECT_GT(At(edges.get(), 19, y)[1], 200) << y;
		EXPECT_GT(At(edges.get(), 20, y)[1], 200) << y;
		EXPECT_EQ(At(edges.get(), 5, y)[1], 0) << y;
		EXPECT_EQ(At(edges.get(), 35, y)[1], 0) << y;
		EXPECT_EQ(At(edges.get(), 20, y)[3], 255);
	}
}

TEST_F(ImageManip, GeometryOnAPhoto)
{
	auto photo = Photo();
	ASSERT_TRUE(photo);
	int32 w = Width(photo.get()), h = Height(photo.get());
	for (int32 direction : {0, 1}) {
		BMessage settings;
		settings.AddInt32("direction", direction);
		auto once = Run("Mirror", photo.get(), &settings);
		ASSERT_TRUE(once);
		for (auto [x, y] : {std::pair<int32, int32>{0, 0}, {17, 5}, {w - 1, h - 1}}) {
			// Direction 0 swaps left and right, 1 swaps top and bottom. In a photo 100 wide,
			// column 17 would land at 82 for direction 0 and stay at 17 for direction 1.
			int32 mx = direction == 0 ? w - 1 - x : x;
			int32 my = direction == 1 ? h - 1 - y : y;
			EXPECT_EQ(memcmp(At(once.get(), mx, my), At(photo.get(), x, y), 4), 0) << direction << ": " << x << "," << y;
		}
		auto twice = Run("Mirror", once.get(), &settings);
		ASSERT_TRUE(twice);
		EXPECT_TRUE(SamePixels(twice.get(), photo.get())) << direction;
	}

	// Pixelate: every block is one colour, the mean of what it covers; blocks cut by the edges as well.
	const int32 size = 7;
	BMessage settings;
	settings.AddInt32("size", size);
	auto blocks = Run("Pixelate", photo.get(), &settings);
	ASSERT_TRUE(blocks);
	for (int32 top = 0; top < h; top += size) {
		for (int32 left = 0; left < w; left += size) {
			int32 sum = 0, count = 0;
			for (int32 y = top; y < std::min(top + size, h); y++) {
				for (int32 x = left; x < std::min(left + size, w); x++) {
					ASSERT_EQ(memcmp(At(blocks.get(), x, y), At(blocks.get(), left, top), 3), 0) << x << "," << y;
					sum += At(photo.get(), x, y)[1];
					count++;
				}
			}
			// A mean rounded to the nearest whole number is at most 0.5 off; the extra 0.01 leaves
			// room for floating point. Cutting off the fraction could miss by nearly 1. Only green
			// is averaged here.
			ASSERT_NEAR(At(blocks.get(), left, top)[1], static_cast<double>(sum) / count, 0.51);
		}
	}
}

TEST_F(ImageManip, KeptSettingsAndSettingsPerCall)
{
	auto photo = Photo();
	ASSERT_TRUE(photo);
	// Without settings the kept value applies (4 levels unless a configuration view changed it).
	auto kept = Run("Posterize", photo.get());
	BMessage two;
	two.AddInt32("levels", 2);
	auto given = Run("Posterize", photo.get(), &two);
	ASSERT_TRUE(kept && given);
	EXPECT_FALSE(SamePixels(kept.get(), given.get()));
	// A value given for one call is not kept.
	auto again = Run("Posterize", photo.get());
	ASSERT_TRUE(again);
	EXPECT_TRUE(SamePixels(kept.get(), again.get()));
	// Out of range values are held to the range: 1 level would divide by zero.
	BMessage one;
	one.AddInt32("levels", 1);
	auto clamped = Run("Posterize", photo.get(), &one);
	ASSERT_TRUE(clamped);
	// Being equal to the run with 2 levels shows that 1 was raised to 2, the lowest value that
	// still leaves a divisor in levels - 1.
	EXPECT_TRUE(SamePixels(clamped.get(), given.get()));
}

TEST_F(ImageManip, SectionsAndSources)
{
	auto photo = Photo();
	ASSERT_TRUE(photo);
	auto work = std::make_unique<BBitmap>(*photo);
	// Inclusive edges make this 50 columns by 30 rows, the size the later checks and the target
	// bitmap rely on.
	BRect section(10, 20, 59, 49);
	BBitmapAccessor accessor(work.get(), &section);
	accessor.SetDispose(false);
	ASSERT_EQ(Image_Manipulate(Id("Grey Scale"), NULL, &accessor, NULL, false), B_OK);
	int32 changed = 0;
	for (int32 y = 0; y < Height(photo.get()); y++) {
		for (int32 x = 0; x < Width(photo.get()); x++) {
			bool inside = section.Contains(BPoint(x, y));
			const uint8* p = At(work.get(), x, y);
			if (inside) {
				ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
				// Counts real changes, because a section left untouched could pass the grey check
				// if the photo were grey there.
				changed += memcmp(p, At(photo.get(), x, y), 4) != 0;
			} else {
				ASSERT_EQ(memcmp(p, At(photo.get(), x, y), 4), 0) << x << "," << y;
			}
		}
	}
	EXPECT_GT(changed, 0);

	// The same for the manipulators that go through libvips and through the box blur, which copy the section
	// out and write it back row by row.
	for (const char* name : {"Edge Detection", "Gaussian Blur"}) {
		// A fresh copy for each name, so that pixels changed by the first manipulator are not
		// counted for the second.
		auto framed = std::make_unique<BBitmap>(*photo);
		BBitmapAccessor part(framed.get(), &section);
		part.SetDispose(false);
		ASSERT_EQ(Image_Manipulate(Id(name), NULL, &part, NULL, false), B_OK) << name;
		int32 inside = 0;
		for (int32 y = 0; y < Height(photo.get()); y++) {
			for (int32 x = 0; x < Width(photo.get()); x++) {
				bool same = memcmp(At(framed.get(), x, y), At(photo.get(), x, y), 4) == 0;
				if (section.Contains(BPoint(x, y)))
					inside += !same;
				else
					ASSERT_TRUE(same) << name << " " << x << "," << y;
			}
		}
		// More than 750 of the section's 1,500 pixels must differ.
		EXPECT_GT(inside, 50 * 30 / 2) << name;
	}

	// A source section is copied into the target, then worked on there; the source stays.
	auto target = Uniform(50, 30, 0, 0, 0, 255);
	BBitmapAccessor into(target.get());
	into.SetDispose(false);
	BBitmapAccessor from(photo.get(), &section);
	from.SetDispose(false);
	ASSERT_EQ(Image_Manipulate(Id("Grey Scale"), NULL, &into, &from, false), B_OK);
	auto expected = Run("Grey Scale", photo.get());
	ASSERT_TRUE(expected);
	// The target's corner 0,0 corresponds to 10,20 in the photo, and 49,29 to 59,49. Comparing
	// with a run over the whole photo works because grey scale looks at one pixel at a time; a
	// blur would differ near the section's edges.
	EXPECT_EQ(memcmp(At(target.get(), 0, 0), At(expected.get(), 10, 20), 4), 0);
	EXPECT_EQ(memcmp(At(target.get(), 49, 29), At(expected.get(), 59, 49), 4), 0);

	// checkOnly answers without changing anything.
	auto untouched = std::make_unique<BBitmap>(*photo);
	BBitmapAccessor check(untouched.get());
	check.SetDispose(false);
	EXPECT_EQ(Image_Manipulate(Id("Sepia"), NULL, &check, NULL, true), B_OK);
	EXPECT_TRUE(SamePixels(untouched.get(), photo.get()));
}
