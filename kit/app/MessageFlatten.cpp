// The flattened form of BMessage (docs/flattened-message.md). Reading trusts nothing: every length is checked
// against the bytes that remain before anything is allocated, nesting and sizes are capped, and a message is
// only replaced once the whole input has been read and found sound.
#include <Message.h>

#include <app/private/MessageFields.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_set>

using namespace message_format;

namespace {

const uint16 kFixedSizeFlag = 0x1;

// Writes the low byte first, whatever the byte order of the machine, and moves the caller's
// pointer on.
void PutU16(char*& out, uint16 value)
{
	out[0] = static_cast<char>(value);
	out[1] = static_cast<char>(value >> 8);
	out += 2;
}

void PutU32(char*& out, uint32 value)
{
	// The value 0x01020304 is written as the bytes 04 03 02 01.
	for (int i = 0; i < 4; i++)
		out[i] = static_cast<char>(value >> (8 * i));
	out += 4;
}

uint16 GetU16(const char* in)
{
	// Read as unsigned bytes: where char is signed, a byte such as 0x80 would otherwise be
	// extended with ones and spoil the upper bits.
	const uint8* bytes = reinterpret_cast<const uint8*>(in);
	return static_cast<uint16>(bytes[0] | (bytes[1] << 8));
}

uint32 GetU32(const char* in)
{
	const uint8* bytes = reinterpret_cast<const uint8*>(in);
	return static_cast<uint32>(bytes[0]) | (static_cast<uint32>(bytes[1]) << 8)
		| (static_cast<uint32>(bytes[2]) << 16) | (static_cast<uint32>(bytes[3]) << 24);
}

// Reads fields from a bounded buffer. With a null target it only checks them.
class Reader {
public:
	// A reader serves for one message: ReadMessage moves the cursor and narrows the end. It does
	// not own the buffer, which must outlive it.
	Reader(const char* data, size_t length, int32 depth) : fCursor(data), fEnd(data + length), fDepth(depth) {}

	status_t ReadMessage(uint32* what, BMessage::Fields* target, size_t* used);

private:
	size_t Remaining() const { return static_cast<size_t>(fEnd - fCursor); }

	const char* fCursor;
	const char* fEnd;
	int32 fDepth;
};

// On an error the target may already hold some fields and *what may be set, so callers pass
// temporaries and discard them. *used is written only on success.
status_t Reader::ReadMessage(uint32* what, BMessage::Fields* target, size_t* used)
{
	const char* start = fCursor;
	if (fDepth > kMaxDepth)
		return B_BAD_DATA;
	// Input that does not begin like a message gives B_NOT_A_MESSAGE; from here on, damage to
	// something that does mostly gives B_BAD_DATA.
	if (Remaining() < 4 || GetU32(fCursor) != kMagic)
		return B_NOT_A_MESSAGE;
	if (Remaining() < kHeaderSize)
		return B_BAD_DATA;
	if (GetU16(fCursor + 4) != kVersion)
		return B_NOT_A_MESSAGE;
	if (GetU16(fCursor + 6) != 0)
		return B_BAD_DATA;
	uint32 totalSize = GetU32(fCursor + 8);
	// The total may be smaller than the buffer, in which case the bytes behind it are left unread
	// and *used tells where the message ended.
	if (totalSize < kHeaderSize || totalSize > kMaxFlattenedSize || totalSize > Remaining())
		return B_BAD_DATA;
	*what = GetU32(fCursor + 12);
	uint32 fieldCount = GetU32(fCursor + 16);
	// From here Remaining counts only the bytes this message claims, so no field can reach into
	// data that follows it.
	fEnd = fCursor + totalSize;
	fCursor += kHeaderSize;

	// The smallest field takes 17 bytes: its header, a one-byte name and one empty variable item.
	if (fieldCount > Remaining() / 17)
		return B_BAD_DATA;
	// The set holds views into the input buffer, so finding duplicate names needs no copies of
	// them.
	std::unordered_set<std::string_view> names;
	names.reserve(fieldCount);
	for (uint32 i = 0; i < fieldCount; i++) {
		if (Remaining() < 12)
			return B_BAD_DATA;
		type_code type = GetU32(fCursor);
		uint16 flags = GetU16(fCursor + 4);
		uint16 nameLength = GetU16(fCursor + 6);
		uint32 count = GetU32(fCursor + 8);
		fCursor += 12;
		if ((flags & ~kFixedSizeFlag) != 0 || nameLength == 0 || nameLength > kMaxNameLength || count == 0
			|| type == B_ANY_TYPE)
			return B_BAD_DATA;
		if (Remaining() < nameLength)
			return B_BAD_DATA;
		std::string_view name(fCursor, nameLength);
		if (name.find('\0') != std::string_view::npos || !names.insert(name).second)
			return B_BAD_DATA;
		fCursor += nameLength;

		bool fixedSize = (flags & kFixedSizeFlag) != 0;
		BMessage::Field* field = nullptr;
		if (target != nullptr) {
			// The name has no terminator in the buffer, while Add expects a C string.
			std::string terminated(name);
			field = target->Add(terminated.c_str(), type, fixedSize);
		}
		if (fixedSize) {
			if (Remaining() < 4)
				return B_BAD_DATA;
			uint32 itemSize = GetU32(fCursor);
			fCursor += 4;
			// Dividing avoids an overflow in count * itemSize. With 100 bytes left and items of 8,
			// at most 12 fit, so a count of 13 is refused. The test for 0 protects the division.
			if (itemSize == 0 || count > Remaining() / itemSize)
				return B_BAD_DATA;
			for (uint32 item = 0; item < count; item++) {
				if (ValidateItem(type, fCursor + size_t(item) * itemSize, itemSize, fDepth) != B_OK)
					return B_BAD_DATA;
			}
			if (field != nullptr) {
				field->data.assign(fCursor, fCursor + size_t(count) * itemSize);
				field->ends.resize(count);
				// Items of equal size have evenly spaced ends: three items of 4 bytes give 4, 8
				// and 12.
				for (uint32 item = 0; item < count; item++)
					field->ends[item] = size_t(item + 1) * itemSize;
			}
			fCursor += size_t(count) * itemSize;
		} else {
			// Each variable item needs at least its four-byte length, so this bounds the count
			// before memory is reserved for it.
			if (count > Remaining() / 4)
				return B_BAD_DATA;
			if (field != nullptr)
				field->ends.reserve(count);
			for (uint32 item = 0; item < count; item++) {
				if (Remaining() < 4)
					return B_BAD_DATA;
				uint32 itemSize = GetU32(fCursor);
				fCursor += 4;
				if (itemSize > Remaining())
					return B_BAD_DATA;
				if (ValidateItem(type, fCursor, itemSize, fDepth) != B_OK)
					return B_BAD_DATA;
				if (field != nullptr)
					field->Append(fCursor, itemSize);
				fCursor += itemSize;
			}
		}
	}
	// The declared total must be used up exactly; bytes left between the last field and the end
	// make the message invalid.
	if (fCursor != fEnd)
		return B_BAD_DATA;
	*used = static_cast<size_t>(fCursor - start);
	return B_OK;
}

// Must add up exactly what Flatten writes, since its result becomes both the buffer size and the
// total in the header. An int32 field "x" with three items adds 12 + 1 + 4 + 12 = 29 bytes.
size_t FieldsFlattenedSize(const BMessage::Fields* fields)
{
	size_t size = kHeaderSize;
	if (fields == nullptr)
		return size;
	for (const auto& field : fields->list) {
		size += 12 + field->name.size();
		if (field->fixedSize)
			size += 4 + field->data.size();
		else
			size += 4 * field->ends.size() + field->data.size();
	}
	return size;
}

}

