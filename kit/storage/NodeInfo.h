// A node's file-type information: its MIME type and its icon as a file manager shows it.
//
// GetType answers for every node (see Mime.h); SetType records a type in the "user.mime_type" attribute.
// GetTrackerIcon draws the type's icon from the desktop icon theme (16 x 16 for B_MINI_ICON, 32 x 32 for
// B_LARGE_ICON), with an icon of the kit's own where no theme has one. The BNodeInfo borrows its BNode.
#ifndef _NODE_INFO_H
#define _NODE_INFO_H

#include <EntryRef.h>
#include <Mime.h>
#include <Node.h>

class BBitmap;

class BNodeInfo {
public:
	BNodeInfo();
	BNodeInfo(BNode* node);
	virtual ~BNodeInfo();

	status_t SetTo(BNode* node);
	status_t InitCheck() const;

	// type must hold B_MIME_TYPE_LENGTH bytes.
	virtual status_t GetType(char* type) const;
	virtual status_t SetType(const char* type);

	status_t GetTrackerIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	static status_t GetTrackerIcon(const entry_ref* ref, BBitmap* icon, icon_size which = B_LARGE_ICON);

private:
	BNode* fNode;
	status_t fCStatus;
};

#endif
