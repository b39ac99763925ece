// BMessage: fields, items and their typed accessors. Elsewhere: the flattened form (MessageFlatten.cpp),
// replies (MessageReply.cpp), specifiers (MessageScripting.cpp), Has/Get and comparison (MessageQueries.cpp),
// PrintToStream (MessagePrint.cpp), the field store itself (MessageFields.cpp).
#include <Message.h>

#include <app/private/MessageDelivery.h>
#include <app/private/MessageFields.h>

#include <EntryRef.h>
#include <Messenger.h>

#include <string.h>

using message_format::FixedSizeOf;
using message_format::ValidateItem;

namespace {

// Gates the names given to AddData and Rename. Null, empty and overlong names are refused, and
// both callers turn that into B_BAD_VALUE before they touch any field.
bool ValidName(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return false;
	// strnlen looks at most one byte past the limit, so a name of exactly B_FIELD_NAME_LENGTH
	// bytes passes, one byte more fails, and a very long string is not scanned to its end.
	return strnlen(name, B_FIELD_NAME_LENGTH + 1) <= B_FIELD_NAME_LENGTH;
}

// Writes a four-byte length and then the text without its terminator. A null text gets the length
// 0xffffffff and no bytes, which keeps it distinct from an empty string, whose length is 0.
void PutRefString(std::string& out, const char* text)
{
	uint32 length = text != nullptr ? static_cast<uint32>(strlen(text)) : 0xffffffff;
	out.append(reinterpret_cast<const char*>(&length), 4);
	if (text != nullptr)
		out.append(text);
}

// Device and directory are widened to 64 bits, so the item layout does not depend on the width of
// dev_t and ino_t. A ref named "a" without a path takes 8 + 8 + 4 + 1 + 4 = 25 bytes. DecodeRef
// and ValidateItem expect the same order, so the three must change together.
std::string EncodeRef(const entry_ref& ref)
{
	std::string out;
	int64 device = static_cast<int64>(ref.device);
	int64 directory = static_cast<int64>(ref.directory);
	out.append(reinterpret_cast<const char*>(&device), 8);
	out.append(reinterpret_cast<const char*>(&directory), 8);
	PutRefString(out, ref.name);
	PutRefString(out, ref._Path());
	return out;
}

// The item was validated when it was added, so its layout is known to be sound.
std::string TakeRefString(const char*& cursor, bool* present)
{
	// Copied with memcpy because the length can sit at an unaligned address: after a one-byte
	// name, the length of the path starts at offset 21.
	uint32 length;
	memcpy(&length, cursor, 4);
	cursor += 4;
	if (length == 0xffffffff) {
		*present = false;
		return std::string();
	}
	*present = true;
	std::string text(cursor, length);
	cursor += length;
	return text;
}

void DecodeRef(const char* data, entry_ref* ref)
{
	int64 device;
	int64 directory;
	memcpy(&device, data, 8);
	memcpy(&directory, data + 8, 8);
	const char* cursor = data + 16;
	bool hasName;
	bool hasPath;
	// The cursor is passed by reference, so the first call leaves it at the length of the path.
	// The two calls must keep the order in which EncodeRef wrote the strings.
	std::string name = TakeRefString(cursor, &hasName);
	std::string path = TakeRefString(cursor, &hasPath);
	ref->device = static_cast<dev_t>(device);
	ref->directory = static_cast<ino_t>(directory);
	// An absent string is handed on as null, not as "", so a ref keeps that difference on its way
	// through a message.
	ref->set_name(hasName ? name.c_str() : nullptr);
	ref->_SetPath(hasPath ? path.c_str() : nullptr);
}

// The stored layout of a messenger item. Its three int32 values make the 12 bytes that FixedSizeOf
// gives for B_MESSENGER_TYPE; with any other size ValidateItem would refuse the item.
struct MessengerBytes {
	int32 looper;
	int32 handler;
	int32 team;
};

}

// #pragma mark - construction

BMessage::BMessage() : what(0) {}

BMessage::BMessage(uint32 command) : what(command) {}

// Starts out empty and leaves the copying to the assignment operator, so there is one place to
// extend when a member is added.
BMessage::BMessage(const BMessage& other) : what(0)
{
	*this = other;
}

// Defaulted here because unique_ptr needs the complete Fields and Delivery types to destroy them,
// and this file includes the private headers.
BMessage::~BMessage() = default;

