// A string of bytes (UTF-8 by convention) that owns its storage. Not thread-safe.
#ifndef _B_STRING_H
#define _B_STRING_H

#include <SupportDefs.h>

#include <string>

// Wraps a std::string, fData, and offers it through byte offsets and int32 lengths. The reading
// methods shown inline go straight to fData, and the ordering operators turn the sign of Compare
// into a bool. Since the class owns its bytes, the pointer from String() holds only until the
// string is next changed or destroyed. LockBuffer and UnlockBuffer work as a pair: a caller writes
// into the buffer between the two calls, and the second settles the length.
class BString {
public:
	BString();
	// Not explicit, so a C string converts by itself wherever a const BString& is expected.
	BString(const char* string);
	BString(const char* string, int32 maxLength);
	BString(const BString& string);
	~BString();

	const char* String() const { return fData.c_str(); }
	// Counts bytes, not characters: "é" in UTF-8 gives 2. The cast brings size_t to the int32 used
	// for offsets and lengths throughout the class.
	int32 Length() const { return static_cast<int32>(fData.size()); }
	int32 CountChars() const;
	bool IsEmpty() const { return fData.empty(); }

	BString& operator=(const BString& string);
	BString& operator=(const char* string);
	BString& operator=(char c);
	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& SetTo(const BString& string);
	BString& SetTo(char c, int32 count);
	// The attribute lets the compiler check the arguments against the format. A static method has
	// no hidden this, so the format is argument 1 and the values start at 2. A BString passed for
	// %s must go in as String().
	static BString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
	// The hidden this counts as argument 1 here, which shifts the format to 2 and the values to 3.
	BString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

	BString& operator+=(const BString& string);
	BString& operator+=(const char* string);
	BString& operator+=(char c);
	BString& Append(const BString& string);
	BString& Append(const char* string);
	BString& Append(const char* string, int32 length);
	BString& Append(char c, int32 count);
	BString& Prepend(const char* string);
	BString& Prepend(const BString& string);
	BString& Prepend(char c, int32 count);
	BString& Insert(const char* string, int32 position);
	BString& Insert(char c, int32 count, int32 position);

	BString& Truncate(int32 newLength, bool lazy = true);
	BString& Remove(int32 from, int32 length);
	BString& RemoveFirst(const char* string);
	BString& RemoveLast(const char* string);
	BString& RemoveAll(const char* string);
	BString& RemoveSet(const char* setOfCharsToRemove);
	BString& MoveInto(BString& into, int32 from, int32 length);
	void MoveInto(char* into, int32 from, int32 length);
	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;
	void CopyInto(char* into, int32 fromOffset, int32 length) const;

	BString& ReplaceFirst(char replaceThis, char withThis);
	BString& ReplaceLast(char replaceThis, char withThis);
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	BString& ReplaceLast(const char* replaceThis, const char* withThis);
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& Trim();

	int32 FindFirst(const BString& string) const;
	int32 FindFirst(const char* string) const;
	int32 FindFirst(const char* string, int32 fromOffset) const;
	int32 FindFirst(char c) const;
	int32 FindFirst(char c, int32 fromOffset) const;
	int32 FindLast(const BString& string) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(const char* string, int32 beforeOffset) const;
	int32 FindLast(char c) const;
	int32 FindLast(char c, int32 beforeOffset) const;
	int32 IFindFirst(const char* string) const;
	int32 IFindLast(const char* string) const;

	bool StartsWith(const char* prefix) const;
	bool EndsWith(const char* suffix) const;

	int Compare(const BString& string) const;
	int Compare(const char* string) const;
	int Compare(const char* string, int32 length) const;
	int ICompare(const BString& string) const;
	int ICompare(const char* string) const;
	int ICompare(const char* string, int32 length) const;

	bool operator<(const BString& string) const { return Compare(string) < 0; }
	bool operator<=(const BString& string) const { return Compare(string) <= 0; }
	// Compares the whole stored contents, lengths included, so bytes after an embedded zero count
	// too.
	bool operator==(const BString& string) const { return fData == string.fData; }
	bool operator>=(const BString& string) const { return Compare(string) >= 0; }
	bool operator>(const BString& string) const { return Compare(string) > 0; }
	bool operator!=(const BString& string) const { return fData != string.fData; }
	bool operator<(const char* string) const { return Compare(string) < 0; }
	bool operator<=(const char* string) const { return Compare(string) <= 0; }
	// Taking the C string directly saves building a temporary BString for each comparison.
	bool operator==(const char* string) const { return Compare(string) == 0; }
	bool operator>=(const char* string) const { return Compare(string) >= 0; }
	bool operator>(const char* string) const { return Compare(string) > 0; }
	bool operator!=(const char* string) const { return Compare(string) != 0; }

	BString& ToLower();
	BString& ToUpper();
	BString& Capitalize();
	BString& CharacterEscape(const char* setOfCharsToEscape, char escapeWith);
	BString& CharacterDeescape(char escapeChar);

	// Returns a copy of the byte, so it cannot be used for writing. The index is not checked: it
	// must lie between 0 and Length(), where Length() itself gives the terminating zero.
	char operator[](int32 index) const { return fData[index]; }
	char ByteAt(int32 index) const;

	// Direct access for code that fills the buffer itself; UnlockBuffer(-1) takes the length from the text.
	char* LockBuffer(int32 maxLength);
	BString& UnlockBuffer(int32 length = -1);

	BString& operator<<(const char* string);
	BString& operator<<(const BString& string);
	BString& operator<<(char c);
	// The overloads cover int, long and long long separately, so int32 and int64 match exactly
	// whichever type the platform builds them on. int8, uint8 and unichar promote to int and land
	// here, not in the char overload.
	BString& operator<<(int value);
	BString& operator<<(unsigned int value);
	BString& operator<<(long value);
	BString& operator<<(unsigned long value);
	BString& operator<<(long long value);
	BString& operator<<(unsigned long long value);
	BString& operator<<(float value);
	BString& operator<<(double value);

private:
	// May hold zero bytes, which Length() counts but C functions reading String() stop at: the
	// five bytes "ab\0cd" have Length() 5 and strlen 2.
	std::string fData;
};

// A member operator needs a BString on its left side; these free ones allow a C string there, as
// in "abc" == name.
bool operator<(const char* a, const BString& b);
bool operator==(const char* a, const BString& b);
bool operator!=(const char* a, const BString& b);

#endif
