// Language files are outside input: anyone can drop a file into the languages folder. The reader must end
// on any bytes, keep its limits, and never split a character of a well-formed UTF-8 file.
#include "LanguageFile.h"

#include <DataIO.h>
#include <List.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

bool IsUTF8(const unsigned char* s, size_t length)
{
	size_t i = 0;
	while (i < length) {
		unsigned char c = s[i];
		size_t extra;
		if (c < 0x80)
			extra = 0;
		else if ((c & 0xE0) == 0xC0)
			extra = 1;
		else if ((c & 0xF0) == 0xE0)
			extra = 2;
		else if ((c & 0xF8) == 0xF0)
			extra = 3;
		else
			return false;
		if (i + extra >= length)
			return false;
		for (size_t k = 1; k <= extra; k++) {
			if ((s[i + k] & 0xC0) != 0x80)
				return false;
		}
		i += extra + 1;
	}
	return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	bool wellFormed = IsUTF8(data, size);

	BMemoryIO nameStream(data, size);
	char name[kLanguageNameLength + 1];
	if (LanguageFile_ReadName(&nameStream, name) == B_OK) {
		size_t length = strlen(name);
		if (length == 0 || length > kLanguageNameLength)
			abort();
		if (wellFormed && !IsUTF8((const unsigned char*)name, length))
			abort();
	}

	BMemoryIO stream(data, size);
	BList texts(20);
	LanguageFile_ReadTexts(&stream, &texts);
	for (int32 i = 0; i < texts.CountItems(); i++) {
		char* text = (char*)texts.ItemAt(i);
		if (text == NULL)
			continue;
		size_t length = strlen(text);
		if (length > kLanguageTextLength)
			abort();
		if (wellFormed && !IsUTF8((const unsigned char*)text, length))
			abort();
		free(text);
	}
	return 0;
}