// Makes a deep copy: the fields and the delivery data are new objects, so changing one message's
// fields does not change the other's.
BMessage& BMessage::operator=(const BMessage& other)
{
	// Without this test, assigning a message to itself would reset fFields and so destroy the
	// fields it is about to copy.
	if (this == &other)
		return *this;
	what = other.what;
	fCurrentSpecifier = other.fCurrentSpecifier;
	fFields.reset();
	if (other.fFields) {
		fFields = std::make_unique<Fields>();
		for (const auto& field : other.fFields->list)
			fFields->list.push_back(std::make_unique<Field>(*field));
		// The index of the other message cannot be copied, since its keys view that message's
		// names and its values point to that message's fields. It is built anew from the copied
		// list.
		fFields->Reindex();
	}
	if (other.fDelivery)
		fDelivery = std::make_unique<Delivery>(*other.fDelivery);
	else
		fDelivery.reset();
	return *this;
}

// Creates the delivery data on first use. The reference holds until _ClearDelivery or an
// assignment from another message, both of which drop the object.
BMessage::Delivery& BMessage::_MakeDelivery()
{
	if (!fDelivery)
		fDelivery = std::make_unique<Delivery>();
	return *fDelivery;
}

void BMessage::_ClearDelivery()
{
	fDelivery.reset();
}

// #pragma mark - field information

status_t BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound, type_code* typeFound,
	int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 seen = 0;
	if (fFields) {
		// The index counts only fields of the requested type, in list order. With int32 "a",
		// string "b" and int32 "c", asking for B_INT32_TYPE at index 1 passes over "a" as number
		// 0, ignores "b" and reports "c".
		for (const auto& field : fFields->list) {
			if (typeRequested != B_ANY_TYPE && field->type != typeRequested)
				continue;
			if (seen++ != index)
				continue;
			// The name is not copied. The pointer refers to the field's own string, so it does not
			// outlive a rename or removal of that field.
			if (nameFound != nullptr)
				*nameFound = field->name.c_str();
			if (typeFound != nullptr)
				*typeFound = field->type;
			if (countFound != nullptr)
				*countFound = field->Count();
			return B_OK;
		}
	}
	// The platform tells "no field of that type at all" apart from "not that many".
	return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound, type_code* typeFound,
	int32* countFound) const
{
	// The local is a const char*, so the call below picks the const overload instead of calling
	// this one again. The cast only changes the type: the caller still gets a pointer into the
	// field's name and must not write through it.
	const char* name = nullptr;
	status_t status = GetInfo(typeRequested, index, &name, typeFound, countFound);
	if (status == B_OK && nameFound != nullptr)
		*nameFound = const_cast<char*>(name);
	return status;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = fFields ? fFields->Find(name) : nullptr;
	if (field == nullptr) {
		// A missing name also reports a count of 0, so a caller that looks only at the count gets
		// a usable value. The type is left as it was.
		if (countFound != nullptr)
			*countFound = 0;
		return B_NAME_NOT_FOUND;
	}
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (countFound != nullptr)
		*countFound = field->Count();
	return B_OK;
}

// Reports whether the field was created with fixed-size items. Unlike the overload with a count,
// it writes no output at all when the name is missing.
status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = fFields ? fFields->Find(name) : nullptr;
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (fixedSize != nullptr)
		*fixedSize = field->fixedSize;
	return B_OK;
}

// Counts fields, not items: one int32 field with five values adds 1. B_ANY_TYPE counts all fields.
int32 BMessage::CountNames(type_code type) const
{
	if (!fFields)
		return 0;
	if (type == B_ANY_TYPE)
		return static_cast<int32>(fFields->list.size());
	int32 count = 0;
	for (const auto& field : fFields->list)
		count += field->type == type ? 1 : 0;
	return count;
}

bool BMessage::IsEmpty() const
{
	// Both forms of empty occur: no store at all, and a store whose last field was removed, since
	// RemoveData and RemoveName leave the Fields object in place.
	return !fFields || fFields->list.empty();
}

bool BMessage::IsSystem() const
{
	// System messages have codes like '_QRQ': an underscore and three upper-case letters.
	char bytes[4] = {char(what >> 24), char(what >> 16), char(what >> 8), char(what)};
	if (bytes[0] != '_')
		return false;
	// All three remaining bytes must be within 'A' to 'Z', so a code with a digit or a lower-case
	// letter, such as '_QR1', does not count as a system message.
	for (int i = 1; i < 4; i++) {
		if (bytes[i] < 'A' || bytes[i] > 'Z')
			return false;
	}
	return true;
}

