// entry_ref names an entry by (device, directory node, name); node_ref names a node by (device, node).
//
// Linux cannot turn a directory's inode back into a path, so an entry_ref also carries a kit-private absolute
// path when one is known. Equality compares only device, directory and name, as on the platform.
#ifndef _ENTRY_REF_H
#define _ENTRY_REF_H

#include <SupportDefs.h>

struct entry_ref {
	entry_ref();
	entry_ref(dev_t dev, ino_t dir, const char* name);
	entry_ref(const entry_ref& ref);
	~entry_ref();

	status_t set_name(const char* name);

	bool operator==(const entry_ref& ref) const;
	bool operator!=(const entry_ref& ref) const;
	entry_ref& operator=(const entry_ref& ref);

	dev_t device;
	ino_t directory;
	char* name;

	// Kit-private: the entry's absolute path when known (null otherwise). Set by the storage kit.
	const char* _Path() const { return fPath; }
	void _SetPath(const char* path);

private:
	char* fPath;
};

struct node_ref {
	node_ref();
	node_ref(dev_t device, ino_t node);
	node_ref(const node_ref& ref);

	bool operator==(const node_ref& ref) const;
	bool operator!=(const node_ref& ref) const;
	bool operator<(const node_ref& ref) const;
	node_ref& operator=(const node_ref& ref);

	dev_t device;
	ino_t node;
};

#endif
