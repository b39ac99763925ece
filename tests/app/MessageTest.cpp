// BMessage: field semantics, enumeration, copies and the flattened form, including damaged input.
#include <Message.h>

#include <EntryRef.h>
#include <Looper.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// One row per typed accessor family: how to add a value, find it, replace it, and compare.
struct TypeCase {
	// Also the field name in EveryType, so it has to be unique among the rows.
	const char* label;
	type_code type;
	// Appends one item holding the first value; calling it twice gives a field with two equal
	// items.
	std::function<status_t(BMessage&, const char*)> add;
	std::function<status_t(const BMessage&, const char*, int32)> find;  // B_OK only when the value is right
	std::function<status_t(BMessage&, const char*, int32)> replace;     // replaces with a second value
	// Like find, but expects the second value that replace writes.
	std::function<status_t(const BMessage&, const char*, int32)> findReplaced;
};

// Passes a failed status through unchanged, so tests can check for B_BAD_INDEX or B_BAD_TYPE; a
// wrong value becomes B_ERROR. The value is taken by reference, so in calls that do the find as
// the first argument it is read only after the find has filled it.
template <typename T>
status_t Expect(status_t status, const T& got, const T& want)
{
	if (status != B_OK)
		return status;
	return got == want ? B_OK : B_ERROR;
}

// Attaches a path to a ref. Equality of refs does not look at the path, so the "Ref" row compares
// against a ref without one and checks the path separately.
entry_ref MakeRef(const char* name, const char* path)
{
	entry_ref ref(7, 42, name);
	ref._SetPath(path);
	return ref;
}

