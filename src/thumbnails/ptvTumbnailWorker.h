// The queue and background thread that turn a folder's entries into thumbnail-grid cells, one request after
// another and in the order posted. A thread exists only while there is work ("TumbnailWorker").
//
// The files are read and decoded ahead by a pool of "TumbnailDecoder" threads that the worker thread starts
// for its run and joins before it ends: one thread per core the process may use, the worker thread itself
// among them (it decodes the request it waits for when no decoder has taken it). A thread decodes one request
// at a time, so a run holds at most one full-size image per thread; up to 16 requests per thread (16 MB of
// thumbnails at most) ahead of the one being published wait as finished thumbnails. Only the worker thread publishes, in request order,
// every finished cell at the head of the queue under one lock of the window; a decoder of a stopped run
// starts nothing new.
//
// The queue, the thread id and the run number are guarded by the worker's own lock. Callers of PostData and
// Stop hold the main window's lock; the worker thread takes the window's lock only to publish a cell, after
// checking that its run is still the current one. Lock order: main window, then this worker.
#ifndef PTV_TUMBNAIL_WORKER_H
#define PTV_TUMBNAIL_WORKER_H

#include <List.h>
#include <Locker.h>
#include <OS.h>

#include <vector>

class BMessage;
struct entry_ref;
struct node_ref;
class ptvTumbnailView;

// The request message: what 0x20006, "_ref" (entry_ref), "_name" (string), "_dev" (int32), "_ino" (int64).
enum { PTV_TUMBNAIL_REQUEST = 0x20006 };

class ptvTumbnailWorker {
public:
	ptvTumbnailWorker(ptvTumbnailView* view);
	// Stops the run and waits until every thread it started has ended, so none outlives the view.
	~ptvTumbnailWorker();

	// Takes ownership of request and queues it; starts a thread when none runs.
	void PostData(BMessage* request);
	// Ends the current run without waiting: the queue is emptied, and a thread of the stopped run discards
	// what it was building and ends at its next check without touching the queue or the view.
	void Stop();

	static int32 doWork(void* worker);

	// Threads a run decodes on (the worker thread counted); 0 means one per core the process may use.
	static void SetDecodeThreads(int32 count);
	static int32 DecodeThreads();

	// A new request for one entry: its reference, the name to show and its node.
	static BMessage* MakeRequest(const entry_ref& ref, const char* name, const node_ref& node);

	// True while run is the worker's current run (the thread that serves it may still publish).
	bool IsCurrent(int32 run);
	int32 CountQueued();

private:
	struct Launch;
	struct Job;
	class Pool;

	ptvTumbnailView* view;
	thread_id thread;
	BList* queue;
	BLocker lock;
	int32 run;
	std::vector<thread_id> started;
};

#endif
