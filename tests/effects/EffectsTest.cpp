// The dialog-less effects as the host runs them: loaded from their add-on files, called through ptvPlugin.
#include <Bitmap.h>
#include <image.h>

#include <ptvEffectKernels.h>
#include <ptvPlugin.h>

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string.h>
#include <string>
#include <vector>

namespace {

// An effect add-on, loaded as the host loads it.
class Effect {
public:
	explicit Effect(const char* file) : fLoaded(std::string(BIN_DIR) + "/plugins/" + file) {}
	// Gives the bare plug-in pointer, which is null when loading failed, so tests assert Loaded()
	// before they use this or Run().
	ptvPlugin* operator->() const { return fLoaded.plugin; }
	bool Loaded() const { return fLoaded.plugin != nullptr; }

	// Runs the effect and returns its output (null when it failed), checking the result code agrees.
	std::unique_ptr<BBitmap> Run(BBitmap* in) const
	{
		// Starts as null so that a failing effect which leaves it alone reads as no output.
		BBitmap* out = nullptr;
		status_t result = fLoaded.plugin->ProcessImage(in, &out);
		// Checked both ways: success without a bitmap fails the test, and so does an error that
		// still hands one out.
		EXPECT_EQ(result == B_OK, out != nullptr);
		// The output belongs to the caller, so it is wrapped at once and freed even when a later
		// assertion leaves the test.
		return std::unique_ptr<BBitmap>(out);
	}

private:
	effect_test::LoadedPlugin fLoaded;
};

// Writes the bytes in memory order blue, green, red, alpha, so it suits only spaces with four
// bytes a pixel. Padding at the end of a row is not touched.
std::unique_ptr<BBitmap> Uniform(int32 width, int32 height, color_space space, uint8 b, uint8 g, uint8 r,
	uint8 a = 255)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), space);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 y = 0; y < height; y++) {
		uint8* row = bits + y * bitmap->BytesPerRow();
		for (int32 x = 0; x < width; x++) {
			row[4 * x] = b;
			row[4 * x + 1] = g;
			row[4 * x + 2] = r;
			row[4 * x + 3] = a;
		}
	}
	return bitmap;
}

// Points at the blue byte, with green, red and alpha after it. There is no range check, so x and y
// must lie inside the bitmap.
const uint8* PixelAt(const BBitmap* bitmap, int32 x, int32 y)
{
	return static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + 4 * x;
}

}

TEST(NegativeEffect, NamesItselfAndInvertsColourBytes)
{
	Effect negative("negative.effect");
	ASSERT_TRUE(negative.Loaded());
	EXPECT_STREQ(negative->PluginName(), "Negative Plugin");
	EXPECT_EQ(negative->PluginType(), 2);
	EXPECT_EQ(negative->PluginVersion(), 0x10000);
	EXPECT_EQ(negative->ProcessRefs(nullptr), B_ERROR);

	// Three different values show that each channel is inverted by itself: 0 becomes 255, 128
	// becomes 127 and 255 becomes 0. The input is B_RGB32 but the output is expected as B_RGBA32.
	auto in = Uniform(5, 3, B_RGB32, 0, 128, 255);
	auto out = negative.Run(in.get());
	ASSERT_TRUE(out);
	EXPECT_EQ(out->ColorSpace(), B_RGBA32);
	EXPECT_EQ(out->Bounds(), in->Bounds());
	for (int32 y = 0; y < 3; y++) {
		for (int32 x = 0; x < 5; x++) {
			const uint8* p = PixelAt(out.get(), x, y);
			EXPECT_EQ(p[0], 255);
			EXPECT_EQ(p[1], 127);
			EXPECT_EQ(p[2], 0);
		}
	}
}

TEST(NegativeEffect, TwiceGivesBackTheImage)
{
	Effect negative("negative.effect");
	ASSERT_TRUE(negative.Loaded());
	auto in = std::make_unique<BBitmap>(BRect(0, 0, 16, 9), B_RGBA32);
	uint8* bits = static_cast<uint8*>(in->Bits());
	// As 37 is odd, any 256 bytes in a row are all different modulo 256. The 17 by 10 pixels take
	// 680 bytes, so every byte value occurs.
	for (int32 i = 0; i < in->BitsLength(); i++)
		bits[i] = static_cast<uint8>(i * 37 + 11);
	auto once = negative.Run(in.get());
	ASSERT_TRUE(once);
	auto twice = negative.Run(once.get());
	ASSERT_TRUE(twice);
	for (int32 y = 0; y < 10; y++) {
		for (int32 x = 0; x < 17; x++) {
			// Only the colour bytes are compared; the fourth is left out.
			for (int c = 0; c < 3; c++)
				ASSERT_EQ(PixelAt(twice.get(), x, y)[c], PixelAt(in.get(), x, y)[c]) << x << "," << y;
		}
	}
}

