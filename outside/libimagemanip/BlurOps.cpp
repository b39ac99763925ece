// Gaussian blur and unsharp mask. Three box passes in each direction come within a few percent of a true
// Gaussian and cost the same at every radius; libvips' Gaussian convolution grows with the radius (its mask
// is some six standard deviations wide), which makes it several times slower from a radius of about 5 on.
//
// Rows are blurred one at a time in cache-sized buffers. Columns are blurred in bands of a few dozen pixels,
// row after row, with one running sum per byte: the inner loop runs along memory and vectorizes. Edges
// repeat outward, so a uniform image stays exactly uniform.
#include "ImageBuffer.h"
#include "Operations.h"
#include "Parallel.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace {

const int32 kBandPixels = 32;

struct Boxes {
	int32 count;
	int32 radii[3];
};

// Box widths whose three passes together have the standard deviation sigma (Kovesi's choice of two odd
// widths). Passes of width 1 change nothing and are left out.
Boxes BoxesFor(double sigma)
{
	const int passes = 3;
	double ideal = sqrt(12 * sigma * sigma / passes + 1);
	int32 lower = static_cast<int32>(floor(ideal));
	if (lower % 2 == 0)
		lower--;
	int32 upper = lower + 2;
	double idealCount = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes)
		/ (-4.0 * lower - 4);
	int32 lowerCount = static_cast<int32>(lround(idealCount));
	Boxes boxes = {0, {0, 0, 0}};
	for (int i = 0; i < passes; i++) {
		int32 radius = ((i < lowerCount ? lower : upper) - 1) / 2;
		if (radius > 0)
			boxes.radii[boxes.count++] = radius;
	}
	return boxes;
}

// sum / width, rounded, as a high multiply that vectorizes: exact for sums of up to 255 x 127 pixels.
struct Divider {
	explicit Divider(int32 radius)
		: width(2 * radius + 1), half(static_cast<uint16>(width / 2)),
		  multiplier(static_cast<uint16>((65536 + width - 1) / width))
	{
	}
	uint8 operator()(uint16 sum) const
	{
		return static_cast<uint8>((static_cast<uint32>(static_cast<uint16>(sum + half)) * multiplier) >> 16);
	}
	int32 width;
	uint16 half;
	uint16 multiplier;
};

// One box pass along a row of count pixels; writes the three colour bytes of each pixel of to.
void BoxRow(const uint8* from, uint8* to, int32 count, int32 radius)
{
	Divider divide(radius);
	int32 last = count - 1;
	uint32 sum[3];
	for (int c = 0; c < 3; c++) {
		sum[c] = (radius + 1) * from[c];
		for (int32 i = 1; i <= radius; i++)
			sum[c] += from[std::min(i, last) * 4 + c];
	}
	for (int32 x = 0; x < count; x++) {
		const uint8* add = from + std::min(x + radius + 1, last) * 4;
		const uint8* remove = from + std::max(x - radius, 0) * 4;
		uint8* out = to + x * 4;
		for (int c = 0; c < 3; c++) {
			out[c] = divide(static_cast<uint16>(sum[c]));
			sum[c] += add[c] - remove[c];
		}
	}
}

// Blurs every row of from into to (which may be from itself): the row is copied out first.
void BlurRows(const Surface& from, const Surface& to, const Boxes& boxes)
{
	Parallel_For(from.height, 8, [&](int32 begin, int32 end) {
		size_t bytes = static_cast<size_t>(from.width) * 4;
		std::vector<uint8> first(bytes), second(bytes);
		for (int32 y = begin; y < end; y++) {
			memcpy(first.data(), from.Row(y), bytes);
			uint8* source = first.data();
			uint8* spare = second.data();
			for (int32 pass = 0; pass < boxes.count; pass++) {
				uint8* target = pass == boxes.count - 1 ? to.Row(y) : spare;
				BoxRow(source, target, from.width, boxes.radii[pass]);
				spare = source;
				source = target;
			}
		}
	});
}

// One box pass down a band of columns: row(y) gives the band's bytes in row y of the source; each finished
// output row goes to emit(y, bytes).
template <class Source, class Emit>
void BoxColumns(Source row, Emit emit, int32 height, int32 bytes, int32 radius, uint16* sums, uint8* line)
{
	Divider divide(radius);
	int32 last = height - 1;
	const uint8* top = row(0);
	for (int32 j = 0; j < bytes; j++)
		sums[j] = static_cast<uint16>((radius + 1) * top[j]);
	for (int32 i = 1; i <= radius; i++) {
		const uint8* next = row(std::min(i, last));
		for (int32 j = 0; j < bytes; j++)
			sums[j] += next[j];
	}
	for (int32 y = 0; y < height; y++) {
		for (int32 j = 0; j < bytes; j++)
			line[j] = divide(sums[j]);
		emit(y, line);
		const uint8* add = row(std::min(y + radius + 1, last));
		const uint8* remove = row(std::max(y - radius, 0));
		for (int32 j = 0; j < bytes; j++)
			sums[j] += add[j] - remove[j];
	}
}

