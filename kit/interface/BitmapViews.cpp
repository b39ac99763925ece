// The views of a bitmap that accepts views: an off-screen window of the kit's own draws into the bitmap.
#include <Bitmap.h>
#include <Window.h>

void BBitmap::_AttachWindow()
{
	// FIXME: the off-screen window comes with BWindow; until then a bitmap accepts no views.
}

void BBitmap::_DetachWindow()
{
}
