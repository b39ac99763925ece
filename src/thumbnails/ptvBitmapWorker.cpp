/*
 * Decodes image files through the Translation Kit and scales the result to thumbnail size. The
 * file overloads of CreateTumbnail load the whole image, hand it to the bitmap overload and then
 * delete it. Calls between the methods go through the global _BitmapWorker, not through this, so
 * an instance must be constructed before the first of them. A load that fails ends the chain with
 * NULL.
 */
#include "ptvBitmapWorker.h"

#include "BitmapUtil.h"

#include <Bitmap.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>

#include <math.h>

ptvBitmapWorkerInterface* _BitmapWorker = NULL;

ptvBitmapWorker::ptvBitmapWorker()
{
	_BitmapWorker = this;
}

BBitmap* ptvBitmapWorker::CreateTumbnail(entry_ref* ref, int width, int height, bool keepAspect, bool smooth,
	bool reserved)
{
	BBitmap* bitmap = _BitmapWorker->LoadBitmap(ref);
	if (bitmap == NULL)
		return NULL;
	BBitmap* tumbnail = _BitmapWorker->CreateTumbnail(bitmap, width, height, keepAspect, smooth, reserved);
	delete bitmap;
	return tumbnail;
}

BBitmap* ptvBitmapWorker::CreateTumbnail(const char* path, int width, int height, bool keepAspect, bool smooth,
	bool reserved)
{
	BBitmap* bitmap = _BitmapWorker->LoadBitmap(path);
	if (bitmap == NULL)
		return NULL;
	BBitmap* tumbnail = _BitmapWorker->CreateTumbnail(bitmap, width, height, keepAspect, smooth, reserved);
	delete bitmap;
	return tumbnail;
}

BBitmap* ptvBitmapWorker::CreateTumbnail(BBitmap* source, int width, int height, bool keepAspect, bool smooth,
	bool)
{
	if (source == NULL)
		return NULL;
	// BRect edges are inclusive, so 100 by 100 pixels is the rectangle 0, 0, 99, 99.
	BRect target(0, 0, width - 1, height - 1);
	if (smooth)
		return ConvertBitmap2(source, target, B_RGBA32, keepAspect);
	return ConvertBitmap(source, target, B_RGBA32, keepAspect);
}

BBitmap* ptvBitmapWorker::LoadBitmap(entry_ref* ref)
{
	if (ref == NULL)
		return NULL;
	BEntry entry(ref, false);
	BPath path;
	if (entry.GetPath(&path) != B_OK)
		return NULL;
	return _BitmapWorker->LoadBitmap(path.Path());
}

BBitmap* ptvBitmapWorker::LoadBitmap(const char* path)
{
	if (path == NULL)
		return NULL;
	return BTranslationUtils::GetBitmap(path, NULL);
}

BBitmap* ptvBitmapWorker::LoadBitmap(const char* path, int minimumSide, int* fullWidth, int* fullHeight)
{
	if (path == NULL)
		return NULL;
	BMessage extension;
	// The same message carries the request in and the true size out, so it is read again after the
	// decoding.
	extension.AddInt32(B_TRANSLATOR_EXT_MINIMUM_SIDE, minimumSide);
	BBitmap* bitmap = BTranslationUtils::GetBitmap(path, NULL, &extension);
	if (bitmap == NULL)
		return NULL;
	int32 width, height;
	if (extension.FindInt32(B_TRANSLATOR_EXT_FULL_WIDTH, &width) != B_OK
		|| extension.FindInt32(B_TRANSLATOR_EXT_FULL_HEIGHT, &height) != B_OK) {
		// A translator that knows nothing of reduced decoding delivered the whole image.
		BRect bounds = bitmap->Bounds();
		// Bounds hold the last pixel's coordinate: an image 640 pixels wide spans 0 to 639, hence
		// the 1 added.
		width = int32(ceilf(bounds.right - bounds.left)) + 1;
		height = int32(ceilf(bounds.bottom - bounds.top)) + 1;
	}
	if (fullWidth != NULL)
		*fullWidth = width;
	if (fullHeight != NULL)
		*fullHeight = height;
	return bitmap;
}
