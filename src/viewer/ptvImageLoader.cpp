/*
 * Keeps a list of decode jobs, worked off by background threads, and hands the finished bitmaps to
 * the viewer. Show reshapes the list for a new image; a worker chooses a job with Pick, decodes it
 * with the lock released and stores the result in that same job. A job goes from queued to running
 * to done, and dropped marks one that has to outlive its decode before it can be erased. One mutex
 * guards the list and flags, and Find, FindShown, Drop and Pick expect it to be held. One
 * condition variable serves both idle workers and a waiting TakeShown, so it is signalled with
 * notify_all.
 */
#include "ptvImageLoader.h"

#include <Bitmap.h>
#include <Message.h>
#include <Path.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>

#include <sys/stat.h>

namespace {

uint64 PixelsOf(const BBitmap* bitmap)
{
	// Widened before multiplying so that large images cannot overflow 32 bits. An 8192 x 8192
	// image has 67,108,864 pixels, exactly kNeighbourPixels, and still passes the "greater than"
	// tests.
	BRect bounds = bitmap->Bounds();
	return uint64(bounds.IntegerWidth() + 1) * uint64(bounds.IntegerHeight() + 1);
}

BBitmap* DecodeFull(const entry_ref& ref, uint64 pixelLimit)
{
	BPath path;
	if (path.SetTo(&ref) != B_OK)
		return NULL;
	BMessage extension;
	// A limit of 0 sends no field, which leaves the decode unlimited.
	if (pixelLimit > 0)
		extension.AddInt64(B_TRANSLATOR_EXT_PIXEL_LIMIT, int64(pixelLimit));
	return BTranslationUtils::GetBitmap(path.Path(), NULL, &extension);
}

}

ptvImageLoader::Stamp ptvImageLoader::StampOf(const entry_ref& ref)
{
	Stamp stamp;
	BPath path;
	struct stat info;
	// On failure the stamp keeps its -1 values, which match no existing file.
	if (path.SetTo(&ref) != B_OK || stat(path.Path(), &info) != 0)
		return stamp;
	// Nanoseconds tell apart two saves within one second where the file system records them. The
	// node number catches a file replaced by another of the same name.
	stamp.modified = int64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
	stamp.size = int64(info.st_size);
	stamp.node = int64(info.st_ino);
	return stamp;
}

ptvImageLoader::ptvImageLoader()
	: started(false), quitting(false), paused(false), decodesBegun(0)
{
	// A slot of -1 has no thread, and the destructor skips it.
	for (int32 i = 0; i < kThreads; i++)
		threads[i] = -1;
}

ptvImageLoader::~ptvImageLoader()
{
	{
		std::lock_guard<std::mutex> guard(lock);
		// Set under the lock, so that a worker which has just tested the flag and is about to
		// sleep cannot miss the wake-up.
		quitting = true;
	}
	changed.notify_all();
	for (int32 i = 0; i < kThreads; i++) {
		// Running workers still write into their jobs, so they must end before the jobs are freed.
		if (threads[i] >= 0) {
			status_t result;
			wait_for_thread(threads[i], &result);
		}
	}
	for (Job& job : jobs)
		delete job.bitmap;
}

void ptvImageLoader::SetTarget(const BMessenger& newTarget)
{
	std::lock_guard<std::mutex> guard(lock);
	target = newTarget;
}

void ptvImageLoader::StartThreads()
{
	// Started with the first image: a viewer that is never used holds no threads.
	if (started)
		return;
	started = true;
	for (int32 i = 0; i < kThreads; i++) {
		threads[i] = spawn_thread(Worker, "ViewerDecoder", B_NORMAL_PRIORITY, this);
		// If one thread cannot be started, the other does the work alone.
		if (threads[i] >= 0 && resume_thread(threads[i]) != B_OK)
			threads[i] = -1;
	}
}

ptvImageLoader::JobIterator ptvImageLoader::Find(const entry_ref& ref)
{
	// Dropped jobs are passed over: their result will be freed, so an image wanted again needs a
	// new job.
	for (JobIterator job = jobs.begin(); job != jobs.end(); ++job)
		if (!job->dropped && job->ref == ref)
			return job;
	return jobs.end();
}

ptvImageLoader::JobIterator ptvImageLoader::FindShown()
{
	for (JobIterator job = jobs.begin(); job != jobs.end(); ++job)
		if (!job->dropped && job->shown)
			return job;
	return jobs.end();
}

void ptvImageLoader::Drop(JobIterator job)
{
	// The worker holds an iterator to this job while it decodes, so erasing it here would leave
	// that dangling. The worker erases it afterwards.
	if (job->running) {
		job->dropped = true;
		return;
	}
	delete job->bitmap;
	jobs.erase(job);
}

