/*
 * Builds the encoded text of a mail's bodies and headers from raw bytes. Two small appenders, for
 * base64 and for hexadecimal escapes, do the byte work, and the public functions add what their
 * place in the message demands: line lengths, folding, charset labels and CRLF ends. The header
 * functions first test whether the text is plain ASCII and encode it only when it must be, or when
 * it could be mistaken for an encoded word. The functions keep no state between calls; a line's
 * current length is passed in and, for parameters, handed back through used.
 */
#include "MimeEncoding.h"

namespace mail {

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHex[] = "0123456789ABCDEF";

void AppendBase64(std::string& out, const uint8* data, size_t size)
{
	size_t i = 0;
	for (; i + 3 <= size; i += 3) {
		uint32 v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
		out += kBase64[(v >> 18) & 63];
		out += kBase64[(v >> 12) & 63];
		out += kBase64[(v >> 6) & 63];
		out += kBase64[v & 63];
	}
	// One or two bytes are left over and are padded to a full group: "A" becomes "QQ==", "AB"
	// becomes "QUI=".
	if (i < size) {
		uint32 v = data[i] << 16;
		if (i + 1 < size)
			v |= data[i + 1] << 8;
		out += kBase64[(v >> 18) & 63];
		out += kBase64[(v >> 12) & 63];
		out += i + 1 < size ? kBase64[(v >> 6) & 63] : '=';
		out += '=';
	}
}

void AppendHex(std::string& out, char prefix, uint8 byte)
{
	out += prefix;
	out += kHex[byte >> 4];
	out += kHex[byte & 15];
}

// Length of the UTF-8 sequence that starts with this byte (1 for anything that is not a lead byte), so that
// encoded words never split a character.
size_t SequenceLength(uint8 lead)
{
	// Continuation bytes and values from 0xf8 up count as single bytes, so malformed text still
	// moves forward.
	if (lead >= 0xf0 && lead < 0xf8)
		return 4;
	if (lead >= 0xe0)
		return lead < 0xf0 ? 3 : 1;
	if (lead >= 0xc0)
		return 2;
	return 1;
}

// Splits text into pieces of at most budget(first) bytes, never inside a UTF-8 character when the charset is
// UTF-8, and encodes each as one word.
std::string Words(const std::string& text, const char* charset, size_t firstUsed, const char* separator)
{
	std::string prefix = std::string("=?") + charset + "?B?";
	bool utf8 = std::string(charset) == "UTF-8";
	std::string out;
	size_t used = firstUsed;
	size_t at = 0;
	while (at < text.size()) {
		// A word is at most 75 characters, and a line holding encoded words stays within 76.
		size_t limit = used + 75 < kLineLength ? 75 : kLineLength - used;
		// Of the room, the prefix and the closing "?=" are taken off, and the rest is rounded down
		// to whole base64 groups. After "Subject: " (9 characters) the limit is 67; "=?UTF-8?B?"
		// and "?=" take 12, leaving 55, which is 13 groups or 39 bytes. At least one group is
		// always allowed, so the loop advances.
		size_t room = limit > prefix.size() + 2 + 4 ? limit - prefix.size() - 2 : 4;
		size_t bytes = room / 4 * 3;
		if (bytes == 0)
			bytes = 3;
		size_t end = at;
		while (end < text.size()) {
			size_t step = utf8 ? SequenceLength(static_cast<uint8>(text[end])) : 1;
			// A character cut off by the end of the text is clipped to the bytes that exist.
			if (end + step > text.size())
				step = text.size() - end;
			// The first character is taken even if it exceeds the budget, such as four bytes with
			// room for three; otherwise the word would be empty and the loop would not end.
			if (end + step - at > bytes && end > at)
				break;
			end += step;
		}
		std::string word = prefix;
		AppendBase64(word, reinterpret_cast<const uint8*>(text.data() + at), end - at);
		word += "?=";
		if (!out.empty())
			out += separator;
		out += word;
		at = end;
		// Later words are measured as if on a new line that holds only the folding space.
		used = 1;
	}
	return out;
}

bool IsAttributeChar(uint8 c)
{
	if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
		return true;
	// "*", "'" and "%" are left out because they are syntax in RFC 2231 parameters; they get
	// percent-encoded.
	return std::string("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string::npos;
}

}

bool IsPlainAscii(const std::string& text)
{
	for (unsigned char c : text) {
		// A tab passes, but CR, LF and DEL do not, so text that passes has no line break either.
		if (c >= 0x7f || (c < 0x20 && c != '\t'))
			return false;
	}
	return true;
}

bool IsValidUtf8(const std::string& text)
{
	const uint8* p = reinterpret_cast<const uint8*>(text.data());
	size_t n = text.size();
	for (size_t i = 0; i < n;) {
		uint8 c = p[i];
		// Zero marks bytes that cannot start a character: continuation bytes, 0xc0 and 0xc1
		// (always overlong), and 0xf5 upwards (beyond U+10FFFF).
		size_t length = c < 0x80 ? 1 : c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3
			: c >= 0xf0 && c < 0xf5 ? 4 : 0;
		if (length == 0 || i + length > n)
			return false;
		for (size_t k = 1; k < length; k++) {
			if ((p[i + k] & 0xc0) != 0x80)
				return false;
		}
		// Overlong forms and surrogates.
		if ((c == 0xe0 && p[i + 1] < 0xa0) || (c == 0xed && p[i + 1] >= 0xa0) || (c == 0xf0 && p[i + 1] < 0x90)
			|| (c == 0xf4 && p[i + 1] >= 0x90))
			return false;
		i += length;
	}
	return true;
}

bool HasLineBreak(const std::string& text)
{
	return text.find_first_of("\r\n") != std::string::npos;
}

std::string Base64Lines(const uint8* data, size_t size)
{
	std::string out;
	// 57 bytes make 76 characters plus CRLF, hence 78 for each full line; the 80 covers a shorter
	// last one.
	out.reserve(size / 57 * 78 + 80);
	for (size_t at = 0; at < size; at += 57) {
		AppendBase64(out, data + at, size - at < 57 ? size - at : 57);
		out += "\r\n";
	}
	return out;
}

std::string Base64(const std::string& data)
{
	std::string out;
	AppendBase64(out, reinterpret_cast<const uint8*>(data.data()), data.size());
	return out;
}

std::string CrlfLines(const std::string& text)
{
	std::string out;
	out.reserve(text.size() + text.size() / 40 + 2);
	for (size_t i = 0; i < text.size(); i++) {
		char c = text[i];
		if (c == '\r') {
			out += "\r\n";
			// The LF of a CRLF pair is skipped so that the pair counts as one line end; a lone CR
			// counts as one too.
			if (i + 1 < text.size() && text[i + 1] == '\n')
				i++;
		} else if (c == '\n') {
			out += "\r\n";
		} else {
			out += c;
		}
	}
	// Empty text also gets here and becomes a single CRLF.
	if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0)
		out += "\r\n";
	return out;
}

