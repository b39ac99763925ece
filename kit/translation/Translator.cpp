/*
 * Counts the references to a translator, which deletes itself with the last one, and by default
 * offers no configuration.
 */
#include <Translator.h>

BTranslator::BTranslator() : fReferences(1) {}

BTranslator::~BTranslator() {}

BTranslator* BTranslator::Acquire()
{
	fReferences.fetch_add(1, std::memory_order_relaxed);
	return this;
}

BTranslator* BTranslator::Release()
{
	// fetch_sub returns the count before the subtraction, so 1 means the last reference is gone.
	if (fReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		delete this;
		return nullptr;
	}
	return this;
}

int32 BTranslator::ReferenceCount()
{
	return fReferences.load(std::memory_order_relaxed);
}

status_t BTranslator::MakeConfigurationView(BMessage*, BView**, BRect*)
{
	return B_NOT_SUPPORTED;
}

status_t BTranslator::GetConfigurationMessage(BMessage*)
{
	return B_NOT_SUPPORTED;
}
