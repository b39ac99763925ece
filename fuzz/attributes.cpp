// Attribute values come from files written by any program: every byte string must read back safely, through
// the value parser and through BNode's whole read path (including the overflow store's lookup for stubs).
#include <Node.h>
#include <TypeConstants.h>

#include "../kit/storage/private/AttributeValue.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::string TestFile()
{
	static std::string path;
	if (path.empty()) {
		char folder[] = "/tmp/pictavo-fuzz-XXXXXX";
		if (mkdtemp(folder) == nullptr)
			abort();
		setenv("XDG_DATA_HOME", folder, 1);
		path = std::string(folder) + "/file";
		FILE* file = fopen(path.c_str(), "w");
		if (file == nullptr)
			abort();
		fclose(file);
	}
	return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	using namespace BPrivate::Storage;
	ParsedAttrValue value;
	ParseAttrValue(data, size, &value);
	if (value.kind != kAttrOverflow) {
		if (value.data < data || value.data + value.length > data + size)
			abort();
		// Touch every byte the parser hands out, so the sanitizer sees any read past the input.
		uint8 sum = 0;
		for (size_t i = 0; i < value.length; i++)
			sum = static_cast<uint8>(sum + value.data[i]);
		if (sum == 0 && value.length == SIZE_MAX)
			abort();
	}

	std::string path = TestFile();
	if (setxattr(path.c_str(), "user.fuzzed", data, size, 0) != 0)
		return 0;
	BNode node(path.c_str());
	attr_info info;
	if (node.GetAttrInfo("fuzzed", &info) == B_OK && info.size >= 0 && info.size <= 65536) {
		std::vector<uint8> buffer(static_cast<size_t>(info.size) + 1);
		ssize_t read = node.ReadAttr("fuzzed", info.type, 0, buffer.data(), buffer.size());
		if (read > static_cast<ssize_t>(buffer.size()))
			abort();
	}
	uint8 small[7];
	if (node.ReadAttr("fuzzed", B_RAW_TYPE, 3, small, sizeof(small)) > static_cast<ssize_t>(sizeof(small)))
		abort();
	return 0;
}
