/*
 * Shows one image at a time: LoadFrom gets a bitmap, sizes and shows the window, and FrameResized
 * places the child that draws it. A load first asks the loader for a bitmap decoded ahead and
 * otherwise decodes here, perhaps reduced. The full decode of a reduced image then arrives through
 * MessageReceived or EnsureFullImage, and both hand it to InstallFull. Layout and scroll range
 * follow imageBounds, the full size, not the size of the bitmap in hand. The child merely borrows
 * the bitmap, so a swap points it elsewhere before the old bitmap is deleted.
 */
#include "ptvBigPicture.h"

#include "ImageEntry.h"

#include <Bitmap.h>
#include <BetterScrollView.h>
#include <NodeInfo.h>
#include <Path.h>
#include <Screen.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <Window.h>

#include "BBitmapView.h"
#include "ColorPacking.h"
#include "ptvApplication.h"
#include "ptvImageLoader.h"
#include "ptvPictureWindow.h"

#include <stdio.h>
#include <strings.h>

ptvBigPicture::ptvBigPicture(BRect frame)
	: BView(frame, NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS),
	  bitmap(NULL), stretch(false), child(NULL), generation(0), lastLoadRefused(false),
	  loader(new ptvImageLoader()), reduced(false), asDecoded(false), imageBounds(0, 0, -1, -1)
{
	int32 packed = 0xD8D8D8FF;
	static_cast<ptvApplication*>(be_app)->GetSettingInt("ptvPictureWindow::BackColor", &packed);
	rgb_color color;
	to_rgb(packed, color);
	SetViewColor(color);

	child = new BBitmapView(Bounds());
	AddChild(child);
}

ptvBigPicture::~ptvBigPicture()
{
	// The loader's destructor joins its threads, so no decode is left running after this. The
	// child is deleted by the BView destructor.
	delete loader;
	delete bitmap;
}

void ptvBigPicture::HideWindow()
{
	// BWindow counts nested Hide calls; hiding twice would need two Show calls to bring the window
	// back.
	if (Window() != NULL && !Window()->IsHidden())
		Window()->Hide();
}

void ptvBigPicture::SetScrollRange()
{
	BetterScrollView* scrollView = Window() != NULL
		? dynamic_cast<BetterScrollView*>(Window()->FindView(ptvPictureWindow::kScrollViewName)) : NULL;
	if (scrollView == NULL || bitmap == NULL)
		return;
	// A fitted image lies wholly inside the view, so there is nothing to scroll.
	if (stretch)
		scrollView->SetDataRect(BRect(0, 0, 0, 0), false);
	else
		scrollView->SetDataRect(imageBounds, true);
}

void ptvBigPicture::ReleaseBitmap()
{
	// The flags are cleared even without a bitmap: LoadFrom may have detached it just before,
	// leaving them set for an image that is gone.
	reduced = false;
	asDecoded = false;
	if (bitmap == NULL)
		return;
	child->SetBitmap(NULL);
	delete bitmap;
	bitmap = NULL;
	generation++;
}

void ptvBigPicture::ReleaseImages()
{
	ReleaseBitmap();
	loader->ReleaseAll();
}

BRect ptvBigPicture::CoverBox()
{
	ptvPictureWindow* window = dynamic_cast<ptvPictureWindow*>(Window());
	// The allowances of 14 and 42 match the limits LoadFrom puts on a hidden window's size. A 1920
	// x 1080 screen has a frame of 1919 by 1079, so the box is 1905 by 1037, or 1906 x 1038
	// pixels.
	if (window != NULL && !window->IsFullScreen() && window->IsHidden()) {
		BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
		return BRect(0, 0, screen.Width() - 14, screen.Height() - 42);
	}
	return Bounds();
}

