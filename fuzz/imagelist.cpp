// Image list files are outside input: written by hand, by other tools, or damaged. On any bytes the reader must
// end, hand on only whole lines of the input, each one that can be a path (absolute, no zero byte, within the
// line limit), in file order, and the same lines whatever blocks the file arrives in.
#include "ImageListFile.h"

#include <DataIO.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// The lines the format defines, split the plain way.
std::vector<std::string> Expected(const std::string& bytes)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < bytes.size()) {
		size_t end = bytes.find('\n', start);
		if (end == std::string::npos)
			end = bytes.size();
		std::string line = bytes.substr(start, end - start);
		if (!line.empty() && line[0] == '/' && line.size() <= kImageListMaxLine
			&& line.find('\0') == std::string::npos)
			lines.push_back(line);
		start = end + 1;
	}
	return lines;
}

}	// namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	// The first byte picks the block size, so that lines are cut at every place across reads.
	size_t blockSize = size_t(data[0] % 16) + 1;
	std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

	std::vector<std::string> read;
	BMemoryIO source(bytes.data(), bytes.size());
	if (ImageList_Read(&source, [&](const std::string& path) { read.push_back(path); }, blockSize) != B_OK)
		abort();
	if (read != Expected(bytes))
		abort();

	std::vector<std::string> whole;
	BMemoryIO again(bytes.data(), bytes.size());
	ImageList_Read(&again, [&](const std::string& path) { whole.push_back(path); });
	if (whole != read)
		abort();

	// What was read writes back as the same lines.
	std::string written;
	if (ImageList_Format(read, &written) != B_OK || Expected(written) != read)
		abort();
	return 0;
}
