// Kit-private: how a BMessage keeps its fields. Each field owns one contiguous byte buffer holding its items
// back to back, and the end offset of every item; fields keep insertion order and are also indexed by name.
// A pointer into a field's buffer (FindString, FindData) stays valid until that field changes.
#ifndef _KIT_MESSAGE_FIELDS_H
#define _KIT_MESSAGE_FIELDS_H

#include <Message.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct BMessage::Field {
	std::string name;
	type_code type = 0;
	bool fixedSize = false;
	std::vector<char> data;
	std::vector<size_t> ends;

	int32 Count() const { return static_cast<int32>(ends.size()); }
	size_t Start(int32 index) const { return index == 0 ? 0 : ends[index - 1]; }
	size_t Size(int32 index) const { return ends[index] - Start(index); }
	const char* Item(int32 index) const { return data.data() + Start(index); }

	void Append(const void* bytes, size_t size);
	void Replace(int32 index, const void* bytes, size_t size);
	void Remove(int32 index);
};

struct BMessage::Fields {
	std::vector<std::unique_ptr<Field>> list;
	std::unordered_map<std::string_view, Field*> index;

	Field* Find(const char* name) const;
	Field* Add(const char* name, type_code type, bool fixedSize);
	void Erase(Field* field);
	void Reindex();
};

namespace message_format {

// Limits of the flattened form (docs/flattened-message.md). Reading refuses anything beyond them.
const uint32 kMagic = 0x474d4b50;  // "PKMG" in little-endian byte order
const uint16 kVersion = 1;
const size_t kHeaderSize = 20;
const size_t kMaxFlattenedSize = 256 * 1024 * 1024;
const int32 kMaxDepth = 32;
const size_t kMaxNameLength = B_FIELD_NAME_LENGTH;

// The fixed size an item of a type must have, or 0 for types of variable or free size.
size_t FixedSizeOf(type_code type);
// Checks one item's bytes against the rules of its type (B_BAD_VALUE when they break them).
status_t ValidateItem(type_code type, const void* data, size_t size, int32 depth);
// The first item of the string field name inside flattened bytes that were already validated, or NULL.
const char* FindStringInFlat(const char* data, size_t length, const char* name);
// Checks a flattened message without building it.
status_t Validate(const char* data, size_t length, int32 depth, size_t* usedLength);

}

#endif