TEST(NegativeEffect, RefusesPixelsNarrowerThan32Bits)
{
	Effect negative("negative.effect");
	ASSERT_TRUE(negative.Loaded());
	// This space has one byte a pixel. Run() also checks that the refusal comes with an error
	// code.
	BBitmap in(BRect(0, 0, 9, 9), B_CMAP8);
	EXPECT_FALSE(negative.Run(&in));
}

TEST(BlurEffect, UniformImagesDarkenAtEdgesAndCorners)
{
	Effect blur("blur.effect");
	ASSERT_TRUE(blur.Loaded());
	EXPECT_STREQ(blur->PluginName(), "Blur Plugin");

	// The blur averages nine pixels, and those outside the image count as black. In the 3 by 3
	// image of 90 the centre has all nine and stays 90, an edge has six, 540 / 9 = 60, and a
	// corner four, 360 / 9 = 40. A single pixel of 200 has just itself: 200 / 9 is cut to 22.
	struct Case {
		int32 width, height;
		uint8 value;
		int32 x, y;
		uint8 expected;
	} cases[] = {
		{1, 1, 200, 0, 0, 200 / 9},
		{3, 3, 90, 1, 1, 90},
		{3, 3, 90, 1, 0, 60},
		{3, 3, 90, 0, 1, 60},
		{3, 3, 90, 2, 2, 40},
		{3, 3, 90, 0, 0, 40},
		{40, 20, 255, 0, 10, 255 * 6 / 9},
		{40, 20, 255, 39, 19, 255 * 4 / 9},
		{40, 20, 255, 20, 10, 255},
	};
	for (const Case& c : cases) {
		// An input alpha of 7 with 255 expected shows that alpha is set to opaque, not averaged
		// with the colours.
		auto in = Uniform(c.width, c.height, B_RGBA32, c.value, c.value, c.value, 7);
		auto out = blur.Run(in.get());
		ASSERT_TRUE(out);
		const uint8* p = PixelAt(out.get(), c.x, c.y);
		for (int channel = 0; channel < 3; channel++)
			EXPECT_EQ(p[channel], c.expected) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
		EXPECT_EQ(p[3], 255);
	}
}

TEST(BlurEffect, KeepsTheColourSpaceAndRefusesOthers)
{
	Effect blur("blur.effect");
	ASSERT_TRUE(blur.Loaded());
	// Blur keeps B_RGB32 here, while the negative effect turns it into B_RGBA32. The fourth byte
	// goes in as 0 and must still come out as 255.
	auto rgb = Uniform(4, 4, B_RGB32, 10, 20, 30, 0);
	auto out = blur.Run(rgb.get());
	ASSERT_TRUE(out);
	EXPECT_EQ(out->ColorSpace(), B_RGB32);
	for (int32 i = 3; i < out->BitsLength(); i += 4)
		EXPECT_EQ(static_cast<const uint8*>(out->Bits())[i], 255);

	BBitmap cmap(BRect(0, 0, 3, 3), B_CMAP8);
	// ProcessImage is called directly to check the exact error code, and that a refusal leaves the
	// output pointer null.
	BBitmap* none = nullptr;
	EXPECT_EQ(blur->ProcessImage(&cmap, &none), B_ERROR);
	EXPECT_EQ(none, nullptr);
	EXPECT_EQ(blur->ProcessImage(nullptr, &none), B_ERROR);
}