// Blurs the columns of from; finish(y, x, values, pixels) receives each finished piece of a row (colour bytes
// valid, the fourth byte of each pixel meaningless).
template <class Finish>
void BlurColumns(const Surface& from, const Boxes& boxes, Finish finish)
{
	int32 bands = (from.width + kBandPixels - 1) / kBandPixels;
	Parallel_For(bands, 1, [&](int32 begin, int32 end) {
		int32 maxBytes = kBandPixels * 4;
		std::vector<uint8> first(static_cast<size_t>(maxBytes) * from.height);
		std::vector<uint8> second(first.size());
		std::vector<uint16> sums(maxBytes);
		std::vector<uint8> line(maxBytes);
		for (int32 band = begin; band < end; band++) {
			int32 x = band * kBandPixels;
			int32 pixels = std::min(kBandPixels, from.width - x);
			int32 bytes = pixels * 4;
			const uint8* source = NULL;
			uint8* target = first.data();
			uint8* spare = second.data();
			for (int32 pass = 0; pass < boxes.count; pass++) {
				bool last = pass == boxes.count - 1;
				auto row = [&](int32 y) -> const uint8* {
					return pass == 0 ? from.Row(y) + x * 4 : source + static_cast<size_t>(y) * bytes;
				};
				if (last) {
					BoxColumns(row, [&](int32 y, const uint8* values) { finish(y, x, values, pixels); },
						from.height, bytes, boxes.radii[pass], sums.data(), line.data());
				} else {
					BoxColumns(row,
						[&](int32 y, const uint8* values) {
							memcpy(target + static_cast<size_t>(y) * bytes, values, bytes);
						},
						from.height, bytes, boxes.radii[pass], sums.data(), line.data());
					source = target;
					std::swap(target, spare);
				}
			}
		}
	});
}

// Writes colour bytes, keeping the fourth byte of each pixel.
void StoreColours(uint8* to, const uint8* values, int32 pixels)
{
	uint32* out = reinterpret_cast<uint32*>(to);
	const uint32* in = reinterpret_cast<const uint32*>(values);
	for (int32 i = 0; i < pixels; i++)
		out[i] = KeepAlpha(in[i], out[i]);
}


}

status_t Manip_GaussianBlur(const Surface& surface, const int32* values)
{
	Boxes boxes = BoxesFor(values[0]);
	if (boxes.count == 0 || surface.width < 1 || surface.height < 1)
		return B_OK;
	BlurRows(surface, surface, boxes);
	BlurColumns(surface, boxes, [&](int32 y, int32 x, const uint8* colours, int32 pixels) {
		StoreColours(surface.Row(y) + x * 4, colours, pixels);
	});
	return B_OK;
}

status_t Manip_Sharpen(const Surface& surface, const int32* values)
{
	// Unsharp mask: the image plus amount times its difference from a blurred copy.
	int32 amount = values[0];
	Boxes boxes = BoxesFor(values[1]);
	if (boxes.count == 0 || surface.width < 1 || surface.height < 1)
		return B_OK;
	size_t rowBytes = static_cast<size_t>(surface.width) * 4;
	auto buffer = NewImageBuffer(rowBytes * surface.height);
	if (!buffer)
		return B_NO_MEMORY;
	Surface rows = {buffer.get(), surface.width, surface.height, static_cast<int32>(rowBytes)};
	BlurRows(surface, rows, boxes);
	int32 factor = amount * 1024 / 100;
	BlurColumns(rows, boxes, [&](int32 y, int32 x, const uint8* blurred, int32 pixels) {
		uint8* p = surface.Row(y) + x * 4;
		for (int32 i = 0; i < pixels; i++, p += 4, blurred += 4) {
			for (int c = 0; c < 3; c++) {
				int32 difference = p[c] - blurred[c];
				int32 value = p[c] + ((difference * factor + (difference >= 0 ? 512 : -512)) / 1024);
				p[c] = static_cast<uint8>(std::clamp(value, 0, 255));
			}
		}
	});
	return B_OK;
}
