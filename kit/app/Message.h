// A message: a command code (what) and named, typed fields, each holding one or more items.
//
// Messages are the unit of every command between loopers and of several file formats (the flattened form,
// documented in docs/flattened-message.md). A BMessage is not thread-safe; one thread owns it at a time.
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <AppDefs.h>
#include <DataIO.h>
#include <Point.h>
#include <Rect.h>
#include <String.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

#include <memory>

// Declares the container that carries commands between loopers and doubles as a storable record.
// Callers add items under a field name, read or replace them by name and index, and flatten the
// result to bytes or unflatten it again. Fields and delivery state sit behind two owning pointers
// to types that are only declared here, so their layout can change without touching users of the
// header. Scripting adds a cursor over the nested messages of the "specifiers" field, and the
// reply calls work from the delivery state. Nothing here locks, so a message shared between
// threads needs its owner's care.
class BHandler;
class BLooper;
class BMessenger;
struct entry_ref;
struct node_ref;

// Specifier kinds of scripting messages (the "specifiers" field holds one message per specifier).
enum {
	B_NO_SPECIFIER = 0,
	B_DIRECT_SPECIFIER = 1,
	// Numbering runs on from 1, so this is 2 and B_ID_SPECIFIER is 7. A kind inserted in the
	// middle would shift those after it and change the meaning of messages already stored or built
	// by other programs.
	B_INDEX_SPECIFIER,
	B_REVERSE_INDEX_SPECIFIER,
	B_RANGE_SPECIFIER,
	B_REVERSE_RANGE_SPECIFIER,
	B_NAME_SPECIFIER,
	B_ID_SPECIFIER,
	// Set explicitly, so that a new kind after B_ID_SPECIFIER does not move this bound; 8 to 127
	// are unassigned here.
	B_SPECIFIERS_END = 128
};

// Platform limits for the name of a field.
#define B_FIELD_NAME_LENGTH 255
#define B_PROPERTY_NAME_LENGTH 255

// The copy operations are declared by hand because the unique_ptr members would otherwise delete
// them. Declaring them also suppresses the implicit moves, so std::move on a message still copies
// it.
class BMessage {
public:
	uint32 what;

	BMessage();
	// Not explicit, so a bare command code converts to a temporary message wherever a const
	// BMessage& is expected.
	BMessage(uint32 what);
	BMessage(const BMessage& other);
	// Must be defined where Fields and Delivery are complete types, since unique_ptr cannot delete
	// an incomplete one. Being virtual, it also lets a subclass be deleted through a BMessage
	// pointer.
	virtual ~BMessage();

	BMessage& operator=(const BMessage& other);