std::vector<TypeCase> TypeCases()
{
	std::vector<TypeCase> cases;
// Pastes the name into the method names: Int8 yields AddInt8, FindInt8 and ReplaceInt8, with
// "Int8" as the label. The values are pasted into the lambdas as expressions, so nothing is
// captured.
#define SIMPLE_CASE(Name, CType, TypeCode, first, second)                                                     \
	cases.push_back({#Name, TypeCode,                                                                         \
		[](BMessage& m, const char* n) { return m.Add##Name(n, first); },                                      \
		[](const BMessage& m, const char* n, int32 i) -> status_t {                                                       \
			CType v{};                                                                                         \
			status_t s = m.Find##Name(n, i, &v);                                                               \
			return Expect<CType>(s, v, first);                                                                 \
		},                                                                                                     \
		[](BMessage& m, const char* n, int32 i) { return m.Replace##Name(n, i, second); },                     \
		[](const BMessage& m, const char* n, int32 i) -> status_t {                                                       \
			CType v{};                                                                                         \
			status_t s = m.Find##Name(n, i, &v);                                                               \
			return Expect<CType>(s, v, second);                                                                \
		}});
	// Many of the first values fail if a type is handled as a narrower one or with the wrong sign:
	// 250 does not fit an int8, 65000 does not fit an int16, and -1 shifted by 40 bits does not
	// fit 32 bits.
	SIMPLE_CASE(Int8, int8, B_INT8_TYPE, int8(-5), int8(100))
	SIMPLE_CASE(UInt8, uint8, B_UINT8_TYPE, uint8(250), uint8(3))
	SIMPLE_CASE(Int16, int16, B_INT16_TYPE, int16(-30000), int16(12))
	SIMPLE_CASE(UInt16, uint16, B_UINT16_TYPE, uint16(65000), uint16(1))
	SIMPLE_CASE(Int32, int32, B_INT32_TYPE, int32(-2000000000), int32(77))
	SIMPLE_CASE(UInt32, uint32, B_UINT32_TYPE, uint32(4000000000u), uint32(5))
	SIMPLE_CASE(Int64, int64, B_INT64_TYPE, int64(-1) << 40, int64(9))
	SIMPLE_CASE(UInt64, uint64, B_UINT64_TYPE, uint64(1) << 63, uint64(10))
	SIMPLE_CASE(Bool, bool, B_BOOL_TYPE, true, false)
	SIMPLE_CASE(Float, float, B_FLOAT_TYPE, 2.5f, -0.25f)
	SIMPLE_CASE(Double, double, B_DOUBLE_TYPE, 1e300, -3.5)
	SIMPLE_CASE(Point, BPoint, B_POINT_TYPE, BPoint(1.5f, -2), BPoint(250, 250))
	SIMPLE_CASE(Rect, BRect, B_RECT_TYPE, BRect(100, 100, 299, 299), BRect(0, 0, 9, 9))
#undef SIMPLE_CASE
	static int first = 1;
	// Static, so the lambdas can name both integers without capturing them and their addresses
	// stay the same across calls of TypeCases. The pointers are compared, not the numbers they
	// point to.
	static int second = 2;
	cases.push_back({"Pointer", B_POINTER_TYPE, [](BMessage& m, const char* n) { return m.AddPointer(n, &first); },
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			void* p = nullptr;
			return Expect<void*>(m.FindPointer(n, i, &p), p, &first);
		},
		[](BMessage& m, const char* n, int32 i) { return m.ReplacePointer(n, i, &second); },
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			void* p = nullptr;
			return Expect<void*>(m.FindPointer(n, i, &p), p, &second);
		}});
	cases.push_back({"String", B_STRING_TYPE, [](BMessage& m, const char* n) { return m.AddString(n, "first"); },
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			const char* s = nullptr;
			status_t status = m.FindString(n, i, &s);
			// On failure the pointer is still null, and a std::string must not be built from that.
			return Expect<std::string>(status, status == B_OK ? s : "", "first");
		},
		[](BMessage& m, const char* n, int32 i) { return m.ReplaceString(n, i, "a longer second value"); },
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			// Covers the BString overload, where the find above used the plain pointer. The
			// replacement has 21 characters against 5, so the item has to change its size.
			BString s;
			status_t status = m.FindString(n, i, &s);
			return Expect<std::string>(status, s.String(), "a longer second value");
		}});
	cases.push_back({"Ref", B_REF_TYPE,
		[](BMessage& m, const char* n) {
			// Spaces, semicolons, dollar signs and brackets must come through unchanged in both
			// the name and the path.
			entry_ref ref = MakeRef("a b;$(x).jpg", "/tmp/dir/a b;$(x).jpg");
			return m.AddRef(n, &ref);
		},
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			entry_ref ref;
			status_t s = m.FindRef(n, i, &ref);
			if (s != B_OK)
				return s;
			return ref == MakeRef("a b;$(x).jpg", nullptr) && ref._Path() != nullptr
					&& strcmp(ref._Path(), "/tmp/dir/a b;$(x).jpg") == 0
				? B_OK : B_ERROR;
		},
		[](BMessage& m, const char* n, int32 i) {
			// Has no path, and the check below insists on that: the path of the replaced ref must
			// not survive.
			entry_ref ref(1, 2, "other");
			return m.ReplaceRef(n, i, &ref);
		},
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			entry_ref ref;
			status_t s = m.FindRef(n, i, &ref);
			if (s != B_OK)
				return s;
			return ref == entry_ref(1, 2, "other") && ref._Path() == nullptr ? B_OK : B_ERROR;
		}});
	cases.push_back({"NodeRef", B_NODE_REF_TYPE,
		[](BMessage& m, const char* n) {
			// The second number needs more than 32 bits, so a truncated node number would not
			// compare equal.
			node_ref ref(3, 1234567890123ll);
			return m.AddNodeRef(n, &ref);
		},
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			node_ref ref;
			return Expect<node_ref>(m.FindNodeRef(n, i, &ref), ref, node_ref(3, 1234567890123ll));
		},
		[](BMessage& m, const char* n, int32 i) {
			node_ref ref(4, 5);
			return m.ReplaceNodeRef(n, i, &ref);
		},
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			node_ref ref;
			return Expect<node_ref>(m.FindNodeRef(n, i, &ref), ref, node_ref(4, 5));
		}});
	cases.push_back({"Message", B_MESSAGE_TYPE,
		[](BMessage& m, const char* n) {
			BMessage inner('innr');
			inner.AddString("text", "nested");
			return m.AddMessage(n, &inner);
		},
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			BMessage inner;
			status_t s = m.FindMessage(n, i, &inner);
			if (s != B_OK)
				return s;
			return inner.what == 'innr' && strcmp(inner.GetString("text", ""), "nested") == 0 ? B_OK : B_ERROR;
		},
		[](BMessage& m, const char* n, int32 i) {
			// Left without fields, so the check below also notices if "text" of the old inner
			// message remains.
			BMessage inner('othr');
			return m.ReplaceMessage(n, i, &inner);
		},
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			BMessage inner;
			status_t s = m.FindMessage(n, i, &inner);
			return s == B_OK && inner.what == 'othr' && inner.IsEmpty() ? B_OK : (s != B_OK ? s : B_ERROR);
		}});
	// The bytes have a zero in the middle, so the size has to come from the stored item and not
	// from a terminator. The field is added as not fixed in size, which lets replace put 4 bytes
	// where 3 were.
	cases.push_back({"Data", B_RAW_TYPE,
		[](BMessage& m, const char* n) { return m.AddData(n, B_RAW_TYPE, "\x01\x00\x02", 3, false); },
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			const void* data;
			ssize_t size;
			status_t s = m.FindData(n, B_RAW_TYPE, i, &data, &size);
			if (s != B_OK)
				return s;
			return size == 3 && memcmp(data, "\x01\x00\x02", 3) == 0 ? B_OK : B_ERROR;
		},
		[](BMessage& m, const char* n, int32 i) { return m.ReplaceData(n, B_RAW_TYPE, i, "xyz!", 4); },
		[](const BMessage& m, const char* n, int32 i) -> status_t {
			const void* data;
			ssize_t size;
			status_t s = m.FindData(n, B_RAW_TYPE, i, &data, &size);
			if (s != B_OK)
				return s;
			return size == 4 && memcmp(data, "xyz!", 4) == 0 ? B_OK : B_ERROR;
		}});
	return cases;
}

