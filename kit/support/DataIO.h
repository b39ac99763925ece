// Byte streams: BDataIO reads and writes, BPositionIO adds a position; BMemoryIO wraps a caller's buffer and
// BMallocIO owns a growing one. A BFile is a BPositionIO too (storage kit).
#ifndef _DATA_IO_H
#define _DATA_IO_H

#include <SupportDefs.h>

#include <stdio.h>

// Splits byte streams into sequential and positioned access: code that takes a BDataIO can read,
// write and flush, while BPositionIO leaves ReadAt, WriteAt, Seek and Position pure virtual for a
// concrete stream to supply. BMemoryIO and BMallocIO supply those four but override neither Read
// nor Write, so both share the pair declared in BPositionIO. The copy operations deleted here make
// the derived streams non-copyable too.
class BDataIO {
public:
	BDataIO();
	virtual ~BDataIO();

	virtual ssize_t Read(void* buffer, size_t size);
	virtual ssize_t Write(const void* buffer, size_t size);
	virtual status_t Flush();

	// Loop until everything is read or written, or fail (B_PARTIAL_READ is not distinguished).
	status_t ReadExactly(void* buffer, size_t size, size_t* bytesRead = NULL);
	status_t WriteExactly(const void* buffer, size_t size, size_t* bytesWritten = NULL);

private:
	BDataIO(const BDataIO&) = delete;
	BDataIO& operator=(const BDataIO&) = delete;
};

class BPositionIO : public BDataIO {
public:
	BPositionIO();
	virtual ~BPositionIO();

	virtual ssize_t Read(void* buffer, size_t size);
	virtual ssize_t Write(const void* buffer, size_t size);

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

	virtual off_t Seek(off_t position, uint32 seekMode) = 0;
	virtual off_t Position() const = 0;

	// Not pure, unlike the four above: a stream that leaves it out still compiles and gets this
	// base version.
	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;
};

class BMemoryIO : public BPositionIO {
public:
	BMemoryIO(void* data, size_t length);
	BMemoryIO(const void* data, size_t length);
	virtual ~BMemoryIO();

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);
	virtual off_t Seek(off_t position, uint32 seekMode);
	virtual off_t Position() const;
	virtual status_t SetSize(off_t size);

private:
	bool fReadOnly;
	char* fBuffer;
	size_t fLength;
	size_t fBufferSize;
	size_t fPosition;
};

class BMallocIO : public BPositionIO {
public:
	BMallocIO();
	virtual ~BMallocIO();

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);
	virtual off_t Seek(off_t position, uint32 seekMode);
	virtual off_t Position() const;
	virtual status_t SetSize(off_t size);

	void SetBlockSize(size_t blockSize);
	// Hands out the stream's own pointer, not a copy: the caller must not free it, and should
	// fetch it again after a write or SetSize, since growing may move the block.
	const void* Buffer() const { return fData; }
	// Counts content, not the allocation, which fMallocSize tracks separately.
	size_t BufferLength() const { return fLength; }

private:
	size_t fBlockSize;
	size_t fMallocSize;
	size_t fLength;
	char* fData;
	off_t fPosition;
};

#endif
