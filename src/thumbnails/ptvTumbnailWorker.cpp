#include "ptvTumbnailWorker.h"

#include "ptvApplication.h"
#include "ptvTumbnailView.h"

#include <Autolock.h>
#include <Entry.h>
#include <Message.h>

#include <string>

#include <malloc.h>

struct ptvTumbnailWorker::Launch {
	ptvTumbnailWorker* worker;
	int32 run;
};

namespace {

bool
ApplicationQuitting()
{
	ptvApplication* app = dynamic_cast<ptvApplication*>(be_app);
	return app != NULL && app->quitting;
}

}	// namespace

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

	while (true) {
		entry_ref ref;
		std::string name;
		int32 device = 0;
		int64 inode = 0;
		{
			BAutolock locker(worker->lock);
			if (launch.run != worker->run)
				return 0;
			BMessage* request = static_cast<BMessage*>(worker->queue->ItemAt(0));
			if (request == NULL) {
				worker->thread = -1;
				locker.Unlock();
				// Decoding leaves large freed buffers (a 5120 x 2880 photo is 59 MB) in the heap; give them
				// back to the system once the run is done, so that a grid costs only its thumbnails.
				malloc_trim(0);
				return 0;
			}
			// The head stays queued while it is served; its fields are copied because Stop may delete it.
			const char* requestName = NULL;
			request->FindRef("_ref", &ref);
			if (request->FindString("_name", &requestName) == B_OK && requestName != NULL)
				name = requestName;
			request->FindInt32("_dev", &device);
			request->FindInt64("_ino", &inode);
		}
		// A quitting application ends the thread at once; the id stays set so that no new thread starts.
		if (ApplicationQuitting())
			return 0;

		node_ref node(device, inode);
		BEntry entry(&ref, false);
		worker->view->ShowFolderEaner(&entry, name.empty() ? NULL : name.data(), ref, node, worker,
			launch.run);

		BAutolock locker(worker->lock);
		if (launch.run != worker->run)
			return 0;
		delete static_cast<BMessage*>(worker->queue->RemoveItem(static_cast<int32>(0)));
	}
}
