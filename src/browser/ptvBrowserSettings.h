// Small accessors for the application's settings store and language table, so that views and windows read a
// setting or a text in one line and still work when no ptvApplication (or no language table) exists, as in
// tests that host a single view.
#ifndef PTV_BROWSER_SETTINGS_H
#define PTV_BROWSER_SETTINGS_H

#include "ptvApplication.h"
#include "ptvLocale.h"

#include <Application.h>

// Names beginning with "." are hidden, as on every Linux desktop ("." and ".." are not entries of their own).
inline bool
Entry_IsHidden(const char* name)
{
	return name != NULL && name[0] == '.' && name[1] != '\0' && !(name[1] == '.' && name[2] == '\0');
}

inline ptvApplication*
ptv_app()
{
	return dynamic_cast<ptvApplication*>(be_app);
}

inline int
ptv_setting_int(const char* key, int fallback)
{
	int value = fallback;
	if (ptvApplication* app = ptv_app())
		app->GetSettingInt(key, &value);
	return value;
}

inline bool
ptv_setting_bool(const char* key, bool fallback)
{
	bool value = fallback;
	if (ptvApplication* app = ptv_app())
		app->GetSettingBool(key, &value);
	return value;
}

inline float
ptv_setting_float(const char* key, float fallback)
{
	float value = fallback;
	if (ptvApplication* app = ptv_app())
		app->GetSettingFloat(key, &value);
	return value;
}

inline const char*
ptv_setting_string(const char* key, const char* fallback)
{
	char* value = NULL;
	if (ptvApplication* app = ptv_app()) {
		if (app->GetSettingString(key, &value) == B_OK && value != NULL)
			return value;
	}
	return fallback;
}

inline void
ptv_set_setting_int(const char* key, int value)
{
	if (ptvApplication* app = ptv_app())
		app->SetSettingInt(key, value);
}

inline void
ptv_set_setting_bool(const char* key, bool value)
{
	if (ptvApplication* app = ptv_app())
		app->SetSettingBool(key, value);
}

inline void
ptv_set_setting_float(const char* key, float value)
{
	if (ptvApplication* app = ptv_app())
		app->SetSettingFloat(key, value);
}

inline void
ptv_set_setting_string(const char* key, const char* value)
{
	if (ptvApplication* app = ptv_app())
		app->SetSettingString(key, const_cast<char*>(value));
}

// The text with the given id in the chosen language, else the built-in default.
inline const char*
ptv_text(int id, const char* builtIn)
{
	if (Locale == NULL)
		return builtIn;
	return Locale->Text(id, const_cast<char*>(builtIn));
}

#endif
