// Splits work over the library's worker threads: each call hands out [begin, end) ranges of 0..count to as
// many threads as are useful and returns when all of them are done. The calling thread works too.
#ifndef IMAGE_MANIP_PARALLEL_H
#define IMAGE_MANIP_PARALLEL_H

#include <SupportDefs.h>

#include <functional>

// 0 means one thread per core.
void Parallel_SetThreads(int32 threads);
int32 Parallel_Threads();

// Work comes in pieces of at least grain items, so that small jobs are not spread thin.
void Parallel_For(int32 count, int32 grain, const std::function<void(int32 begin, int32 end)>& work);

#endif
