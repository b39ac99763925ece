// Root passes every permission check through its capabilities, so a read-only file or folder would not stop
// it, and CI runs the tests as root. While one of these lives, the calling thread (capabilities belong to a
// thread) checks permissions as any user does; the capabilities stay permitted and come back at the end. Only
// code that runs on the calling thread is affected: use it around synchronous calls.
#ifndef PERMISSION_CHECKS_AS_A_USER_H
#define PERMISSION_CHECKS_AS_A_USER_H

#include <linux/capability.h>

class PermissionChecksAsAUser {
public:
	PermissionChecksAsAUser();
	~PermissionChecksAsAUser();

	// True when the checks are lowered (or were never skipped: not root). False only for a root that could
	// not lower them, where a test of refused writes would prove nothing.
	bool Active() const;

private:
	__user_cap_header_struct fHeader;
	__user_cap_data_struct fData[2];
	bool fLowered = false;
};

#endif