std::string QuotedPrintable(const std::string& text)
{
	std::string out;
	size_t start = 0;
	while (start <= text.size()) {
		size_t end = text.find('\n', start);
		bool last = end == std::string::npos;
		if (last)
			end = text.size();
		// The CR of a CRLF belongs to the line end and is dropped; one elsewhere in the line is
		// encoded as "=0D".
		size_t lineEnd = end > start && text[end - 1] == '\r' ? end - 1 : end;
		std::string line;
		size_t column = 0;
		for (size_t i = start; i < lineEnd; i++) {
			uint8 c = static_cast<uint8>(text[i]);
			std::string piece;
			// A space or tab at the end of a line must be encoded, since mail software may strip
			// it: "a " becomes "a=20".
			bool atEnd = i + 1 == lineEnd;
			if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !atEnd))
				piece = static_cast<char>(c);
			else
				AppendHex(piece, '=', c);
			// A line starting with "." or "From " is taken for something else by some mail software.
			if (column == 0 && (c == '.' || (c == 'F' && text.compare(i, 5, "From ") == 0))) {
				piece.clear();
				AppendHex(piece, '=', c);
			}
			// One column is kept for the "=" of the soft break. At column 73 the piece "=E9" would
			// reach 76, so the line is broken first and the escape stays whole.
			if (column + piece.size() > kLineLength - 1) {
				line += "=\r\n";
				column = 0;
			}
			line += piece;
			column += piece.size();
		}
		out += line;
		if (last) {
			if (!line.empty() || out.empty())
				out += "\r\n";
			break;
		}
		out += "\r\n";
		start = end + 1;
		// Text that ends in LF is complete here; another pass would see an empty last line.
		if (start == text.size())
			break;
	}
	return out;
}

