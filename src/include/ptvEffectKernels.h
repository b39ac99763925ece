// The pixel loops of the effect plug-ins, compiled into each plug-in (nothing is linked). Every loop splits the
// output's rows among the machine's cores and writes each output byte once: the bitmap comes zeroed from
// calloc, so a page is first touched by the thread that fills it and no pass copies or clears it beforehand.
// All loops take 32-bit pixels with bytes in the order B, G, R, fourth.
#ifndef PTV_EFFECT_KERNELS_H
#define PTV_EFFECT_KERNELS_H

#include <SupportDefs.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Calls band(first, end) for consecutive row ranges covering [0, rows), one range per core, the first on the
// calling thread. Images too small to pay for a thread run in one band. Every thread is joined before returning.
template<typename Band>
void ptvSplitRows(int32 rows, int64 pixels, Band band)
{
	// Below about a quarter of a million pixels a thread costs more than the work it takes over.
	const int64 kPixelsPerThread = 1 << 18;
	int32 cores = static_cast<int32>(std::max(1u, std::thread::hardware_concurrency()));
	int32 count = static_cast<int32>(std::min<int64>(cores, std::max<int64>(1, pixels / kPixelsPerThread)));
	count = std::max<int32>(1, std::min(count, rows));
	if (count <= 1) {
		band(0, rows);
		return;
	}
	std::vector<std::thread> helpers;
	helpers.reserve(count - 1);
	for (int32 i = 1; i < count; i++) {
		int32 first = static_cast<int32>(static_cast<int64>(rows) * i / count);
		int32 end = static_cast<int32>(static_cast<int64>(rows) * (i + 1) / count);
		helpers.emplace_back([=, &band]() { band(first, end); });
	}
	band(0, static_cast<int32>(static_cast<int64>(rows) / count));
	for (std::thread& helper : helpers)
		helper.join();
}

// 255 minus each colour byte; the fourth byte is the input's.
inline void ptvNegate(const uint8* source, int32 sourcePitch, uint8* destination, int32 destinationPitch,
	int32 width, int32 height)
{
	// The three colour bytes of a word, whatever the machine's byte order.
	const uint8 colourBytes[4] = {255, 255, 255, 0};
	uint32 mask;
	memcpy(&mask, colourBytes, sizeof(mask));
	ptvSplitRows(height, static_cast<int64>(width) * height, [&](int32 first, int32 end) {
		for (int32 y = first; y < end; y++) {
			const uint32* s = reinterpret_cast<const uint32*>(source + static_cast<int64>(y) * sourcePitch);
			uint32* d = reinterpret_cast<uint32*>(destination + static_cast<int64>(y) * destinationPitch);
			for (int32 x = 0; x < width; x++)
				d[x] = s[x] ^ mask;
		}
	});
}

// Each colour byte multiplied by factor (0 to 2) and cut at 255, through a table of the 256 results; the
// fourth byte is the input's.
inline void ptvBrighten(const uint8* source, int32 sourcePitch, uint8* destination, int32 destinationPitch,
	int32 width, int32 height, float factor)
{
	uint8 table[256];
	for (int v = 0; v < 256; v++) {
		float p = v * factor;
		table[v] = p > 255 ? 255 : static_cast<uint8>(p);
	}
	ptvSplitRows(height, static_cast<int64>(width) * height, [&](int32 first, int32 end) {
		for (int32 y = first; y < end; y++) {
			const uint8* s = source + static_cast<int64>(y) * sourcePitch;
			uint8* d = destination + static_cast<int64>(y) * destinationPitch;
			for (int32 x = 0; x < width; x++, s += 4, d += 4) {
				d[0] = table[s[0]];
				d[1] = table[s[1]];
				d[2] = table[s[2]];
				d[3] = s[3];
			}
		}
	});
}