bool BMessage::IsReply() const
{
	return fDelivery && fDelivery->isReply;
}

// Changes the name in place, so the field keeps its items and its position in the list. An
// existing field called newEntry is not overwritten; that gives B_NAME_IN_USE.
status_t BMessage::Rename(const char* oldEntry, const char* newEntry)
{
	if (oldEntry == nullptr || !ValidName(newEntry))
		return B_BAD_VALUE;
	Field* field = fFields ? fFields->Find(oldEntry) : nullptr;
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// Must come before the search for the new name, which would find this very field and report it
	// as a conflict.
	if (strcmp(oldEntry, newEntry) == 0)
		return B_OK;
	if (fFields->Find(newEntry) != nullptr)
		return B_NAME_IN_USE;
	// The index key is a view of field->name. It has to be erased while the name still holds the
	// old text, and inserted again once the new text is in place; changing the name first would
	// leave a key over altered or freed characters.
	fFields->index.erase(std::string_view(field->name));
	field->name = newEntry;
	fFields->index.emplace(std::string_view(field->name), field);
	return B_OK;
}

// #pragma mark - delivery information

bool BMessage::WasDelivered() const
{
	return fDelivery && fDelivery->delivered;
}

bool BMessage::IsSourceWaiting() const
{
	// True only while there is a reply slot and nothing has been marked as replied in it. A
	// message without delivery data has nobody waiting.
	return fDelivery && fDelivery->replySlot && !fDelivery->replySlot->replied;
}

bool BMessage::IsSourceRemote() const
{
	return false;
}

BMessenger BMessage::ReturnAddress() const
{
	// A message without delivery data gives a default-constructed messenger.
	return fDelivery ? fDelivery->replyTo : BMessenger();
}

const BMessage* BMessage::Previous() const
{
	// Replies to replies are not chained here.
	return nullptr;
}

bool BMessage::WasDropped() const
{
	return fDelivery && fDelivery->dropped;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
	// A message that was not dropped gives (0, 0) for both results, so the offset is written in
	// either case when the caller asks for it.
	if (!WasDropped()) {
		if (offset != nullptr)
			*offset = BPoint(0, 0);
		return BPoint(0, 0);
	}
	if (offset != nullptr)
		*offset = fDelivery->dropOffset;
	// fDelivery can be used without a test here, because WasDropped returned true and that
	// requires it to be set.
	return fDelivery->dropPoint;
}

// #pragma mark - adding and removing

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes, bool isFixedSize,
	int32 count)
{
	// B_ANY_TYPE is the wildcard of the find calls, so it cannot be the type of a stored item.
	// Null data is accepted only together with a size of 0, which makes an empty item.
	if (!ValidName(name) || type == B_ANY_TYPE || numBytes < 0 || (data == nullptr && numBytes > 0))
		return B_BAD_VALUE;
	// The reader of the flattened form refuses a fixed item size of 0, so a message with such a
	// field could not be read back.
	if (isFixedSize && numBytes == 0)
		return B_BAD_VALUE;
	// Checked before the store or the field is created, so a malformed item leaves the message as
	// it was. Depth 0 stands for this message; a nested message is then checked at depth 1.
	status_t status = ValidateItem(type, data, static_cast<size_t>(numBytes), 0);
	if (status != B_OK)
		return status;
	if (!fFields)
		fFields = std::make_unique<Fields>();
	Field* field = fFields->Find(name);
	if (field != nullptr) {
		// A field has one type for all its items. Adding a string to an existing int32 field fails
		// and leaves that field unchanged.
		if (field->type != type)
			return B_BAD_TYPE;
		// The first item sets the size for a fixed-size field: after an item of 4 bytes, one of 8
		// is refused. For an existing field the stored flag decides, not the isFixedSize argument
		// of this call.
		if (field->fixedSize && field->Size(0) != static_cast<size_t>(numBytes))
			return B_BAD_VALUE;
	} else {
		field = fFields->Add(name, type, isFixedSize);
		// The count is only a hint for reserving memory, and it is capped so that a huge value
		// cannot force a huge allocation. With 4-byte items and a count of 1000000, 4 * 4096 =
		// 16384 bytes are reserved.
		if (count > 1 && isFixedSize)
			field->data.reserve(static_cast<size_t>(numBytes) * std::min<int32>(count, 4096));
	}
	field->Append(data, static_cast<size_t>(numBytes));
	return B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = fFields ? fFields->Find(name) : nullptr;
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	field->Remove(index);
	// A field must not stay behind without items. Flatten and AddData read Size(0) of fixed-size
	// fields, and the reader of the flattened form rejects an item count of 0.
	if (field->Count() == 0)
		fFields->Erase(field);
	return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = fFields ? fFields->Find(name) : nullptr;
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// Removes the field with all its items, so pointers obtained earlier from FindData or
	// FindString for this name are no longer valid.
	fFields->Erase(field);
	return B_OK;
}