std::string EncodedWords(const std::string& text, const char* charset)
{
	return Words(text, charset, 0, " ");
}

std::string UnstructuredField(const std::string& name, const std::string& value, const char* charset)
{
	std::string clean = value;
	for (char& c : clean) {
		// A raw line break in the value could begin a new header field, so it becomes a space.
		if (c == '\r' || c == '\n')
			c = ' ';
	}
	std::string head = name + ":";
	if (clean.empty())
		return head + " \r\n";
	if (!IsPlainAscii(clean) || clean.find("=?") != std::string::npos)
		return head + " " + Words(clean, charset, head.size() + 1, "\r\n ") + "\r\n";

	// Fold at the last space before the line grows past 78 characters; the space starts the next line.
	std::string out = head;
	std::string line = " " + clean;
	size_t used = head.size();
	while (used + line.size() > 78) {
		// With "Subject:" (8 characters) the cut may be at most at index 70, which fills the line
		// to exactly 78.
		size_t limit = 78 - used;
		size_t cut = line.rfind(' ', limit);
		// Index 0 is the space that starts the line, and cutting there would make no progress. A
		// longer line up to the next space is accepted instead, and text without one is left
		// unbroken.
		if (cut == 0 || cut == std::string::npos) {
			cut = line.find(' ', 1);
			if (cut == std::string::npos)
				break;
		}
		out += line.substr(0, cut) + "\r\n";
		line = line.substr(cut);
		used = 0;
	}
	return out + line + "\r\n";
}

std::string ParameterText(const std::string& name, const std::string& value, size_t& used)
{
	// A tab is plain ASCII but is sent percent-encoded rather than inside a quoted string.
	bool quotable = IsPlainAscii(value) && value.find('\t') == std::string::npos;
	if (quotable) {
		std::string quoted = name + "=\"";
		for (char c : value) {
			if (c == '"' || c == '\\')
				quoted += '\\';
			quoted += c;
		}
		quoted += '"';
		std::string out;
		// With 70 characters used, the 12 of name="a.txt" and the "; " would make 84, so the
		// parameter moves to a new line and used becomes 13, counting the folding space.
		if (used + 2 + quoted.size() > 78) {
			out = ";\r\n " + quoted;
			used = 1 + quoted.size();
		} else {
			out = "; " + quoted;
			used += 2 + quoted.size();
		}
		return out;
	}

	// Bytes that are not valid UTF-8 are labelled ISO-8859-1, where a single byte is a whole
	// character, so no sequence can be malformed. The label is part of the encoded text and thus
	// lands in the first continuation only.
	std::string encoded = IsValidUtf8(value) ? "UTF-8''" : "ISO-8859-1''";
	for (unsigned char c : value) {
		if (IsAttributeChar(c))
			encoded += static_cast<char>(c);
		else
			AppendHex(encoded, '%', c);
	}
	if (1 + name.size() + 2 + encoded.size() <= 78) {
		std::string out = ";\r\n " + name + "*=" + encoded;
		used = 1 + name.size() + 2 + encoded.size();
		return out;
	}
	// Continuations, each on its own line, never splitting a %XX triplet.
	std::string out;
	size_t at = 0;
	for (int index = 0; at < encoded.size(); index++) {
		std::string key = name + "*" + std::to_string(index) + "*=";
		// Leaves out the folding space, the key and the ";" that the next parameter or piece adds
		// to this line.
		size_t room = 78 - 1 - key.size() - 1;
		size_t end = at + room < encoded.size() ? at + room : encoded.size();
		if (end < encoded.size()) {
			// If the piece would end in "%" or "%E", it is shortened by one or two characters so
			// that the whole triplet goes to the next line.
			if (encoded[end - 1] == '%')
				end -= 1;
			else if (end >= 2 && encoded[end - 2] == '%')
				end -= 2;
		}
		out += ";\r\n " + key + encoded.substr(at, end - at);
		// After the loop this holds the length of the last line, from which the next parameter
		// continues.
		used = 1 + key.size() + (end - at);
		at = end;
	}
	return out;
}

}
