// GIF writing (Qt reads GIF but cannot write it): one frame, 256 colours at most. Images with up to 256
// colours keep them exactly; others get a median-cut palette and Floyd-Steinberg error diffusion. Pixels
// with alpha below 128 become the transparent colour.
#include "translation/private/ImageCodec.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace BPrivate {

namespace {

// GIF codes are at most 12 bits wide, so 4095 is the last one.
constexpr int kMaxCodes = 4096;

// Codes packed least significant bit first, cut into sub-blocks of up to 255 bytes.
class CodeWriter {
public:
	explicit CodeWriter(std::vector<uint8>& out) : fOut(out) {}

	void Put(int code, int size)
	{
		// Fewer than 8 bits wait between calls and a code has at most 12, so 32 bits are ample.
		// Codes 4 and 1 of three bits each give 4 | 1 << 3 = 12, with six bits waiting.
		fBits |= uint32(code) << fCount;
		fCount += size;
		while (fCount >= 8) {
			_Byte(uint8(fBits));
			fBits >>= 8;
			fCount -= 8;
		}
	}

	// Call once, after the last code: the last byte is padded with zero bits, the short sub-block
	// goes out, and a zero length ends the chain.
	void Finish()
	{
		if (fCount > 0)
			_Byte(uint8(fBits));
		if (!fBlock.empty())
			_Flush();
		fOut.push_back(0);
	}

private:
	void _Byte(uint8 byte)
	{
		fBlock.push_back(byte);
		if (fBlock.size() == 255)
			_Flush();
	}

	// Must not run on an empty block, since a length of 0 would read as the end of the data.
	void _Flush()
	{
		fOut.push_back(uint8(fBlock.size()));
		fOut.insert(fOut.end(), fBlock.begin(), fBlock.end());
		fBlock.clear();
	}

