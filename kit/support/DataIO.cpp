/*
 * Provides byte streams in layers: a base whose Read and Write are unsupported until overridden, a
 * positioned stream that builds both on ReadAt, WriteAt and Seek, and two streams over memory. A
 * sequential call takes the current position, does the positioned transfer there, then seeks past
 * the bytes moved; the memory streams' own ReadAt and WriteAt leave the position alone. Errors
 * travel as negative status codes in place of the byte count, and zero means no progress.
 * BMemoryIO works within a caller's fixed buffer, while BMallocIO owns a block that grows on
 * demand.
 */
#include <DataIO.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>

BDataIO::BDataIO() {}
BDataIO::~BDataIO() {}

ssize_t BDataIO::Read(void*, size_t)
{
	return B_NOT_SUPPORTED;
}

ssize_t BDataIO::Write(const void*, size_t)
{
	return B_NOT_SUPPORTED;
}

status_t BDataIO::Flush()
{
	return B_OK;
}

// Loops because one Read may return less than asked. If 10 bytes are wanted and the stream gives 6
// and then 0, bytesRead becomes 6 and the result is B_BAD_DATA; a negative Read result is passed
// on unchanged.
status_t BDataIO::ReadExactly(void* buffer, size_t size, size_t* bytesRead)
{
	char* out = static_cast<char*>(buffer);
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t read = Read(out + done, size - done);
		if (read < 0) {
			status = static_cast<status_t>(read);
			break;
		}
		if (read == 0) {
			status = B_BAD_DATA;
			break;
		}
		done += static_cast<size_t>(read);
	}
	if (bytesRead != nullptr)
		*bytesRead = done;
	return status;
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size, size_t* bytesWritten)
{
	const char* in = static_cast<const char*>(buffer);
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t written = Write(in + done, size - done);
		if (written < 0) {
			status = static_cast<status_t>(written);
			break;
		}
		// Without this exit, a full BMemoryIO, whose Write returns 0, would keep the loop running
		// forever.
		if (written == 0) {
			status = B_IO_ERROR;
			break;
		}
		done += static_cast<size_t>(written);
	}
	if (bytesWritten != nullptr)
		*bytesWritten = done;
	return status;
}

BPositionIO::BPositionIO() {}
BPositionIO::~BPositionIO() {}

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t read = ReadAt(position, buffer, size);
	// The position moves only after progress, so an error or the end of the data leaves it where
	// it was.
	if (read > 0)
		Seek(position + read, SEEK_SET);
	return read;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t written = WriteAt(position, buffer, size);
	if (written > 0)
		Seek(position + written, SEEK_SET);
	return written;
}

status_t BPositionIO::SetSize(off_t)
{
	return B_ERROR;
}

status_t BPositionIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	// Seeking is not const on the platform either; restore the position afterwards.
	BPositionIO* self = const_cast<BPositionIO*>(this);
	off_t position = Position();
	off_t end = self->Seek(0, SEEK_END);
	// Goes back before the result is checked, so a failed seek to the end passes through here too.
	self->Seek(position, SEEK_SET);
	if (end < 0)
		return static_cast<status_t>(end);
	*size = end;
	return B_OK;
}

BMemoryIO::BMemoryIO(void* data, size_t length)
	: fReadOnly(false), fBuffer(static_cast<char*>(data)), fLength(length), fBufferSize(length), fPosition(0)
{
}

// The const_cast only lets both constructors share one field; fReadOnly makes WriteAt and SetSize
// refuse before they change anything.
BMemoryIO::BMemoryIO(const void* data, size_t length)
	: fReadOnly(true), fBuffer(const_cast<char*>(static_cast<const char*>(data))), fLength(length),
	  fBufferSize(length), fPosition(0)
{
}

BMemoryIO::~BMemoryIO() {}

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	if (static_cast<size_t>(position) >= fLength)
		return 0;
	size_t count = std::min(size, fLength - static_cast<size_t>(position));
	memcpy(buffer, fBuffer + position, count);
	return static_cast<ssize_t>(count);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	if (static_cast<size_t>(position) >= fBufferSize)
		return 0;
	// Cuts a write at the end of the buffer: with 10 bytes, writing 5 at position 8 stores 2 and
	// returns 2.
	size_t count = std::min(size, fBufferSize - static_cast<size_t>(position));
	memcpy(fBuffer + position, buffer, count);
	// Overwriting bytes inside the data must not shorten it, hence the maximum.
	fLength = std::max(fLength, static_cast<size_t>(position) + count);
	return static_cast<ssize_t>(count);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	off_t base = seekMode == SEEK_CUR ? static_cast<off_t>(fPosition)
		: seekMode == SEEK_END ? static_cast<off_t>(fLength) : 0;
	if (base + position < 0)
		return B_BAD_VALUE;
	fPosition = static_cast<size_t>(base + position);
	return static_cast<off_t>(fPosition);
}

off_t BMemoryIO::Position() const
{
	return static_cast<off_t>(fPosition);
}

status_t BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (size < 0 || static_cast<size_t>(size) > fBufferSize)
		return B_ERROR;
	fLength = static_cast<size_t>(size);
	return B_OK;
}

BMallocIO::BMallocIO()
	: fBlockSize(256), fMallocSize(0), fLength(0), fData(nullptr), fPosition(0)
{
}

BMallocIO::~BMallocIO()
{
	free(fData);
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	if (static_cast<size_t>(position) >= fLength)
		return 0;
	size_t count = std::min(size, fLength - static_cast<size_t>(position));
	memcpy(buffer, fData + position, count);
	return static_cast<ssize_t>(count);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	size_t end = static_cast<size_t>(position) + size;
	if (end > fLength) {
		// Must come before the copy, since SetSize may move fData. It also zeroes a gap: 10 bytes
		// written at 600 into an empty stream make it 610 long, with 0 to 599 zero.
		status_t status = SetSize(static_cast<off_t>(end));
		if (status != B_OK)
			return status;
	}
	memcpy(fData + position, buffer, size);
	return static_cast<ssize_t>(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
	off_t base = seekMode == SEEK_CUR ? fPosition : seekMode == SEEK_END ? static_cast<off_t>(fLength) : 0;
	if (base + position < 0)
		return B_BAD_VALUE;
	fPosition = base + position;
	return fPosition;
}

off_t BMallocIO::Position() const
{
	return fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	size_t wanted = static_cast<size_t>(size);
	if (wanted == 0) {
		free(fData);
		fData = nullptr;
		fMallocSize = fLength = 0;
		return B_OK;
	}
	// Rounds up to whole blocks: 300 bytes in blocks of 256 need (300 + 255) / 256 = 2 blocks, or
	// 512 bytes.
	size_t allocation = ((wanted + fBlockSize - 1) / fBlockSize) * fBlockSize;
	if (allocation != fMallocSize) {
		char* data = static_cast<char*>(realloc(fData, allocation));
		// fData still holds the old block here, so the stream keeps its contents and length.
		if (data == nullptr)
			return B_NO_MEMORY;
		fData = data;
		fMallocSize = allocation;
	}
	if (wanted > fLength)
		memset(fData + fLength, 0, wanted - fLength);
	fLength = wanted;
	return B_OK;
}

void BMallocIO::SetBlockSize(size_t blockSize)
{
	// At least 1, because SetSize divides by it.
	fBlockSize = blockSize > 0 ? blockSize : 1;
}
