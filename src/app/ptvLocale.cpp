#include "ptvLocale.h"

#include "LanguageFile.h"

#include <Application.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Path.h>
#include <Roster.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

ptvLocale* Locale = NULL;

namespace {

// The printf conversions of a text, each as written ("%s", "%4.2f", "%%" not counted). A directive that
// printf would not take ("%1$s", a lone "%" at the end) is kept with what follows it, so that it can only
// ever equal the very same text.
std::vector<std::string> Conversions(const char* text)
{
	std::vector<std::string> found;
	if (text == NULL)
		return found;
	for (const char* p = text; *p != '\0'; p++) {
		if (*p != '%')
			continue;
		const char* start = p++;
		if (*p == '%')
			continue;
		while (*p != '\0' && strchr("-+ #0'", *p) != NULL)
			p++;
		if (*p == '*')
			p++;
		else
			while (*p >= '0' && *p <= '9')
				p++;
		if (*p == '.') {
			p++;
			if (*p == '*')
				p++;
			else
				while (*p >= '0' && *p <= '9')
					p++;
		}
		while (*p != '\0' && strchr("hlLqjzZt", *p) != NULL)
			p++;
		if (*p == '\0') {
			found.push_back(std::string(start) + "\x01");
			break;
		}
		found.push_back(std::string(start, p + 1 - start));
		if (strchr("diouxXeEfFgGaAcsp", *p) == NULL)
			found.back() += '\x01';
	}
	return found;
}

}	// namespace

ptvLocale::ptvLocale()
	:
	fLanguages(20),
	fTexts(20)
{
	Locale = this;
}

ptvLocale::~ptvLocale()
{
	_DeleteLanguages();
	DeleteAllLanguageStrings();
	if (Locale == this)
		Locale = NULL;
}

void ptvLocale::LoadLanguages()
{
	if (be_app == NULL)
		return;
	app_info info;
	if (be_app->GetAppInfo(&info) != B_OK)
		return;
	// The program may be started through a link; its languages lie beside the real file.
	BEntry program(&info.ref, true);
	BEntry folder;
	if (program.InitCheck() != B_OK || program.GetParent(&folder) != B_OK)
		return;
	BPath folderPath;
	if (folder.GetPath(&folderPath) != B_OK)
		return;
	BPath languagesPath(folderPath.Path(), "languages");
	if (languagesPath.InitCheck() != B_OK)
		return;
	LoadLanguagesFrom(languagesPath.Path());
}

void ptvLocale::LoadLanguagesFrom(const char* folderPath)
{
	BDirectory folder(folderPath);
	if (folder.InitCheck() != B_OK)
		return;

	std::vector<Language*> found;
	BEntry entry;
	while (folder.GetNextEntry(&entry, true) == B_OK) {
		if (entry.IsDirectory())
			continue;
		entry_ref ref;
		if (entry.GetRef(&ref) != B_OK)
			continue;
		BFile file(&ref, B_READ_ONLY);
		if (file.InitCheck() != B_OK)
			continue;
		char name[kLanguageNameLength + 1];
		if (LanguageFile_ReadName(&file, name) != B_OK)
			continue;
		Language* language = new Language;
		language->ref = ref;
		language->name = strdup(name);
		found.push_back(language);
	}
	// Folder listings on Linux come in hash order; list the languages by file name instead, so that the menu
	// keeps one order on every file system, as the platform's sorted folders gave.
	std::stable_sort(found.begin(), found.end(),
		[](const Language* a, const Language* b) { return strcmp(a->ref.name, b->ref.name) < 0; });
	for (Language* language : found)
		fLanguages.AddItem(language);
}

void ptvLocale::SetLanguage(const char* name)
{
	if (name == NULL) {
		DeleteAllLanguageStrings();
		return;
	}
	for (int32 i = 0; i < fLanguages.CountItems(); i++) {
		Language* language = (Language*)fLanguages.ItemAtFast(i);
		if (strcmp(language->name, name) != 0)
			continue;
		BFile file(&language->ref, B_READ_ONLY);
		if (file.InitCheck() != B_OK)
			return;
		// Ids are positions, so a second language must not land behind the texts of the first.
		DeleteAllLanguageStrings();
		LanguageFile_ReadTexts(&file, &fTexts);
		return;
	}
}

const char* ptvLocale::Text(int id, const char* def) const
{
	if (id < 0 || id >= fTexts.CountItems())
		return def;
	const char* text = (const char*)fTexts.ItemAtFast(id);
	if (text == NULL)
		return def;
	// Callers use some texts as printf formats, and a language file is outside input: a translation is
	// taken only when its conversions are the built-in text's, the same ones in the same order.
	if ((strchr(text, '%') != NULL || (def != NULL && strchr(def, '%') != NULL))
		&& Conversions(text) != Conversions(def))
		return def;
	return text;
}

void ptvLocale::DeleteAllLanguageStrings()
{
	for (int32 i = 0; i < fTexts.CountItems(); i++)
		free(fTexts.ItemAtFast(i));
	fTexts.MakeEmpty();
}

int32 ptvLocale::CountLanguages() const
{
	return fLanguages.CountItems();
}

const char* ptvLocale::LanguageNameAt(int32 index) const
{
	Language* language = (Language*)fLanguages.ItemAt(index);
	return language != NULL ? language->name : NULL;
}

void ptvLocale::_DeleteLanguages()
{
	for (int32 i = 0; i < fLanguages.CountItems(); i++) {
		Language* language = (Language*)fLanguages.ItemAtFast(i);
		free(language->name);
		delete language;
	}
	fLanguages.MakeEmpty();
}
