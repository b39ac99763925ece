// Mirror and pixelate: pixels move or merge within a row, a pair of rows or a block, so the work is done in
// place, rows (or rows of blocks) spread over the worker threads. A mirrored image needs no second buffer,
// which libvips' flip would.
#include "Operations.h"
#include "Parallel.h"

#include <string.h>

#include <algorithm>
#include <vector>

status_t Manip_Mirror(const Surface& surface, const int32* values)
{
	if (values[0] == 0) {
		Parallel_For(surface.height, 16, [&](int32 begin, int32 end) {
			for (int32 y = begin; y < end; y++) {
				uint32* row = reinterpret_cast<uint32*>(surface.Row(y));
				std::reverse(row, row + surface.width);
			}
		});
		return B_OK;
	}
	size_t rowBytes = static_cast<size_t>(surface.width) * 4;
	Parallel_For(surface.height / 2, 16, [&](int32 begin, int32 end) {
		for (int32 y = begin; y < end; y++) {
			uint8* top = surface.Row(y);
			uint8* bottom = surface.Row(surface.height - 1 - y);
			std::swap_ranges(top, top + rowBytes, bottom);
		}
	});
	return B_OK;
}

status_t Manip_Pixelate(const Surface& surface, const int32* values)
{
	// Blocks start at the top left; those cut by the right or bottom edge average what they hold.
	int32 size = std::max<int32>(values[0], 1);
	int32 blockRows = (surface.height + size - 1) / size;
	Parallel_For(blockRows, 1, [&](int32 begin, int32 end) {
		int32 blockColumns = (surface.width + size - 1) / size;
		std::vector<uint32> sums(static_cast<size_t>(blockColumns) * 3);
		for (int32 block = begin; block < end; block++) {
			int32 top = block * size;
			int32 bottom = std::min(top + size, surface.height);
			std::fill(sums.begin(), sums.end(), 0);
			for (int32 y = top; y < bottom; y++) {
				const uint8* p = surface.Row(y);
				for (int32 column = 0, left = 0; column < blockColumns; column++, left += size) {
					uint32* sum = &sums[column * 3];
					int32 right = std::min(left + size, surface.width);
					for (int32 x = left; x < right; x++, p += 4) {
						sum[0] += p[0];
						sum[1] += p[1];
						sum[2] += p[2];
					}
				}
			}
			for (int32 column = 0; column < blockColumns; column++) {
				int32 width = std::min(size, surface.width - column * size);
				uint32 count = static_cast<uint32>(width * (bottom - top));
				uint32* sum = &sums[column * 3];
				for (int c = 0; c < 3; c++)
					sum[c] = (sum[c] + count / 2) / count;
			}
			for (int32 y = top; y < bottom; y++) {
				uint8* p = surface.Row(y);
				for (int32 column = 0, left = 0; column < blockColumns; column++, left += size) {
					const uint32* mean = &sums[column * 3];
					int32 right = std::min(left + size, surface.width);
					for (int32 x = left; x < right; x++, p += 4) {
						p[0] = static_cast<uint8>(mean[0]);
						p[1] = static_cast<uint8>(mean[1]);
						p[2] = static_cast<uint8>(mean[2]);
					}
				}
			}
		}
	});
	return B_OK;
}