// A message holding one field of every type, two items each.
BMessage EveryType()
{
	BMessage message('EVRY');
	// Each field is named after its row's label, so "Int32" is an int32 field. Both items hold the
	// first value.
	for (const TypeCase& row : TypeCases()) {
		EXPECT_EQ(row.add(message, row.label), B_OK) << row.label;
		EXPECT_EQ(row.add(message, row.label), B_OK) << row.label;
	}
	return message;
}

// Sizes the buffer with FlattenedSize and hands back the exact bytes, which the tests below
// compare, cut short or damage.
std::vector<char> Flat(const BMessage& message)
{
	std::vector<char> bytes(message.FlattenedSize());
	EXPECT_EQ(message.Flatten(bytes.data(), bytes.size()), B_OK);
	return bytes;
}

// The counterpart of EveryType: checks the code, both items, the type and the count of each field.
// It builds the rows afresh, which works for the pointer row because its targets are static.
void ExpectEveryType(const BMessage& message)
{
	EXPECT_EQ(message.what, 'EVRY');
	for (const TypeCase& row : TypeCases()) {
		EXPECT_EQ(row.find(message, row.label, 0), B_OK) << row.label;
		EXPECT_EQ(row.find(message, row.label, 1), B_OK) << row.label;
		type_code type;
		int32 count;
		EXPECT_EQ(message.GetInfo(row.label, &type, &count), B_OK);
		EXPECT_EQ(type, row.type) << row.label;
		EXPECT_EQ(count, 2) << row.label;
	}
}

}

TEST(MessageFields, EveryTypeAddsFindsReplacesAndRemoves)
{
	for (const TypeCase& row : TypeCases()) {
		SCOPED_TRACE(row.label);
		// A fresh message for each row lets all types use the same field name.
		BMessage message;
		EXPECT_EQ(row.find(message, "f", 0), B_NAME_NOT_FOUND);
		EXPECT_EQ(row.replace(message, "f", 0), B_NAME_NOT_FOUND);
		ASSERT_EQ(row.add(message, "f"), B_OK);
		ASSERT_EQ(row.add(message, "f"), B_OK);
		EXPECT_EQ(row.find(message, "f", 0), B_OK);
		EXPECT_EQ(row.find(message, "f", 1), B_OK);
		EXPECT_EQ(row.find(message, "f", 2), B_BAD_INDEX);
		EXPECT_EQ(row.find(message, "f", -1), B_BAD_INDEX);
		EXPECT_EQ(row.replace(message, "f", 2), B_BAD_INDEX);

		EXPECT_EQ(row.replace(message, "f", 1), B_OK);
		// Replacing item 1 must leave item 0 with its first value.
		EXPECT_EQ(row.find(message, "f", 0), B_OK);
		EXPECT_EQ(row.findReplaced(message, "f", 1), B_OK);

		EXPECT_EQ(message.RemoveData("f", 5), B_BAD_INDEX);
		EXPECT_EQ(message.RemoveData("f", 0), B_OK);
		// Removing item 0 moves item 1 down, so the replaced value is now found at index 0.
		EXPECT_EQ(row.findReplaced(message, "f", 0), B_OK);
		EXPECT_EQ(message.RemoveData("f", 0), B_OK);
		// The last item took the field with it.
		EXPECT_EQ(message.GetInfo("f", nullptr, (int32*)nullptr), B_NAME_NOT_FOUND);
		EXPECT_TRUE(message.IsEmpty());
	}
}