	std::vector<uint8>& fOut;
	std::vector<uint8> fBlock;
	uint32 fBits = 0;
	int fCount = 0;
};

// Extends the current string while the table knows it, then emits its code and starts again at the
// index that did not fit. The indices must not be empty, and each must be below 1 <<
// minimumCodeSize, or it would collide with the clear and end codes.
void lzw_encode(const std::vector<uint8>& indices, int minimumCodeSize, std::vector<uint8>& out)
{
	out.push_back(uint8(minimumCodeSize));
	CodeWriter writer(out);
	const int clear = 1 << minimumCodeSize, end = clear + 1;
	// (prefix code, next index) → code; cleared whenever the table is full.
	std::unordered_map<uint32, int> table;
	table.reserve(kMaxCodes * 2);
	// For a minimum size of 2, clear is 4, end is 5, the first free code is 6 and codes start 3
	// bits wide.
	int size = minimumCodeSize + 1, next = end + 1;
	writer.Put(clear, size);
	int prefix = indices[0];
	for (size_t i = 1; i < indices.size(); i++) {
		// The prefix is below 4096 and the index below 256, so each pair has its own 20-bit key.
		uint32 key = uint32(prefix) << 8 | indices[i];
		auto found = table.find(key);
		if (found != table.end()) {
			prefix = found->second;
			continue;
		}
		writer.Put(prefix, size);
		table.emplace(key, next++);
		// The decoder adds each entry one code later than this side, so the width grows only once
		// next has passed the power of two. Starting from 6 at 3 bits, next is 9 after three
		// codes, and the fourth is written with 4 bits.
		if (next > (1 << size) && size < 12)
			size++;
		if (next == kMaxCodes) {
			// The clear code still goes out at the old width; the decoder returns to the short one
			// only after reading it.
			writer.Put(clear, size);
			table.clear();
			size = minimumCodeSize + 1;
			next = end + 1;
		}
		prefix = indices[i];
	}
	writer.Put(prefix, size);
	writer.Put(end, size);
	writer.Finish();
}

// Low byte first, as GIF stores its numbers: 300 becomes 0x2C, 0x01.
void put16(std::vector<uint8>& out, int value)
{
	out.push_back(uint8(value));
	out.push_back(uint8(value >> 8));
}


// Median cut over a histogram of 5-bit-per-channel colours: the box with the most pixels spread widest is
// split at its median along its longest side until there are enough boxes; each box's mean is a colour.
std::vector<uint32> median_cut(const std::vector<uint32>& histogram, size_t colors)
{
	struct Box {
		int low[3], high[3];
		uint64 pixels;
	};
	auto bin = [](int r, int g, int b) { return size_t(r) << 10 | size_t(g) << 5 | size_t(b); };
	// Tightens a box to the bins that hold pixels and recounts them. An empty box keeps its
	// bounds.
	auto shrink = [&](Box& box) {
		int low[3] = {31, 31, 31}, high[3] = {0, 0, 0};
		box.pixels = 0;
		for (int r = box.low[0]; r <= box.high[0]; r++)
			for (int g = box.low[1]; g <= box.high[1]; g++)
				for (int b = box.low[2]; b <= box.high[2]; b++) {
					uint32 n = histogram[bin(r, g, b)];
					if (n == 0)
						continue;
					box.pixels += n;
					int c[3] = {r, g, b};
					for (int k = 0; k < 3; k++) {
						low[k] = std::min(low[k], c[k]);
						high[k] = std::max(high[k], c[k]);
					}
				}
		if (box.pixels > 0)
			for (int k = 0; k < 3; k++) {
				box.low[k] = low[k];
				box.high[k] = high[k];
			}
	};
	std::vector<Box> boxes(1, Box{{0, 0, 0}, {31, 31, 31}, 0});
	shrink(boxes[0]);
	while (boxes.size() < colors) {
		// The box to split: most pixels times its longest side; single bins cannot split.
		int chosen = -1, axis = 0;
		uint64 best = 0;
		for (size_t i = 0; i < boxes.size(); i++) {
			int longest = 0, side = 0;
			for (int k = 0; k < 3; k++) {
				if (boxes[i].high[k] - boxes[i].low[k] > side) {
					side = boxes[i].high[k] - boxes[i].low[k];
					longest = k;
				}
			}
			// 100 pixels with a side of 3 score 300 and are split before 250 pixels with a side of
			// 1.
			uint64 score = boxes[i].pixels * uint64(side);
			if (side > 0 && score > best) {
				best = score;
				chosen = int(i);
				axis = longest;
			}
		}
		// Each box is down to one bin, so the palette ends up smaller than asked for.
		if (chosen < 0)
			break;
		Box& box = boxes[size_t(chosen)];
		// The median plane along the axis.
		std::vector<uint64> plane(32, 0);
		for (int r = box.low[0]; r <= box.high[0]; r++)
			for (int g = box.low[1]; g <= box.high[1]; g++)
				for (int b = box.low[2]; b <= box.high[2]; b++) {
					int c[3] = {r, g, b};
					plane[size_t(c[axis])] += histogram[bin(r, g, b)];
				}
		// The cut stops below the high plane, and shrink() left pixels in both outer planes, so
		// neither half is empty. Planes 10 to 13 holding 5, 1, 1 and 3 pixels have half = 5 and
		// are cut after plane 10.
		uint64 half = box.pixels / 2, sum = 0;
		int cut = box.low[axis];
		for (int v = box.low[axis]; v < box.high[axis]; v++) {
			sum += plane[size_t(v)];
			cut = v;
			if (sum >= half)
				break;
		}
		Box other = box;
		box.high[axis] = cut;
		other.low[axis] = cut + 1;
		shrink(box);
		shrink(other);
		// This may move the vector's storage and invalidate the box reference, so it comes after
		// the last use of box.
		boxes.push_back(other);
	}
	std::vector<uint32> palette;
	for (const Box& box : boxes) {
		uint64 total[3] = {0, 0, 0}, pixels = 0;
		for (int r = box.low[0]; r <= box.high[0]; r++)
			for (int g = box.low[1]; g <= box.high[1]; g++)
				for (int b = box.low[2]; b <= box.high[2]; b++) {
					uint64 n = histogram[bin(r, g, b)];
					pixels += n;
					// Each bin counts as its centre: bin 31 stands for 31 * 8 + 4 = 252.
					total[0] += n * uint64(r * 8 + 4);
					total[1] += n * uint64(g * 8 + 4);
					total[2] += n * uint64(b * 8 + 4);
				}
		if (pixels == 0)
			continue;
		palette.push_back(uint32(total[0] / pixels) << 16 | uint32(total[1] / pixels) << 8 | uint32(total[2] / pixels));
	}
	return palette;
}

// Squared distance with green weighted most and blue least; on a tie the lower index wins.
int nearest(const std::vector<uint32>& palette, int r, int g, int b)
{
	int best = 0;
	long bestDistance = -1;
	for (size_t i = 0; i < palette.size(); i++) {
		long dr = long(palette[i] >> 16 & 0xFF) - r, dg = long(palette[i] >> 8 & 0xFF) - g,
			 db = long(palette[i] & 0xFF) - b;
		long distance = dr * dr * 3 + dg * dg * 4 + db * db * 2;
		if (bestDistance < 0 || distance < bestDistance) {
			bestDistance = distance;
			best = int(i);
		}
	}
	return best;
}

} // namespace