// Drops the fields and resets the current specifier to -1, but keeps the what code and the
// delivery data.
status_t BMessage::MakeEmpty()
{
	fFields.reset();
	fCurrentSpecifier = -1;
	return B_OK;
}

// #pragma mark - finding and replacing raw items

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	Field* field = fFields ? fFields->Find(name) : nullptr;
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// The checks run from name to type to index, so the status tells the first thing that did not
	// match. None of the outputs is written on failure.
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	// The caller gets a pointer into the message, not a copy. Adding, replacing or removing items
	// of this field can move or free those bytes.
	if (data != nullptr)
		*data = field->Item(index);
	if (numBytes != nullptr)
		*numBytes = static_cast<ssize_t>(field->Size(index));
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

// Exchanges one existing item. A missing field or an index equal to the count is an error; this
// call does not add anything.
status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data, ssize_t numBytes)
{
	if (name == nullptr || type == B_ANY_TYPE || numBytes < 0 || (data == nullptr && numBytes > 0))
		return B_BAD_VALUE;
	Field* field = fFields ? fFields->Find(name) : nullptr;
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	// Fixed-size items must all keep the same length, because the flattened form stores that
	// length once per field. Variable items may grow or shrink.
	if (field->fixedSize && field->Size(index) != static_cast<size_t>(numBytes))
		return B_BAD_VALUE;
	// The new bytes pass the same rules as in AddData, and they do so before the old item is
	// touched, so a refused replacement leaves the old value in place.
	status_t status = ValidateItem(type, data, static_cast<size_t>(numBytes), 0);
	if (status != B_OK)
		return status;
	field->Replace(index, data, static_cast<size_t>(numBytes));
	return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

// With both outputs null, FindData does only its checks. A wrong type or an index out of range
// therefore also counts as not having the data.
bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	return FindData(name, type, index, nullptr, nullptr) == B_OK;
}

// #pragma mark - fixed-size types

namespace {

// Shared by the typed Find calls for fixed-size values. It copies the item out, so the result
// stays valid when the message changes; a null value pointer turns the call into a mere test for
// presence.
template <typename T>
status_t FindFixed(const BMessage* message, const char* name, type_code type, int32 index, T* value)
{
	const void* data;
	ssize_t size;
	status_t status = message->FindData(name, type, index, &data, &size);
	if (status != B_OK)
		return status;
	// The stored size must match exactly before the copy, since memcpy below takes sizeof(T) bytes
	// whatever the item holds.
	if (static_cast<size_t>(size) != sizeof(T))
		return B_BAD_DATA;
	// A direct read through a T pointer would need aligned data, which the byte store does not
	// promise. The cast to void* lets class types such as BPoint be filled bytewise.
	if (value != nullptr)
		memcpy(static_cast<void*>(value), data, sizeof(T));
	return B_OK;
}

}

// Defines five members per type: Add, two forms of Find and two of Replace, where the forms
// without an index use item 0. sizeof(CType) has to equal what FixedSizeOf returns for TypeCode,
// otherwise ValidateItem refuses every Add and Replace.
#define FIXED_TYPE(Name, CType, TypeCode)                                                                      \
	status_t BMessage::Add##Name(const char* name, CType value)                                                 \
	{                                                                                                          \
		return AddData(name, TypeCode, &value, sizeof(CType), true);                                           \
	}                                                                                                          \
	status_t BMessage::Find##Name(const char* name, CType* value) const                                         \
	{                                                                                                          \
		return FindFixed(this, name, TypeCode, 0, value);                                                      \
	}                                                                                                          \
	status_t BMessage::Find##Name(const char* name, int32 index, CType* value) const                            \
	{                                                                                                          \
		return FindFixed(this, name, TypeCode, index, value);                                                  \
	}                                                                                                          \
	status_t BMessage::Replace##Name(const char* name, CType value)                                             \
	{                                                                                                          \
		return ReplaceData(name, TypeCode, 0, &value, sizeof(CType));                                          \
	}                                                                                                          \
	status_t BMessage::Replace##Name(const char* name, int32 index, CType value)                                \
	{                                                                                                          \
		return ReplaceData(name, TypeCode, index, &value, sizeof(CType));                                      \
	}