TEST(MessageFields, OtherTypesAreRefused)
{
	std::vector<TypeCase> cases = TypeCases();
	for (const TypeCase& holder : cases) {
		for (const TypeCase& other : cases) {
			// With 19 rows of different types this leaves 342 ordered pairs, each tried on a
			// message of its own.
			if (holder.type == other.type)
				continue;
			BMessage message;
			ASSERT_EQ(holder.add(message, "f"), B_OK);
			EXPECT_EQ(other.add(message, "f"), B_BAD_TYPE) << holder.label << " <- " << other.label;
			EXPECT_EQ(other.find(message, "f", 0), B_BAD_TYPE) << holder.label << " as " << other.label;
			EXPECT_EQ(other.replace(message, "f", 0), B_BAD_TYPE) << holder.label << " by " << other.label;
			// The three refused calls must leave the original item as it was.
			EXPECT_EQ(holder.find(message, "f", 0), B_OK);
		}
	}
}

TEST(MessageFields, RawDataRules)
{
	BMessage message;
	int32 four = 4;
	// The last two arguments declare a fixed item size and hint at three items to come; the hint
	// adds none. From now on items of this field must have 4 bytes.
	EXPECT_EQ(message.AddData("fixed", 'TEST', &four, 4, true, 3), B_OK);
	EXPECT_EQ(message.AddData("fixed", 'TEST', "ab", 2, true), B_BAD_VALUE);  // fixed size differs
	EXPECT_EQ(message.ReplaceData("fixed", 'TEST', 0, "ab", 2), B_BAD_VALUE);
	bool fixedSize = false;
	type_code type = 0;
	EXPECT_EQ(message.GetInfo("fixed", &type, &fixedSize), B_OK);
	EXPECT_TRUE(fixedSize);
	EXPECT_EQ(type, type_code('TEST'));

	// Known types must have their size; strings must be terminated.
	EXPECT_EQ(message.AddData("i", B_INT32_TYPE, "ab", 2), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("s", B_STRING_TYPE, "abc", 3, false), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("m", B_MESSAGE_TYPE, "garbage!", 8, false), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("any", B_ANY_TYPE, "x", 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddInt32(nullptr, 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddInt32("", 1), B_BAD_VALUE);

	// FindData with B_ANY_TYPE matches whatever is there; on a string it includes the terminator.
	message.AddString("text", "hello");
	const void* data;
	ssize_t size;
	EXPECT_EQ(message.FindData("text", B_ANY_TYPE, &data, &size), B_OK);
	// Five letters and the terminator; the comparison below covers all six bytes.
	EXPECT_EQ(size, 6);
	EXPECT_EQ(memcmp(data, "hello", 6), 0);
	EXPECT_EQ(message.FindData("text", B_STRING_TYPE, &data, &size), B_OK);
	EXPECT_EQ(message.FindData("text", B_INT32_TYPE, &data, &size), B_BAD_TYPE);
}

TEST(MessageFields, FoundStringStaysValidWhileOtherFieldsChange)
{
	BMessage message;
	message.AddString("key", "value of the key");
	const char* found = nullptr;
	ASSERT_EQ(message.FindString("key", &found), B_OK);
	// Enough additions to make a growing container move its contents. The string found earlier
	// must stay where it is through this and through the removal and renaming of its neighbours.
	for (int i = 0; i < 200; i++)
		message.AddInt32(("other" + std::to_string(i)).c_str(), i);
	message.RemoveName("other7");
	message.Rename("other8", "renamed");
	EXPECT_STREQ(found, "value of the key");
}

TEST(MessageFields, GetInfoEnumeratesInInsertionOrder)
{
	BMessage message;
	message.AddInt32("zeta", 1);
	message.AddString("alpha", "a");
	message.AddInt32("mid", 2);
	message.AddInt32("mid", 3);
	message.AddBool("flag", true);

	std::vector<std::string> names;
	const char* name;
	type_code type;
	int32 count;
	// The index counts fields, not items, so "mid" appears once although it holds two.
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++)
		names.push_back(name);
	EXPECT_EQ(names, (std::vector<std::string>{"zeta", "alpha", "mid", "flag"}));

	// With a type given, the index counts only fields of that type: "zeta" is 0 and "mid" is 1,
	// the string between them being skipped.
	ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "mid");
	EXPECT_EQ(count, 2);
	// Past the last field of a type that exists the answer is B_BAD_INDEX; for a type that no
	// field has it is B_BAD_TYPE.
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 2, &name, &type, &count), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_RECT_TYPE, 0, &name, &type, &count), B_BAD_TYPE);
	// Covers the overload that takes a char** and no count.
	char* mutableName = nullptr;
	EXPECT_EQ(message.GetInfo(B_STRING_TYPE, 0, &mutableName, &type), B_OK);
	EXPECT_STREQ(mutableName, "alpha");

	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 4);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(message.RemoveName("alpha"), B_OK);
	EXPECT_EQ(message.RemoveName("alpha"), B_NAME_NOT_FOUND);
	// Removing "alpha" closed the gap, so index 1 now gives "mid".
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "mid");

	// A rename onto an existing name is refused rather than merging or replacing fields.
	EXPECT_EQ(message.Rename("zeta", "mid"), B_NAME_IN_USE);
	EXPECT_EQ(message.Rename("none", "x"), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.Rename("zeta", "omega"), B_OK);
	EXPECT_EQ(message.GetInt32("omega", 0), 1);
}

