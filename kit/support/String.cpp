/*
 * Implements a mutable text string on top of a std::string, fData, which does the storage and
 * growth. Positions and lengths are int32 byte offsets, not characters, so a cut can fall inside a
 * UTF-8 character; CountChars is the exception. Editing methods return the string itself for
 * chaining and mostly treat null or out-of-range arguments as a request to do nothing, while the
 * setters turn null into an empty string. Searches return an offset or a negative status, which
 * the removing methods test before they edit.
 */
#include <String.h>

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

namespace {

// Formats in two passes: the first measures, the second writes. The first pass uses up its
// argument list, so it gets a copy and leaves args fresh for the second. A formatting error gives
// an empty string, just as empty output does.
std::string FormatV(const char* format, va_list args)
{
	va_list copy;
	va_copy(copy, args);
	int length = vsnprintf(nullptr, 0, format, copy);
	va_end(copy);
	if (length <= 0)
		return std::string();
	std::string result(static_cast<size_t>(length), '\0');
	// The extra byte is for the terminator, which lands on the one std::string already keeps after
	// its data.
	vsnprintf(result.data(), result.size() + 1, format, args);
	return result;
}

// Turns npos into a negative status, so callers can test for index >= 0.
int32 ToIndex(size_t position)
{
	return position == std::string::npos ? B_ERROR : static_cast<int32>(position);
}

}

BString::BString() {}

BString::BString(const char* string)
{
	SetTo(string);
}

BString::BString(const char* string, int32 maxLength)
{
	SetTo(string, maxLength);
}

BString::BString(const BString& string) : fData(string.fData) {}

BString::~BString() {}

int32 BString::CountChars() const
{
	int32 count = 0;
	for (unsigned char c : fData) {
		// UTF-8 continuation bytes have 10 as their top two bits, so only the first byte of each
		// character counts: 0xC3 0xA9 is two bytes but one character.
		if ((c & 0xc0) != 0x80)
			count++;
	}
	return count;
}

BString& BString::operator=(const BString& string)
{
	fData = string.fData;
	return *this;
}

BString& BString::operator=(const char* string)
{
	return SetTo(string);
}

BString& BString::operator=(char c)
{
	fData.assign(1, c);
	return *this;
}

BString& BString::SetTo(const char* string)
{
	if (string == nullptr)
		fData.clear();
	else
		fData.assign(string);
	return *this;
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
	if (string == nullptr || maxLength <= 0) {
		fData.clear();
		return *this;
	}
	// strnlen stops at the terminator or at maxLength, whichever comes first, so the source need
	// not be terminated within that range.
	fData.assign(string, strnlen(string, static_cast<size_t>(maxLength)));
	return *this;
}

BString& BString::SetTo(const BString& string)
{
	fData = string.fData;
	return *this;
}

BString& BString::SetTo(char c, int32 count)
{
	fData.assign(count > 0 ? static_cast<size_t>(count) : 0, c);
	return *this;
}

BString BString::Format(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	BString result;
	result.fData = FormatV(format, args);
	va_end(args);
	return result;
}

BString& BString::SetToFormat(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	// The result is complete before fData is replaced, so an argument may point into this string's
	// own text.
	fData = FormatV(format, args);
	va_end(args);
	return *this;
}

BString& BString::operator+=(const BString& string)
{
	fData += string.fData;
	return *this;
}

BString& BString::operator+=(const char* string)
{
	if (string != nullptr)
		fData += string;
	return *this;
}

BString& BString::operator+=(char c)
{
	fData += c;
	return *this;
}

BString& BString::Append(const BString& string)
{
	return *this += string;
}

BString& BString::Append(const char* string)
{
	return *this += string;
}

BString& BString::Append(const char* string, int32 length)
{
	if (string != nullptr && length > 0)
		fData.append(string, strnlen(string, static_cast<size_t>(length)));
	return *this;
}

BString& BString::Append(char c, int32 count)
{
	if (count > 0)
		fData.append(static_cast<size_t>(count), c);
	return *this;
}

BString& BString::Prepend(const char* string)
{
	if (string != nullptr)
		fData.insert(0, string);
	return *this;
}

BString& BString::Prepend(const BString& string)
{
	fData.insert(0, string.fData);
	return *this;
}

