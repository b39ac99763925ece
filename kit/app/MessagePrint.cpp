// BMessage::PrintToStream: a readable dump of a message and its fields, nested messages indented.
#include <Message.h>

#include <app/private/MessageFields.h>

#include <EntryRef.h>
#include <Messenger.h>

#include <ctype.h>
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// Turns a what or type code into text: quoted characters when all four bytes are printable, hex
// otherwise. 0x4D534731 gives 'MSG1', while 1 has zero bytes and gives 0x00000001.
std::string CodeText(uint32 code)
{
	// Shifting takes the most significant byte first, so the text reads the same whatever the byte
	// order of the host.
	char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
	bool printable = true;
	// isprint() is undefined for negative values other than EOF, hence the cast where char is
	// signed.
	for (char byte : bytes)
		printable = printable && isprint(static_cast<unsigned char>(byte));
	char text[32];
	if (printable)
		snprintf(text, sizeof(text), "'%c%c%c%c'", bytes[0], bytes[1], bytes[2], bytes[3]);
	else
		snprintf(text, sizeof(text), "0x%08" PRIx32, code);
	return text;
}

// Prints one item without a line break: the caller has already written the "name[index] = " prefix
// and ends the line afterwards. Both callers take name and type from GetInfo() and keep index
// below its count, and a new caller must do the same, because the FindData() result is used
// without a check. indent is the column of the line the item stands on, needed to align the
// closing brace of a nested message.
void PrintItem(const BMessage& message, const char* name, type_code type, int32 index, int indent)
{
	const void* data;
	ssize_t size;
	message.FindData(name, type, index, &data, &size);
	// One-byte values have no alignment needs, so they are read straight through the pointer.
	switch (type) {
		case B_INT8_TYPE: printf("int8(%d)", *static_cast<const int8*>(data)); return;
		case B_UINT8_TYPE: printf("uint8(%u)", *static_cast<const uint8*>(data)); return;
		case B_BOOL_TYPE: printf("bool(%s)", *static_cast<const uint8*>(data) ? "true" : "false"); return;
		default: break;
	}
	// Wider values are copied out with memcpy(), which works at any address; dereferencing a cast
	// pointer would require aligned data.
	switch (type) {
		case B_INT16_TYPE: { int16 v; memcpy(&v, data, 2); printf("int16(%d)", v); return; }
		case B_UINT16_TYPE: { uint16 v; memcpy(&v, data, 2); printf("uint16(%u)", v); return; }
		case B_INT32_TYPE: { int32 v; memcpy(&v, data, 4); printf("int32(%" PRId32 " or 0x%" PRIx32 ")", v, v); return; }
		case B_UINT32_TYPE: { uint32 v; memcpy(&v, data, 4); printf("uint32(%" PRIu32 ")", v); return; }
		case B_INT64_TYPE: { int64 v; memcpy(&v, data, 8); printf("int64(%" PRId64 ")", v); return; }
		case B_UINT64_TYPE: { uint64 v; memcpy(&v, data, 8); printf("uint64(%" PRIu64 ")", v); return; }
		case B_FLOAT_TYPE: { float v; memcpy(&v, data, 4); printf("float(%.4f)", v); return; }
		case B_DOUBLE_TYPE: { double v; memcpy(&v, data, 8); printf("double(%.8g)", v); return; }
		case B_POINT_TYPE: {
			BPoint p;
			message.FindPoint(name, index, &p);
			printf("BPoint(x:%.1f, y:%.1f)", p.x, p.y);
			return;
		}
		case B_RECT_TYPE: {
			BRect r;
			message.FindRect(name, index, &r);
			printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)", r.left, r.top, r.right, r.bottom);
			return;
		}
		// %s stops at the first null byte, whereas the count is the size of the stored item, so
		// the two need not agree.
		case B_STRING_TYPE: printf("string(\"%s\", %zd bytes)", static_cast<const char*>(data), size); return;
		case B_POINTER_TYPE: { void* p; memcpy(&p, data, sizeof(p)); printf("pointer(%p)", p); return; }
		case B_MESSENGER_TYPE: {
			BMessenger m;
			message.FindMessenger(name, index, &m);
			// Validity is looked up at the time of printing, so a messenger whose looper has since
			// gone shows as invalid.
			printf("BMessenger(looper %" PRId32 ", handler %" PRId32 ", %s)", m._LooperToken(), m._HandlerToken(),
				m.IsValid() ? "valid" : "invalid");
			return;
		}
		case B_REF_TYPE: {
			entry_ref ref;
			message.FindRef(name, index, &ref);
			// Null strings are replaced by empty ones because %s must not get a null pointer. The
			// casts give the ids the width that %lld expects.
			printf("entry_ref(device %lld, directory %lld, name \"%s\", path \"%s\")",
				static_cast<long long>(ref.device), static_cast<long long>(ref.directory),
				ref.name != nullptr ? ref.name : "", ref._Path() != nullptr ? ref._Path() : "");
			return;
		}
		case B_NODE_REF_TYPE: {
			node_ref ref;
			message.FindNodeRef(name, index, &ref);
			printf("node_ref(device %lld, node %lld)", static_cast<long long>(ref.device),
				static_cast<long long>(ref.node));
			return;
		}
		case B_MESSAGE_TYPE: {
			BMessage nested;
			// The nested message is unpacked and its fields walked as in PrintToStream(),
			// recursing for deeper levels. With indent 4 its fields start at column 8 and its
			// closing brace at column 4. If unpacking fails, nothing is printed after the prefix.
			if (message.FindMessage(name, index, &nested) == B_OK) {
				printf("BMessage(what = %s) {\n", CodeText(nested.what).c_str());
				type_code nestedType;
				const char* nestedName;
				int32 count;
				for (int32 i = 0; nested.GetInfo(B_ANY_TYPE, i, &nestedName, &nestedType, &count) == B_OK; i++) {
					for (int32 item = 0; item < count; item++) {
						// "%*s" with an empty string prints indent + 4 spaces.
						printf("%*s%s[%" PRId32 "] = ", indent + 4, "", nestedName, item);
						PrintItem(nested, nestedName, nestedType, item, indent + 4);
						printf("\n");
					}
				}
				printf("%*s}", indent, "");
			}
			return;
		}
		default: {
			printf("%s, %zd bytes:", CodeText(type).c_str(), size);
			const uint8* bytes = static_cast<const uint8*>(data);
			// Types without a case of their own are dumped as hex, at most 32 bytes: a 40-byte
			// item shows 32 and then " ...", a 32-byte item has no dots.
			for (ssize_t i = 0; i < size && i < 32; i++)
				printf(" %02x", bytes[i]);
			if (size > 32)
				printf(" ...");
			return;
		}
	}
}

}

void BMessage::PrintToStream() const
{
	printf("BMessage(what = %s) {\n", CodeText(what).c_str());
	type_code type;
	const char* name;
	int32 count;
	// GetInfo() is asked for field after field until it reports an error, which ends the dump; the
	// inner loop then prints every item of an array field on its own line.
	for (int32 i = 0; GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 item = 0; item < count; item++) {
			printf("    %s[%" PRId32 "] = ", name, item);
			PrintItem(*this, name, type, item, 4);
			printf("\n");
		}
	}
	printf("}\n");
	// stdout may be buffered, so flushing makes the dump visible now, even if the process stops
	// abruptly afterwards.
	fflush(stdout);
}
