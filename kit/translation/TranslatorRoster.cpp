/*
 * Keeps an ordered list of reference-counted translators and picks the one to run on a stream.
 * Detection goes from Translate() through Identify() to GetTranslators(), which asks each
 * translator that can write the wanted type and rewinds the stream after each attempt. Identify()
 * keeps the highest score, and Translate() turns the winner's id back into a pointer. Ids are list
 * positions counted from 1 and entries are only appended, so an id stays valid for the roster's
 * life. The lock covers the list, not the calls into translators.
 */
#include <TranslatorRoster.h>

#include <DataIO.h>
#include <Translator.h>
#include <TranslatorFormats.h>

#include "translation/private/ImageTranslators.h"

#include <string.h>

namespace {

// Whether a translator writes wantType (0 = anything).
bool writes(BTranslator* translator, uint32 wantType)
{
	if (wantType == 0)
		return true;
	// Starts at zero, so a translator that leaves the count alone counts as writing nothing.
	int32 count = 0;
	const translation_format* formats = translator->OutputFormats(&count);
	for (int32 i = 0; i < count; i++)
		if (formats[i].type == wantType)
			return true;
	return false;
}

} // namespace

BTranslatorRoster::BTranslatorRoster() {}

BTranslatorRoster::~BTranslatorRoster()
{
	// Gives back the reference AddTranslator() took for each entry; one listed twice was acquired
	// twice.
	for (BTranslator* translator : fTranslators)
		translator->Release();
}

BTranslatorRoster* BTranslatorRoster::Default()
{
	// Built once, on first use, and never destroyed: translators may still be in use on other threads while
	// the process exits.
	static BTranslatorRoster* sDefault = [] {
		BTranslatorRoster* roster = new BTranslatorRoster();
		roster->AddTranslators();
		return roster;
	}();
	return sDefault;
}

const char* BTranslatorRoster::Version(int32* outCurrentVersion, int32* outMinimumVersion, int32)
{
	if (outCurrentVersion != nullptr)
		*outCurrentVersion = B_TRANSLATION_CURRENT_VERSION;
	if (outMinimumVersion != nullptr)
		*outMinimumVersion = B_TRANSLATION_MIN_VERSION;
	return "Pictavo Translation Kit 2.0";
}

// The path is ignored, and the set is appended without checking for entries already there.
status_t BTranslatorRoster::AddTranslators(const char*)
{
	for (BTranslator* translator : BPrivate::make_builtin_translators()) {
		AddTranslator(translator);
		// AddTranslator() has taken the roster's own reference, so the one that came with the new
		// translator is dropped here.
		translator->Release();
	}
	return B_OK;
}

status_t BTranslatorRoster::AddTranslator(BTranslator* translator)
{
	if (translator == nullptr)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(fLock);
	fTranslators.push_back(translator->Acquire());
	return B_OK;
}

// Id 1 maps to index 0; 0 or an id past the end gives null. No reference is taken for the caller:
// the pointer holds because the roster keeps its own until it is destroyed.
BTranslator* BTranslatorRoster::_Find(translator_id id) const
{
	std::lock_guard<std::mutex> lock(fLock);
	if (id < 1 || id > fTranslators.size())
		return nullptr;
	return fTranslators[id - 1];
}

// Copies the list so that the lock is free while translators read the stream. One added meanwhile
// is missed by that pass, but positions in the copy still match the ids.
std::vector<BTranslator*> BTranslatorRoster::_Snapshot() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fTranslators;
}

status_t BTranslatorRoster::GetTranslators(BPositionIO* source, BMessage* ioExtension, translator_info** outInfo,
	int32* outCount, uint32 hintType, const char* hintMIME, uint32 wantType)
{
	if (source == nullptr || outInfo == nullptr || outCount == nullptr)
		return B_BAD_VALUE;
	std::vector<translator_info> found;
	std::vector<BTranslator*> translators = _Snapshot();
	// The image need not begin at offset 0, so each attempt returns to the position found on
	// entry.
	off_t start = source->Position();
	for (size_t i = 0; i < translators.size(); i++) {
		if (!writes(translators[i], wantType))
			continue;
		translator_info info = {};
		status_t status = translators[i]->Identify(source, nullptr, ioExtension, &info, wantType);
		// Rewinds after success and failure alike, so that the next translator, and later the
		// caller, starts at the same byte.
		source->Seek(start, SEEK_SET);
		if (status != B_OK)
			continue;
		info.translator = translator_id(i + 1);
		// A hint that matches what was found breaks ties in its favour.
		if ((hintType != 0 && info.type == hintType) || (hintMIME != nullptr && strcmp(info.MIME, hintMIME) == 0))
			info.quality = info.quality * 1.1f;
		found.push_back(info);
	}
	*outCount = int32(found.size());
	*outInfo = nullptr;
	// The caller then holds a count of 0 and a null array, with nothing to delete.
	if (found.empty())
		return B_NO_TRANSLATOR;
	*outInfo = new translator_info[found.size()];
	for (size_t i = 0; i < found.size(); i++)
		(*outInfo)[i] = found[i];
	return B_OK;
}