// The loops split rows among threads; big images with odd sizes and padded rows put band edges everywhere. Each
// result must equal the pixel-at-a-time rule.
TEST(EffectKernels, SplitAmongCoresAgreesWithThePixelRule)
{
	// From a single pixel to very many short rows. The padding makes the pitch differ from the
	// row's own bytes: 1501 pixels take 6004, and 12 more make 6016.
	struct Size {
		int32 width, height, padding;
	} sizes[] = {{1, 1, 0}, {3, 2, 4}, {1501, 997, 12}, {37, 20011, 0}};
	// The seed is fixed, so a failure comes back with the same bytes on the next run.
	std::mt19937 random(18);
	for (const Size& size : sizes) {
		int32 w = size.width, h = size.height, pitch = 4 * w + size.padding;
		std::vector<uint8> in(static_cast<size_t>(pitch) * h);
		// The padding is filled with random bytes too, so a loop that takes it for pixels gives
		// wrong results.
		for (uint8& byte : in)
			byte = static_cast<uint8>(random());
		// Reads 0 outside the image, which is the black border that the blur sums below depend on.
		auto at = [&](int32 x, int32 y, int c) -> int {
			return x < 0 || y < 0 || x >= w || y >= h ? 0 : in[static_cast<size_t>(y) * pitch + 4 * x + c];
		};
		std::vector<uint8> out(static_cast<size_t>(pitch) * h);
		// Refers to the one output buffer that the first three loops write in turn, so each has to
		// be checked before the next runs.
		auto got = [&](int32 x, int32 y, int c) { return out[static_cast<size_t>(y) * pitch + 4 * x + c]; };
		SCOPED_TRACE(testing::Message() << w << "x" << h);

		ptvNegate(in.data(), pitch, out.data(), pitch, w, h);
		for (int32 y = 0; y < h; y++)
			for (int32 x = 0; x < w; x++)
				for (int c = 0; c < 4; c++)
					ASSERT_EQ(got(x, y, c), c == 3 ? at(x, y, 3) : 255 - at(x, y, c)) << x << "," << y;

		ptvBrighten(in.data(), pitch, out.data(), pitch, w, h, 1.37f);
		for (int32 y = 0; y < h; y++)
			for (int32 x = 0; x < w; x++)
				for (int c = 0; c < 4; c++) {
					// The product is held at 255 and otherwise cut, not rounded: 186 gives about
					// 254.8 and so 254, while 187 gives about 256.2 and so 255. Alpha is copied
					// unscaled.
					float p = at(x, y, c) * 1.37f;
					int expected = c == 3 ? at(x, y, 3) : p > 255 ? 255 : static_cast<int>(p);
					ASSERT_EQ(got(x, y, c), expected) << x << "," << y;
				}

		ASSERT_TRUE(ptvBlur3x3(in.data(), pitch, out.data(), pitch, w, h));
		for (int32 y = 0; y < h; y++)
			for (int32 x = 0; x < w; x++)
				for (int c = 0; c < 4; c++) {
					// Up to nine bytes add up to at most 2295, so the sum is kept in an int and
					// divided once at the end; dividing each byte first would lose the remainders.
					int sum = 0;
					for (int dy = -1; dy <= 1; dy++)
						for (int dx = -1; dx <= 1; dx++)
							sum += at(x + dx, y + dy, c);
					ASSERT_EQ(got(x, y, c), c == 3 ? 255 : sum / 9) << x << "," << y;
				}

		for (int32 degrees : {90, 180, 270}) {
			// Quarter turns swap the sides and a half turn keeps them. The target rows get 8 bytes
			// of padding of their own, so mixing up the two pitches shows.
			int32 tw = degrees == 180 ? w : h, th = degrees == 180 ? h : w, turnedPitch = 4 * tw + 8;
			std::vector<uint8> turned(static_cast<size_t>(turnedPitch) * th);
			ptvTurn(in.data(), pitch, turned.data(), turnedPitch, w, h, degrees);
			for (int32 y = 0; y < h; y++)
				for (int32 x = 0; x < w; x++) {
					// Where the source pixel (x, y) must land. In the 3 by 2 image, (2, 0) goes to
					// (1, 2) at 90 degrees, to (0, 1) at 180 and to (0, 0) at 270.
					int32 tx = degrees == 90 ? h - 1 - y : degrees == 180 ? w - 1 - x : y;
					int32 ty = degrees == 90 ? x : degrees == 180 ? h - 1 - y : w - 1 - x;
					// All four bytes are compared, as a turn moves alpha along with the colours.
					ASSERT_EQ(memcmp(&turned[static_cast<size_t>(ty) * turnedPitch + 4 * tx],
								  &in[static_cast<size_t>(y) * pitch + 4 * x], 4), 0)
						<< degrees << " " << x << "," << y;
				}
		}
	}
}
