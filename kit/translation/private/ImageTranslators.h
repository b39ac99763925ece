// The kit's built-in translators, one per image format, and the one of the bitmap stream format itself.
#ifndef _TRANSLATION_PRIVATE_IMAGE_TRANSLATORS_H
#define _TRANSLATION_PRIVATE_IMAGE_TRANSLATORS_H

#include <Translator.h>

#include <vector>

namespace BPrivate {

// New translators in the default roster's order; the caller takes one reference to each.
std::vector<BTranslator*> make_builtin_translators();

} // namespace BPrivate

#endif
