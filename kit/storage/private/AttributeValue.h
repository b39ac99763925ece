// The layout of an attribute value in an extended attribute (docs/attributes.md): an 8-byte header that keeps
// the platform's type code, then either the value itself or, for a value kept in the overflow store, its size
// and the token that ties the store's row to this very file. Values written by other programs carry no header
// and read as raw bytes.
#ifndef _ATTRIBUTE_VALUE_H
#define _ATTRIBUTE_VALUE_H

#include <SupportDefs.h>

namespace BPrivate::Storage {

const size_t kAttrHeaderSize = 8;
const size_t kAttrStubSize = 24;
// The first byte never starts a UTF-8 text, so no text another program stored is mistaken for a header.
const uint8 kAttrMagic0 = 0xFA;
const uint8 kAttrMagic1 = 'P';
const uint8 kAttrVersion = 1;

enum AttrValueKind { kAttrForeign, kAttrInline, kAttrOverflow };

struct ParsedAttrValue {
	AttrValueKind kind;
	type_code type;
	const uint8* data;  // inline and foreign values: the value's bytes
	size_t length;
	uint64 size;        // overflow: the value's size
	uint64 token;       // overflow: the store row's token
};

// Never reads past rawLength; any byte string parses (as a foreign value at worst).
void ParseAttrValue(const void* raw, size_t rawLength, ParsedAttrValue* value);
void EncodeAttrHeader(type_code type, uint8 header[kAttrHeaderSize]);
void EncodeAttrStub(type_code type, uint64 size, uint64 token, uint8 stub[kAttrStubSize]);

} // namespace BPrivate::Storage

#endif
