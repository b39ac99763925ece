// The encodings of a MIME message: base64 and quoted-printable bodies, RFC 2047 encoded words for header
// text, RFC 2231 parameters for file names, and folding of header lines. Every function returns text whose
// lines end in CRLF and never breaks a header with a raw CR or LF, whatever bytes it is given.
#ifndef _MAIL_MIME_ENCODING_H
#define _MAIL_MIME_ENCODING_H

#include <SupportDefs.h>

#include <string>

namespace mail {

// Lines are kept to this length where the text allows (RFC 5322 recommends 78, allows 998).
constexpr size_t kLineLength = 76;

bool IsPlainAscii(const std::string& text);
bool IsValidUtf8(const std::string& text);
bool HasLineBreak(const std::string& text);

// base64 in lines of 76 characters, each ending in CRLF. Feed whole multiples of 57 bytes to get lines that
// continue seamlessly from one call to the next.
std::string Base64Lines(const uint8* data, size_t size);
std::string Base64(const std::string& data);

// Quoted-printable (RFC 2045) of text whose lines end in LF or CRLF; the result ends in CRLF.
std::string QuotedPrintable(const std::string& text);
// text with its line ends made CRLF.
std::string CrlfLines(const std::string& text);

// One header field, "Name: value" plus CRLF, folded at spaces. Text that is not plain ASCII is sent as
// encoded words of the charset (the text must already be in that charset).
std::string UnstructuredField(const std::string& name, const std::string& value, const char* charset = "UTF-8");
// Encoded words for a phrase (a display name), "=?charset?B?...?=" separated by spaces, each at most 75
// characters.
std::string EncodedWords(const std::string& text, const char* charset = "UTF-8");

// A parameter of Content-Type or Content-Disposition, with its leading "; " and folding: a quoted string
// for plain ASCII, RFC 2231 (charset'', percent-encoded, continued over lines) otherwise. used is how many
// characters the line already holds.
std::string ParameterText(const std::string& name, const std::string& value, size_t& used);

}

#endif