BString& BString::Prepend(char c, int32 count)
{
	if (count > 0)
		fData.insert(0, static_cast<size_t>(count), c);
	return *this;
}

BString& BString::Insert(const char* string, int32 position)
{
	// A position equal to the length is allowed and appends.
	if (string != nullptr && position >= 0 && position <= Length())
		fData.insert(static_cast<size_t>(position), string);
	return *this;
}

BString& BString::Insert(char c, int32 count, int32 position)
{
	if (count > 0 && position >= 0 && position <= Length())
		fData.insert(static_cast<size_t>(position), static_cast<size_t>(count), c);
	return *this;
}

BString& BString::Truncate(int32 newLength, bool)
{
	if (newLength < 0)
		newLength = 0;
	if (newLength < Length())
		fData.resize(static_cast<size_t>(newLength));
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	// erase trims a length that runs past the end: removing 100 bytes from offset 3 of "abcdef"
	// leaves "abc".
	if (from >= 0 && from < Length() && length > 0)
		fData.erase(static_cast<size_t>(from), static_cast<size_t>(length));
	return *this;
}

BString& BString::RemoveFirst(const char* string)
{
	// For a null string FindFirst returns a negative status, so strlen below is not reached.
	int32 index = FindFirst(string);
	if (index >= 0)
		Remove(index, static_cast<int32>(strlen(string)));
	return *this;
}

BString& BString::RemoveLast(const char* string)
{
	int32 index = FindLast(string);
	if (index >= 0)
		Remove(index, static_cast<int32>(strlen(string)));
	return *this;
}

// Makes a single pass, so a match formed by joining the remains is kept: removing "ab" from "aabb"
// leaves "ab".
BString& BString::RemoveAll(const char* string)
{
	return ReplaceAll(string, "");
}

BString& BString::RemoveSet(const char* set)
{
	if (set == nullptr)
		return *this;
	std::string kept;
	for (char c : fData) {
		if (strchr(set, c) == nullptr)
			kept += c;
	}
	fData.swap(kept);
	return *this;
}

BString& BString::MoveInto(BString& into, int32 from, int32 length)
{
	// The copy has to come before Remove takes the bytes away. For a negative offset, CopyInto
	// empties the target and Remove does nothing.
	CopyInto(into, from, length);
	Remove(from, length);
	return into;
}

void BString::MoveInto(char* into, int32 from, int32 length)
{
	CopyInto(into, from, length);
	Remove(from, length);
}

BString& BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	// An offset equal to the length is valid and yields an empty string; substr trims a length
	// that is too long.
	if (fromOffset < 0 || fromOffset > Length() || length < 0)
		into.fData.clear();
	else
		into.fData = fData.substr(static_cast<size_t>(fromOffset), static_cast<size_t>(length));
	return into;
}

void BString::CopyInto(char* into, int32 fromOffset, int32 length) const
{
	if (into == nullptr || fromOffset < 0 || fromOffset > Length() || length <= 0)
		return;
	size_t count = std::min(static_cast<size_t>(length), fData.size() - static_cast<size_t>(fromOffset));
	// Copies raw bytes and adds no terminator, so a caller that wants a C string must add it.
	memcpy(into, fData.data() + fromOffset, count);
}

BString& BString::ReplaceFirst(char replaceThis, char withThis)
{
	size_t position = fData.find(replaceThis);
	if (position != std::string::npos)
		fData[position] = withThis;
	return *this;
}

BString& BString::ReplaceLast(char replaceThis, char withThis)
{
	size_t position = fData.rfind(replaceThis);
	if (position != std::string::npos)
		fData[position] = withThis;
	return *this;
}

BString& BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	for (size_t i = fromOffset > 0 ? static_cast<size_t>(fromOffset) : 0; i < fData.size(); i++) {
		if (fData[i] == replaceThis)
			fData[i] = withThis;
	}
	return *this;
}

BString& BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
	if (replaceThis == nullptr || *replaceThis == '\0' || withThis == nullptr)
		return *this;
	size_t position = fData.find(replaceThis);
	if (position != std::string::npos)
		fData.replace(position, strlen(replaceThis), withThis);
	return *this;
}

