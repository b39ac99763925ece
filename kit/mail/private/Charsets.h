// The character sets a mail part or header may go out in, by the platform's conversion codes, and the
// conversion of UTF-8 text into them (iconv). What a set cannot hold becomes "?".
#ifndef _MAIL_CHARSETS_H
#define _MAIL_CHARSETS_H

#include <SupportDefs.h>

#include <string>

namespace mail {

// The MIME name for a conversion code (B_MAIL_UTF8_CONVERSION is "UTF-8"), NULL for an unknown code.
const char* CharsetFor(uint32 conversion);
// B_BAD_VALUE for a charset iconv does not know.
status_t ConvertFromUtf8(const std::string& text, const char* charset, std::string* converted);

}

#endif
