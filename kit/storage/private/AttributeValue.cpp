/*
 * Converts between the raw bytes of a stored attribute and its type code plus either the value or
 * the size and token of a value kept elsewhere. Parsing falls back to a foreign value for bytes
 * that do not fit the layout. Both directions go through the same little-endian helpers, so the
 * stored bytes do not depend on the machine's byte order.
 */
#include "AttributeValue.h"

#include <TypeConstants.h>

namespace BPrivate::Storage {

namespace {

uint64 ReadLittleEndian(const uint8* bytes, int count)
{
	uint64 value = 0;
	for (int i = count - 1; i >= 0; i--)
		value = (value << 8) | bytes[i];
	return value;
}

void WriteLittleEndian(uint64 value, uint8* bytes, int count)
{
	for (int i = 0; i < count; i++) {
		bytes[i] = static_cast<uint8>(value);
		value >>= 8;
	}
}

} // namespace

void ParseAttrValue(const void* raw, size_t rawLength, ParsedAttrValue* value)
{
	const uint8* bytes = static_cast<const uint8*>(raw);
	value->kind = kAttrForeign;
	value->type = B_RAW_TYPE;
	value->data = bytes;
	value->length = rawLength;
	value->size = rawLength;
	value->token = 0;
	// The length test comes first, so the four leading bytes are looked at only when they exist.
	if (rawLength < kAttrHeaderSize || bytes[0] != kAttrMagic0 || bytes[1] != kAttrMagic1
		|| bytes[2] != kAttrVersion) {
		return;
	}
	type_code type = static_cast<type_code>(ReadLittleEndian(bytes + 4, 4));
	if (bytes[3] == 0) {
		value->kind = kAttrInline;
		value->type = type;
		value->data = bytes + kAttrHeaderSize;
		value->length = rawLength - kAttrHeaderSize;
		value->size = value->length;
	} else if (bytes[3] == 1 && rawLength == kAttrStubSize) {
		// Kind 1 counts only at exactly kAttrStubSize bytes; another kind or length keeps the
		// foreign defaults set above, header bytes included.
		value->kind = kAttrOverflow;
		value->type = type;
		value->data = nullptr;
		value->length = 0;
		value->size = ReadLittleEndian(bytes + 8, 8);
		value->token = ReadLittleEndian(bytes + 16, 8);
	}
}

void EncodeAttrHeader(type_code type, uint8 header[kAttrHeaderSize])
{
	header[0] = kAttrMagic0;
	header[1] = kAttrMagic1;
	header[2] = kAttrVersion;
	header[3] = 0;
	WriteLittleEndian(type, header + 4, 4);
}

void EncodeAttrStub(type_code type, uint64 size, uint64 token, uint8 stub[kAttrStubSize])
{
	// Must run before the next line, since it sets the kind byte to 0.
	EncodeAttrHeader(type, stub);
	stub[3] = 1;
	WriteLittleEndian(size, stub + 8, 8);
	WriteLittleEndian(token, stub + 16, 8);
}

} // namespace BPrivate::Storage
