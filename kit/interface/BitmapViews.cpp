// The views of a bitmap that accepts views: an off-screen window of the kit's own, without a thread or a
// native window, whose canvas is the bitmap's own pixels. Its views draw when called (no Draw() updates).
#include <Bitmap.h>
#include <View.h>
#include <Window.h>

#include "display/WindowData.h"

void BBitmap::_AttachWindow()
{
	// The drawing engine paints four-byte pixels directly; other spaces cannot take views.
	if (fSpace != B_RGB32 && fSpace != B_RGBA32)
		return;
	fWindow = BWindow::Private::CreateOffscreen(this);
}

void BBitmap::_DetachWindow()
{
	if (fWindow == NULL)
		return;
	BWindow* window = fWindow;
	fWindow = NULL;
	window->Lock();
	delete window;
}

void BBitmap::AddChild(BView* view)
{
	if (fWindow == NULL || view == NULL)
		return;
	fWindow->Lock();
	fWindow->AddChild(view);
	fWindow->Unlock();
}

bool BBitmap::RemoveChild(BView* view)
{
	if (fWindow == NULL)
		return false;
	fWindow->Lock();
	bool removed = fWindow->RemoveChild(view);
	fWindow->Unlock();
	return removed;
}

int32 BBitmap::CountChildren() const
{
	return fWindow != NULL ? fWindow->CountChildren() : 0;
}

BView* BBitmap::ChildAt(int32 index) const
{
	return fWindow != NULL ? fWindow->ChildAt(index) : NULL;
}

BView* BBitmap::FindView(const char* viewName) const
{
	return fWindow != NULL ? fWindow->FindView(viewName) : NULL;
}

BView* BBitmap::FindView(BPoint point) const
{
	return fWindow != NULL ? fWindow->FindView(point) : NULL;
}

bool BBitmap::Lock()
{
	return fWindow != NULL && fWindow->Lock();
}

void BBitmap::Unlock()
{
	if (fWindow != NULL)
		fWindow->Unlock();
}

bool BBitmap::IsLocked() const
{
	return fWindow != NULL && fWindow->IsLocked();
}