namespace message_format {

// Searches the flattened bytes directly, without building any fields. The result points into data,
// and null means that no string field of that name was found.
const char* FindStringInFlat(const char* data, size_t length, const char* name)
{
	if (length < kHeaderSize)
		return nullptr;
	uint32 fieldCount = GetU32(data + 16);
	const char* cursor = data + kHeaderSize;
	const char* end = data + length;
	size_t nameLength = strlen(name);
	for (uint32 i = 0; i < fieldCount && end - cursor >= 12; i++) {
		type_code type = GetU32(cursor);
		bool fixedSize = (GetU16(cursor + 4) & kFixedSizeFlag) != 0;
		uint16 fieldNameLength = GetU16(cursor + 6);
		uint32 count = GetU32(cursor + 8);
		const char* fieldName = cursor + 12;
		cursor = fieldName + fieldNameLength;
		bool match = type == B_STRING_TYPE && fieldNameLength == nameLength
			&& memcmp(fieldName, name, nameLength) == 0;
		// A fixed-size field has one item length in front of all its items, a variable one has a
		// length in front of each. In both layouts the first item starts 4 bytes after the name,
		// so both matches return cursor + 4.
		if (fixedSize) {
			uint32 itemSize = GetU32(cursor);
			if (match)
				return cursor + 4;
			cursor += 4 + size_t(count) * itemSize;
			continue;
		}
		if (match)
			return cursor + 4;
		for (uint32 item = 0; item < count; item++)
			cursor += 4 + GetU32(cursor);
	}
	return nullptr;
}

// Runs the reader without a target, so nothing is stored. ValidateItem calls this for nested
// messages, and the reader calls ValidateItem, which makes the check recursive.
status_t Validate(const char* data, size_t length, int32 depth, size_t* usedLength)
{
	uint32 what;
	Reader reader(data, length, depth);
	return reader.ReadMessage(&what, nullptr, usedLength);
}

}

