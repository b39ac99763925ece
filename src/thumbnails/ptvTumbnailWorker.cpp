#include "ptvTumbnailWorker.h"

#include "ptvApplication.h"
#include "ptvTumbnailView.h"

#include <Autolock.h>
#include <Entry.h>
#include <Message.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include <malloc.h>
#include <sched.h>

struct ptvTumbnailWorker::Launch {
	ptvTumbnailWorker* worker;
	int32 run;
};

// One request as the pool sees it: the fields copied from the queue, then what decoding found.
struct ptvTumbnailWorker::Job {
	entry_ref ref;
	std::string name;
	node_ref node;
	int size = 0;
	bool taken = false;	// a thread is decoding it (or has)
	bool done = false;
	ptvTumbnailDecoded decoded;
};

// The decoders of one run. Jobs wait in request order; a decoder takes the oldest untaken one. Guarded by its
// own mutex, never held while decoding or together with the worker's lock.
class ptvTumbnailWorker::Pool {
public:
	Pool(ptvTumbnailWorker* worker, int32 run, int32 decoders)
		: worker(worker), run(run), closing(false)
	{
		for (int32 i = 0; i < decoders; i++) {
			thread_id id = spawn_thread(Decoder, "TumbnailDecoder", B_NORMAL_PRIORITY, this);
			if (id < 0)
				break;
			threads.push_back(id);
			resume_thread(id);
		}
	}

	// Lets every decoder finish what it holds and waits for them all.
	~Pool()
	{
		{
			std::lock_guard<std::mutex> guard(mutex);
			closing = true;
		}
		wanted.notify_all();
		for (thread_id id : threads) {
			status_t ignored;
			wait_for_thread(id, &ignored);
		}
	}

	void Add(const std::shared_ptr<Job>& job)
	{
		{
			std::lock_guard<std::mutex> guard(mutex);
			untaken.push_back(job);
		}
		wanted.notify_one();
	}

	// Waits until job is decoded, decoding it here when no decoder has taken it yet.
	void Finish(const std::shared_ptr<Job>& job)
	{
		std::unique_lock<std::mutex> guard(mutex);
		if (!job->taken) {
			for (auto i = untaken.begin(); i != untaken.end(); ++i) {
				if (*i == job) {
					untaken.erase(i);
					break;
				}
			}
			job->taken = true;
			guard.unlock();
			Decode(job.get());
			guard.lock();
			job->done = true;
			return;
		}
		finished.wait(guard, [&] { return job->done; });
	}

	bool IsDone(const std::shared_ptr<Job>& job)
	{
		std::lock_guard<std::mutex> guard(mutex);
		return job->done;
	}

private:
	static int32 Decoder(void* data)
	{
		Pool* pool = static_cast<Pool*>(data);
		while (true) {
			std::shared_ptr<Job> job;
			{
				std::unique_lock<std::mutex> guard(pool->mutex);
				pool->wanted.wait(guard, [&] { return pool->closing || !pool->untaken.empty(); });
				if (pool->closing)
					return 0;
				job = pool->untaken.front();
				pool->untaken.pop_front();
				job->taken = true;
			}
			pool->Decode(job.get());
			{
				std::lock_guard<std::mutex> guard(pool->mutex);
				job->done = true;
			}
			pool->finished.notify_all();
		}
	}

	// A stopped run or a quitting application decodes nothing more: the job ends empty.
	void Decode(Job* job)
	{
		if (!worker->IsCurrent(run) || ApplicationQuitting())
			return;
		BEntry entry(&job->ref, false);
		ptvTumbnailView::DecodeCell(&entry, job->ref, job->size, &job->decoded);
	}

	static bool ApplicationQuitting();

	ptvTumbnailWorker* worker;
	int32 run;
	std::mutex mutex;
	std::condition_variable wanted;
	std::condition_variable finished;
	std::deque<std::shared_ptr<Job>> untaken;
	bool closing;
	std::vector<thread_id> threads;
};

namespace {

bool
ApplicationQuitting()
{
	ptvApplication* app = dynamic_cast<ptvApplication*>(be_app);
	return app != NULL && app->quitting;
}

std::atomic<int32> sDecodeThreads(0);

// Requests decoded ahead of the one published, per thread: enough that the threads stay busy behind a head
// that takes many times longer than the others (a 5120 x 2880 photo among small ones). The thumbnails that
// wait meanwhile are bounded in bytes too, so that the largest cells keep fewer ahead.
const int32 kAheadPerThread = 16;
const size_t kAheadBytes = 16 * 1024 * 1024;
// Finished cells published under one lock of the window at most.
const size_t kPublishedTogether = 32;

// How many requests a run of threads hands to the pool at once for cells of size: never less than the head
// and one per thread.
int32
Lookahead(int32 threads, int size)
{
	size_t cell = static_cast<size_t>(size + 1) * (size + 1) * 4;
	size_t byBytes = cell > 0 ? kAheadBytes / cell : 0;
	size_t most = static_cast<size_t>(threads) * kAheadPerThread + 1;
	return static_cast<int32>(std::max<size_t>(threads + 1, std::min(most, byBytes)));
}

}	// namespace

bool
ptvTumbnailWorker::Pool::ApplicationQuitting()
{
	return ::ApplicationQuitting();
}

void
ptvTumbnailWorker::SetDecodeThreads(int32 count)
{
	sDecodeThreads = count > 0 ? count : 0;
}

int32
ptvTumbnailWorker::DecodeThreads()
{
	int32 count = sDecodeThreads;
	if (count > 0)
		return count;
	// The cores this process may run on, not those of the machine: a process bound to one core decodes on one.
	cpu_set_t set;
	if (sched_getaffinity(0, sizeof(set), &set) == 0)
		count = CPU_COUNT(&set);
	return count > 0 ? count : 1;
}