BString& BString::ReplaceLast(const char* replaceThis, const char* withThis)
{
	if (replaceThis == nullptr || *replaceThis == '\0' || withThis == nullptr)
		return *this;
	size_t position = fData.rfind(replaceThis);
	if (position != std::string::npos)
		fData.replace(position, strlen(replaceThis), withThis);
	return *this;
}

BString& BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	// An empty pattern would match at every position and the loop below would never end.
	if (replaceThis == nullptr || *replaceThis == '\0' || withThis == nullptr)
		return *this;
	size_t patternLength = strlen(replaceThis);
	size_t replacementLength = strlen(withThis);
	size_t position = fromOffset > 0 ? static_cast<size_t>(fromOffset) : 0;
	while ((position = fData.find(replaceThis, position)) != std::string::npos) {
		fData.replace(position, patternLength, withThis);
		// Steps over the inserted text so that it is not searched again. Replacing "a" with "aa"
		// in "aba" gives "aaba", goes on from 2, and ends with "aabaa".
		position += replacementLength;
	}
	return *this;
}

BString& BString::Trim()
{
	size_t first = 0;
	// The cast matters here and below: isspace is undefined for negative char values, which bytes
	// above 0x7f can be.
	while (first < fData.size() && isspace(static_cast<unsigned char>(fData[first])))
		first++;
	size_t last = fData.size();
	// Stopping at first keeps last - first from wrapping; a string of spaces alone becomes empty.
	while (last > first && isspace(static_cast<unsigned char>(fData[last - 1])))
		last--;
	fData = fData.substr(first, last - first);
	return *this;
}

int32 BString::FindFirst(const BString& string) const
{
	return ToIndex(fData.find(string.fData));
}

int32 BString::FindFirst(const char* string) const
{
	return string == nullptr ? B_BAD_VALUE : ToIndex(fData.find(string));
}

int32 BString::FindFirst(const char* string, int32 fromOffset) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return ToIndex(fData.find(string, fromOffset > 0 ? static_cast<size_t>(fromOffset) : 0));
}

int32 BString::FindFirst(char c) const
{
	return ToIndex(fData.find(c));
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
	return ToIndex(fData.find(c, fromOffset > 0 ? static_cast<size_t>(fromOffset) : 0));
}

int32 BString::FindLast(const BString& string) const
{
	return ToIndex(fData.rfind(string.fData));
}

int32 BString::FindLast(const char* string) const
{
	return string == nullptr ? B_BAD_VALUE : ToIndex(fData.rfind(string));
}

int32 BString::FindLast(const char* string, int32 beforeOffset) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	if (beforeOffset <= 0)
		return B_ERROR;
	// The match must start before beforeOffset but may run past it. In "abcabc", searching for
	// "abc" before 3 finds 0, and before 4 finds 3.
	return ToIndex(fData.rfind(string, static_cast<size_t>(beforeOffset - 1)));
}

int32 BString::FindLast(char c) const
{
	return ToIndex(fData.rfind(c));
}

int32 BString::FindLast(char c, int32 beforeOffset) const
{
	if (beforeOffset <= 0)
		return B_ERROR;
	return ToIndex(fData.rfind(c, static_cast<size_t>(beforeOffset - 1)));
}

int32 BString::IFindFirst(const char* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	// Lower-cases copies of both sides and leaves this string alone. Conversion is byte for byte,
	// so the offset found also fits the original.
	BString lower(*this), pattern(string);
	lower.ToLower();
	pattern.ToLower();
	return lower.FindFirst(pattern);
}

int32 BString::IFindLast(const char* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	BString lower(*this), pattern(string);
	lower.ToLower();
	pattern.ToLower();
	return lower.FindLast(pattern);
}

bool BString::StartsWith(const char* prefix) const
{
	// compare trims to the bytes there are, so a string shorter than the prefix does not match,
	// while an empty prefix does.
	return prefix != nullptr && fData.compare(0, strlen(prefix), prefix) == 0;
}

bool BString::EndsWith(const char* suffix) const
{
	if (suffix == nullptr)
		return false;
	size_t length = strlen(suffix);
	// The length test comes first because the subtraction would wrap for a suffix longer than the
	// string.
	return length <= fData.size() && fData.compare(fData.size() - length, length, suffix) == 0;
}

int BString::Compare(const BString& string) const
{
	return strcmp(String(), string.String());
}