BBitmap* ptvImageLoader::Show(const entry_ref& shown, const std::vector<entry_ref>& neighbours,
	const entry_ref* previousRef, BBitmap* previous, const Stamp& previousStamp)
{
	BBitmap* ready = NULL;
	// Outside the lock: the decoding threads need it.
	Stamp now = StampOf(shown);
	{
		std::lock_guard<std::mutex> guard(lock);
		StartThreads();
		shownRef = shown;
		auto wanted = [&](const entry_ref& ref) {
			for (size_t i = 0; i < neighbours.size() && i < 2; i++)
				if (neighbours[i] == ref)
					return true;
			return false;
		};
		for (JobIterator job = jobs.begin(); job != jobs.end();) {
			// Taken first, because the branches below may erase the current job.
			JobIterator next = std::next(job);
			if (job->dropped) {
			} else if (job->ref == shown) {
				// A queued or running job carries on as the shown one, so its work is not
				// repeated; a finished one leaves the list either way.
				job->shown = true;
				if (job->done && job->bitmap != NULL && job->stamp == now) {
					ready = job->bitmap;
					job->bitmap = NULL;
					jobs.erase(job);
				} else if (job->done) {
					// Failed ahead (perhaps only too large to hold then), or its file changed since: decoded
					// again once it is needed.
					delete job->bitmap;
					jobs.erase(job);
				}
			} else if (!wanted(job->ref)) {
				Drop(job);
			} else {
				// The image shown before becomes a mere neighbour, and its decode no longer holds
				// back the others.
				job->shown = false;
				// The image shown before, decoded in full without the neighbours' limit, may be too large to hold.
				if (job->done && job->bitmap != NULL && PixelsOf(job->bitmap) > kNeighbourPixels)
					Drop(job);
			}
			job = next;
		}
		if (previous != NULL && previousRef != NULL && *previousRef == shown && ready == NULL
			&& previousStamp == now) {
			// The same image chosen again: nothing to decode.
			ready = previous;
		} else if (previous != NULL) {
			// Kept only if it is a neighbour with no job of its own and within the size limit. A
			// photo of 8000 x 6000 (48,000,000 pixels) is kept, a scan of 12,000 x 12,000
			// (144,000,000) is deleted.
			if (previousRef != NULL && wanted(*previousRef) && Find(*previousRef) == jobs.end()
				&& PixelsOf(previous) <= kNeighbourPixels) {
				Job kept;
				kept.ref = *previousRef;
				// Already done, so no worker picks it, and a step back gets the bitmap without a
				// decode.
				kept.done = true;
				kept.bitmap = previous;
				kept.stamp = previousStamp;
				jobs.push_back(kept);
			} else {
				delete previous;
			}
		}
		// Appended in the order given: Pick searches from the front, so the first neighbour is
		// decoded first.
		for (size_t i = 0; i < neighbours.size() && i < 2; i++) {
			if (neighbours[i] == shown || Find(neighbours[i]) != jobs.end())
				continue;
			Job job;
			job.ref = neighbours[i];
			jobs.push_back(job);
		}
	}
	changed.notify_all();
	return ready;
}

void ptvImageLoader::DecodeShown()
{
	{
		std::lock_guard<std::mutex> guard(lock);
		if (FindShown() != jobs.end())
			return;
		// A neighbour job under way for it has become the shown one in Show already.
		Job job;
		// shownRef comes from the last Show, which therefore has to be called before this.
		job.ref = shownRef;
		job.shown = true;
		jobs.push_front(job);
	}
	changed.notify_all();
}

void ptvImageLoader::ForgetShown()
{
	std::lock_guard<std::mutex> guard(lock);
	// If the decode is already running, Drop can only mark it, and the worker frees the result.
	JobIterator job = FindShown();
	if (job != jobs.end())
		Drop(job);
}

BBitmap* ptvImageLoader::TakeShown(bool wait, bool* failed)
{
	std::unique_lock<std::mutex> guard(lock);
	*failed = false;
	for (;;) {
		// Looked up again after each wait, since the lock was released meanwhile and the job may
		// have been erased.
		JobIterator job = FindShown();
		if (job == jobs.end()) {
			*failed = true;
			return NULL;
		}
		if (job->done) {
			BBitmap* bitmap = job->bitmap;
			job->bitmap = NULL;
			// Erased on failure too, so the next call finds no job and reports failure at once.
			jobs.erase(job);
			*failed = bitmap == NULL;
			return bitmap;
		}
		if (!wait)
			return NULL;
		// A job held back by SetPaused keeps the caller here until another thread unpauses.
		changed.wait(guard);
	}
}

