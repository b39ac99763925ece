/*
 * Turns numeric conversion codes into MIME character set names and converts UTF-8 text into the
 * named set with iconv. The message code looks a code up first and passes the name on; the NULL of
 * an unknown code is refused by the conversion too. UTF-8 itself is copied unchanged. No state is
 * kept between calls.
 */
#include "Charsets.h"

#include <E-mail.h>

#include <errno.h>
#include <iconv.h>
#include <strings.h>

namespace mail {

const char* CharsetFor(uint32 conversion)
{
	static const char* const kNames[] = {"ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5",
		"ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "macintosh", "Shift_JIS",
		"EUC-JP", "ISO-2022-JP", "windows-1252", "UTF-16BE", "KOI8-R", "windows-1251", "IBM866", "IBM437",
		"EUC-KR", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15"};
	if (conversion == B_MAIL_UTF8_CONVERSION)
		return "UTF-8";
	if (conversion < sizeof(kNames) / sizeof(kNames[0]))
		return kNames[conversion];
	return nullptr;
}

status_t ConvertFromUtf8(const std::string& text, const char* charset, std::string* converted)
{
	if (charset == nullptr)
		return B_BAD_VALUE;
	if (strcasecmp(charset, "UTF-8") == 0) {
		*converted = text;
		return B_OK;
	}
	iconv_t converter = iconv_open(charset, "UTF-8");
	if (converter == reinterpret_cast<iconv_t>(-1))
		return B_BAD_VALUE;
	std::string out;
	char buffer[4096];
	char* in = const_cast<char*>(text.data());
	size_t inLeft = text.size();
	while (inLeft > 0) {
		char* outAt = buffer;
		size_t outLeft = sizeof(buffer);
		// iconv() advances in and lowers inLeft itself, so after E2BIG (buffer full) the next
		// round goes on where it stopped.
		size_t done = iconv(converter, &in, &inLeft, &outAt, &outLeft);
		out.append(buffer, static_cast<size_t>(outAt - buffer));
		if (done != static_cast<size_t>(-1) || errno == E2BIG)
			continue;
		// A character the set cannot hold, or broken UTF-8: one "?" for the whole sequence.
		out += '?';
		// Skips the lead byte and its continuation bytes (10xxxxxx): "ł" is c5 82, so for
		// ISO-8859-1 skip ends at 2 and one "?" replaces both.
		size_t skip = 1;
		while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xc0) == 0x80)
			skip++;
		in += skip;
		inLeft -= skip;
	}
	// Stateful sets (ISO-2022-JP) return to their initial state at the end.
	char* outAt = buffer;
	size_t outLeft = sizeof(buffer);
	iconv(converter, nullptr, nullptr, &outAt, &outLeft);
	out.append(buffer, static_cast<size_t>(outAt - buffer));
	iconv_close(converter);
	*converted = out;
	return B_OK;
}

}
