/*
 * Saves the calling thread's capability sets, switches off the ones that override file
 * permissions, and restores the saved sets on destruction only if that switch succeeded.
 */
#include "PermissionChecksAsAUser.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

PermissionChecksAsAUser::PermissionChecksAsAUser()
{
	fHeader.version = _LINUX_CAPABILITY_VERSION_3;
	fHeader.pid = 0;
	if (syscall(SYS_capget, &fHeader, fData) != 0)
		return;
	__user_cap_data_struct lowered[2] = {fData[0], fData[1]};
	// Capability numbers index bits across 32-bit words: CAP_FOWNER, number 3, is bit 3 of word 0.
	// Only the effective set changes; the permitted set must stay whole for the restore to be
	// allowed.
	for (int bit : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
		lowered[bit / 32].effective &= ~(1u << (bit % 32));
	fLowered = syscall(SYS_capset, &fHeader, lowered) == 0;
}

PermissionChecksAsAUser::~PermissionChecksAsAUser()
{
	if (fLowered)
		syscall(SYS_capset, &fHeader, fData);
}

bool PermissionChecksAsAUser::Active() const
{
	return fLowered || geteuid() != 0;
}
