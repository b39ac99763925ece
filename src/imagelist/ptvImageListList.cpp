/*
 * Passes each drop on to the window's own handler as a posted message, or discards it without a
 * window; other messages keep BListView's handling.
 */
#include "ptvImageListList.h"

#include <Message.h>
#include <Window.h>

ptvImageListList::ptvImageListList(BRect frame, const char* name, list_view_type type, uint32 resizingMode)
	:
	BListView(frame, name, type, resizingMode, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS)
{
}

ptvImageListList::~ptvImageListList()
{
}

void
ptvImageListList::MessageReceived(BMessage* message)
{
	if (message->what == B_SIMPLE_DATA) {
		if (Window() != NULL)
			Window()->PostMessage(message, Window());
		return;
	}
	BListView::MessageReceived(message);
}
