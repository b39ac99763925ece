// A translator: turns data of the formats it reads into the formats it writes, for one group (bitmaps here).
// The kit's image translators live in the default roster; an application may add its own. Translators keep
// no per-call state, so any thread may call them at once. Reference-counted: the roster acquires the
// translators it holds and releases them when it goes.
#ifndef _TRANSLATOR_H
#define _TRANSLATOR_H

#include <TranslationDefs.h>

#include <atomic>

class BMessage;
class BPositionIO;
class BRect;
class BView;

class BTranslator {
public:
	BTranslator();

	BTranslator* Acquire();
	BTranslator* Release();
	int32 ReferenceCount();

	virtual const char* TranslatorName() const = 0;
	virtual const char* TranslatorInfo() const = 0;
	virtual int32 TranslatorVersion() const = 0;

	virtual const translation_format* InputFormats(int32* outCount) const = 0;
	virtual const translation_format* OutputFormats(int32* outCount) const = 0;

	// Whether the stream (from its current position) is something this translator reads; fills info.
	virtual status_t Identify(BPositionIO* source, const translation_format* format, BMessage* ioExtension,
		translator_info* outInfo, uint32 outType) = 0;
	virtual status_t Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
		uint32 outType, BPositionIO* destination) = 0;

	virtual status_t MakeConfigurationView(BMessage* ioExtension, BView** outView, BRect* outExtent);
	virtual status_t GetConfigurationMessage(BMessage* ioExtension);

protected:
	// Deleted by the last Release().
	virtual ~BTranslator();

private:
	BTranslator(const BTranslator&) = delete;
	BTranslator& operator=(const BTranslator&) = delete;

	std::atomic<int32> fReferences;
};

#endif
