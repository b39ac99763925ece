// The language-file reader on in-memory files: numbering, null and empty texts, comments, line pieces and
// the text limit, through a stream that hands over everything at once and one that trickles a few bytes.
#include "LanguageFile.h"

#include <DataIO.h>
#include <List.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Runs complete language files, held in memory, through LanguageFile_ReadTexts and
// LanguageFile_ReadName and compares the results with what each case lists. ReadTexts wraps the
// bytes in one of two streams, lets the reader fill a BList and hands that to Collect, which turns
// the items into Texts. An item's index is its text id, and std::nullopt stands for a NULL item,
// so a missing text and an empty one stay different. The last test takes the Deutsch file from
// disk along the same path.
typedef std::vector<std::optional<std::string>> Texts;

// Hands over at most three bytes per read, so that lines and line ends straddle every refill.
class TrickleIO : public BDataIO {
public:
	explicit TrickleIO(const std::string& data) : fData(data) {}

	ssize_t Read(void* buffer, size_t size) override
	{
		// From position 0 the reads go 1, 2, 1, 2 bytes as long as size allows: position 1 asks
		// for 2, position 3 for 1 again. At the end the middle term is 0, so the read returns 0,
		// the end of the stream.
		size_t count = std::min({size, fData.size() - fPosition, (size_t)(1 + fPosition % 3)});
		memcpy(buffer, fData.data() + fPosition, count);
		fPosition += count;
		return (ssize_t)count;
	}

private:
	std::string fData;
	size_t fPosition = 0;
};

// Frees each text once it is copied, so the list is left with dangling pointers and must not be
// read again.
Texts Collect(BList& list)
{
	Texts texts;
	for (int32 i = 0; i < list.CountItems(); i++) {
		char* text = (char*)list.ItemAt(i);
		if (text == NULL)
			texts.push_back(std::nullopt);
		else
			texts.push_back(std::string(text));
		free(text);
	}
	return texts;
}

Texts ReadTexts(const std::string& file, bool trickle)
{
	BList list(20);
	if (trickle) {
		TrickleIO stream(file);
		EXPECT_EQ(LanguageFile_ReadTexts(&stream, &list), B_OK);
	} else {
		BMemoryIO stream(file.data(), file.size());
		EXPECT_EQ(LanguageFile_ReadTexts(&stream, &list), B_OK);
	}
	return Collect(list);
}

struct TextCase {
	const char* what;
	std::string file;
	Texts expected;
};

std::string Repeat(const std::string& piece, size_t count)
{
	std::string result;
	for (size_t i = 0; i < count; i++)
		result += piece;
	return result;
}

// A line holding just '#' opens a text and the next such line closes it; other lines outside a
// text are skipped. In the first case the second pair of '#' lines encloses nothing, so id 1 is
// null and B still gets id 2.
std::vector<TextCase> TextCases()
{
	const std::string x600(600, 'x');
	const std::string x511(kLanguageLineLength, 'x');
	// Lines of 255 "ä" (510 bytes): in nine of them the 4,095th byte falls in the middle of a character.
	const std::string umlauts = Repeat("\xC3\xA4", 255);
	// The umlaut cases depend on the two length constants. With its newline a line of umlauts
	// takes 511 bytes, so eight take 4,088; three more characters reach 4,094, and byte 4,095
	// would be half of a fourth. That is why the cut is expected at kLanguageTextLength - 1.
	return {
		{"an empty text keeps its place as null", "Name\n#\nA\n#\n#\n#\n#\nB\n#\n", {"A", std::nullopt, "B"}},
		{"lines of a text join with one newline", "Name\n#\nline one\nline two\n#\n", {"line one\nline two"}},
		{"comments between texts keep the numbering",
			"Name\nbefore the first\n#\nA\n#\na comment\n# not a delimiter\n#\nB\n#\nafter the last\n", {"A", "B"}},
		{"a last text without its closing line is used", "Name\n#\nA\n#\n#\nlast\nmore", {"A", "last\nmore"}},
		{"a last opening line gives an empty text, not the default", "Name\n#\nA\n#\n#\n", {"A", ""}},
		{"a last opening line without a newline", "Name\n#\nA\n#\n#", {"A", ""}},
		{"a line longer than a piece is read as two lines", "Name\n#\n" + x600 + "\n#\n",
			{std::string(kLanguageLineLength, 'x') + "\n" + std::string(600 - kLanguageLineLength, 'x')}},
		{"a line that fills a piece exactly is one line", "Name\n#\n" + x511 + "\nB\n#\n", {x511 + "\nB"}},
		{"blank lines count only after text", "Name\n#\n\nA\n\nB\n#\n#\n\n\n#\n", {"A\n\nB", std::nullopt}},
		{"Windows line ends", "Name\r\n#\r\nA\r\nB\r\n#\r\n#\r\nC\r\n#\r\n", {"A\nB", "C"}},
		{"a lone carriage return is part of the line", "Name\n#\nA\rB\n#\n", {"A\rB"}},
		{"only the name", "Name\n", {}},
		{"nothing at all", "", {}},
		{"the first line is never a delimiter", "#\nA\n#\nB\n#\n", {"B"}},
		{"an overlong text is cut and the next keeps its id",
			"Name\n#\n" + Repeat(std::string(500, 'y') + "\n", 10) + "#\n#\nnext\n#\n",
			{Repeat(std::string(500, 'y') + "\n", 10).substr(0, kLanguageTextLength), "next"}},
		{"a cut never splits a UTF-8 character", "Name\n#\n" + Repeat(umlauts + "\n", 9) + "#\n",
			{Repeat(umlauts + "\n", 9).substr(0, kLanguageTextLength - 1)}},
		{"a piece never splits a UTF-8 character", "Name\n#\n" + Repeat("\xC3\xA4", 300) + "\n#\n",
			{Repeat("\xC3\xA4", 255) + "\n" + Repeat("\xC3\xA4", 45)}},
	};
}

