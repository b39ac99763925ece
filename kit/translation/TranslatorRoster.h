// The set of translators an application uses. Default() is the process-wide roster holding the kit's image
// translators: JPEG, PNG, GIF, BMP, TIFF, WebP, TGA, PPM/PGM/PBM, ICO, and the bitmap stream format itself
// (docs/translation.md). Its list does not change after creation, so any thread may use it without a lock;
// a roster an application fills itself is guarded by its own lock.
#ifndef _TRANSLATOR_ROSTER_H
#define _TRANSLATOR_ROSTER_H

#include <TranslationDefs.h>

#include <mutex>
#include <vector>

class BMessage;
class BPositionIO;
class BTranslator;

class BTranslatorRoster {
public:
	BTranslatorRoster();
	virtual ~BTranslatorRoster();

	static BTranslatorRoster* Default();
	static const char* Version(int32* outCurrentVersion, int32* outMinimumVersion,
		int32 appVersion = B_TRANSLATION_CURRENT_VERSION);

	status_t InitCheck() const { return B_OK; }

	// The kit's translators are built in; there are no translator add-ons to load. Adds the built-in set.
	status_t AddTranslators(const char* loadPath = NULL);
	// Acquires the translator; its id is its position in the roster, from 1.
	status_t AddTranslator(BTranslator* translator);

	// The best translator for the stream (highest quality × capability); B_NO_TRANSLATOR when none reads it.
	virtual status_t Identify(BPositionIO* source, BMessage* ioExtension, translator_info* outInfo,
		uint32 hintType = 0, const char* hintMIME = NULL, uint32 wantType = 0);
	// Every translator that reads the stream; the caller deletes *outInfo with delete[].
	virtual status_t GetTranslators(BPositionIO* source, BMessage* ioExtension, translator_info** outInfo,
		int32* outCount, uint32 hintType = 0, const char* hintMIME = NULL, uint32 wantType = 0);
	// The caller deletes *outList with delete[].
	virtual status_t GetAllTranslators(translator_id** outList, int32* outCount);

	virtual status_t GetTranslatorInfo(translator_id translator, const char** outName, const char** outInfo,
		int32* outVersion);
	virtual status_t GetInputFormats(translator_id translator, const translation_format** outFormats,
		int32* outCount);
	virtual status_t GetOutputFormats(translator_id translator, const translation_format** outFormats,
		int32* outCount);

	// With info NULL, identifies the source first.
	virtual status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
		BPositionIO* destination, uint32 wantOutType, uint32 hintType = 0, const char* hintMIME = NULL);
	virtual status_t Translate(translator_id translator, BPositionIO* source, BMessage* ioExtension,
		BPositionIO* destination, uint32 wantOutType);

private:
	BTranslatorRoster(const BTranslatorRoster&) = delete;
	BTranslatorRoster& operator=(const BTranslatorRoster&) = delete;

	BTranslator* _Find(translator_id id) const;
	std::vector<BTranslator*> _Snapshot() const;

	mutable std::mutex fLock; // guards fTranslators
	std::vector<BTranslator*> fTranslators;
};

#endif
