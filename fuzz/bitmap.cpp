// Decodes any bytes as an image through the default roster, as GetBitmap does for a file: every format's
// identification, the JPEG, TGA and Qt decoders, the bitmap stream reader, and JPEG's reduced decoding.
#include <Bitmap.h>
#include <DataIO.h>
#include <Message.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>

#include "../kit/translation/private/ImageCodec.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// Reaching the limit must not take hundreds of megabytes per input.
	static bool limited = [] {
		BPrivate::set_decode_pixel_limit(4 * 1000 * 1000);
		return true;
	}();
	(void)limited;

	BMemoryIO input(data, size);
	delete BTranslationUtils::GetBitmap(&input);

	if (size > 2 && data[0] == 0xFF && data[1] == 0xD8) {
		BMemoryIO again(data, size);
		BMessage extension;
		extension.AddInt32(B_TRANSLATOR_EXT_MINIMUM_SIDE, 40);
		delete BTranslationUtils::GetBitmap(&again, NULL, &extension);
	}
	return 0;
}
