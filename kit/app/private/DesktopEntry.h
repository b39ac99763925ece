// Kit-private: freedesktop desktop entries and default applications, as BRoster::Launch uses them.
//
// Desktop entries are found by id in $XDG_DATA_HOME/applications and $XDG_DATA_DIRS/applications (a file
// "sub/foo.desktop" has the id "sub-foo.desktop"); default applications come from mimeapps.list in the XDG
// config folders, then in the applications folders, and else from the applications that name the type.
#ifndef _KIT_DESKTOP_ENTRY_H
#define _KIT_DESKTOP_ENTRY_H

#include <SupportDefs.h>

#include <optional>
#include <string>
#include <vector>

struct DesktopEntry {
	std::string id;
	std::string path;
	std::string exec;
	std::string workingDirectory;
	// The MIME types the application says it opens (its MimeType key).
	std::vector<std::string> mimeTypes;
	bool terminal = false;

	// One command line per program start: the Exec key unquoted, %f %F %u %U filled in with files (paths),
	// other field codes dropped. A program that takes one file (%f, %u) is started once for each file.
	// Empty when Exec cannot be parsed.
	std::vector<std::vector<std::string>> CommandLines(const std::vector<std::string>& files) const;
};

// Splits an Exec value by the desktop-entry quoting rules; nullopt when the quoting is broken.
std::optional<std::vector<std::string>> split_exec(const std::string& exec);

// The application entry of an id, matched case-insensitively (".desktop" may be left off).
std::optional<DesktopEntry> find_desktop_entry(const std::string& id);
// The user's default application for a MIME type: the [Default Applications] of mimeapps.list, else the
// [Added Associations], else an installed application whose MimeType names the type (not one the user
// removed), as desktops choose it.
std::optional<DesktopEntry> default_application_for(const std::string& mimeType);
// A program's path on $PATH (name matched exactly first, then case-insensitively); empty if none.
std::string find_program_on_path(const std::string& name);

#endif