status_t BTranslatorRoster::Identify(BPositionIO* source, BMessage* ioExtension, translator_info* outInfo,
	uint32 hintType, const char* hintMIME, uint32 wantType)
{
	if (source == nullptr || outInfo == nullptr)
		return B_BAD_VALUE;
	translator_info* infos = nullptr;
	int32 count = 0;
	status_t status = GetTranslators(source, ioExtension, &infos, &count, hintType, hintMIME, wantType);
	if (status != B_OK)
		return status;
	int32 best = 0;
	// The strict comparison lets the earlier entry win a tie. At equal capability, a quality of
	// 0.5 raised by a matching hint to 0.55 beats 0.52.
	for (int32 i = 1; i < count; i++) {
		if (infos[i].quality * infos[i].capability > infos[best].quality * infos[best].capability)
			best = i;
	}
	*outInfo = infos[best];
	delete[] infos;
	return B_OK;
}

// An empty roster still gives B_OK and an array to delete, with a count of 0.
status_t BTranslatorRoster::GetAllTranslators(translator_id** outList, int32* outCount)
{
	if (outList == nullptr || outCount == nullptr)
		return B_BAD_VALUE;
	std::vector<BTranslator*> translators = _Snapshot();
	*outCount = int32(translators.size());
	*outList = new translator_id[translators.size() > 0 ? translators.size() : 1];
	for (size_t i = 0; i < translators.size(); i++)
		(*outList)[i] = translator_id(i + 1);
	return B_OK;
}

status_t BTranslatorRoster::GetTranslatorInfo(translator_id id, const char** outName, const char** outInfo,
	int32* outVersion)
{
	BTranslator* translator = _Find(id);
	if (translator == nullptr)
		return B_NO_TRANSLATOR;
	if (outName != nullptr)
		*outName = translator->TranslatorName();
	if (outInfo != nullptr)
		*outInfo = translator->TranslatorInfo();
	if (outVersion != nullptr)
		*outVersion = translator->TranslatorVersion();
	return B_OK;
}

status_t BTranslatorRoster::GetInputFormats(translator_id id, const translation_format** outFormats,
	int32* outCount)
{
	if (outFormats == nullptr || outCount == nullptr)
		return B_BAD_VALUE;
	BTranslator* translator = _Find(id);
	if (translator == nullptr)
		return B_NO_TRANSLATOR;
	*outFormats = translator->InputFormats(outCount);
	return B_OK;
}

status_t BTranslatorRoster::GetOutputFormats(translator_id id, const translation_format** outFormats,
	int32* outCount)
{
	if (outFormats == nullptr || outCount == nullptr)
		return B_BAD_VALUE;
	BTranslator* translator = _Find(id);
	if (translator == nullptr)
		return B_NO_TRANSLATOR;
	*outFormats = translator->OutputFormats(outCount);
	return B_OK;
}

// With info given, the hints go unused and the stream must already stand where the image begins.
status_t BTranslatorRoster::Translate(BPositionIO* source, const translator_info* info, BMessage* ioExtension,
	BPositionIO* destination, uint32 wantOutType, uint32 hintType, const char* hintMIME)
{
	if (source == nullptr || destination == nullptr)
		return B_BAD_VALUE;
	// Lives in this frame because info may point to it until the translator returns.
	translator_info identified;
	if (info == nullptr) {
		status_t status = Identify(source, ioExtension, &identified, hintType, hintMIME, wantOutType);
		if (status != B_OK)
			return status;
		info = &identified;
	}
	BTranslator* translator = _Find(info->translator);
	if (translator == nullptr)
		return B_NO_TRANSLATOR;
	return translator->Translate(source, info, ioExtension, wantOutType, destination);
}

status_t BTranslatorRoster::Translate(translator_id id, BPositionIO* source, BMessage* ioExtension,
	BPositionIO* destination, uint32 wantOutType)
{
	if (source == nullptr || destination == nullptr)
		return B_BAD_VALUE;
	BTranslator* translator = _Find(id);
	if (translator == nullptr)
		return B_NO_TRANSLATOR;
	translator_info info = {};
	off_t start = source->Position();
	status_t status = translator->Identify(source, nullptr, ioExtension, &info, wantOutType);
	// Translate() must read from the same byte as Identify() did.
	source->Seek(start, SEEK_SET);
	if (status != B_OK)
		return status;
	info.translator = id;
	return translator->Translate(source, &info, ioExtension, wantOutType, destination);
}
