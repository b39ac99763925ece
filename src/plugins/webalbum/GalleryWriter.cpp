#include "GalleryWriter.h"

#include "BitmapUtil.h"
#include "GalleryPage.h"

#include <AtomicFile.h>
#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>
#include <Entry.h>
#include <Message.h>
#include <OS.h>
#include <Path.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Thumbnails fit (0, 0, 100, 100): 101 pixels on the longer side. Decoding at a reduced scale whose longer
// side keeps at least twice that loses nothing the reduction would keep, and spares most of a large photo's
// decoding.
const BRect kThumbnailTarget(0, 0, 100, 100);
const int32 kMinimumDecodedSide = 202;

struct JpegWriter {
	translator_id translator = 0;
	uint32 type = 0;
	bool found = false;
};

JpegWriter
FindJpegWriter(BTranslatorRoster* roster)
{
	JpegWriter writer;
	translator_id* translators = NULL;
	int32 count = 0;
	if (roster == NULL || roster->GetAllTranslators(&translators, &count) != B_OK)
		return writer;
	for (int32 t = 0; t < count && !writer.found; t++) {
		const translation_format* formats = NULL;
		int32 formatCount = 0;
		if (roster->GetOutputFormats(translators[t], &formats, &formatCount) != B_OK)
			continue;
		for (int32 f = 0; f < formatCount; f++) {
			if (strcmp(formats[f].MIME, "image/jpeg") == 0) {
				writer.translator = translators[t];
				writer.type = formats[f].type;
				writer.found = true;
				break;
			}
		}
	}
	delete[] translators;
	return writer;
}

std::string
PathOf(const entry_ref& ref)
{
	BEntry entry(&ref, false);
	BPath path;
	if (entry.GetPath(&path) != B_OK || path.Path() == NULL)
		return std::string();
	return path.Path();
}

// One image's thumbnail as JPEG bytes; nothing when it cannot be decoded, scaled or encoded.
std::optional<std::string>
MakeThumbnail(const std::string& path, BTranslatorRoster* roster, const JpegWriter& writer)
{
	if (path.empty())
		return std::nullopt;
	BMessage extension;
	extension.AddInt32(B_TRANSLATOR_EXT_MINIMUM_SIDE, kMinimumDecodedSide);
	BBitmap* image = BTranslationUtils::GetBitmap(path.c_str(), NULL, &extension);
	if (image == NULL)
		return std::nullopt;
	// The thumbnail's shape comes from the whole image, whatever size the decoder delivered.
	BRect full = image->Bounds();
	int32 width, height;
	if (extension.FindInt32(B_TRANSLATOR_EXT_FULL_WIDTH, &width) == B_OK
		&& extension.FindInt32(B_TRANSLATOR_EXT_FULL_HEIGHT, &height) == B_OK && width > 0 && height > 0)
		full = BRect(0, 0, width - 1, height - 1);
	BBitmap* thumbnail = ConvertBitmap(image, KeepAspect(full, kThumbnailTarget), B_RGBA32, false);
	delete image;
	if (thumbnail == NULL)
		return std::nullopt;

	BBitmapStream stream(thumbnail);
	BMallocIO jpeg;
	status_t status = roster->Translate(writer.translator, &stream, NULL, &jpeg, writer.type);
	BBitmap* detached = NULL;
	stream.DetachBitmap(&detached);
	delete detached;
	if (status != B_OK || jpeg.BufferLength() == 0)
		return std::nullopt;
	return std::string(static_cast<const char*>(jpeg.Buffer()), jpeg.BufferLength());
}

// The thumbnails of one run, made ahead of the writer by a few threads.
class ThumbnailQueue {
public:
	ThumbnailQueue(std::vector<std::string> paths, BTranslatorRoster* roster, const JpegWriter& writer,
		int32 threads)
		:
		fPaths(std::move(paths)),
		fResults(fPaths.size()),
		fReady(fPaths.size(), false),
		fRoster(roster),
		fWriter(writer),
		fAhead(std::max<size_t>(4, size_t(threads) * 3))
	{
		for (int32 i = 0; i < threads; i++) {
			thread_id id = spawn_thread(&ThumbnailQueue::Work, "webalbum thumbnails", B_NORMAL_PRIORITY, this);
			if (id >= 0 && resume_thread(id) == B_OK)
				fThreads.push_back(id);
		}
	}

	~ThumbnailQueue()
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fStopping = true;
		}
		fChanged.notify_all();
		for (thread_id id : fThreads) {
			status_t result;
			wait_for_thread(id, &result);
		}
	}

	// Waits up to timeout for image i; true once it is done (made or failed).
	bool Wait(size_t i, std::chrono::milliseconds timeout)
	{
		std::unique_lock<std::mutex> guard(fLock);
		if (fThreads.empty() && !fReady[i]) {
			// No thread could be started: the caller's thread does the work.
			guard.unlock();
			std::optional<std::string> made = MakeThumbnail(fPaths[i], fRoster, fWriter);
			guard.lock();
			fResults[i] = std::move(made);
			fReady[i] = true;
		}
		return fChanged.wait_for(guard, timeout, [&] { return bool(fReady[i]); });
	}

	// Hands image i over once it is done, and lets the threads move on.
	std::optional<std::string> Take(size_t i)
	{
		std::optional<std::string> result;
		{
			std::lock_guard<std::mutex> guard(fLock);
			result = std::move(fResults[i]);
			fResults[i].reset();
			fTaken = i + 1;
		}
		fChanged.notify_all();
		return result;
	}

	const std::string& PathAt(size_t i) const { return fPaths[i]; }