// Fills one palette index per pixel, by exact lookup or by median cut with dithering, then adds
// the transparent entry and builds the whole file in memory for a single write.
status_t gif_encode(const PixelView& pixels, BPositionIO* destination)
{
	if (pixels.bits == nullptr || pixels.width <= 0 || pixels.height <= 0 || pixels.width > 65535
		|| pixels.height > 65535)
		return B_BAD_VALUE;
	const size_t count = size_t(pixels.width) * size_t(pixels.height);
	// Assembles 0xAARRGGBB from blue, green, red, alpha bytes, whatever the host's byte order.
	auto pixelAt = [&](size_t i) {
		const uint8* p = pixels.bits + (i / size_t(pixels.width)) * pixels.bytesPerRow + (i % size_t(pixels.width)) * 4;
		return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
	};
	auto transparentAt = [&](uint32 pixel) { return pixels.alpha && (pixel >> 24) < 128; };

	// Exact palette when the colours fit, one place kept for transparency.
	bool transparency = false;
	for (size_t i = 0; i < count && !transparency; i++)
		transparency = transparentAt(pixelAt(i));
	// Must be known before colours are collected, so that the transparent entry still gets an
	// index that fits a byte.
	const size_t room = transparency ? 255 : 256;
	std::vector<uint32> palette; // 0x00RRGGBB
	std::unordered_map<uint32, uint8> lookup;
	std::vector<uint8> indices(count);
	bool exact = true;
	for (size_t i = 0; i < count && exact; i++) {
		uint32 pixel = pixelAt(i);
		if (transparentAt(pixel))
			continue;
		uint32 rgb = pixel & 0xFFFFFF;
		auto found = lookup.find(rgb);
		if (found == lookup.end()) {
			// One colour too many: the palette and indices gathered so far are replaced below.
			if (palette.size() == room) {
				exact = false;
				break;
			}
			found = lookup.emplace(rgb, uint8(palette.size())).first;
			palette.push_back(rgb);
		}
		indices[i] = found->second;
	}
	if (!exact) {
		std::vector<uint32> histogram(32768, 0);
		for (size_t i = 0; i < count; i++) {
			uint32 pixel = pixelAt(i);
			if (!transparentAt(pixel))
				histogram[(pixel >> 19 & 31) << 10 | (pixel >> 11 & 31) << 5 | (pixel >> 3 & 31)]++;
		}
		palette = median_cut(histogram, room);
		// Nearest colour per histogram bin, found once; then the error of each pixel spreads to the pixels
		// right and below (Floyd-Steinberg).
		std::vector<int16> binColor(32768, -1);
		// Two rows of error sums in sixteenths, swapped by the parity of y. Pixel x uses slot x +
		// 1, and the spare slot at each end takes what spills over the edges, so the loop needs no
		// bounds checks.
		std::vector<int> errors(size_t(pixels.width + 2) * 3 * 2, 0);
		for (int32 y = 0; y < pixels.height; y++) {
			int* current = errors.data() + size_t(y % 2) * size_t(pixels.width + 2) * 3;
			int* below = errors.data() + size_t((y + 1) % 2) * size_t(pixels.width + 2) * 3;
			// This row still holds the sums of the line before the current one.
			memset(below, 0, size_t(pixels.width + 2) * 3 * sizeof(int));
			for (int32 x = 0; x < pixels.width; x++) {
				size_t i = size_t(y) * size_t(pixels.width) + size_t(x);
				uint32 pixel = pixelAt(i);
				if (transparentAt(pixel))
					continue;
				int* e = current + size_t(x + 1) * 3;
				int c[3] = {int(pixel >> 16 & 0xFF) + e[0] / 16, int(pixel >> 8 & 0xFF) + e[1] / 16,
					int(pixel & 0xFF) + e[2] / 16};
				for (int k = 0; k < 3; k++)
					c[k] = std::clamp(c[k], 0, 255);
				size_t key = size_t(c[0] >> 3) << 10 | size_t(c[1] >> 3) << 5 | size_t(c[2] >> 3);
				// Looks up the bin's centre rather than the pixel, so the stored answer does not
				// depend on which pixel came first.
				if (binColor[key] < 0)
					binColor[key] = int16(nearest(palette, (c[0] & ~7) + 4, (c[1] & ~7) + 4, (c[2] & ~7) + 4));
				int index = binColor[key];
				indices[i] = uint8(index);
				uint32 chosen = palette[size_t(index)];
				int error[3] = {c[0] - int(chosen >> 16 & 0xFF), c[1] - int(chosen >> 8 & 0xFF),
					c[2] - int(chosen & 0xFF)};
				for (int k = 0; k < 3; k++) {
					// The weights 7, 3, 5 and 1 add up to 16, matching the division on reading. An
					// error of 8 adds 56 for the right neighbour, which alone shifts it by 56 / 16
					// = 3.
					e[3 + k] += error[k] * 7;
					below[size_t(x) * 3 + k] += error[k] * 3;
					below[size_t(x + 1) * 3 + k] += error[k] * 5;
					below[size_t(x + 2) * 3 + k] += error[k];
				}
			}
		}
	}
	int transparentIndex = -1;
	if (transparency) {
		// At most 255, thanks to the place kept free; 0 when every pixel is transparent.
		transparentIndex = int(palette.size());
		palette.push_back(0);
		for (size_t i = 0; i < count; i++)
			if (transparentAt(pixelAt(i)))
				indices[i] = uint8(transparentIndex);
	}

	// The table size must be a power of two: 5 colours need 3 bits and are padded to 8 entries.
	int bits = 1;
	while ((size_t(1) << bits) < palette.size())
		bits++;
	palette.resize(size_t(1) << bits, 0);

	std::vector<uint8> out;
	out.reserve(count / 2 + 1024);
	const char* header = "GIF89a";
	out.insert(out.end(), header, header + 6);
	put16(out, pixels.width);
	put16(out, pixels.height);
	out.push_back(uint8(0x80 | 0x70 | (bits - 1))); // global colour table, 8 bits of colour resolution
	out.push_back(0);
	out.push_back(0);
	for (uint32 color : palette) {
		out.push_back(uint8(color >> 16));
		out.push_back(uint8(color >> 8));
		out.push_back(uint8(color));
	}
	// The control block applies to the image that follows, so it has to precede the image
	// descriptor.
	if (transparentIndex >= 0) {
		const uint8 control[] = {0x21, 0xF9, 4, 1, 0, 0, uint8(transparentIndex), 0};
		out.insert(out.end(), control, control + sizeof(control));
	}
	out.push_back(0x2C);
	put16(out, 0);
	put16(out, 0);
	put16(out, pixels.width);
	put16(out, pixels.height);
	out.push_back(0);
	// GIF allows no LZW code size below 2, even for a two-colour table.
	lzw_encode(indices, std::max(bits, 2), out);
	out.push_back(0x3B);
	return destination->WriteExactly(out.data(), out.size());
}

} // namespace BPrivate
