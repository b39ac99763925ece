// A read-only BPositionIO over a file descriptor, for decoding files without the storage kit's BFile (the
// translation kit needs nothing of a node but its bytes).
#ifndef _TRANSLATION_PRIVATE_FILE_SOURCE_H
#define _TRANSLATION_PRIVATE_FILE_SOURCE_H

#include <DataIO.h>

namespace BPrivate {

class FileSource : public BPositionIO {
public:
	explicit FileSource(const char* path);
	~FileSource() override;

	status_t InitCheck() const { return fStatus; }

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t GetSize(off_t* size) const override;

private:
	int fFD;
	status_t fStatus;
	off_t fPosition;
};

} // namespace BPrivate

#endif
