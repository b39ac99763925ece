// A symbolic link itself (never its target): reads where it points. Not thread-safe.
#ifndef _SYM_LINK_H
#define _SYM_LINK_H

#include <Node.h>

class BPath;

class BSymLink : public BNode {
public:
	BSymLink();
	BSymLink(const BSymLink& link);
	BSymLink(const entry_ref* ref);
	BSymLink(const BEntry* entry);
	BSymLink(const char* path);
	BSymLink(const BDirectory* dir, const char* path);
	virtual ~BSymLink();

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);

	// Copies the link's contents (NUL-terminated, truncated to size) and returns the full length.
	ssize_t ReadLink(char* buffer, size_t size);
	// The link's target as an absolute path, relative targets taken from dirPath.
	ssize_t MakeLinkedPath(const char* dirPath, BPath* path);
	ssize_t MakeLinkedPath(const BDirectory* dir, BPath* path);
	bool IsAbsolute();
};

#endif
