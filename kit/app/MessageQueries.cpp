// Presence tests, convenience getters and comparison of BMessage.
#include <Message.h>

#include <app/private/MessageFields.h>

// #pragma mark - presence tests and convenience getters

bool BMessage::HasRect(const char* name, int32 index) const { return HasData(name, B_RECT_TYPE, index); }
// These tests pass their own type code to HasData(), so the question is whether an item of that
// type exists at index, not merely whether the name is in use.
bool BMessage::HasPoint(const char* name, int32 index) const { return HasData(name, B_POINT_TYPE, index); }
bool BMessage::HasString(const char* name, int32 index) const { return HasData(name, B_STRING_TYPE, index); }
bool BMessage::HasInt8(const char* name, int32 index) const { return HasData(name, B_INT8_TYPE, index); }
bool BMessage::HasInt16(const char* name, int32 index) const { return HasData(name, B_INT16_TYPE, index); }
bool BMessage::HasInt32(const char* name, int32 index) const { return HasData(name, B_INT32_TYPE, index); }
bool BMessage::HasInt64(const char* name, int32 index) const { return HasData(name, B_INT64_TYPE, index); }
bool BMessage::HasBool(const char* name, int32 index) const { return HasData(name, B_BOOL_TYPE, index); }
bool BMessage::HasFloat(const char* name, int32 index) const { return HasData(name, B_FLOAT_TYPE, index); }
bool BMessage::HasDouble(const char* name, int32 index) const { return HasData(name, B_DOUBLE_TYPE, index); }
bool BMessage::HasPointer(const char* name, int32 index) const { return HasData(name, B_POINTER_TYPE, index); }
bool BMessage::HasMessenger(const char* name, int32 index) const
{
	return HasData(name, B_MESSENGER_TYPE, index);
}
bool BMessage::HasRef(const char* name, int32 index) const { return HasData(name, B_REF_TYPE, index); }
bool BMessage::HasMessage(const char* name, int32 index) const { return HasData(name, B_MESSAGE_TYPE, index); }

// Any failure of FindInt32() yields defaultValue, so a caller can't tell a missing field from one
// that holds the default. value is uninitialized until the find succeeds and is read only then.
// The getters below work the same way.
int32 BMessage::GetInt32(const char* name, int32 defaultValue) const
{
	int32 value;
	return FindInt32(name, &value) == B_OK ? value : defaultValue;
}

bool BMessage::GetBool(const char* name, bool defaultValue) const
{
	bool value;
	return FindBool(name, &value) == B_OK ? value : defaultValue;
}

float BMessage::GetFloat(const char* name, float defaultValue) const
{
	float value;
	return FindFloat(name, &value) == B_OK ? value : defaultValue;
}

// No copy is made here: the caller gets either the pointer from FindString() or defaultValue
// itself, which may be null.
const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
	const char* value;
	return FindString(name, &value) == B_OK ? value : defaultValue;
}

// Compares fields only; the what codes of the two top-level messages are left to the caller,
// though those of nested messages are compared when deep is set. Without deep, nested messages are
// compared by their stored bytes, so a different field order inside them counts as a difference
// even with ignoreFieldOrder.
bool BMessage::HasSameData(const BMessage& other, bool ignoreFieldOrder, bool deep) const
{
	// Equal counts let the loop walk this message's fields alone: other can't hold extra ones, and
	// list[i] stays in range for it.
	if (CountNames(B_ANY_TYPE) != other.CountNames(B_ANY_TYPE))
		return false;
	// Without field storage this message has no names, and the count check has shown that other
	// has none either.
	if (!fFields)
		return true;
	for (size_t i = 0; i < fFields->list.size(); i++) {
		const Field& mine = *fFields->list[i];
		// The field is matched by name or by position. By position the names may differ, which is
		// why the name is tested again below.
		const Field* theirs = ignoreFieldOrder ? other.fFields->Find(mine.name.c_str())
			: other.fFields->list[i].get();
		if (theirs == nullptr || theirs->name != mine.name || theirs->type != mine.type
			|| theirs->Count() != mine.Count())
			return false;
		if (deep && mine.type == B_MESSAGE_TYPE) {
			// Items are unpacked pair by pair and compared recursively, so ignoreFieldOrder holds
			// at every depth. An item that can't be unpacked on either side makes the messages
			// differ.
			for (int32 item = 0; item < mine.Count(); item++) {
				BMessage a;
				BMessage b;
				if (FindMessage(mine.name.c_str(), item, &a) != B_OK
					|| other.FindMessage(mine.name.c_str(), item, &b) != B_OK
					|| a.what != b.what || !a.HasSameData(b, ignoreFieldOrder, true))
					return false;
			}
		} else if (mine.ends != theirs->ends || mine.data != theirs->data) {
			return false;
		}
	}
	return true;
}

