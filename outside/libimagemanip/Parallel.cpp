#include "Parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int32> sThreads{0};

}

void Parallel_SetThreads(int32 threads)
{
	sThreads = threads < 0 ? 0 : threads;
}

int32 Parallel_Threads()
{
	int32 threads = sThreads;
	if (threads > 0)
		return threads;
	// The cores this process may run on (a container or taskset may allow fewer than the machine has).
	cpu_set_t set;
	int cores = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
	if (cores <= 0)
		cores = static_cast<int>(std::thread::hardware_concurrency());
	return cores > 0 ? std::min(cores, 64) : 1;
}

void Parallel_For(int32 count, int32 grain, const std::function<void(int32 begin, int32 end)>& work)
{
	if (count <= 0)
		return;
	grain = std::max<int32>(grain, 1);
	int32 threads = std::min(Parallel_Threads(), (count + grain - 1) / grain);
	if (threads <= 1) {
		work(0, count);
		return;
	}
	// Several pieces per thread, taken in turn, so that a thread slowed by the machine's other work does
	// not hold up the rest.
	int32 piece = std::max(grain, count / (threads * 4));
	std::atomic<int32> next{0};
	auto run = [&] {
		for (;;) {
			int32 begin = next.fetch_add(piece);
			if (begin >= count)
				return;
			work(begin, std::min(count, begin + piece));
		}
	};
	std::vector<std::thread> helpers;
	helpers.reserve(threads - 1);
	for (int32 i = 1; i < threads; i++)
		helpers.emplace_back(run);
	run();
	for (std::thread& helper : helpers)
		helper.join();
}
