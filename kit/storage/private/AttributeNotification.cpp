/*
 * Hands attribute changes to at most one registered listener, called on the notifying thread; an
 * atomic pointer lets it be set from another thread.
 */
#include "NodeMonitorPrivate.h"

#include <atomic>

namespace BPrivate::Storage {

namespace {

std::atomic<AttributeChangeListener> sListener{nullptr};

} // namespace

void NotifyAttributeChanged(dev_t device, ino_t node, const char* name)
{
	// Loaded once, so the pointer tested is the one called.
	AttributeChangeListener listener = sListener.load(std::memory_order_acquire);
	if (listener != nullptr)
		listener(device, node, name);
}

void SetAttributeChangeListener(AttributeChangeListener listener)
{
	sListener.store(listener, std::memory_order_release);
}

} // namespace BPrivate::Storage
