// Fuzzes the flattened message reader: any bytes must either be refused cleanly or give a message that
// flattens again into bytes that read back to the same message.
#include <EntryRef.h>
#include <Message.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	status_t status = message.Unflatten(reinterpret_cast<const char*>(data), size);
	if (status != B_OK) {
		if (status != B_BAD_DATA && status != B_NOT_A_MESSAGE)
			abort();
		return 0;
	}
	ssize_t flatSize = message.FlattenedSize();
	if (flatSize < 0)
		abort();
	std::vector<char> again(static_cast<size_t>(flatSize));
	if (message.Flatten(again.data(), flatSize) != B_OK)
		abort();
	BMessage reread;
	if (reread.Unflatten(again.data(), again.size()) != B_OK)
		abort();
	std::vector<char> third(again.size());
	if (reread.FlattenedSize() != flatSize || reread.Flatten(third.data(), flatSize) != B_OK
		|| memcmp(again.data(), third.data(), again.size()) != 0)
		abort();

	// Walk every field the way a program reads one, nested messages included.
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 item = 0; item < count; item++) {
			const void* bytes;
			ssize_t length;
			if (message.FindData(name, type, item, &bytes, &length) != B_OK)
				abort();
			if (type == B_MESSAGE_TYPE) {
				BMessage nested;
				if (message.FindMessage(name, item, &nested) != B_OK)
					abort();
			} else if (type == B_REF_TYPE) {
				entry_ref ref;
				message.FindRef(name, item, &ref);
			} else if (type == B_STRING_TYPE) {
				const char* text;
				if (message.FindString(name, item, &text) != B_OK || strlen(text) + 1 > size_t(length))
					abort();
			}
		}
	}
	return 0;
}