TEST(MessageFields, CopiesAreDeepAndIndependent)
{
	BMessage original = EveryType();
	BMessage copy(original);
	ExpectEveryType(copy);
	// Changes made to the copy from here on must not show in the original, which is read back
	// below.
	copy.ReplaceInt32("Int32", 0, 5);
	copy.AddString("only in copy", "x");
	int32 value;
	EXPECT_EQ(original.FindInt32("Int32", &value), B_OK);
	EXPECT_EQ(value, -2000000000);
	EXPECT_FALSE(original.HasString("only in copy"));
	EXPECT_FALSE(original.HasSameData(copy));

	BMessage assigned('xxxx');
	// Assignment replaces the old contents instead of merging into them, so this field has to
	// disappear.
	assigned.AddInt8("gone", 1);
	assigned = original;
	ExpectEveryType(assigned);
	EXPECT_FALSE(assigned.HasInt8("gone"));
	// The flags make the field order count and compare nested messages by their contents.
	EXPECT_TRUE(assigned.HasSameData(original, false, true));
}

TEST(MessageFields, ConvenienceGettersAndSystemCodes)
{
	BMessage message(B_QUIT_REQUESTED);
	EXPECT_TRUE(message.IsSystem());
	EXPECT_FALSE(BMessage('abcd').IsSystem());
	message.AddInt32("n", 3);
	EXPECT_EQ(message.GetInt32("n", 9), 3);
	EXPECT_EQ(message.GetInt32("missing", 9), 9);
	// The default is also used when the field exists with another type: "n" is an int32.
	EXPECT_STREQ(message.GetString("n", "default"), "default");
	EXPECT_TRUE(message.GetBool("missing", true));
	// This message was never sent, so the delivery queries say no and the return address is an
	// invalid messenger.
	EXPECT_FALSE(message.WasDropped());
	EXPECT_FALSE(message.WasDelivered());
	EXPECT_FALSE(message.IsSourceWaiting());
	EXPECT_FALSE(message.ReturnAddress().IsValid());
}

// #pragma mark - the flattened form

TEST(MessageFlatten, EveryTypeRoundTripsThroughBuffersAndStreams)
{
	BMessage original = EveryType();
	BMessage nested('NEST');
	// Puts every type two messages deep, so sizes and contents also have to be right for messages
	// inside messages.
	nested.AddMessage("level1", &original);
	BMessage outer('OUTR');
	outer.AddMessage("level0", &nested);

	std::vector<char> bytes = Flat(outer);
	EXPECT_EQ(static_cast<ssize_t>(bytes.size()), outer.FlattenedSize());
	BMessage fromBuffer;
	// Without a length this overload has to take the size from the header, so it is for buffers
	// known to be whole; the next one is also told where the buffer ends.
	ASSERT_EQ(fromBuffer.Unflatten(bytes.data()), B_OK);
	BMessage fromBounded;
	ASSERT_EQ(fromBounded.Unflatten(bytes.data(), bytes.size()), B_OK);

	BMallocIO stream;
	ssize_t written = 0;
	ASSERT_EQ(outer.Flatten(&stream, &written), B_OK);
	EXPECT_EQ(written, outer.FlattenedSize());
	// Writing left the position at the end, so it goes back before the read.
	stream.Seek(0, SEEK_SET);
	BMessage fromStream;
	ASSERT_EQ(fromStream.Unflatten(&stream), B_OK);

	for (BMessage* message : {&fromBuffer, &fromBounded, &fromStream}) {
		EXPECT_EQ(message->what, 'OUTR');
		BMessage level0;
		ASSERT_EQ(message->FindMessage("level0", &level0), B_OK);
		EXPECT_EQ(level0.what, 'NEST');
		BMessage level1;
		ASSERT_EQ(level0.FindMessage("level1", &level1), B_OK);
		ExpectEveryType(level1);
		// Flattening what was read gives the same bytes again, so field order and layout survive
		// the round trip.
		EXPECT_EQ(Flat(*message), bytes);
	}
}