// The average of each pixel's 3 x 3 neighbourhood, pixels outside the image counting as zero; the fourth byte
// becomes 255. Returns false when the row buffers cannot be had.
inline bool ptvBlur3x3(const uint8* source, int32 sourcePitch, uint8* destination, int32 destinationPitch,
	int32 width, int32 height)
{
	std::atomic_bool failed(false);
	ptvSplitRows(height, static_cast<int64>(width) * height, [&](int32 first, int32 end) {
		// Per-byte sums of the three source rows, with one zero pixel on either side: byte i of pixel x sits in
		// slot 4 * (x + 1) + i.
		std::vector<uint16> columns;
		try {
			columns.assign(4 * (static_cast<size_t>(width) + 2), 0);
		} catch (...) {
			failed = true;
			return;
		}
		uint16* sums = columns.data() + 4;
		size_t bytes = 4 * static_cast<size_t>(width);
		for (int32 y = first; y < end; y++) {
			const uint8* current = source + static_cast<int64>(y) * sourcePitch;
			const uint8* above = y > 0 ? current - sourcePitch : NULL;
			const uint8* below = y < height - 1 ? current + sourcePitch : NULL;
			if (above != NULL && below != NULL) {
				for (size_t i = 0; i < bytes; i++)
					sums[i] = static_cast<uint16>(above[i] + current[i] + below[i]);
			} else {
				for (size_t i = 0; i < bytes; i++) {
					sums[i] = static_cast<uint16>(current[i] + (above != NULL ? above[i] : 0)
						+ (below != NULL ? below[i] : 0));
				}
			}
			// (sum * 7282) >> 16 is the exact quotient by 9 for every sum up to 9 x 255.
			uint8* d = destination + static_cast<int64>(y) * destinationPitch;
			for (size_t i = 0; i < bytes; i++) {
				uint32 sum = static_cast<uint32>(sums[i - 4]) + sums[i] + sums[i + 4];
				d[i] = (i & 3) == 3 ? 255 : static_cast<uint8>((sum * 7282u) >> 16);
			}
		}
	});
	return !failed;
}

// The image turned by 90 (clockwise), 180 or 270 degrees, whole 32-bit words moving together. The destination
// is width x height for a half turn and height x width otherwise. Quarter turns go in square tiles so that
// reads and writes both stay within a few cache lines.
inline void ptvTurn(const uint8* source, int32 sourcePitch, uint8* destination, int32 destinationPitch,
	int32 width, int32 height, int32 degrees)
{
	int32 lines = degrees == 180 ? height : width;
	int32 columns = degrees == 180 ? width : height;
	ptvSplitRows(lines, static_cast<int64>(width) * height, [&](int32 first, int32 end) {
		if (degrees == 180) {
			for (int32 line = first; line < end; line++) {
				const uint32* s = reinterpret_cast<const uint32*>(source
					+ static_cast<int64>(height - 1 - line) * sourcePitch);
				uint32* d = reinterpret_cast<uint32*>(destination + static_cast<int64>(line) * destinationPitch);
				for (int32 column = 0; column < columns; column++)
					d[column] = s[width - 1 - column];
			}
			return;
		}
		const int32 kTile = 64;
		for (int32 lineTile = first; lineTile < end; lineTile += kTile) {
			int32 lineEnd = std::min(end, lineTile + kTile);
			for (int32 columnTile = 0; columnTile < columns; columnTile += kTile) {
				int32 columnEnd = std::min(columns, columnTile + kTile);
				for (int32 line = lineTile; line < lineEnd; line++) {
					uint32* d = reinterpret_cast<uint32*>(destination + static_cast<int64>(line) * destinationPitch);
					// 90: destination (line, column) is source (x = line, y = height - 1 - column);
					// 270: it is source (x = width - 1 - line, y = column).
					int32 x = degrees == 90 ? line : width - 1 - line;
					const uint8* s = source + 4 * static_cast<int64>(x);
					if (degrees == 90) {
						for (int32 column = columnTile; column < columnEnd; column++) {
							d[column] = *reinterpret_cast<const uint32*>(s
								+ static_cast<int64>(height - 1 - column) * sourcePitch);
						}
					} else {
						for (int32 column = columnTile; column < columnEnd; column++)
							d[column] = *reinterpret_cast<const uint32*>(s + static_cast<int64>(column) * sourcePitch);
					}
				}
			}
		}
	});
}

#endif
