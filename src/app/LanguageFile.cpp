#include "LanguageFile.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// Reads a stream line by line through a buffer of its own, so that a file is not read byte by byte.
class LineReader {
public:
	explicit LineReader(BDataIO* stream)
		:
		fStream(stream)
	{
	}

	// The next line or piece of a line, of at most capacity - 1 bytes, its line end removed; false at the end
	// of the stream. A line of exactly capacity - 1 bytes is one line: its line end does not make an extra,
	// empty one.
	bool ReadLine(char* line, size_t capacity, size_t* length)
	{
		size_t count = 0;
		bool any = fCarryLength > 0;
		memcpy(line, fCarry, fCarryLength);
		count = fCarryLength;
		fCarryLength = 0;
		while (count + 1 < capacity) {
			int c = Peek(0);
			if (c < 0)
				break;
			any = true;
			if (_SkipLineEnd()) {
				line[count] = '\0';
				*length = count;
				return true;
			}
			line[count++] = (char)c;
			fPosition++;
		}
		if (count + 1 >= capacity && !_SkipLineEnd())
			count = _KeepCharacterWhole(line, count);
		line[count] = '\0';
		*length = count;
		return any;
	}

	void SkipLine()
	{
		while (Peek(0) >= 0) {
			if (_SkipLineEnd())
				return;
			fPosition++;
		}
	}

	status_t Error() const { return fError; }

private:
	// The byte at offset from the read position, or -1 past the end of the stream.
	int Peek(size_t offset)
	{
		while (fPosition + offset >= fLength) {
			if (fEnd)
				return -1;
			if (fPosition > 0) {
				memmove(fBuffer, fBuffer + fPosition, fLength - fPosition);
				fLength -= fPosition;
				fPosition = 0;
			}
			ssize_t got = fStream->Read(fBuffer + fLength, sizeof(fBuffer) - fLength);
			if (got <= 0) {
				fEnd = true;
				if (got < 0)
					fError = (status_t)got;
				return -1;
			}
			fLength += (size_t)got;
		}
		return (unsigned char)fBuffer[fPosition + offset];
	}

	// A piece that ends inside a UTF-8 sequence gives the sequence's first bytes to the next piece, so that no
	// piece holds half a character. Malformed input is cut where it falls.
	size_t _KeepCharacterWhole(const char* line, size_t count)
	{
		if (((unsigned)Peek(0) & 0xC0) != 0x80)
			return count;
		size_t start = count;
		while (start > 0 && count - start < 3 && ((unsigned char)line[start - 1] & 0xC0) == 0x80)
			start--;
		if (start == 0 || ((unsigned char)line[start - 1] & 0xC0) != 0xC0)
			return count;
		start--;
		if (start == 0)
			return count;
		fCarryLength = count - start;
		memcpy(fCarry, line + start, fCarryLength);
		return start;
	}

	bool _SkipLineEnd()
	{
		int c = Peek(0);
		if (c == '\n') {
			fPosition++;
			return true;
		}
		if (c == '\r' && Peek(1) == '\n') {
			fPosition += 2;
			return true;
		}
		return false;
	}

	BDataIO* fStream;
	char fBuffer[4096];
	size_t fLength = 0;
	size_t fPosition = 0;
	bool fEnd = false;
	status_t fError = B_OK;
	char fCarry[4];
	size_t fCarryLength = 0;
};

// Appends a copy of the text (or NULL for an empty one when emptyIsNull) to the list; a failed allocation
// leaves a NULL in its place so that the following ids keep their numbers.
void AppendText(BList* texts, const std::string& text, bool emptyIsNull)
{
	char* copy = NULL;
	if (!text.empty() || !emptyIsNull)
		copy = strdup(text.c_str());
	texts->AddItem(copy);
}

// Adds one line to a text: joined by "\n" to what is there, cut at kLanguageTextLength bytes without
// splitting a UTF-8 sequence. Returns false once the text is full.
bool AppendLine(std::string& text, const char* line, size_t length)
{
	if (!text.empty())
		text += '\n';
	text.append(line, length);
	if (text.size() <= kLanguageTextLength)
		return true;
	size_t cut = kLanguageTextLength;
	while (cut > 0 && ((unsigned char)text[cut] & 0xC0) == 0x80)
		cut--;
	text.resize(cut);
	return false;
}

} // namespace

status_t LanguageFile_ReadName(BDataIO* stream, char* name)
{
	LineReader reader(stream);
	size_t length = 0;
	if (!reader.ReadLine(name, kLanguageNameLength + 1, &length)) {
		name[0] = '\0';
		return reader.Error() != B_OK ? reader.Error() : B_BAD_DATA;
	}
	// A NUL inside the line ends the name as a C string; an empty result is no name.
	if (name[0] == '\0')
		return B_BAD_DATA;
	return B_OK;
}

status_t LanguageFile_ReadTexts(BDataIO* stream, BList* texts)
{
	LineReader reader(stream);
	reader.SkipLine();

	char line[kLanguageLineLength + 1];
	size_t length = 0;
	bool inside = false;
	bool full = false;
	std::string text;
	while (reader.ReadLine(line, sizeof(line), &length)) {
		bool delimiter = length == 1 && line[0] == '#';
		if (!inside) {
			if (delimiter) {
				inside = true;
				full = false;
				text.clear();
			}
			continue;
		}
		if (delimiter) {
			AppendText(texts, text, true);
			inside = false;
			continue;
		}
		// Texts are C strings: a NUL in a line ends what counts of it.
		if (!full)
			full = !AppendLine(text, line, strnlen(line, length));
	}
	// A text still open at the end is used as it stands, even when it has no lines.
	if (inside)
		AppendText(texts, text, false);
	return reader.Error();
}
