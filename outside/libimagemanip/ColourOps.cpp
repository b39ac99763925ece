// Per-pixel colour manipulators: fixed-point arithmetic and tables over rows, in place, on the worker
// threads. These are bound by memory speed; libvips would take them through floating point and a second
// image, which is several times slower here (see docs/imagemanip.md).
#include "Operations.h"
#include "Parallel.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace {

const int32 kRowGrain = 16;

// Applies one table per colour byte (blue, green, red); the fourth byte stays.
void MapColours(const Surface& surface, const uint8 (*tables)[256])
{
	Parallel_For(surface.height, kRowGrain, [&](int32 begin, int32 end) {
		for (int32 y = begin; y < end; y++) {
			uint8* p = surface.Row(y);
			for (int32 x = 0; x < surface.width; x++, p += 4) {
				p[0] = tables[0][p[0]];
				p[1] = tables[1][p[1]];
				p[2] = tables[2][p[2]];
			}
		}
	});
}

}

status_t Manip_GreyScale(const Surface& surface, const int32*)
{
	// Rec. 601 luma in 8-bit fixed point; the weights add up to 256, so white stays 255.
	Parallel_For(surface.height, kRowGrain, [&](int32 begin, int32 end) {
		for (int32 y = begin; y < end; y++) {
			uint8* p = surface.Row(y);
			for (int32 x = 0; x < surface.width; x++, p += 4) {
				uint8 luma = static_cast<uint8>((p[0] * 29 + p[1] * 150 + p[2] * 77 + 128) >> 8);
				p[0] = p[1] = p[2] = luma;
			}
		}
	});
	return B_OK;
}

status_t Manip_Sepia(const Surface& surface, const int32*)
{
	// The usual sepia matrix, scaled by 1024. Rows for red, green, blue of the result; columns red, green,
	// blue of the source.
	static const int32 kMatrix[3][3] = {{402, 787, 194}, {357, 702, 172}, {279, 547, 134}};
	Parallel_For(surface.height, kRowGrain, [&](int32 begin, int32 end) {
		for (int32 y = begin; y < end; y++) {
			uint8* p = surface.Row(y);
			for (int32 x = 0; x < surface.width; x++, p += 4) {
				int32 r = p[2], g = p[1], b = p[0];
				int32 red = (kMatrix[0][0] * r + kMatrix[0][1] * g + kMatrix[0][2] * b + 512) >> 10;
				int32 green = (kMatrix[1][0] * r + kMatrix[1][1] * g + kMatrix[1][2] * b + 512) >> 10;
				int32 blue = (kMatrix[2][0] * r + kMatrix[2][1] * g + kMatrix[2][2] * b + 512) >> 10;
				p[2] = static_cast<uint8>(std::min(red, 255));
				p[1] = static_cast<uint8>(std::min(green, 255));
				p[0] = static_cast<uint8>(std::min(blue, 255));
			}
		}
	});
	return B_OK;
}

status_t Manip_Posterize(const Surface& surface, const int32* values)
{
	int32 levels = std::max<int32>(values[0], 2);
	uint8 table[3][256];
	for (int32 v = 0; v < 256; v++) {
		int32 step = static_cast<int32>(lround(v * (levels - 1) / 255.0));
		table[0][v] = static_cast<uint8>(lround(step * 255.0 / (levels - 1)));
	}
	memcpy(table[1], table[0], 256);
	memcpy(table[2], table[0], 256);
	MapColours(surface, table);
	return B_OK;
}

status_t Manip_AutoLevels(const Surface& surface, const int32*)
{
	// Per colour byte: stretch the range that holds all but the darkest and the brightest 0.5 % of the
	// pixels over 0..255. Stretching each channel alone also takes out a colour cast.
	typedef std::array<std::array<uint32, 256>, 3> Histogram;
	Histogram total = {};
	std::mutex totalLock;
	Parallel_For(surface.height, 64, [&](int32 begin, int32 end) {
		Histogram local = {};
		for (int32 y = begin; y < end; y++) {
			const uint8* p = surface.Row(y);
			for (int32 x = 0; x < surface.width; x++, p += 4) {
				local[0][p[0]]++;
				local[1][p[1]]++;
				local[2][p[2]]++;
			}
		}
		std::lock_guard<std::mutex> guard(totalLock);
		for (int c = 0; c < 3; c++) {
			for (int v = 0; v < 256; v++)
				total[c][v] += local[c][v];
		}
	});

	uint64 pixels = static_cast<uint64>(surface.width) * surface.height;
	uint64 clip = pixels / 200;
	uint8 table[3][256];
	for (int c = 0; c < 3; c++) {
		int32 low = 0, high = 255;
		uint64 seen = 0;
		while (low < 255 && seen + total[c][low] <= clip)
			seen += total[c][low++];
		seen = 0;
		while (high > 0 && seen + total[c][high] <= clip)
			seen += total[c][high--];
		for (int32 v = 0; v < 256; v++) {
			if (high <= low)
				table[c][v] = static_cast<uint8>(v);
			else if (v <= low)
				table[c][v] = 0;
			else if (v >= high)
				table[c][v] = 255;
			else
				table[c][v] = static_cast<uint8>(((v - low) * 255 + (high - low) / 2) / (high - low));
		}
	}
	MapColours(surface, table);
	return B_OK;
}
