// A large JPEG for the viewer's tests, written through the translators.
#ifndef VIEWER_TEST_GRADIENT_JPEG_H
#define VIEWER_TEST_GRADIENT_JPEG_H

#include <Bitmap.h>
#include <BitmapStream.h>
#include <File.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <string>

// w x h of smooth gradients (red across, green down): a reduced decode and the full one agree on the colour of
// every spot, so what the screen shows can be compared before and after the full image arrives.
inline void WriteGradientJpeg(const std::string& path, int32 w, int32 h)
{
	BBitmap* bitmap = new BBitmap(BRect(0, 0, w - 1, h - 1), B_RGBA32);
	for (int32 y = 0; y < h; y++) {
		uint8* row = static_cast<uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
		for (int32 x = 0; x < w; x++) {
			row[x * 4] = 128;
			row[x * 4 + 1] = static_cast<uint8>(y * 255 / h);
			row[x * 4 + 2] = static_cast<uint8>(x * 255 / w);
			row[x * 4 + 3] = 255;
		}
	}
	BBitmapStream stream(bitmap);
	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	EXPECT_EQ(BTranslatorRoster::Default()->Translate(&stream, NULL, NULL, &file, B_JPEG_FORMAT), B_OK);
}

#endif
