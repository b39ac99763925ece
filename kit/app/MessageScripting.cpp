// Scripting specifiers of BMessage: each is a message in the "specifiers" field, outermost last.
#include <Message.h>

#include <app/private/MessageFields.h>

// #pragma mark - scripting specifiers

status_t BMessage::AddSpecifier(const BMessage* specifier)
{
	// This overload does the storing for all the others, which only build a specifier and pass it
	// on.
	if (specifier == nullptr)
		return B_BAD_VALUE;
	status_t status = AddMessage("specifiers", specifier);
	if (status != B_OK)
		return status;
	type_code type;
	int32 count = 0;
	GetInfo("specifiers", &type, &count);
	// The specifier just added becomes the current one: after the third call count is 3 and the
	// index 2. Resolution thus begins with the outermost and moves towards 0.
	fCurrentSpecifier = count - 1;
	return B_OK;
}

status_t BMessage::AddSpecifier(const char* property)
{
	if (property == nullptr)
		return B_BAD_VALUE;
	BMessage specifier(B_DIRECT_SPECIFIER);
	specifier.AddString("property", property);
	return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const char* property, int32 index)
{
	if (property == nullptr)
		return B_BAD_VALUE;
	BMessage specifier(B_INDEX_SPECIFIER);
	specifier.AddString("property", property);
	specifier.AddInt32("index", index);
	return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const char* property, int32 index, int32 range)
{
	// A negative range is refused, while zero is accepted; index is stored unchecked.
	if (property == nullptr || range < 0)
		return B_BAD_VALUE;
	BMessage specifier(B_RANGE_SPECIFIER);
	specifier.AddString("property", property);
	specifier.AddInt32("index", index);
	specifier.AddInt32("range", range);
	return AddSpecifier(&specifier);
}

status_t BMessage::AddSpecifier(const char* property, const char* name)
{
	if (property == nullptr || name == nullptr)
		return B_BAD_VALUE;
	BMessage specifier(B_NAME_SPECIFIER);
	specifier.AddString("property", property);
	specifier.AddString("name", name);
	return AddSpecifier(&specifier);
}

// Accepts 0 to count - 1 and leaves the current index unchanged on error. A message without
// specifiers gives B_BAD_SCRIPT_SYNTAX, an index out of range B_BAD_INDEX.
status_t BMessage::SetCurrentSpecifier(int32 index)
{
	type_code type;
	int32 count = 0;
	if (GetInfo("specifiers", &type, &count) != B_OK || type != B_MESSAGE_TYPE)
		return B_BAD_SCRIPT_SYNTAX;
	if (index < 0 || index >= count)
		return B_BAD_INDEX;
	fCurrentSpecifier = index;
	return B_OK;
}

// Each output may be null if the caller doesn't want it. index is written even when the call
// fails, so a caller sees the negative value that means no specifier is current.
status_t BMessage::GetCurrentSpecifier(int32* index, BMessage* specifier, int32* what, const char** property) const
{
	if (index != nullptr)
		*index = fCurrentSpecifier;
	if (fCurrentSpecifier < 0)
		return B_BAD_SCRIPT_SYNTAX;
	BMessage found;
	if (FindMessage("specifiers", fCurrentSpecifier, &found) != B_OK)
		return B_BAD_SCRIPT_SYNTAX;
	if (what != nullptr)
		*what = static_cast<int32>(found.what);
	// found is a local copy that dies on return, so its strings can't be handed out. The pointer
	// given instead refers to this message's own data and must not be used after the message is
	// changed or destroyed.
	if (property != nullptr) {
		// The text must outlive the call: point into the specifier as this message holds it.
		const void* data;
		ssize_t size;
		*property = nullptr;
		if (FindData("specifiers", B_MESSAGE_TYPE, fCurrentSpecifier, &data, &size) == B_OK)
			*property = message_format::FindStringInFlat(static_cast<const char*>(data), size, "property");
	}
	if (specifier != nullptr)
		*specifier = found;
	return B_OK;
}

// Tests for the field, not for the current index, so it stays true after all specifiers have been
// popped.
bool BMessage::HasSpecifiers() const
{
	return HasMessage("specifiers");
}

// Moves to the next inner specifier without removing anything from the message. Popping at index 0
// succeeds and leaves -1, after which a further call fails with B_BAD_VALUE. A message that wasn't
// delivered can't be popped.
status_t BMessage::PopSpecifier()
{
	if (fCurrentSpecifier < 0 || !WasDelivered())
		return B_BAD_VALUE;
	fCurrentSpecifier--;
	return B_OK;
}