TEST(MessageFlatten, StreamReadsExactlyOneMessageAndIgnoresWhatFollows)
{
	BMessage first('1111');
	first.AddString("a", "first");
	BMessage second('2222');
	BMallocIO stream;
	first.Flatten(&stream);
	second.Flatten(&stream);
	stream.Write("tail", 4);
	stream.Seek(0, SEEK_SET);
	BMessage read;
	ASSERT_EQ(read.Unflatten(&stream), B_OK);
	EXPECT_EQ(read.what, '1111');
	ASSERT_EQ(read.Unflatten(&stream), B_OK);
	EXPECT_EQ(read.what, '2222');
	// Both messages were read exactly to their ends, so the position is at "tail", which does not
	// begin like a message.
	EXPECT_EQ(read.Unflatten(&stream), B_NOT_A_MESSAGE);

	// A shorter message written over a longer one leaves the old tail behind; it is never read.
	std::vector<char> longer = Flat(EveryType());
	std::vector<char> shorter = Flat(first);
	// The vector keeps the longer size, so the length passed below exceeds the message. The total
	// in the header decides where it ends.
	std::copy(shorter.begin(), shorter.end(), longer.begin());
	BMessage overwritten;
	ASSERT_EQ(overwritten.Unflatten(longer.data(), longer.size()), B_OK);
	EXPECT_STREQ(overwritten.GetString("a", ""), "first");
}

TEST(MessageFlatten, FlattenRefusesASmallBuffer)
{
	BMessage message = EveryType();
	// One byte short, the closest miss there is.
	std::vector<char> bytes(message.FlattenedSize() - 1);
	EXPECT_NE(message.Flatten(bytes.data(), bytes.size()), B_OK);
}

TEST(MessageFlatten, EveryTruncationFailsCleanlyAndLeavesTheMessageAlone)
{
	BMessage every = EveryType();
	BMessage nested('NEST');
	nested.AddMessage("inner", &every);
	std::vector<char> bytes = Flat(nested);
	// Tries every cut from an empty buffer to one missing its last byte, so it falls inside
	// headers, names, sizes and nested items in turn.
	for (size_t length = 0; length < bytes.size(); length++) {
		BMessage target('KEEP');
		target.AddInt32("kept", 1);
		status_t status = target.Unflatten(bytes.data(), length);
		ASSERT_TRUE(status == B_BAD_DATA || status == B_NOT_A_MESSAGE) << length;
		// A failed read must not leave the target half filled or emptied: it keeps its old code
		// and field.
		EXPECT_EQ(target.what, 'KEEP');
		EXPECT_EQ(target.GetInt32("kept", 0), 1);

		// The same cut through a stream, where the end shows only as a short read.
		BMemoryIO stream(bytes.data(), length);
		status = target.Unflatten(&stream);
		ASSERT_TRUE(status == B_BAD_DATA || status == B_NOT_A_MESSAGE) << length;
	}
}

