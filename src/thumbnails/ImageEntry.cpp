/*
 * Judges an entry by its node's MIME type, not by its name, and separately walks symbolic links
 * one by one to their end.
 */
#include "ImageEntry.h"

#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <SymLink.h>

#include <strings.h>

namespace {

// Deep enough for any real chain; a loop ends here.
const int kMaxLinkDepth = 16;

}	// namespace

bool
MimeType_IsImage(const char* type)
{
	// A bare "image/" is refused: type[6] is then the NUL, and is read only after the six
	// characters before it matched.
	return type != NULL && strncasecmp(type, "image/", 6) == 0 && type[6] != '\0';
}

bool
Entry_IsImage(BEntry* entry)
{
	if (entry == NULL || entry->InitCheck() != B_OK || entry->IsDirectory())
		return false;
	BNode node(entry);
	if (node.InitCheck() != B_OK)
		return false;
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	return info.GetType(type) == B_OK && MimeType_IsImage(type);
}

status_t
Entry_ResolveLinks(BEntry* entry, BEntry* resolved)
{
	*resolved = *entry;
	for (int depth = 0; resolved->IsSymLink(); depth++) {
		// Each pass follows one link, as SetTo does not traverse: after sixteen passes depth is
		// 16, and a seventeenth link is refused.
		if (depth >= kMaxLinkDepth)
			return B_LINK_LIMIT;
		BEntry parent;
		status_t status = resolved->GetParent(&parent);
		if (status != B_OK)
			return status;
		BPath folder;
		if ((status = parent.GetPath(&folder)) != B_OK)
			return status;
		BSymLink link(resolved);
		BPath target;
		ssize_t length = link.MakeLinkedPath(folder.Path(), &target);
		if (length < 0)
			return static_cast<status_t>(length);
		if ((status = resolved->SetTo(target.Path(), false)) != B_OK)
			return status;
	}
	return resolved->InitCheck();
}
