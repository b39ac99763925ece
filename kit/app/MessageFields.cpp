// The field store of BMessage and the rules every item of a type must follow (shared by adding and reading
// the flattened form).
#include <app/private/MessageFields.h>

#include <EntryRef.h>
#include <Messenger.h>

#include <string.h>

// Items lie back to back in data, and ends holds the offset just past each one. Adding items of 3
// and 2 bytes gives ends 3 and 5. An empty item adds no bytes but repeats the last offset, so it
// still counts.
void BMessage::Field::Append(const void* bytes, size_t size)
{
	const char* in = static_cast<const char*>(bytes);
	data.insert(data.end(), in, in + size);
	ends.push_back(data.size());
}

void BMessage::Field::Replace(int32 index, const void* bytes, size_t size)
{
	size_t start = Start(index);
	size_t oldSize = Size(index);
	const char* in = static_cast<const char*>(bytes);
	// With an equal size no offset changes, so the bytes are overwritten in place. This is the
	// path for replacements in a fixed-size field.
	if (size == oldSize) {
		memcpy(data.data() + start, in, size);
		return;
	}
	data.erase(data.begin() + start, data.begin() + start + oldSize);
	data.insert(data.begin() + start, in, in + size);
	// Signed, because the item may shrink. With ends 3 and 5, replacing item 0 by 5 bytes gives a
	// delta of 2 and ends 5 and 7.
	ptrdiff_t delta = static_cast<ptrdiff_t>(size) - static_cast<ptrdiff_t>(oldSize);
	for (size_t i = index; i < ends.size(); i++)
		ends[i] += delta;
}

void BMessage::Field::Remove(int32 index)
{
	// Start and size depend on ends, so both are read before anything is erased. Removing item 0
	// from ends 3 and 5 leaves the single end 5 - 3 = 2.
	size_t start = Start(index);
	size_t size = Size(index);
	data.erase(data.begin() + start, data.begin() + start + size);
	ends.erase(ends.begin() + index);
	for (size_t i = index; i < ends.size(); i++)
		ends[i] -= size;
}

// The name must not be null, since a string_view is made from it; the BMessage methods test for
// that first.
BMessage::Field* BMessage::Fields::Find(const char* name) const
{
	auto found = index.find(std::string_view(name));
	return found == index.end() ? nullptr : found->second;
}

// Does not look for an existing field of that name. AddData searches first, and the reader of the
// flattened form rejects repeated names.
BMessage::Field* BMessage::Fields::Add(const char* name, type_code type, bool fixedSize)
{
	auto field = std::make_unique<Field>();
	field->name = name;
	field->type = type;
	field->fixedSize = fixedSize;
	Field* added = field.get();
	list.push_back(std::move(field));
	// The key views the name inside the new field, not the argument, whose memory may be gone
	// after the call. Fields are held by unique_ptr, so their addresses stay the same when the
	// list grows.
	index.emplace(std::string_view(added->name), added);
	return added;
}

void BMessage::Fields::Erase(Field* field)
{
	// Goes first, because the key views the field's name and list.erase destroys the field. The
	// caller's pointer is dangling afterwards.
	index.erase(std::string_view(field->name));
	for (auto it = list.begin(); it != list.end(); ++it) {
		if (it->get() == field) {
			list.erase(it);
			return;
		}
	}
}

void BMessage::Fields::Reindex()
{
	index.clear();
	for (auto& field : list)
		index.emplace(std::string_view(field->name), field.get());
}

namespace message_format {

// Gives the required item size of a type, or 0 for types without one: strings, refs, messages and
// type codes not listed here.
size_t FixedSizeOf(type_code type)
{
	switch (type) {
		case B_INT8_TYPE:
		case B_UINT8_TYPE:
		case B_BOOL_TYPE:
			return 1;
		case B_INT16_TYPE:
		case B_UINT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_UINT32_TYPE:
		case B_FLOAT_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_UINT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_POINT_TYPE:
			return 8;
		case B_RECT_TYPE:
		case B_NODE_REF_TYPE:
			return 16;
		case B_POINTER_TYPE:
			return sizeof(void*);
		case B_MESSENGER_TYPE:
			return 12;
		default:
			return 0;
	}
}

namespace {

// An entry_ref item: device (int64), directory (int64), then the name and the kit-private path, each as a
// uint32 length (0xffffffff: none) followed by that many bytes without a terminator.
bool SkipRefString(const char*& cursor, const char* end)
{
	if (end - cursor < 4)
		return false;
	uint32 length;
	memcpy(&length, cursor, 4);
	cursor += 4;
	if (length == 0xffffffff)
		return true;
	if (static_cast<size_t>(end - cursor) < length)
		return false;
	// An embedded zero byte is refused because DecodeRef passes the text on as a C string, which
	// would end there.
	if (memchr(cursor, '\0', length) != nullptr)
		return false;
	cursor += length;
	return true;
}

}

status_t ValidateItem(type_code type, const void* data, size_t size, int32 depth)
{
	size_t fixed = FixedSizeOf(type);
	if (fixed != 0)
		return size == fixed ? B_OK : B_BAD_VALUE;
	const char* bytes = static_cast<const char*>(data);
	switch (type) {
		case B_STRING_TYPE:
			// The size is tested first, so an empty item never leads to a read of bytes[-1].
			return size >= 1 && bytes[size - 1] == '\0' ? B_OK : B_BAD_VALUE;
		case B_REF_TYPE: {
			if (size < 16)
				return B_BAD_VALUE;
			const char* cursor = bytes + 16;
			const char* end = bytes + size;
			// The two strings must end exactly at the end of the item. A ref of 25 bytes with a
			// one-byte name and no path moves the cursor from 16 to 21 and then to 25.
			if (!SkipRefString(cursor, end) || !SkipRefString(cursor, end) || cursor != end)
				return B_BAD_VALUE;
			return B_OK;
		}
		case B_MESSAGE_TYPE: {
			size_t used = 0;
			// Each level of nesting adds 1 to the depth, which the reader limits. Requiring used
			// to equal size rules out extra bytes behind the nested message.
			if (Validate(bytes, size, depth + 1, &used) != B_OK || used != size)
				return B_BAD_VALUE;
			return B_OK;
		}
		default:
			// Types without a rule here are accepted with any content, so applications can store
			// items under their own type codes.
			return B_OK;
	}
}

}