TEST(MessageFlatten, LyingSizesAreRefused)
{
	BMessage message;
	message.AddString("name", "value");
	message.AddInt32("numbers", 1);
	message.AddInt32("numbers", 2);
	std::vector<char> good = Flat(message);

	// Returns a damaged copy, so each case differs from the good bytes in one number. The first
	// field's own header takes 12 bytes from offset 20: its item count is at 28, its name starts
	// at 32, and after the four letters of "name" the first item's size is at 32 + 4 = 36.
	auto patch32 = [&](size_t offset, uint32 value) {
		std::vector<char> bytes = good;
		memcpy(bytes.data() + offset, &value, 4);
		return bytes;
	};
	// Header: magic 0, version 4, flags 6, total 8, what 12, field count 16; first field at 20.
	std::vector<std::vector<char>> damaged = {
		patch32(8, 0xffffffff),           // total size beyond everything
		patch32(8, good.size() + 1),      // one byte more than there is
		patch32(8, 12),                   // smaller than a header
		patch32(16, 0x7fffffff),          // absurd field count
		patch32(16, 3),                   // one field too many
		patch32(16, 1),                   // one field too few: bytes left over
		patch32(28, 0x40000000),          // item count of the first field
		patch32(32 + 4, 0x7ffffff0),      // size of the first string item
		patch32(0, 0x12345678),           // not our magic
	};
	std::vector<char> version = good;
	version[4] = 9;
	damaged.push_back(version);
	std::vector<char> zeroName = good;
	// Bytes 26 and 27 hold the name length of the first field; zero would make a field without a
	// name.
	zeroName[26] = 0;
	zeroName[27] = 0;
	damaged.push_back(zeroName);

	for (size_t i = 0; i < damaged.size(); i++) {
		BMessage target;
		status_t status = target.Unflatten(damaged[i].data(), damaged[i].size());
		EXPECT_TRUE(status == B_BAD_DATA || status == B_NOT_A_MESSAGE) << "case " << i << ": " << status;
		// The stream reader gets the same damage, as it learns the size from the header and not
		// from the caller.
		BMemoryIO stream(damaged[i].data(), damaged[i].size());
		status = target.Unflatten(&stream);
		EXPECT_TRUE(status == B_BAD_DATA || status == B_NOT_A_MESSAGE) << "stream case " << i;
	}
	// The loop accepts either error; for a wrong magic it has to be this one, which tells foreign
	// data from a damaged message.
	EXPECT_EQ(BMessage().Unflatten(patch32(0, 0x12345678).data(), good.size()), B_NOT_A_MESSAGE);
}

TEST(MessageFlatten, DuplicateNamesAndDeepNestingAreRefused)
{
	BMessage message;
	message.AddInt32("aa", 1);
	message.AddInt32("bb", 2);
	std::vector<char> bytes = Flat(message);
	// Rename the second field to the first one's name: same length, so only the names clash.
	size_t second = 20 + 12 + 2 + 4 + 4;
	// The sum gives 42 as the start of the second field and 54 as the start of its name. This
	// stops the test if the layout changes and the patch would hit other bytes.
	ASSERT_EQ(bytes[second + 12], 'b');
	bytes[second + 12] = 'a';
	bytes[second + 13] = 'a';
	EXPECT_EQ(BMessage().Unflatten(bytes.data(), bytes.size()), B_BAD_DATA);

	BMessage deep('DEEP');
	int32 levels = 0;
	// Each successful round wraps the previous message in a new one, so levels counts the wraps
	// that were accepted.
	for (; levels < 100; levels++) {
		BMessage outer('DEEP');
		if (outer.AddMessage("inner", &deep) != B_OK)
			break;
		deep = outer;
	}
	// Building stops at the nesting limit, and reading refuses anything deeper.
	EXPECT_GT(levels, 10);
	EXPECT_LT(levels, 100);
	std::vector<char> flat = Flat(deep);
	BMessage read;
	// The deepest message that could be built must also be readable, so writing and reading have
	// to share one limit.
	EXPECT_EQ(read.Unflatten(flat.data(), flat.size()), B_OK);
}

TEST(MessageFlatten, StreamWithALyingHeaderDoesNotAllocateItsClaim)
{
	// 20 bytes that claim a 200 MB message: the read must fail at the end of the stream, quickly.
	std::vector<char> header(20, 0);
	uint32 magic = 0x474d4b50;
	uint16 version = 1;
	uint32 total = 200u * 1024 * 1024;
	// Magic and version are valid, so the reader gets past them and has to deal with the size. The
	// remaining header bytes stay zero.
	memcpy(header.data(), &magic, 4);
	memcpy(header.data() + 4, &version, 2);
	memcpy(header.data() + 8, &total, 4);
	BMemoryIO stream(header.data(), header.size());
	BMessage message;
	// Not B_NOT_A_MESSAGE: the header is recognised, and it is the contents that are missing.
	EXPECT_EQ(message.Unflatten(&stream), B_BAD_DATA);
}