TEST(LanguageFileTest, TextsAreNumberedByPosition)
{
	for (const TextCase& c : TextCases()) {
		for (bool trickle : {false, true}) {
			SCOPED_TRACE(std::string(c.what) + (trickle ? " (trickled)" : ""));
			EXPECT_EQ(ReadTexts(c.file, trickle), c.expected);
		}
	}
}

TEST(LanguageFileTest, ReadsTheDisplayName)
{
	struct Case {
		std::string file;
		status_t status;
		std::string name;
	} cases[] = {
		{"Deutsch\n#\nDatei\n#\n", B_OK, "Deutsch"},
		{"Deutsch", B_OK, "Deutsch"},
		{"Fran\xC3\xA7" "ais\r\n", B_OK, "Fran\xC3\xA7" "ais"},
		{std::string(300, 'n') + "\n", B_OK, std::string(kLanguageNameLength, 'n')},
		{"", B_BAD_DATA, ""},
		{"\n#\nA\n#\n", B_BAD_DATA, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.file.substr(0, 20));
		BMemoryIO stream(c.file.data(), c.file.size());
		char name[kLanguageNameLength + 1];
		// Bytes the reader leaves alone stay '?', so a missing terminator cannot pass thanks to a
		// buffer that happened to hold zeros.
		memset(name, '?', sizeof(name));
		EXPECT_EQ(LanguageFile_ReadName(&stream, name), c.status);
		if (c.status == B_OK) {
			EXPECT_EQ(std::string(name), c.name);
		}
	}
}

TEST(LanguageFileTest, AnOverlongNameLineIsSkippedWholeBeforeTheTexts)
{
	// Line 1 may be longer than a piece; its rest must not turn into a line of its own.
	std::string file = std::string(700, 'n') + "\n#\nA\n#\n";
	EXPECT_EQ(ReadTexts(file, false), Texts({"A"}));
	// The first piece ends just before the '#'. Were that rest taken for a line, it would open a
	// text, the real '#' would close it as null, and the last '#' would open an empty one: null
	// and "" instead of "A".
	file = std::string(kLanguageLineLength, 'n') + "#\n#\nA\n#\n";
	EXPECT_EQ(ReadTexts(file, false), Texts({"A"}));
}

} // namespace

namespace {

// The shipped translations feed printf-style formats: a lost or extra conversion would print garbage or
// crash, and a shifted text would show every later id in the wrong place.
TEST(ShippedLanguagesTest, DeutschKeepsItsPlacesAndFormats)
{
	std::string file;
	{
		FILE* in = fopen(BIN_DIR "/languages/Deutsch", "rb");
		ASSERT_NE(in, nullptr) << "the languages folder is not copied beside the program";
		char buffer[4096];
		size_t got;
		while ((got = fread(buffer, 1, sizeof(buffer), in)) > 0)
			file.append(buffer, got);
		fclose(in);
	}
	BMemoryIO nameStream(file.data(), file.size());
	char name[kLanguageNameLength + 1];
	ASSERT_EQ(LanguageFile_ReadName(&nameStream, name), B_OK);
	EXPECT_STREQ(name, "Deutsch");

	Texts texts = ReadTexts(file, false);
	// Guards the indexing below, which goes up to id 141 without checking the size again.
	ASSERT_GE(texts.size(), 162u);
	struct Expected {
		int id;
		const char* text;
	} expected[] = {{0, "Einstellungen speichern"}, {17, "Name"}, {50, "OK"}, {91, "%i Bilder"},
		{126, "Bevorzugtes Programm"}, {127, "Kameras..."},
		{141, "Die E-Mail konnte jetzt nicht zugestellt werden. Sie wartet im Postausgang und wird später erneut "
			  "gesendet."}};
	for (const Expected& e : expected) {
		ASSERT_TRUE(texts[e.id].has_value()) << e.id;
		EXPECT_EQ(*texts[e.id], e.text) << e.id;
	}
	for (int unused : {4, 10, 11, 13, 15, 22, 23, 24, 80, 81, 82, 87, 88, 93, 113, 114, 116, 129, 139})
		EXPECT_FALSE(texts[unused].has_value()) << unused;
	for (size_t id = 0; id < texts.size(); id++) {
		if (!texts[id])
			continue;
		// If a text that needs a conversion has no '%', percent is npos and substr throws
		// std::out_of_range, which gtest reports as a failure of this test.
		size_t percent = texts[id]->find('%');
		if (id == 25 || id == 140 || id == 151)
			EXPECT_EQ(texts[id]->substr(percent, 2), "%s");
		else if (id == 91)
			EXPECT_EQ(texts[id]->substr(percent, 2), "%i");
		else
			EXPECT_EQ(percent, std::string::npos) << id;
	}
}

} // namespace
