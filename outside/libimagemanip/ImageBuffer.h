// A whole-image scratch buffer. Huge pages, where the system allows them, spare most of the cost of touching
// fresh memory for the first time, which is a good part of a pass over a large photo.
#ifndef IMAGE_MANIP_IMAGE_BUFFER_H
#define IMAGE_MANIP_IMAGE_BUFFER_H

#include <SupportDefs.h>

#include <stdlib.h>
#include <sys/mman.h>

#include <memory>

struct ImageBufferFree {
	void operator()(uint8* buffer) const { free(buffer); }
};
typedef std::unique_ptr<uint8, ImageBufferFree> ImageBuffer;

inline ImageBuffer NewImageBuffer(size_t bytes)
{
	const size_t kHuge = 2 << 20;
	size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
	uint8* buffer = static_cast<uint8*>(aligned_alloc(kHuge, rounded));
	if (buffer != NULL)
		madvise(buffer, rounded, MADV_HUGEPAGE);
	return ImageBuffer(buffer);
}

#endif
