// The language table over a real languages folder in a private home: which files become languages, how a
// language is chosen, and what Text gives back.
#include "ptvLocale.h"

#include "TestHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Fills a languages folder with good, nameless, nested and linked files, loads it into a ptvLocale
// and checks the list of names and the texts. The order of calls matters: LoadLanguagesFrom builds
// the list, SetLanguage then picks an entry by its name and reads that file, and Text looks up an
// id, giving back the caller's built-in text when there is no usable translation. Tests that need
// other files write them before loading.
class LocaleTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fFolder = fHome.MakeFolder("languages");
		// Gives id 0 "Datei", id 1 null and id 2 "Ansicht"; the gap in the middle shows whether
		// later ids keep their place.
		fHome.WriteFile("languages/Deutsch", "Deutsch\n#\nDatei\n#\n#\n#\n#\nAnsicht\n#\n");
		fHome.WriteFile("languages/English-Pirate", "Pirate\n#\nChart\n#\n");
		fHome.WriteFile("languages/Almost", "Deutsch\n#\nnot the first Deutsch by file name\n#\n");
		fHome.WriteFile("languages/empty", "");
		fHome.WriteFile("languages/no-name", "\n#\nA\n#\n");
		fHome.WriteFile("languages/folder/inside", "Inside\n#\nA\n#\n");
		fHome.WriteFile("elsewhere/Linked", "Linked\n#\nL\n#\n");
		symlink((fHome / "elsewhere/Linked").c_str(), (fFolder + "/Linked").c_str());
	}

	std::vector<std::string> Names(const ptvLocale& locale)
	{
		std::vector<std::string> names;
		for (int32 i = 0; i < locale.CountLanguages(); i++)
			names.push_back(locale.LanguageNameAt(i));
		return names;
	}

	TestHome fHome;
	std::string fFolder;
};

TEST_F(LocaleTest, ListsReadableNamedFilesByFileName)
{
	ptvLocale locale;
	locale.LoadLanguagesFrom(fFolder.c_str());
	// "Almost" sorts before "Deutsch": both are named Deutsch, and the first one listed wins.
	EXPECT_EQ(Names(locale), (std::vector<std::string>{"Deutsch", "Deutsch", "Pirate", "Linked"}));
	// Index 4 is one past the last entry and gives null, so a caller must stay below
	// CountLanguages() before making a string of the result, as Names does.
	EXPECT_EQ(locale.LanguageNameAt(4), nullptr);
}

TEST_F(LocaleTest, AMissingFolderGivesNoLanguages)
{
	ptvLocale locale;
	locale.LoadLanguagesFrom((fHome / "nowhere").c_str());
	EXPECT_EQ(locale.CountLanguages(), 0);
	locale.SetLanguage("Deutsch");
	EXPECT_STREQ(locale.Text(0, "File"), "File");
}

TEST_F(LocaleTest, TextsOfTheChosenLanguageWithDefaultsForTheGaps)
{
	// Renames the other "Deutsch", which would otherwise be found first and hide the file with the
	// gap.
	fHome.WriteFile("languages/Almost", "Fast\n#\nx\n#\n");
	ptvLocale locale;
	locale.LoadLanguagesFrom(fFolder.c_str());
	locale.SetLanguage("Deutsch");
	EXPECT_STREQ(locale.Text(0, "File"), "Datei");
	EXPECT_STREQ(locale.Text(1, "Edit"), "Edit");
	EXPECT_STREQ(locale.Text(2, "View"), "Ansicht");
	EXPECT_STREQ(locale.Text(3, "past the end"), "past the end");
	EXPECT_STREQ(locale.Text(500, "far past the end"), "far past the end");
	EXPECT_STREQ(locale.Text(-1, "negative"), "negative");
}

TEST_F(LocaleTest, NamesMustMatchExactly)
{
	ptvLocale locale;
	locale.LoadLanguagesFrom(fFolder.c_str());
	for (const char* name : {"", "deutsch", "Deutsch ", "Deut"}) {
		locale.SetLanguage(name);
		EXPECT_STREQ(locale.Text(0, "File"), "File") << '"' << name << '"';
	}
	locale.SetLanguage("Deutsch");
	EXPECT_STREQ(locale.Text(0, "File"), "not the first Deutsch by file name");
}