FIXED_TYPE(Int8, int8, B_INT8_TYPE)
FIXED_TYPE(UInt8, uint8, B_UINT8_TYPE)
FIXED_TYPE(Int16, int16, B_INT16_TYPE)
FIXED_TYPE(UInt16, uint16, B_UINT16_TYPE)
FIXED_TYPE(Int32, int32, B_INT32_TYPE)
FIXED_TYPE(UInt32, uint32, B_UINT32_TYPE)
FIXED_TYPE(Int64, int64, B_INT64_TYPE)
FIXED_TYPE(UInt64, uint64, B_UINT64_TYPE)
FIXED_TYPE(Float, float, B_FLOAT_TYPE)
FIXED_TYPE(Double, double, B_DOUBLE_TYPE)
FIXED_TYPE(Point, BPoint, B_POINT_TYPE)
FIXED_TYPE(Rect, BRect, B_RECT_TYPE)

#undef FIXED_TYPE

// Bools travel as one byte, so that the flattened form does not depend on the compiler's bool.
status_t BMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return AddData(name, B_BOOL_TYPE, &byte, 1, true);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	uint8 byte;
	status_t status = FindFixed(this, name, B_BOOL_TYPE, index, &byte);
	// Any byte other than 0 reads as true, because ValidateItem checks only the size of a bool
	// item and flattened input may hold a value such as 2.
	if (status == B_OK && value != nullptr)
		*value = byte != 0;
	return status;
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	uint8 byte = value ? 1 : 0;
	return ReplaceData(name, B_BOOL_TYPE, index, &byte, 1);
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	// The address itself is the item, hence &pointer. What it points to is neither copied nor
	// owned by the message.
	return AddData(name, B_POINTER_TYPE, &pointer, sizeof(pointer), true);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	return FindFixed(this, name, B_POINTER_TYPE, index, pointer);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return ReplaceData(name, B_POINTER_TYPE, index, &pointer, sizeof(pointer));
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplacePointer(name, 0, pointer);
}

status_t BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	// The tokens and the team are stored as plain numbers instead of the BMessenger object, so the
	// item does not depend on that class's memory layout.
	MessengerBytes bytes{messenger._LooperToken(), messenger._HandlerToken(), messenger.Team()};
	return AddData(name, B_MESSENGER_TYPE, &bytes, sizeof(bytes), true);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	MessengerBytes bytes;
	status_t status = FindFixed(this, name, B_MESSENGER_TYPE, index, &bytes);
	// The messenger is set only after a successful find; on an error the caller's object keeps its
	// earlier target.
	if (status == B_OK && messenger != nullptr)
		messenger->_SetTo(bytes.looper, bytes.handler);
	return status;
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}

status_t BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	MessengerBytes bytes{messenger._LooperToken(), messenger._HandlerToken(), messenger.Team()};
	return ReplaceData(name, B_MESSENGER_TYPE, index, &bytes, sizeof(bytes));
}

status_t BMessage::ReplaceMessenger(const char* name, BMessenger messenger)
{
	return ReplaceMessenger(name, 0, messenger);
}

namespace {

// The stored layout of a node_ref item. Two int64 values give the 16 bytes that FixedSizeOf
// expects for B_NODE_REF_TYPE, whatever the width of dev_t and ino_t.
struct NodeRefBytes {
	int64 device;
	int64 node;
};

}

status_t BMessage::AddNodeRef(const char* name, const node_ref* ref)
{
	// A null ref is an error here, whereas AddString treats a null string as an empty one.
	if (ref == nullptr)
		return B_BAD_VALUE;
	NodeRefBytes bytes{static_cast<int64>(ref->device), static_cast<int64>(ref->node)};
	return AddData(name, B_NODE_REF_TYPE, &bytes, sizeof(bytes), true);
}

status_t BMessage::FindNodeRef(const char* name, int32 index, node_ref* ref) const
{
	NodeRefBytes bytes;
	status_t status = FindFixed(this, name, B_NODE_REF_TYPE, index, &bytes);
	if (status == B_OK && ref != nullptr) {
		ref->device = static_cast<dev_t>(bytes.device);
		ref->node = static_cast<ino_t>(bytes.node);
	}
	return status;
}