ptvTumbnailWorker::ptvTumbnailWorker(ptvTumbnailView* view)
	:
	view(view),
	thread(-1),
	queue(new BList(20)),
	lock("ptvTumbnailWorker"),
	run(0)
{
}

ptvTumbnailWorker::~ptvTumbnailWorker()
{
	Stop();
	std::vector<thread_id> threads;
	{
		BAutolock locker(lock);
		threads.swap(started);
	}
	for (thread_id id : threads) {
		status_t result;
		wait_for_thread(id, &result);
	}
	delete queue;
}

void
ptvTumbnailWorker::PostData(BMessage* request)
{
	BAutolock locker(lock);
	queue->AddItem(request);
	if (thread >= 0)
		return;

	Launch* launch = new Launch{this, run};
	thread_id id = spawn_thread(doWork, "TumbnailWorker", B_NORMAL_PRIORITY, launch);
	if (id < 0) {
		// The requests stay queued; the next PostData tries again.
		delete launch;
		return;
	}
	thread = id;
	started.push_back(id);
	resume_thread(id);
}

void
ptvTumbnailWorker::Stop()
{
	BAutolock locker(lock);
	run++;
	// The thread of the stopped run may be waiting for the main window's lock, held by our caller.
	if (thread >= 0)
		kill_thread(thread);
	thread = -1;
	for (int32 i = 0; i < queue->CountItems(); i++)
		delete static_cast<BMessage*>(queue->ItemAt(i));
	queue->MakeEmpty();
}

BMessage*
ptvTumbnailWorker::MakeRequest(const entry_ref& ref, const char* name, const node_ref& node)
{
	BMessage* request = new BMessage(PTV_TUMBNAIL_REQUEST);
	request->AddRef("_ref", &ref);
	request->AddString("_name", name != NULL ? name : (ref.name != NULL ? ref.name : ""));
	request->AddInt32("_dev", static_cast<int32>(node.device));
	request->AddInt64("_ino", static_cast<int64>(node.node));
	return request;
}

bool
ptvTumbnailWorker::IsCurrent(int32 checkedRun)
{
	BAutolock locker(lock);
	return checkedRun == run;
}

int32
ptvTumbnailWorker::CountQueued()
{
	BAutolock locker(lock);
	return queue->CountItems();
}

int32
ptvTumbnailWorker::doWork(void* data)
{
	Launch launch = *static_cast<Launch*>(data);
	delete static_cast<Launch*>(data);
	ptvTumbnailWorker* worker = launch.worker;

	// The jobs of the queue's first requests, in queue order: ahead[i] is queue item i.
	int32 threads = DecodeThreads();
	std::deque<std::shared_ptr<Job>> ahead;
	// Declared after ahead so that it ends first: its decoders are joined before the jobs go.
	Pool pool(worker, launch.run, threads - 1);
	while (true) {
		{
			BAutolock locker(worker->lock);
			if (launch.run != worker->run)
				return 0;
			int32 queued = worker->queue->CountItems();
			if (queued == 0) {
				worker->thread = -1;
				locker.Unlock();
				// Decoding leaves large freed buffers (a 5120 x 2880 photo is 59 MB) in the heap; give them
				// back to the system once the run is done, so that a grid costs only its thumbnails.
				ahead.clear();
				malloc_trim(0);
				return 0;
			}
			// The head and the requests after it go to the pool. A thread decodes one at a time, so the run
			// holds at most one full-size image per thread; the others ahead wait as finished thumbnails, so
			// that a slow head keeps no thread idle. Queued requests stay queued while served; their fields are
			// copied because Stop may delete them.
			int32 wanted = std::min(queued, Lookahead(threads, worker->view->TumbnailSize()));
			while (static_cast<int32>(ahead.size()) < wanted) {
				BMessage* request = static_cast<BMessage*>(worker->queue->ItemAt(ahead.size()));
				std::shared_ptr<Job> job = std::make_shared<Job>();
				const char* requestName = NULL;
				request->FindRef("_ref", &job->ref);
				if (request->FindString("_name", &requestName) == B_OK && requestName != NULL)
					job->name = requestName;
				int32 device = 0;
				int64 inode = 0;
				request->FindInt32("_dev", &device);
				request->FindInt64("_ino", &inode);
				job->node = node_ref(device, inode);
				job->size = worker->view->TumbnailSize();
				ahead.push_back(job);
				pool.Add(job);
			}
		}
		// A quitting application ends the thread at once; the id stays set so that no new thread starts.
		if (ApplicationQuitting())
			return 0;

		pool.Finish(ahead.front());
		if (ApplicationQuitting())
			return 0;
		// The head and the requests right behind it that are decoded already are published under one lock
		// of the window, still in request order; a few at a time, so the window waits little for its lock.
		size_t count = 1;
		while (count < ahead.size() && count < kPublishedTogether && pool.IsDone(ahead[count]))
			count++;
		std::vector<ptvTumbnailPublication> cells;
		cells.reserve(count);
		for (size_t i = 0; i < count; i++) {
			Job* job = ahead[i].get();
			cells.push_back({&job->decoded, job->name.empty() ? NULL : job->name.c_str(), job->ref, job->node});
		}
		worker->view->PublishCells(cells.data(), static_cast<int>(count), worker, launch.run);

		BAutolock locker(worker->lock);
		if (launch.run != worker->run)
			return 0;
		for (size_t i = 0; i < count; i++) {
			delete static_cast<BMessage*>(worker->queue->RemoveItem(static_cast<int32>(0)));
			ahead.pop_front();
		}
	}
}
