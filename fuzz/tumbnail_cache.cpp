// Cached thumbnails come from files that any program (or a damaged disk) may have written: every set of the
// five "meta:tumbnail:" attributes, of any types, lengths and contents, must read back as a whole, consistent
// thumbnail or as no cache at all, through the cache's own reader on a real file's attributes.
//
// Input: one byte of options (bits 0-2: the size, an index into the menu's sizes; bit 3: the file's size and
// bit 4 its modification time are those the attributes claim, so that the reader gets past its first checks),
// then for each of the five attributes in turn: one byte (bit 0: present), the type code and the length (four
// bytes each, little-endian), and that many bytes of value.
#include "TumbnailCache.h"

#include <Bitmap.h>
#include <Node.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

const char* const kNames[] = {"meta:tumbnail:off_t", "meta:tumbnail:real_dim", "meta:tumbnail:dim",
	"meta:tumbnail:data", "meta:tumbnail:mtime"};
const int kSizes[] = {25, 50, 75, 100, 150, 200, 1, 4096};
// The largest thumbnail is 200 x 200 pixels; longer values only slow the run down.
const uint32_t kMaxValue = 200 * 200 * 4 + 64;

std::string TestFile()
{
	static std::string path;
	if (path.empty()) {
		char folder[] = "/tmp/pictavo-fuzz-XXXXXX";
		if (mkdtemp(folder) == nullptr)
			abort();
		// Values the file system cannot hold go to an overflow store of the fuzzer's own.
		setenv("XDG_DATA_HOME", folder, 1);
		path = std::string(folder) + "/photo.jpg";
		FILE* file = fopen(path.c_str(), "w");
		if (file == nullptr)
			abort();
		fclose(file);
	}
	return path;
}

uint32_t Take32(const uint8_t*& data, size_t& size)
{
	uint32_t value = 0;
	for (int i = 0; i < 4 && size > 0; i++, data++, size--)
		value |= uint32_t(*data) << (8 * i);
	return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	const uint8_t options = *data++;
	size--;
	const int tumbnailSize = kSizes[options & 7];

	BNode node(TestFile().c_str());
	if (node.InitCheck() != B_OK)
		abort();
	int64 fileSize = 0;
	int64 modified = 0;
	for (int i = 0; i < 5; i++) {
		node.RemoveAttr(kNames[i]);
		if (size < 1)
			continue;
		bool present = (*data & 1) != 0;
		data++;
		size--;
		type_code type = Take32(data, size);
		uint32_t length = Take32(data, size);
		if (length > size)
			length = uint32_t(size);
		if (length > kMaxValue)
			length = kMaxValue;
		if (present)
			node.WriteAttr(kNames[i], type, 0, data, length);
		if (length == sizeof(int64) && i == 0 && (options & 8) != 0)
			memcpy(&fileSize, data, sizeof(int64));
		if (length == sizeof(int64) && i == 4 && (options & 16) != 0)
			memcpy(&modified, data, sizeof(int64));
		data += length;
		size -= length;
	}

	int width = -1;
	int height = -1;
	BBitmap* bitmap = ptvTumbnailCache::ReadAttributes(node, fileSize, modified, tumbnailSize, &width, &height);
	if (bitmap != NULL) {
		// What the grid will draw: a thumbnail no larger than the size, of a real image larger than it.
		BRect bounds = bitmap->Bounds();
		if (width <= 0 || height <= 0 || (width <= tumbnailSize && height <= tumbnailSize)
			|| bounds.left != 0 || bounds.top != 0 || bounds.right >= tumbnailSize || bounds.bottom >= tumbnailSize
			|| bitmap->BitsLength() != int32((bounds.right + 1) * (bounds.bottom + 1) * 4))
			abort();
		uint8 sum = 0;
		const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
		for (int32 i = 0; i < bitmap->BitsLength(); i++)
			sum = uint8(sum + bits[i]);
		if (sum == 1 && width == -2)
			abort();
		delete bitmap;
	}
	return 0;
}