void ptvImageLoader::ReleaseNeighbours()
{
	std::lock_guard<std::mutex> guard(lock);
	for (JobIterator job = jobs.begin(); job != jobs.end();) {
		JobIterator next = std::next(job);
		if (!job->dropped && !job->shown)
			Drop(job);
		job = next;
	}
}

void ptvImageLoader::ReleaseAll()
{
	std::lock_guard<std::mutex> guard(lock);
	for (JobIterator job = jobs.begin(); job != jobs.end();) {
		JobIterator next = std::next(job);
		if (!job->dropped)
			Drop(job);
		job = next;
	}
	// Wakes a waiting TakeShown, which then finds no shown job and reports failure.
	changed.notify_all();
}

void ptvImageLoader::SetPaused(bool pause)
{
	{
		std::lock_guard<std::mutex> guard(lock);
		// A decode already running is not interrupted.
		paused = pause;
	}
	changed.notify_all();
}

std::vector<entry_ref> ptvImageLoader::ReadyNeighbours() const
{
	std::lock_guard<std::mutex> guard(lock);
	std::vector<entry_ref> ready;
	// A failed decode is done as well but has no bitmap, so both are tested.
	for (const Job& job : jobs)
		if (!job.dropped && !job.shown && job.done && job.bitmap != NULL)
			ready.push_back(job.ref);
	return ready;
}

size_t ptvImageLoader::HeldBytes() const
{
	std::lock_guard<std::mutex> guard(lock);
	size_t bytes = 0;
	// This also counts a finished shown image that has not been taken yet.
	for (const Job& job : jobs)
		if (job.bitmap != NULL)
			bytes += size_t(job.bitmap->BitsLength());
	return bytes;
}

int32 ptvImageLoader::DecodesBegun() const
{
	std::lock_guard<std::mutex> guard(lock);
	return decodesBegun;
}

// The shown image first; neighbours only once it is decoded, so that they never slow it down.
ptvImageLoader::JobIterator ptvImageLoader::Pick()
{
	JobIterator shown = FindShown();
	// While the shown image is being decoded, an idle worker gets nothing and sleeps. Once it is
	// done, neighbours may go ahead even if the result has not been collected.
	if (shown != jobs.end() && !shown->done)
		return shown->running ? jobs.end() : shown;
	for (JobIterator job = jobs.begin(); job != jobs.end(); ++job)
		if (!job->dropped && !job->running && !job->done)
			return job;
	return jobs.end();
}

int32 ptvImageLoader::Worker(void* data)
{
	static_cast<ptvImageLoader*>(data)->Work();
	return 0;
}

void ptvImageLoader::Work()
{
	std::unique_lock<std::mutex> guard(lock);
	for (;;) {
		JobIterator job = jobs.end();
		// The test runs with the lock held and leaves its choice in job. The job is marked running
		// before the lock is released, so two workers cannot take the same one.
		changed.wait(guard, [&] {
			if (quitting)
				return true;
			job = paused ? jobs.end() : Pick();
			return job != jobs.end();
		});
		if (quitting)
			return;
		job->running = true;
		// Remembered apart from shown, which Show may change during the decode. If a limited
		// decode fails after its job became the shown one, the job is left undone and is picked
		// again, this time without a limit.
		job->limited = !job->shown;
		entry_ref ref = job->ref;
		decodesBegun++;
		bool limited = job->limited;
		// The iterator stays valid while unlocked: list iterators survive changes to other
		// elements, and a running job is not erased by other threads.
		guard.unlock();
		// Taken before the decode: a change while it runs makes the result count as out of date.
		Stamp stamp = StampOf(ref);
		BBitmap* bitmap = DecodeFull(ref, limited ? kNeighbourPixels : 0);
		guard.lock();
		job->stamp = stamp;
		job->running = false;
		bool announce = false;
		if (job->dropped) {
			delete bitmap;
			jobs.erase(job);
		} else if (bitmap == NULL && job->limited && job->shown) {
			// Shown while it was decoded ahead: refused as too large to hold ahead, wanted now in any case.
		} else if (!job->shown && bitmap != NULL && PixelsOf(bitmap) > kNeighbourPixels) {
			// Begun as the shown image, a neighbour by the time it ended: too large to hold ahead.
			delete bitmap;
			// Done without a bitmap: it is not tried again as a neighbour, and Show discards it
			// when the image is wanted.
			job->done = true;
		} else {
			job->bitmap = bitmap;
			job->done = true;
			// Also set when the decode failed, so that the view collects and removes the job.
			announce = job->shown;
		}
		// Copied under the lock because SetTarget may change it. The message goes out unlocked, so
		// a slow delivery holds up neither the other worker nor the view.
		BMessenger announceTo = target;
		changed.notify_all();
		if (announce) {
			guard.unlock();
			announceTo.SendMessage(kDecoded);
			guard.lock();
		}
	}
}