int BString::Compare(const char* string) const
{
	// Null compares like an empty string, and strcmp stops at the first zero byte.
	return strcmp(String(), string != nullptr ? string : "");
}

int BString::Compare(const char* string, int32 length) const
{
	// A length of zero or less compares nothing and so reports equality.
	return strncmp(String(), string != nullptr ? string : "", length > 0 ? static_cast<size_t>(length) : 0);
}

int BString::ICompare(const BString& string) const
{
	return strcasecmp(String(), string.String());
}

int BString::ICompare(const char* string) const
{
	return strcasecmp(String(), string != nullptr ? string : "");
}

int BString::ICompare(const char* string, int32 length) const
{
	return strncasecmp(String(), string != nullptr ? string : "", length > 0 ? static_cast<size_t>(length) : 0);
}

BString& BString::ToLower()
{
	for (char& c : fData)
		c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
	return *this;
}

BString& BString::ToUpper()
{
	for (char& c : fData)
		c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
	return *this;
}

BString& BString::Capitalize()
{
	// Lower-cases the rest first, so "hELLO" becomes "Hello"; only the first byte is raised.
	ToLower();
	if (!fData.empty())
		fData[0] = static_cast<char>(toupper(static_cast<unsigned char>(fData[0])));
	return *this;
}

// Puts escapeWith before each byte found in set. The escape character itself must be in set if
// CharacterDeescape is to restore the text, since otherwise one already present would be dropped
// there.
BString& BString::CharacterEscape(const char* set, char escapeWith)
{
	if (set == nullptr)
		return *this;
	std::string escaped;
	for (char c : fData) {
		if (strchr(set, c) != nullptr)
			escaped += escapeWith;
		escaped += c;
	}
	fData.swap(escaped);
	return *this;
}

BString& BString::CharacterDeescape(char escapeChar)
{
	std::string plain;
	for (size_t i = 0; i < fData.size(); i++) {
		// Skips the escape and copies the next byte untested, so a doubled escape leaves one. An
		// escape at the very end has nothing to protect and is kept.
		if (fData[i] == escapeChar && i + 1 < fData.size())
			i++;
		plain += fData[i];
	}
	fData.swap(plain);
	return *this;
}

char BString::ByteAt(int32 index) const
{
	return index >= 0 && index < Length() ? fData[static_cast<size_t>(index)] : 0;
}

// Gives direct access to the bytes, growing the string with zero bytes to maxLength but not
// shrinking it. The pointer holds until the string is next changed, and UnlockBuffer must follow
// to set the real length.
char* BString::LockBuffer(int32 maxLength)
{
	if (maxLength > Length())
		fData.resize(static_cast<size_t>(maxLength));
	return fData.data();
}

BString& BString::UnlockBuffer(int32 length)
{
	// A negative length means up to the first zero byte: after LockBuffer(10) on an empty string
	// and writing "abc", the length becomes 3.
	if (length < 0)
		length = static_cast<int32>(strnlen(fData.c_str(), fData.size()));
	fData.resize(static_cast<size_t>(length));
	return *this;
}

BString& BString::operator<<(const char* string) { return *this += string; }
BString& BString::operator<<(const BString& string) { return *this += string; }
BString& BString::operator<<(char c) { return *this += c; }
BString& BString::operator<<(int value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(unsigned int value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(long value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(unsigned long value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(long long value) { fData += std::to_string(value); return *this; }
BString& BString::operator<<(unsigned long long value) { fData += std::to_string(value); return *this; }

BString& BString::operator<<(float value)
{
	return *this << static_cast<double>(value);
}

BString& BString::operator<<(double value)
{
	char buffer[64];
	// Rounds to two decimals, so 3.14159 is appended as "3.14"; floats come through here too.
	snprintf(buffer, sizeof(buffer), "%.2f", value);
	fData += buffer;
	return *this;
}

// The operands are swapped to use the member Compare, so its sign is reversed: a is less than b
// when b compares greater than a.
bool operator<(const char* a, const BString& b) { return b.Compare(a) > 0; }
bool operator==(const char* a, const BString& b) { return b.Compare(a) == 0; }
bool operator!=(const char* a, const BString& b) { return b.Compare(a) != 0; }
