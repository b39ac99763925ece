// Decodes images for the viewer on background threads ("ViewerDecoder"): the full image behind a reduced first
// frame, and the next and previous images of the folder ahead of a step, so that a step finds its image decoded.
//
// Memory is bounded: besides the shown image, at most two neighbours are held or queued, each of at most
// kNeighbourPixels pixels (a larger one is left to be decoded when it is shown); everything else is dropped,
// and a decode under way for a dropped image frees its result when it ends. The viewer's picture view owns
// one; its methods are called under the window's lock, and its threads take no window lock: they only post
// kDecoded to the target, so the view may wait for a decode while holding its window.
#ifndef PTV_IMAGE_LOADER_H
#define PTV_IMAGE_LOADER_H

#include <Entry.h>
#include <Messenger.h>
#include <OS.h>

#include <condition_variable>
#include <list>
#include <mutex>
#include <vector>

class BBitmap;

class ptvImageLoader {
public:
	enum { kDecoded = 'pvDc' };
	// 64 megapixels (256 MB of pixels): a camera's largest photos are decoded ahead, a 12,000 x 12,000 scan
	// (576 MB) is not.
	static const uint64 kNeighbourPixels = 64 * 1024 * 1024;
	static const int32 kThreads = 2;

	// What a file was when it was decoded: an image decoded ahead is used only if its file has not changed since.
	struct Stamp {
		int64 modified = -1;
		int64 size = -1;
		int64 node = -1;
		bool operator==(const Stamp& other) const
		{
			return modified == other.modified && size == other.size && node == other.node;
		}
	};
	static Stamp StampOf(const entry_ref& ref);

	ptvImageLoader();
	// Waits for the decodes under way, then frees everything.
	~ptvImageLoader();

	// Where kDecoded goes once the shown image's full decode has ended.
	void SetTarget(const BMessenger& target);

	// The image about to be shown, and its neighbours (at most two, the likelier step first). Every other
	// image held or queued is dropped. previous (may be NULL), the full image that was shown until now and is
	// as its file was at previousStamp, is kept if it is one of the neighbours and deleted otherwise. Returns
	// the shown image's full bitmap if it was decoded ahead from the file as it is now (the caller owns it),
	// else NULL.
	BBitmap* Show(const entry_ref& shown, const std::vector<entry_ref>& neighbours, const entry_ref* previousRef,
		BBitmap* previous, const Stamp& previousStamp);
	// Starts the full decode of the shown image (if none is under way): its first frame was reduced.
	void DecodeShown();
	// The shown image needs no further decode.
	void ForgetShown();
	// The shown image's full decode: NULL while it runs (unless wait) and when it failed (*failed set then).
	BBitmap* TakeShown(bool wait, bool* failed);
	// Drops the neighbours (the folder changed), or everything (the viewer hid).
	void ReleaseNeighbours();
	void ReleaseAll();
	// Holds back every decode not yet begun, until unpaused (to see a reduced frame stay, or to keep cores free).
	void SetPaused(bool paused);

	// What is held ready: the neighbours' refs, their bytes, and how many decodes have begun so far.
	std::vector<entry_ref> ReadyNeighbours() const;
	size_t HeldBytes() const;
	int32 DecodesBegun() const;

private:
	struct Job {
		entry_ref ref;
		bool shown = false;
		bool running = false;
		bool done = false;
		bool dropped = false;
		// The decode ran under the neighbours' pixel limit: a failure may mean only "too large to hold ahead".
		bool limited = false;
		BBitmap* bitmap = NULL;
		Stamp stamp;
	};
	typedef std::list<Job>::iterator JobIterator;

	static int32 Worker(void* data);
	void Work();
	JobIterator Pick();
	JobIterator Find(const entry_ref& ref);
	JobIterator FindShown();
	// Drops a job: freed now, or by its thread once its decode ends.
	void Drop(JobIterator job);
	void StartThreads();

	mutable std::mutex lock;
	std::condition_variable changed;
	std::list<Job> jobs;
	BMessenger target;
	entry_ref shownRef;
	thread_id threads[kThreads];
	bool started;
	bool quitting;
	bool paused;
	int32 decodesBegun;
};

#endif
