// Reading of language files, apart from the language table so that it runs on any stream (a file, a buffer
// under a fuzzer or a test).
//
// A language file is plain text. Line 1 is the language's display name (at most 255 bytes count). The texts
// follow, numbered from 0: a text starts with a line that is exactly "#" and ends with the next such line; its
// lines are joined with "\n". Lines between a closing and the next opening "#" are comments. Lines are read in
// pieces of at most 511 bytes; a longer line counts as several lines. A line ends at "\n" or "\r\n".
// docs/settings.md describes the format in full.
#ifndef PTV_LANGUAGE_FILE_H
#define PTV_LANGUAGE_FILE_H

#include <DataIO.h>
#include <List.h>
#include <SupportDefs.h>

// Longest display name, in bytes, not counting the terminating null.
const size_t kLanguageNameLength = 255;
// Longest piece of a line, in bytes: a longer line is read as several lines.
const size_t kLanguageLineLength = 511;
// Longest text, in bytes including the joining newlines; longer texts are cut there (at a UTF-8 boundary).
const size_t kLanguageTextLength = 4095;

// Reads the display name (line 1, its first kLanguageNameLength bytes, newline removed) into name, which holds
// at least kLanguageNameLength + 1 bytes. Fails with B_BAD_DATA for an empty file or an empty first line: such
// a name could not be told from the built-in language, which is stored as the empty name.
status_t LanguageFile_ReadName(BDataIO* stream, char* name);

// Skips line 1 and appends the file's texts to texts, one item per id: a malloc'd string, or NULL for a text
// without lines (the caller's built-in default then shows). The caller owns the strings and frees them with
// free(). Reads to the end of the stream; returns B_OK, or the stream's error after appending what was read.
status_t LanguageFile_ReadTexts(BDataIO* stream, BList* texts);

#endif
