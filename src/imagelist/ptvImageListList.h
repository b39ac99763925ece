// The image list window's list view: one row per entry, the entry's full path. Drops on it go to its window,
// which decides what to add. Lives on the image list window's thread.
#ifndef PTV_IMAGE_LIST_LIST_H
#define PTV_IMAGE_LIST_LIST_H

#include <ListView.h>

class ptvImageListList : public BListView {
public:
	ptvImageListList(BRect frame, const char* name, list_view_type type, uint32 resizingMode);
	virtual ~ptvImageListList();

	virtual void MessageReceived(BMessage* message);
};

#endif