TEST(MessageFlatten, RandomBytesFailCleanly)
{
	// A fixed seed repeats the same bytes in each run, so a failure can be reproduced.
	std::mt19937 random(1234);
	std::vector<char> good = Flat(EveryType());
	for (int round = 0; round < 3000; round++) {
		std::vector<char> bytes = good;
		// Overwrites 1 to 8 bytes; the same place may be hit twice or get the value it already
		// had.
		int flips = 1 + random() % 8;
		for (int i = 0; i < flips; i++)
			bytes[random() % bytes.size()] = static_cast<char>(random());
		BMessage message;
		status_t status = message.Unflatten(bytes.data(), bytes.size());
		// Success is possible, for example when only the value of a number was changed.
		if (status == B_OK) {
			// Whatever was accepted must flatten again into something that reads back the same.
			std::vector<char> again = Flat(message);
			BMessage reread;
			ASSERT_EQ(reread.Unflatten(again.data(), again.size()), B_OK);
			EXPECT_EQ(Flat(reread), again);
		} else {
			EXPECT_TRUE(status == B_BAD_DATA || status == B_NOT_A_MESSAGE) << status;
		}
	}
	for (int round = 0; round < 1000; round++) {
		std::vector<char> bytes(random() % 200);
		for (char& byte : bytes)
			byte = static_cast<char>(random());
		if (bytes.size() >= 6 && round % 2 == 0) {
			// The first 6 bytes are the magic and the version, so half of the rounds, if long
			// enough, reach the checks behind them.
			memcpy(bytes.data(), good.data(), 6);  // get past the magic now and then
		}
		BMessage message;
		status_t status = message.Unflatten(bytes.data(), bytes.size());
		// Here success is not accepted: random bytes would have to agree on the total size, the
		// field count and each field's sizes.
		EXPECT_NE(status, B_OK);
	}
}

TEST(MessageFlatten, RefsKeepTheirPathAndMessengersTheirTarget)
{
	BLooper* looper = new BLooper("flatten target");
	// The looper never runs; existing is enough to make it a valid target.
	BMessenger messenger(looper);
	BMessage message;
	entry_ref ref = MakeRef("photo.jpg", "/home/u/photo.jpg");
	message.AddRef("refs", &ref);
	message.AddMessenger("target", messenger);
	std::vector<char> bytes = Flat(message);
	BMessage read;
	ASSERT_EQ(read.Unflatten(bytes.data(), bytes.size()), B_OK);
	entry_ref found;
	ASSERT_EQ(read.FindRef("refs", &found), B_OK);
	EXPECT_STREQ(found._Path(), "/home/u/photo.jpg");
	BMessenger foundMessenger;
	ASSERT_EQ(read.FindMessenger("target", &foundMessenger), B_OK);
	EXPECT_TRUE(foundMessenger == messenger);
	EXPECT_TRUE(foundMessenger.IsValid());
	// Never run, so the creation lock is still held by this thread, as Quit requires.
	looper->Quit();
	// The messenger read from the bytes follows the real target, so it fails once the looper is
	// gone.
	EXPECT_FALSE(foundMessenger.IsValid());
}

TEST(MessageFields, PrintToStreamShowsEveryFieldReadably)
{
	BMessage message = EveryType();
	testing::internal::CaptureStdout();
	// Writes to standard output, which is captured for the test and searched for telling parts,
	// not compared as a whole.
	message.PrintToStream();
	std::string printed = testing::internal::GetCapturedStdout();
	EXPECT_NE(printed.find("BMessage(what = 'EVRY')"), std::string::npos) << printed;
	// Item 1 proves that the second item is printed too, and the text is left open because more
	// may follow the number.
	EXPECT_NE(printed.find("Int32[1] = int32(-2000000000"), std::string::npos) << printed;
	EXPECT_NE(printed.find("String[0] = string(\"first\""), std::string::npos) << printed;
	EXPECT_NE(printed.find("name \"a b;$(x).jpg\", path \"/tmp/dir/a b;$(x).jpg\""), std::string::npos);
	EXPECT_NE(printed.find("BRect(l:100.0, t:100.0, r:299.0, b:299.0)"), std::string::npos);
	// The leading spaces are part of the check: fields of a nested message are indented below the
	// field that holds it.
	EXPECT_NE(printed.find("        text[0] = string(\"nested\""), std::string::npos) << printed;
}