bool ptvBigPicture::LoadFrom(BEntry* entry, const std::vector<entry_ref>& neighbours)
{
	// The image shown until now is handed to the loader, which keeps it if a step back would want it.
	entry_ref previousRef = ref;
	BBitmap* previous = NULL;
	// A reduced bitmap or one changed by an effect is not what a full decode of the file would
	// give, so it is not offered. Detaching leaves bitmap NULL, which keeps ReleaseBitmap from
	// deleting what the loader is to receive.
	if (bitmap != NULL && asDecoded && !reduced) {
		previous = DetachBitmap();
		generation++;
	}
	ReleaseBitmap();
	lastLoadRefused = false;
	if (entry == NULL || entry->IsDirectory()) {
		// The loader has not been given the old bitmap yet, so it is still ours to delete on this
		// path and the next.
		delete previous;
		ReleaseImages();
		HideWindow();
		return false;
	}

	char type[B_MIME_TYPE_LENGTH] = "";
	BNode node(entry);
	BNodeInfo info(&node);
	entry_ref shown;
	BPath path;
	if (info.InitCheck() != B_OK || info.GetType(type) != B_OK || !MimeType_IsImage(type)
		|| entry->GetRef(&shown) != B_OK || entry->GetPath(&path) != B_OK) {
		delete previous;
		ReleaseImages();
		HideWindow();
		return false;
	}

	// A messenger needs a view that is attached to a window, so the target is set at load time and
	// not in the constructor.
	if (Window() != NULL)
		loader->SetTarget(BMessenger(this));
	// Show takes over previous in every case, and stamp still describes the previous image here;
	// it must not be overwritten before this call.
	BBitmap* loaded = loader->Show(shown, neighbours, &previousRef, previous, stamp);
	// Taken before the decode below: if the file changes meanwhile, the stamp no longer matches
	// and the bitmap is not reused later.
	stamp = ptvImageLoader::StampOf(shown);
	BRect full(0, 0, -1, -1);
	if (loaded != NULL) {
		full = loaded->Bounds();
	} else {
		BRect box = CoverBox();
		BMessage extension;
		// Integer widths and heights of a BRect are one less than the pixel count, hence the added
		// one.
		extension.AddInt32(B_TRANSLATOR_EXT_COVER_WIDTH, box.IntegerWidth() + 1);
		extension.AddInt32(B_TRANSLATOR_EXT_COVER_HEIGHT, box.IntegerHeight() + 1);
		loaded = BTranslationUtils::GetBitmap(path.Path(), NULL, &extension);
		int32 fullWidth, fullHeight;
		if (loaded != NULL) {
			full = loaded->Bounds();
			// Without both fields the bitmap counts as the full image. With 6000 and 4000 the full
			// bounds become 0, 0, 5999, 3999, and a smaller bitmap is then marked reduced.
			if (extension.FindInt32(B_TRANSLATOR_EXT_FULL_WIDTH, &fullWidth) == B_OK
				&& extension.FindInt32(B_TRANSLATOR_EXT_FULL_HEIGHT, &fullHeight) == B_OK)
				full = BRect(0, 0, fullWidth - 1, fullHeight - 1);
		}
	}
	if (loaded == NULL) {
		loader->ReleaseAll();
		lastLoadRefused = true;
		HideWindow();
		return false;
	}
	bitmap = loaded;
	imageBounds = full;
	reduced = loaded->Bounds() != full;
	asDecoded = true;
	generation++;
	// A decode begun ahead for this image may still be running. DecodeShown lets it go on as the
	// full decode, while ForgetShown discards it because the full image is already here.
	if (reduced)
		loader->DecodeShown();
	else
		loader->ForgetShown();

	ptvPictureWindow* window = dynamic_cast<ptvPictureWindow*>(Window());
	// A visible or full-screen window keeps its size; only a hidden one is fitted to the image.
	if (window != NULL && !window->IsFullScreen() && window->IsHidden()) {
		float w = imageBounds.Width();
		float h = imageBounds.Height();
		BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
		// On a screen 1920 pixels wide the limit is 1905: an image 4000 pixels wide (w is 3999) is
		// cut to that, and the window moves to the left edge to have room.
		if (w > screen.Width() - 14) {
			w = screen.Width() - 14;
			window->MoveTo(0, window->Frame().top);
		}
		if (h > screen.Height() - 42) {
			h = screen.Height() - 42;
			window->MoveTo(window->Frame().left, 14);
		}
		window->ResizeTo(w + 15, h + 32);
	}

	SetScrollRange();
	ref = shown;
	if (Window() != NULL && Window()->IsHidden())
		Window()->Show();

	if (Window() != NULL) {
		char title[B_FILE_NAME_LENGTH + 64];
		snprintf(title, sizeof(title), "Pictavo - %s - %ix%i", ref.name,
			static_cast<int>(imageBounds.Width()) + 1, static_cast<int>(imageBounds.Height()) + 1);
		Window()->SetTitle(title);
	}
	child->SetBitmap(bitmap);
	child->Invalidate();
	return true;
}

void ptvBigPicture::InstallFull(BBitmap* full)
{
	// The same image, only sharper: the view keeps its frame and scroll position, and an effect begun on it
	// (which waited for this image) still finds its generation.
	BBitmap* old = bitmap;
	bitmap = full;
	child->SetBitmap(full);
	reduced = false;
	delete old;
	if (full->Bounds() != imageBounds) {
		// A damaged file may decode to another size than its header said.
		imageBounds = full->Bounds();
		SetScrollRange();
		// Called directly because the view itself has not changed size, so no such event would
		// come.
		FrameResized(Bounds().Width(), Bounds().Height());
	}
	child->Invalidate();
}

