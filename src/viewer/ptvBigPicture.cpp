#include "ptvBigPicture.h"

#include "ImageEntry.h"

#include <Bitmap.h>
#include <BetterScrollView.h>
#include <NodeInfo.h>
#include <Path.h>
#include <Screen.h>
#include <TranslationUtils.h>
#include <Window.h>

#include "BBitmapView.h"
#include "ColorPacking.h"
#include "ptvApplication.h"
#include "ptvPictureWindow.h"

#include <stdio.h>
#include <strings.h>

ptvBigPicture::ptvBigPicture(BRect frame)
	: BView(frame, NULL, B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS),
	  bitmap(NULL), stretch(false), child(NULL), generation(0), lastLoadRefused(false)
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
	delete bitmap;
}

void ptvBigPicture::HideWindow()
{
	if (Window() != NULL && !Window()->IsHidden())
		Window()->Hide();
}

void ptvBigPicture::SetScrollRange()
{
	BetterScrollView* scrollView = Window() != NULL
		? dynamic_cast<BetterScrollView*>(Window()->FindView(ptvPictureWindow::kScrollViewName)) : NULL;
	if (scrollView == NULL || bitmap == NULL)
		return;
	if (stretch)
		scrollView->SetDataRect(BRect(0, 0, 0, 0), false);
	else
		scrollView->SetDataRect(bitmap->Bounds(), true);
}

void ptvBigPicture::ReleaseBitmap()
{
	if (bitmap == NULL)
		return;
	child->SetBitmap(NULL);
	delete bitmap;
	bitmap = NULL;
	generation++;
}

bool ptvBigPicture::LoadFrom(BEntry* entry)
{
	ReleaseBitmap();
	lastLoadRefused = false;
	if (entry == NULL || entry->IsDirectory()) {
		HideWindow();
		return false;
	}

	char type[B_MIME_TYPE_LENGTH] = "";
	BNode node(entry);
	BNodeInfo info(&node);
	if (info.InitCheck() != B_OK || info.GetType(type) != B_OK || !MimeType_IsImage(type)) {
		HideWindow();
		return false;
	}

	BPath path;
	if (entry->GetPath(&path) != B_OK) {
		HideWindow();
		return false;
	}
	BBitmap* loaded = BTranslationUtils::GetBitmap(path.Path());
	if (loaded == NULL) {
		lastLoadRefused = true;
		HideWindow();
		return false;
	}
	bitmap = loaded;
	generation++;

	ptvPictureWindow* window = dynamic_cast<ptvPictureWindow*>(Window());
	if (window != NULL && !window->IsFullScreen() && window->IsHidden()) {
		float w = bitmap->Bounds().Width();
		float h = bitmap->Bounds().Height();
		BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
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
	entry->GetRef(&ref);
	if (Window() != NULL && Window()->IsHidden())
		Window()->Show();

	if (Window() != NULL) {
		char title[B_FILE_NAME_LENGTH + 64];
		snprintf(title, sizeof(title), "Pictavo - %s - %ix%i", ref.name,
			static_cast<int>(bitmap->Bounds().Width()) + 1, static_cast<int>(bitmap->Bounds().Height()) + 1);
		Window()->SetTitle(title);
	}
	child->SetBitmap(bitmap);
	child->Invalidate();
	return true;
}

void ptvBigPicture::ReplaceBitmap(BBitmap* newBitmap)
{
	BBitmap* old = bitmap;
	child->SetBitmap(newBitmap);
	bitmap = newBitmap;
	generation++;
	delete old;
}

BBitmap* ptvBigPicture::DetachBitmap()
{
	BBitmap* detached = bitmap;
	child->SetBitmap(NULL);
	bitmap = NULL;
	return detached;
}

void ptvBigPicture::AttachBitmap(BBitmap* attached)
{
	bitmap = attached;
	child->SetBitmap(attached);
}

void ptvBigPicture::MouseDown(BPoint)
{
	int32 buttons = 0;
	if (Window() == NULL || Window()->CurrentMessage() == NULL)
		return;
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
	BRect bb = bitmap->Bounds();
	float left, top, right, bottom;
	if (!stretch) {
		BRect windowBounds = Window() != NULL ? Window()->Bounds() : Bounds();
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
