// Holds a lock (a BLocker or a looper's) for the life of a scope; IsLocked tells whether it was taken.
#ifndef _AUTOLOCK_H
#define _AUTOLOCK_H

#include <Locker.h>

class BLooper;

class BAutolock {
public:
	BAutolock(BLocker* locker);
	BAutolock(BLocker& locker);
	BAutolock(BLooper* looper);
	~BAutolock();

	bool IsLocked() const { return fIsLocked; }
	void Unlock();

private:
	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;

	BLocker* fLocker;
	BLooper* fLooper;
	bool fIsLocked;
};

#endif