ssize_t BMessage::FlattenedSize() const
{
	size_t size = FieldsFlattenedSize(fFields.get());
	// The reader refuses anything above this limit, so a larger message fails here already. The
	// error is negative, and callers test for a value below 0.
	if (size > kMaxFlattenedSize)
		return B_BAD_VALUE;
	return static_cast<ssize_t>(size);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	ssize_t needed = FlattenedSize();
	if (needed < 0)
		return static_cast<status_t>(needed);
	// A buffer larger than needed is fine; only the first needed bytes are written.
	if (buffer == nullptr || size < needed)
		return B_BAD_VALUE;
	char* out = buffer;
	PutU32(out, kMagic);
	PutU16(out, kVersion);
	PutU16(out, 0);
	PutU32(out, static_cast<uint32>(needed));
	PutU32(out, what);
	PutU32(out, fFields ? static_cast<uint32>(fFields->list.size()) : 0);
	if (!fFields)
		return B_OK;
	for (const auto& field : fFields->list) {
		PutU32(out, field->type);
		PutU16(out, field->fixedSize ? kFixedSizeFlag : 0);
		PutU16(out, static_cast<uint16>(field->name.size()));
		PutU32(out, static_cast<uint32>(field->Count()));
		memcpy(out, field->name.data(), field->name.size());
		out += field->name.size();
		if (field->fixedSize) {
			// Size(0) speaks for all items, which works because a field has at least one item and
			// fixed-size items are equally long.
			PutU32(out, static_cast<uint32>(field->Size(0)));
		} else {
			for (int32 item = 0; item < field->Count(); item++) {
				PutU32(out, static_cast<uint32>(field->Size(item)));
				memcpy(out, field->Item(item), field->Size(item));
				out += field->Size(item);
			}
			// The items were written one by one together with their lengths, so the block copy
			// below, meant for fixed-size fields, must be skipped.
			continue;
		}
		memcpy(out, field->data.data(), field->data.size());
		out += field->data.size();
	}
	return B_OK;
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	ssize_t needed = FlattenedSize();
	if (needed < 0)
		return static_cast<status_t>(needed);
	// The message is built in memory first, so an error while flattening writes nothing to the
	// stream.
	std::vector<char> buffer(static_cast<size_t>(needed));
	status_t status = Flatten(buffer.data(), needed);
	if (status != B_OK)
		return status;
	status = stream->WriteExactly(buffer.data(), buffer.size());
	if (status == B_OK && size != nullptr)
		*size = needed;
	return status;
}

status_t BMessage::Unflatten(const char* flatBuffer, size_t length)
{
	if (flatBuffer == nullptr)
		return B_BAD_VALUE;
	// Fields are read into a separate store, so bad input leaves this message untouched. The input
	// may even lie inside this message's own fields, since they are released only after reading is
	// done.
	auto fields = std::make_unique<Fields>();
	uint32 newWhat = 0;
	size_t used = 0;
	Reader reader(flatBuffer, length, 0);
	status_t status = reader.ReadMessage(&newWhat, fields.get(), &used);
	if (status != B_OK)
		return status;
	what = newWhat;
	// A message without fields keeps no store. The delivery data is not part of the flattened form
	// and stays as it is.
	fFields = fields->list.empty() ? nullptr : std::move(fields);
	return B_OK;
}

status_t BMessage::Unflatten(const char* flatBuffer)
{
	// Without a length the header's own total size is all there is to go by.
	if (flatBuffer == nullptr)
		return B_BAD_VALUE;
	// Tested before the size is read, because the word at offset 8 means a total size only in a
	// message.
	if (GetU32(flatBuffer) != kMagic)
		return B_NOT_A_MESSAGE;
	uint32 totalSize = GetU32(flatBuffer + 8);
	if (totalSize < kHeaderSize)
		return B_BAD_DATA;
	return Unflatten(flatBuffer, totalSize);
}

status_t BMessage::Unflatten(BDataIO* stream)
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::vector<char> buffer(kHeaderSize);
	size_t got = 0;
	// The first four bytes are read alone, so a stream that is too short or holds something else
	// gives B_NOT_A_MESSAGE, while one that breaks off later gives B_BAD_DATA.
	status_t status = stream->ReadExactly(buffer.data(), 4, &got);
	if (status != B_OK || GetU32(buffer.data()) != kMagic)
		return B_NOT_A_MESSAGE;
	status = stream->ReadExactly(buffer.data() + 4, kHeaderSize - 4, &got);
	if (status != B_OK)
		return B_BAD_DATA;
	uint32 totalSize = GetU32(buffer.data() + 8);
	if (totalSize < kHeaderSize || totalSize > kMaxFlattenedSize)
		return B_BAD_DATA;
	// Grow the buffer as the bytes really arrive, so that a header that lies about its size cannot make us
	// allocate more than the stream holds (plus one step).
	size_t done = kHeaderSize;
	size_t step = 64 * 1024;
	while (done < totalSize) {
		// The last chunk is cut to what is missing, so on success the stream stands right behind
		// the message and the buffer holds exactly totalSize bytes.
		size_t chunk = std::min<size_t>(step, totalSize - done);
		buffer.resize(done + chunk);
		status = stream->ReadExactly(buffer.data() + done, chunk, &got);
		if (status != B_OK)
			return B_BAD_DATA;
		done += chunk;
		// Steps double from 64 KiB and reach the limit of 16 MiB after eight doublings, which
		// keeps the number of reads low for large messages.
		step = std::min<size_t>(step * 2, 16 * 1024 * 1024);
	}
	return Unflatten(buffer.data(), buffer.size());
}