private:
	static int32 Work(void* data)
	{
		static_cast<ThumbnailQueue*>(data)->Run();
		return B_OK;
	}

	void Run()
	{
		while (true) {
			size_t i;
			{
				std::unique_lock<std::mutex> guard(fLock);
				// Never far ahead of the writer, so that a long list holds only a few finished thumbnails.
				fChanged.wait(guard, [&] { return fStopping || fNext >= fPaths.size() || fNext < fTaken + fAhead; });
				if (fStopping || fNext >= fPaths.size())
					return;
				i = fNext++;
			}
			std::optional<std::string> made = MakeThumbnail(fPaths[i], fRoster, fWriter);
			{
				std::lock_guard<std::mutex> guard(fLock);
				fResults[i] = std::move(made);
				fReady[i] = true;
			}
			fChanged.notify_all();
		}
	}

	const std::vector<std::string> fPaths;
	std::mutex fLock;  // guards everything below
	std::condition_variable fChanged;
	std::vector<std::optional<std::string>> fResults;
	std::vector<bool> fReady;
	size_t fNext = 0;
	size_t fTaken = 0;
	bool fStopping = false;
	BTranslatorRoster* fRoster;
	JpegWriter fWriter;
	size_t fAhead;
	std::vector<thread_id> fThreads;
};

}	// namespace

GalleryWriter::GalleryWriter(BTranslatorRoster* roster)
	:
	fRoster(roster)
{
}

int32
GalleryWriter::ThreadCount(int32 images)
{
	// Decoding takes a core each; more than a handful gains little and costs memory for large images.
	int32 cores = int32(std::thread::hardware_concurrency());
	return std::max<int32>(1, std::min<int32>({cores > 0 ? cores : 1, 8, images}));
}

GalleryResult
GalleryWriter::Write(BMessage* list, const char* path, const Progress& progress, const std::atomic<bool>* stop)
{
	GalleryResult result;
	BAtomicFile page(path);
	result.status = page.InitCheck();
	if (result.status != B_OK)
		return result;
	result.opened = true;

	std::string text = std::string(GalleryPage::kHead) + GalleryPage::kTableOpening;
	BPath thumbnailFolder;
	{
		BEntry pageEntry(path, false);
		BEntry folder;
		if (pageEntry.GetParent(&folder) == B_OK)
			folder.GetPath(&thumbnailFolder);
	}

	JpegWriter writer = FindJpegWriter(fRoster);
	result.jpegWriter = writer.found;
	std::vector<std::string> paths;
	entry_ref ref;
	for (int32 i = 0; list != NULL && list->FindRef("refs", i, &ref) == B_OK; i++)
		paths.push_back(PathOf(ref));
	int32 total = int32(paths.size());

	if (writer.found && thumbnailFolder.Path() != NULL && total > 0) {
		ThumbnailQueue queue(paths, fRoster, writer, ThreadCount(total));
		for (int32 i = 0; i < total; i++) {
			while (!queue.Wait(size_t(i), std::chrono::milliseconds(50))) {
				if (stop != NULL && stop->load()) {
					result.status = B_CANCELED;
					return result;
				}
				if (progress)
					progress(i, total);
			}
			std::optional<std::string> jpeg = queue.Take(size_t(i));
			if (jpeg) {
				char name[32];
				snprintf(name, sizeof(name), "/tb%d.jpg", int(result.cells));
				std::string thumbnailPath = std::string(thumbnailFolder.Path()) + name;
				if (write_file_atomically(thumbnailPath.c_str(), jpeg->data(), jpeg->size()) == B_OK) {
					if (result.cells % GalleryPage::kCellsPerRow == 0) {
						if (result.cells > 0)
							text += GalleryPage::kRowEnd;
						text += GalleryPage::kRowStart;
					}
					text += GalleryPage::Cell(queue.PathAt(size_t(i)), thumbnailPath);
					result.cells++;
				}
			}
			if (stop != NULL && stop->load()) {
				result.status = B_CANCELED;
				return result;
			}
			if (progress)
				progress(i + 1, total);
		}
	}
	if (result.cells > 0)
		text += GalleryPage::kRowEnd;
	text += GalleryPage::kTableEnd;
	text += GalleryPage::kDocumentEnd;

	result.status = page.WriteExactly(text.data(), text.size());
	if (result.status == B_OK)
		result.status = page.Commit();
	return result;
}