status_t BMessage::FindNodeRef(const char* name, node_ref* ref) const
{
	return FindNodeRef(name, 0, ref);
}

status_t BMessage::ReplaceNodeRef(const char* name, int32 index, const node_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	NodeRefBytes bytes{static_cast<int64>(ref->device), static_cast<int64>(ref->node)};
	return ReplaceData(name, B_NODE_REF_TYPE, index, &bytes, sizeof(bytes));
}

status_t BMessage::ReplaceNodeRef(const char* name, const node_ref* ref)
{
	return ReplaceNodeRef(name, 0, ref);
}

// #pragma mark - strings, refs and messages (variable size)

status_t BMessage::AddString(const char* name, const char* string)
{
	// Null is stored as an empty string, which is an item of one byte. ValidateItem would refuse a
	// string item of size 0.
	if (string == nullptr)
		string = "";
	// The terminator is part of the item, so "abc" takes 4 bytes and FindString can hand out a C
	// string without copying.
	return AddData(name, B_STRING_TYPE, string, static_cast<ssize_t>(strlen(string) + 1), false);
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	return AddString(name, string.String());
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	const void* data;
	status_t status = FindData(name, B_STRING_TYPE, index, &data, nullptr);
	if (status == B_OK && string != nullptr)
		*string = static_cast<const char*>(data);
	return status;
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	// The type of this local selects the overload that yields a const char*. The text is then
	// copied into the BString, which stays valid after the message changes.
	const char* text;
	status_t status = FindString(name, index, &text);
	if (status == B_OK && string != nullptr)
		string->SetTo(text);
	return status;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	// Null becomes an empty string, as in AddString; the item stays in the field and is not
	// removed.
	if (string == nullptr)
		string = "";
	return ReplaceData(name, B_STRING_TYPE, index, string, static_cast<ssize_t>(strlen(string) + 1));
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceString(name, index, string.String());
}

status_t BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string.String());
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	// The item holds a packed copy of the ref, so the caller's entry_ref may be changed or
	// destroyed afterwards. It is added as variable-size because the name and path differ in
	// length.
	std::string bytes = EncodeRef(*ref);
	return AddData(name, B_REF_TYPE, bytes.data(), static_cast<ssize_t>(bytes.size()), false);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	const void* data;
	status_t status = FindData(name, B_REF_TYPE, index, &data, nullptr);
	// Decoding happens only after FindData has confirmed the type and the index, so on failure the
	// caller's ref is left alone.
	if (status == B_OK && ref != nullptr)
		DecodeRef(static_cast<const char*>(data), ref);
	return status;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	// The new encoding may be longer or shorter than the old one; Field::Replace then moves the
	// items behind it.
	std::string bytes = EncodeRef(*ref);
	return ReplaceData(name, B_REF_TYPE, index, bytes.data(), static_cast<ssize_t>(bytes.size()));
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}

// Nested messages are kept flattened, as the platform does; FindData on them gives the flattened bytes.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// A negative size is an error status, so it has to be tested before it is cast to size_t for
	// the buffer.
	ssize_t size = message->FlattenedSize();
	if (size < 0)
		return static_cast<status_t>(size);
	std::vector<char> bytes(static_cast<size_t>(size));
	status_t status = message->Flatten(bytes.data(), size);
	if (status != B_OK)
		return status;
	// The item is a snapshot: later changes to the nested message do not show up here. AddData
	// validates the bytes again, which is where too deep a nesting is refused.
	return AddData(name, B_MESSAGE_TYPE, bytes.data(), size, false);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
	// With a null target the call only tests whether the item exists; its bytes are not
	// unflattened.
	if (status != B_OK || message == nullptr)
		return status;
	// Unflatten replaces the target's what code and fields only if it succeeds, so an error leaves
	// the target as it was.
	return message->Unflatten(static_cast<const char*>(data), static_cast<size_t>(size));
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	ssize_t size = message->FlattenedSize();
	if (size < 0)
		return static_cast<status_t>(size);
	// Flattening into a separate buffer first means that a failure here has no effect on the item
	// to be replaced.
	std::vector<char> bytes(static_cast<size_t>(size));
	status_t status = message->Flatten(bytes.data(), size);
	if (status != B_OK)
		return status;
	return ReplaceData(name, B_MESSAGE_TYPE, index, bytes.data(), size);
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}
