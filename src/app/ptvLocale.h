// The language table: the languages found as files in the "languages" folder beside the program, and the
// texts of the one language chosen at start. Every text the program shows comes from Text(id, default); an id
// the chosen language does not supply shows the caller's built-in default.
//
// Filled on the application thread before any window exists, then only read, without a lock, by every
// thread until the application deletes it. The one instance is the global Locale.
#ifndef PTV_LOCALE_H
#define PTV_LOCALE_H

#include <EntryRef.h>
#include <List.h>
#include <SupportDefs.h>

class ptvLocale;
extern ptvLocale* Locale;

class ptvLocale {
public:
	// Makes itself the global Locale.
	ptvLocale();
	~ptvLocale();

	// Fills the language list from the "languages" folder beside the program's file.
	void LoadLanguages();
	// The same for any folder: the program's folder is only where LoadLanguages looks.
	void LoadLanguagesFrom(const char* folderPath);

	// Loads the texts of the first language whose display name is exactly name; nothing changes when none
	// matches or its file cannot be opened. NULL frees all texts, leaving the built-in ones in force.
	void SetLanguage(const char* name);

	// The text with that id in the chosen language, else def. A translation whose printf conversions differ
	// from def's (other ones, or in another order) is not used: def is returned. The text stays owned by
	// the table.
	const char* Text(int id, const char* def) const;

	void DeleteAllLanguageStrings();

	// The languages found, in the order the preferences window lists them.
	int32 CountLanguages() const;
	// The display name of a language, or NULL past the end. Owned by the table.
	const char* LanguageNameAt(int32 index) const;

private:
	struct Language {
		entry_ref ref;
		char* name;
	};

	void _DeleteLanguages();

	BList fLanguages;
	BList fTexts;
};

#endif