bool ptvBigPicture::EnsureFullImage()
{
	if (bitmap == NULL)
		return false;
	if (!reduced)
		return true;
	bool failed = false;
	// This blocks the window's thread until the decode ends. On failure the reduced bitmap stays
	// up, and a later call returns false at once because the job is gone.
	BBitmap* full = loader->TakeShown(true, &failed);
	if (full == NULL)
		return false;
	InstallFull(full);
	return true;
}

void ptvBigPicture::MessageReceived(BMessage* message)
{
	if (message->what != ptvImageLoader::kDecoded) {
		BView::MessageReceived(message);
		return;
	}
	// The message may be late: EnsureFullImage may have taken the result, or another image may be
	// showing. If that one is reduced too, TakeShown returns NULL until its own decode is done.
	if (!reduced)
		return;
	bool failed = false;
	BBitmap* full = loader->TakeShown(false, &failed);
	if (full != NULL)
		InstallFull(full);
}

void ptvBigPicture::ReplaceBitmap(BBitmap* newBitmap)
{
	BBitmap* old = bitmap;
	child->SetBitmap(newBitmap);
	bitmap = newBitmap;
	// newBitmap must not be NULL. Clearing asDecoded below keeps a changed picture from being
	// stored as the file's own image.
	imageBounds = newBitmap->Bounds();
	reduced = false;
	asDecoded = false;
	generation++;
	delete old;
}

BBitmap* ptvBigPicture::DetachBitmap()
{
	// Ownership passes to the caller. The generation is left alone, so a detach followed by an
	// attach does not look like a new image; LoadFrom counts its own detach.
	BBitmap* detached = bitmap;
	child->SetBitmap(NULL);
	bitmap = NULL;
	return detached;
}

void ptvBigPicture::AttachBitmap(BBitmap* attached)
{
	// Overwrites the pointer without deleting anything, so the view must hold no bitmap at this
	// point. NULL is accepted and leaves imageBounds as it was.
	bitmap = attached;
	child->SetBitmap(attached);
	asDecoded = false;
	if (attached != NULL)
		imageBounds = attached->Bounds();
}

void ptvBigPicture::MouseDown(BPoint)
{
	int32 buttons = 0;
	if (Window() == NULL || Window()->CurrentMessage() == NULL)
		return;
	// If the field is absent, buttons stays 0 and the click does nothing. With both buttons down,
	// hiding wins.
	Window()->CurrentMessage()->FindInt32("buttons", &buttons);
	if (buttons & B_SECONDARY_MOUSE_BUTTON)
		HideWindow();
	else if (buttons & B_TERTIARY_MOUSE_BUTTON)
		Window()->PostMessage(ptvPictureWindow::kFullScreen);
}

void ptvBigPicture::FrameResized(float, float)
{
	if (bitmap == NULL)
		return;
	BRect bb = imageBounds;
	float left, top, right, bottom;
	if (!stretch) {
		BRect windowBounds = Window() != NULL ? Window()->Bounds() : Bounds();
		// With window bounds 1013 wide and bb.right 799, left is (1013 - 799 - 14) / 2 = 100. An
		// image larger than the window gives a negative value, raised to 0 so that its edge stays
		// within scrolling reach.
		left = (windowBounds.Width() - bb.right - 14) * 0.5f;
		top = (windowBounds.Height() - bb.bottom - 31) * 0.5f;
		if (left < 0)
			left = 0;
		if (top < 0)
			top = 0;
		right = left + bb.right;
		bottom = top + bb.bottom;
	} else {
		// A one-pixel-high image has no finite ratio: show it as a line across the view.
		float vw = Bounds().Width();
		float vh = Bounds().Height();
		// For bb 3000 by 2000 the ratio is 1.5. In a view 900 by 500 the full width would need a
		// height of 600, so the height is held at 500, the width becomes 750 and left is 75.
		float ratio = bb.bottom > 0 ? bb.right / bb.bottom : 0;
		float width, height;
		if (bb.bottom <= 0) {
			width = vw;
			height = 0;
			left = 0;
			top = vh * 0.5f;
		} else if (vw / ratio > vh) {
			height = vh;
			width = vh * ratio;
			left = (vw - width) * 0.5f;
			top = 0;
		} else {
			width = vw;
			height = vw / ratio;
			left = 0;
			top = (vh - height) * 0.5f;
		}
		right = left + width;
		bottom = top + height;
	}
	child->MoveTo(left, top);
	child->ResizeTo(right - left, bottom - top);
}