TEST_F(LocaleTest, ChoosingAgainReplacesTheTexts)
{
	ptvLocale locale;
	locale.LoadLanguagesFrom(fFolder.c_str());
	locale.SetLanguage("Pirate");
	EXPECT_STREQ(locale.Text(0, "File"), "Chart");
	// An unknown name changes nothing; a known one replaces rather than appends, so ids keep their place.
	locale.SetLanguage("Klingon");
	EXPECT_STREQ(locale.Text(0, "File"), "Chart");
	locale.SetLanguage("Linked");
	EXPECT_STREQ(locale.Text(0, "File"), "L");
	// NULL returns to the built-in texts, unlike an unknown name, which keeps the current
	// language.
	locale.SetLanguage(NULL);
	EXPECT_STREQ(locale.Text(0, "File"), "File");
}

TEST_F(LocaleTest, AFileThatVanishedLeavesTheBuiltInTexts)
{
	ptvLocale locale;
	locale.LoadLanguagesFrom(fFolder.c_str());
	unlink((fFolder + "/English-Pirate").c_str());
	// The name is still listed, but the file is opened only now. Had loading the folder read the
	// texts too, this would still give "Chart".
	locale.SetLanguage("Pirate");
	EXPECT_STREQ(locale.Text(0, "File"), "File");
}

TEST_F(LocaleTest, ATranslationIsTakenOnlyWithTheBuiltInTextsConversions)
{
	// The conversions must match in spelling, number and order: "%d" is refused for "%i" although
	// both take an int, and "%.2f" for "%4.2f". "%%" is no conversion and may be added, but the "%
	// f" in "100% fertig" counts as one.
	struct Case {
		const char* builtIn;
		const char* translated;
		bool taken;
	} cases[] = {
		{"%i images", "%i Bilder", true},
		{"%i images", "%d Bilder", false},
		{"%i images", "%s %n", false},
		{"%i images", "Bilder", false},
		{"%i images", "%i Bilder %i", false},
		{"Do you really wish to move %s to Trash?", "%s in den Papierkorb %s?", false},
		{"Do you really wish to move %s to Trash?", "%s wirklich verschieben?", true},
		{"%u B", "%u o", true},
		{"%4.2f KB", "%4.2f Ko", true},
		{"%4.2f KB", "%.2f Ko", false},
		{"%s of %s", "%1$s von %2$s", false},
		{"%i x %s", "%s x %i", false},
		{"100%% done", "100%% fertig", true},
		{"Save Settings", "100% fertig", false},
		{"Save Settings", "Einstellungen %", false},
		{"Save Settings", "Einstellungen 100%%", true},
		{"Save Settings", "Einstellungen speichern", true},
	};
	int id = 0;
	std::string file = "Formats\n";
	// Each translation gets its own pair of '#' lines, so its id is its index in cases; the loop
	// below counts id up in the same order.
	for (const Case& c : cases)
		file += std::string("#\n") + c.translated + "\n#\n";
	fHome.WriteFile("languages/Formats", file);
	ptvLocale locale;
	locale.LoadLanguagesFrom(fFolder.c_str());
	locale.SetLanguage("Formats");
	for (const Case& c : cases) {
		SCOPED_TRACE(c.translated);
		EXPECT_STREQ(locale.Text(id++, c.builtIn), c.taken ? c.translated : c.builtIn);
	}
}

TEST(LocaleGlobalTest, TheInstanceIsTheGlobalLocaleUntilDeleted)
{
	// Created with new because the delete is part of the test: the constructor sets the global
	// Locale and the destructor sets it back to null.
	ptvLocale* locale = new ptvLocale();
	EXPECT_EQ(Locale, locale);
	delete locale;
	EXPECT_EQ(Locale, nullptr);
}

} // namespace