	// Field information.
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound, type_code* typeFound,
		int32* countFound = NULL) const;
	// Needed beside the char** form because C++ does not convert a const char** argument to
	// char**.
	status_t GetInfo(type_code typeRequested, int32 index, const char** nameFound, type_code* typeFound,
		int32* countFound = NULL) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = NULL) const;
	// Differs from the form above only in the last pointer's type, so a literal NULL there is
	// ambiguous. A call with two arguments picks the count form, as this one has no default.
	status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	bool IsSystem() const;
	bool IsReply() const;
	void PrintToStream() const;
	status_t Rename(const char* oldEntry, const char* newEntry);

	// Delivery information.
	bool WasDelivered() const;
	// A sender in a synchronous send is blocked until it gets an answer; if the message is dropped
	// unanswered, BMessenger ends that wait with B_NO_REPLY.
	bool IsSourceWaiting() const;
	bool IsSourceRemote() const;
	// Returned by value while BMessenger is only forward-declared here, so code that calls this
	// must include Messenger.h itself.
	BMessenger ReturnAddress() const;
	const BMessage* Previous() const;
	bool WasDropped() const;
	BPoint DropPoint(BPoint* offset = NULL) const;

	// Replies (to the sender's reply handler, or to a synchronous sender waiting for it).
	status_t SendReply(uint32 command, BHandler* replyTo = NULL);
	// The second argument's type selects the overload: a handler or messenger names where later
	// answers go, while a BMessage* makes the call wait for one. A literal NULL there is
	// ambiguous, so leave it out or cast it.
	status_t SendReply(BMessage* reply, BHandler* replyTo = NULL, bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(uint32 command, BMessage* replyToReply);
	// The two timeouts cover separate phases, so with 1000000 and 2000000 microseconds the call
	// may block for about 3 seconds. Both default to waiting forever. A handler calling this
	// during dispatch keeps its looper locked meanwhile, and a deadlock follows if the answering
	// side needs that lock.
	status_t SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT);

	// The flattened form (docs/flattened-message.md). Unflatten fails with B_NOT_A_MESSAGE or B_BAD_DATA and
	// then leaves the message as it was.
	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(BDataIO* stream, ssize_t* size = NULL) const;
	// Has no length to check against, so the buffer must hold a complete flattened message. Use
	// the overload with a length whenever the size is known.
	status_t Unflatten(const char* flatBuffer);
	status_t Unflatten(BDataIO* stream);
	// Kit extension: unflatten from a buffer of known length, never reading past it.
	status_t Unflatten(const char* flatBuffer, size_t length);

	// Adding items. Adding to an existing field of another type fails with B_BAD_TYPE.
	status_t AddRect(const char* name, BRect rect);
	status_t AddPoint(const char* name, BPoint point);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddInt8(const char* name, int8 value);
	status_t AddUInt8(const char* name, uint8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddUInt16(const char* name, uint16 value);
	// Items are added at the end of the field: adding 5 and then 9 under one name gives item 0 = 5
	// and item 1 = 9. Each width and signedness is a type of its own, so FindInt64 does not find
	// what this stored.
	status_t AddInt32(const char* name, int32 value);
	status_t AddUInt32(const char* name, uint32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddUInt64(const char* name, uint64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	// Stores the address, not what it points to. It means something only within this process and
	// while the pointee lives, so it is useless in a message written to a file.
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddMessenger(const char* name, BMessenger messenger);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddNodeRef(const char* name, const node_ref* ref);
	status_t AddMessage(const char* name, const BMessage* message);
	// Pass false for isFixedSize when the items of a field may differ in length; the default
	// promises that they do not.
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
		bool isFixedSize = true, int32 count = 1);

	// Removing.
	status_t RemoveData(const char* name, int32 index = 0);
	// Takes the field with all its items, whereas RemoveData without an index takes only item 0.
	status_t RemoveName(const char* name);
	status_t MakeEmpty();

	// Finding: B_NAME_NOT_FOUND for a missing field, B_BAD_TYPE for another type, B_BAD_INDEX past the end.
	status_t FindRect(const char* name, BRect* rect) const;
	// Indexes start at 0, and the form without one reads item 0. In a field of three items, 2 is
	// the last valid index and 3 gives B_BAD_INDEX.
	status_t FindRect(const char* name, int32 index, BRect* rect) const;
	status_t FindPoint(const char* name, BPoint* point) const;
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	// The string found stays the message's own: do not free it, and do not use it after the field
	// changes or the message is gone. The BString forms give the caller a copy instead.
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindUInt8(const char* name, uint8* value) const;
	status_t FindUInt8(const char* name, int32 index, uint8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindUInt16(const char* name, uint16* value) const;
	status_t FindUInt16(const char* name, int32 index, uint16* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindUInt32(const char* name, uint32* value) const;
	status_t FindUInt32(const char* name, int32 index, uint32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindUInt64(const char* name, uint64* value) const;
	status_t FindUInt64(const char* name, int32 index, uint64* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	// Hands back a plain void* although AddPointer accepts a const one, so the caller must
	// remember whether the target may be written.
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindMessenger(const char* name, BMessenger* messenger) const;
	status_t FindMessenger(const char* name, int32 index, BMessenger* messenger) const;
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindNodeRef(const char* name, node_ref* ref) const;
	status_t FindNodeRef(const char* name, int32 index, node_ref* ref) const;
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
	// Like the const char** strings, the data stays in the message's storage and numBytes receives
	// its size.
	status_t FindData(const char* name, type_code type, int32 index, const void** data, ssize_t* numBytes) const;

	// Replacing an existing item; a missing field or item fails, and so does another type.
	status_t ReplaceRect(const char* name, BRect rect);
	status_t ReplaceRect(const char* name, int32 index, BRect rect);
	status_t ReplacePoint(const char* name, BPoint point);
	status_t ReplacePoint(const char* name, int32 index, BPoint point);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const BString& string);
	status_t ReplaceString(const char* name, int32 index, const BString& string);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	status_t ReplaceUInt8(const char* name, uint8 value);
	status_t ReplaceUInt8(const char* name, int32 index, uint8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	status_t ReplaceUInt16(const char* name, uint16 value);
	status_t ReplaceUInt16(const char* name, int32 index, uint16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	// Mind the argument count: ReplaceInt32(name, 3) sets item 0 to 3, while ReplaceInt32(name, 3,
	// 7) sets item 3 to 7. Replacing never adds, so to set a field that may be missing, fall back
	// to the Add call on failure.
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceUInt32(const char* name, uint32 value);
	status_t ReplaceUInt32(const char* name, int32 index, uint32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceUInt64(const char* name, uint64 value);
	status_t ReplaceUInt64(const char* name, int32 index, uint64 value);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplaceMessenger(const char* name, BMessenger messenger);
	status_t ReplaceMessenger(const char* name, int32 index, BMessenger messenger);
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	status_t ReplaceNodeRef(const char* name, const node_ref* ref);
	status_t ReplaceNodeRef(const char* name, int32 index, const node_ref* ref);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
	status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data, ssize_t numBytes);

	// Scripting: specifiers are added outermost last; the current one is the last added until popped.
	// The current index is not part of the flattened form.
	status_t AddSpecifier(const char* property);
	// For "Frame of View 2 of Window 0", add Frame, then View with 2, then Window with 0. They
	// become specifiers 0, 1 and 2; Window is current first, and each pop moves on to View and
	// then Frame.
	status_t AddSpecifier(const char* property, int32 index);
	status_t AddSpecifier(const char* property, int32 index, int32 range);
	status_t AddSpecifier(const char* property, const char* name);
	// The way to add kinds that have no overload of their own, such as the reverse and ID
	// specifiers.
	status_t AddSpecifier(const BMessage* specifier);
	status_t SetCurrentSpecifier(int32 index);
	status_t GetCurrentSpecifier(int32* index, BMessage* specifier = NULL, int32* what = NULL,
		const char** property = NULL) const;
	bool HasSpecifiers() const;
	status_t PopSpecifier();

	// Presence tests.
	bool HasSameData(const BMessage& other, bool ignoreFieldOrder = true, bool deep = false) const;
	bool HasRect(const char* name, int32 index = 0) const;
	bool HasPoint(const char* name, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	// The unsigned types and node refs have no test of their own; use HasData with their type
	// code.
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;
	bool HasMessenger(const char* name, int32 index = 0) const;
	bool HasRef(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;
	bool HasData(const char* name, type_code type, int32 index = 0) const;

	// Convenience getters with a default (kit and later platform versions).
	int32 GetInt32(const char* name, int32 defaultValue) const;
	bool GetBool(const char* name, bool defaultValue) const;
	float GetFloat(const char* name, float defaultValue) const;
	// The result may be the very pointer passed as default, so never free it. No getter of this
	// group tells a missing field from one that holds the default; use the Find calls where that
	// matters.
	const char* GetString(const char* name, const char* defaultValue) const;

	// Kit-private delivery state, set by BLooper/BMessenger and the display server.
	struct Delivery;
	// NULL until delivery state has been made. The message keeps ownership, and the state can be
	// changed even through a const message.
	Delivery* _Delivery() const { return fDelivery.get(); }
	Delivery& _MakeDelivery();
	void _ClearDelivery();

	class Private;
	// Kit-private: the field store (app/private/MessageFields.h).
	struct Field;
	struct Fields;

private:
	friend class Private;

	std::unique_ptr<Fields> fFields;
	std::unique_ptr<Delivery> fDelivery;
	// Index into the "specifiers" field. It starts at -1 because 0 is a valid index, and since it
	// is not flattened, progress made by popping does not survive a round trip through bytes.
	int32 fCurrentSpecifier = -1;
};

#endif
