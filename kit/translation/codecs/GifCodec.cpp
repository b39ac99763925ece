// GIF writing (Qt reads GIF but cannot write it): one frame, 256 colours at most. Images with up to 256
// colours keep them exactly; others are reduced by Qt's palette conversion with error diffusion. Pixels
// with alpha below 128 become the transparent colour.
#include "translation/private/ImageCodec.h"

#include <QImage>
#include <QVector>

#include <string.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace BPrivate {

namespace {

constexpr int kMaxCodes = 4096;

// Codes packed least significant bit first, cut into sub-blocks of up to 255 bytes.
class CodeWriter {
public:
	explicit CodeWriter(std::vector<uint8>& out) : fOut(out) {}

	void Put(int code, int size)
	{
		fBits |= uint32(code) << fCount;
		fCount += size;
		while (fCount >= 8) {
			_Byte(uint8(fBits));
			fBits >>= 8;
			fCount -= 8;
		}
	}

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

void lzw_encode(const std::vector<uint8>& indices, int minimumCodeSize, std::vector<uint8>& out)
{
	out.push_back(uint8(minimumCodeSize));
	CodeWriter writer(out);
	const int clear = 1 << minimumCodeSize, end = clear + 1;
	// (prefix code, next index) → code; cleared whenever the table is full.
	std::unordered_map<uint32, int> table;
	table.reserve(kMaxCodes * 2);
	int size = minimumCodeSize + 1, next = end + 1;
	writer.Put(clear, size);
	int prefix = indices[0];
	for (size_t i = 1; i < indices.size(); i++) {
		uint32 key = uint32(prefix) << 8 | indices[i];
		auto found = table.find(key);
		if (found != table.end()) {
			prefix = found->second;
			continue;
		}
		writer.Put(prefix, size);
		table.emplace(key, next++);
		if (next > (1 << size) && size < 12)
			size++;
		if (next == kMaxCodes) {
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

void put16(std::vector<uint8>& out, int value)
{
	out.push_back(uint8(value));
	out.push_back(uint8(value >> 8));
}

} // namespace

status_t gif_encode(const PixelView& pixels, BPositionIO* destination)
{
	if (pixels.bits == nullptr || pixels.width <= 0 || pixels.height <= 0 || pixels.width > 65535
		|| pixels.height > 65535)
		return B_BAD_VALUE;
	const size_t count = size_t(pixels.width) * size_t(pixels.height);
	auto pixelAt = [&](size_t i) {
		const uint8* p = pixels.bits + (i / size_t(pixels.width)) * pixels.bytesPerRow + (i % size_t(pixels.width)) * 4;
		return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
	};
	auto transparentAt = [&](uint32 pixel) { return pixels.alpha && (pixel >> 24) < 128; };

	// Exact palette when the colours fit, one place kept for transparency.
	bool transparency = false;
	for (size_t i = 0; i < count && !transparency; i++)
		transparency = transparentAt(pixelAt(i));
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
		QImage source(pixels.bits, pixels.width, pixels.height, qsizetype(pixels.bytesPerRow), QImage::Format_RGB32);
		QImage reduced = source.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
		if (reduced.isNull())
			return B_NO_MEMORY;
		QVector<QRgb> colors = reduced.colorTable();
		palette.clear();
		for (QRgb color : colors)
			palette.push_back(color & 0xFFFFFF);
		for (int32 y = 0; y < pixels.height; y++)
			memcpy(indices.data() + size_t(y) * size_t(pixels.width), reduced.constScanLine(y), size_t(pixels.width));
		if (transparency && palette.size() == 256) {
			// Free the least used colour for transparency; its pixels take the nearest other colour.
			std::vector<size_t> uses(256, 0);
			for (uint8 index : indices)
				uses[index]++;
			int freed = int(std::min_element(uses.begin(), uses.end()) - uses.begin());
			int nearest = freed == 0 ? 1 : 0;
			long best = -1;
			for (int k = 0; k < 256; k++) {
				if (k == freed)
					continue;
				long dr = long(palette[k] >> 16 & 0xFF) - long(palette[freed] >> 16 & 0xFF);
				long dg = long(palette[k] >> 8 & 0xFF) - long(palette[freed] >> 8 & 0xFF);
				long db = long(palette[k] & 0xFF) - long(palette[freed] & 0xFF);
				long distance = dr * dr + dg * dg + db * db;
				if (best < 0 || distance < best) {
					best = distance;
					nearest = k;
				}
			}
			for (uint8& index : indices)
				if (index == freed)
					index = uint8(nearest);
			// The freed place becomes the last one, the transparent index.
			std::swap(palette[size_t(freed)], palette[255]);
			for (uint8& index : indices)
				if (index == 255)
					index = uint8(freed);
			palette.resize(255);
		}
	}
	int transparentIndex = -1;
	if (transparency) {
		transparentIndex = int(palette.size());
		palette.push_back(0);
		for (size_t i = 0; i < count; i++)
			if (transparentAt(pixelAt(i)))
				indices[i] = uint8(transparentIndex);
	}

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
	lzw_encode(indices, std::max(bits, 2), out);
	out.push_back(0x3B);
	return destination->WriteExactly(out.data(), out.size());
}

} // namespace BPrivate
