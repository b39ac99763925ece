#include "TestVolume.h"

#include "TestHome.h"

#include <errno.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Runs before main, while the process has one thread (unshare refuses a shared file system context). If it
// cannot (a sanitizer's helper thread already runs), mounts go to the shared namespace and the destructor's
// unmount is all that removes them.
struct PrivateMounts {
	PrivateMounts()
	{
		if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0)
			return;
		// Without this, a mount made here would still propagate to the system's namespace.
		mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL);
	}
} sPrivateMounts;

} // namespace

TestVolume::TestVolume(const TestHome& home, const std::string& relative)
	:
	fPath(home.MakeFolder(relative))
{
	if (mount("pictavo-test", fPath.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m,mode=0700") == 0)
		fMounted = true;
	else
		fWhy = std::string("mounting a memory file system needs root: ") + strerror(errno);
}

TestVolume::~TestVolume()
{
	if (fMounted)
		umount2(fPath.c_str(), MNT_DETACH);
}
