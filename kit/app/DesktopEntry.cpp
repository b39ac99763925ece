/*
 * Finds installed applications by reading .desktop files below the XDG data folders, and turns
 * their Exec text into argument lists. default_application_for() takes ids from the mimeapps.list
 * files and resolves them through find_desktop_entry(), SearchFolder() and ReadEntry(); when none
 * resolves, AssociatedEntry() scans the MimeType lists instead. DesktopEntry::CommandLines() later
 * splits Exec with split_exec() and puts the files in. Nothing is cached, so every lookup reads
 * the environment and the disk again. Folder order is precedence throughout: the user's own come
 * before the system's.
 */
#include <app/private/DesktopEntry.h>

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// A variable that is set but empty counts as unset and gives the fallback.
std::string Environment(const char* name, const std::string& fallback)
{
	const char* value = getenv(name);
	return value != nullptr && value[0] != '\0' ? value : fallback;
}

std::string Home()
{
	return Environment("HOME", "/");
}

// Empty parts are dropped, so the closing semicolon in "text/plain;text/html;" adds no third
// entry, and a doubled colon in PATH adds no empty folder.
std::vector<std::string> SplitList(const std::string& text, char separator)
{
	std::vector<std::string> parts;
	std::string part;
	std::istringstream in(text);
	while (std::getline(in, part, separator)) {
		if (!part.empty())
			parts.push_back(part);
	}
	return parts;
}

std::vector<std::string> DataDirectories()
{
	std::vector<std::string> directories{Environment("XDG_DATA_HOME", Home() + "/.local/share")};
	for (const std::string& directory : SplitList(Environment("XDG_DATA_DIRS", "/usr/local/share:/usr/share"), ':'))
		directories.push_back(directory);
	return directories;
}

std::vector<std::string> ConfigDirectories()
{
	std::vector<std::string> directories{Environment("XDG_CONFIG_HOME", Home() + "/.config")};
	for (const std::string& directory : SplitList(Environment("XDG_CONFIG_DIRS", "/etc/xdg"), ':'))
		directories.push_back(directory);
	return directories;
}

bool IsExecutableFile(const std::string& path)
{
	struct stat info;
	// Folders carry the execute bit too, as search permission, so access() alone would let one
	// through.
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Undoes the escapes of a desktop-entry string value (\s \n \t \r \\); other backslashes stay for Exec.
std::string UnescapeValue(const std::string& value)
{
	std::string out;
	for (size_t i = 0; i < value.size(); i++) {
		// A backslash at the very end has nothing to escape and is kept. Exec is unescaped twice:
		// "a\\$b" with its quotes in the file becomes "a\$b" here, and split_exec() then makes a$b
		// of it.
		if (value[i] != '\\' || i + 1 == value.size()) {
			out += value[i];
			continue;
		}
		char next = value[++i];
		switch (next) {
			case 's': out += ' '; break;
			case 'n': out += '\n'; break;
			case 't': out += '\t'; break;
			case 'r': out += '\r'; break;
			case '\\': out += '\\'; break;
			default:
				out += '\\';
				out += next;
		}
	}
	return out;
}

// Gives nothing unless the entry is a visible application with an Exec line and, where TryExec is
// present, that program can be found. If a key is repeated, the last one wins.
std::optional<DesktopEntry> ReadEntry(const std::string& path, const std::string& id)
{
	std::ifstream in(path);
	if (!in)
		return std::nullopt;
	DesktopEntry entry;
	entry.id = id;
	entry.path = path;
	bool inMainGroup = false;
	std::string type;
	std::string tryExec;
	bool hidden = false;
	for (std::string line; std::getline(in, line);) {
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		if (line.empty() || line[0] == '#')
			continue;
		if (line[0] == '[') {
			// Other groups, such as those for extra actions, have Exec keys of their own, which
			// would overwrite the main command if they were read.
			inMainGroup = line == "[Desktop Entry]";
			continue;
		}
		if (!inMainGroup)
			continue;
		size_t equals = line.find('=');
		if (equals == std::string::npos)
			continue;
		std::string key = line.substr(0, equals);
		while (!key.empty() && key.back() == ' ')
			key.pop_back();
		std::string value = line.substr(equals + 1);
		while (!value.empty() && value.front() == ' ')
			value.erase(value.begin());
		if (key == "Type")
			type = value;
		else if (key == "Exec")
			entry.exec = UnescapeValue(value);
		else if (key == "Path")
			entry.workingDirectory = UnescapeValue(value);
		else if (key == "TryExec")
			tryExec = UnescapeValue(value);
		else if (key == "Hidden")
			hidden = value == "true";
		else if (key == "MimeType")
			entry.mimeTypes = SplitList(value, ';');
		else if (key == "Terminal")
			entry.terminal = value == "true";
	}
	if (type != "Application" || hidden || entry.exec.empty())
		return std::nullopt;
	if (!tryExec.empty()) {
		bool present = tryExec[0] == '/' ? IsExecutableFile(tryExec) : !find_program_on_path(tryExec).empty();
		if (!present)
			return std::nullopt;
	}
	return entry;
}

// Looks for id among the entries below folder, whose ids start with prefix ("sub-" for "sub/").
std::optional<DesktopEntry> SearchFolder(const std::string& folder, const std::string& prefix,
	const std::string& wanted, int depth)
{
	DIR* directory = opendir(folder.c_str());
	if (directory == nullptr)
		return std::nullopt;
	std::vector<std::string> subfolders;
	std::optional<DesktopEntry> found;
	while (dirent* item = readdir(directory)) {
		std::string name = item->d_name;
		if (name == "." || name == "..")
			continue;
		std::string path = folder + "/" + name;
		struct stat info;
		// stat() follows links, so a linked entry or folder counts like a real one, and a dangling
		// link is skipped.
		if (stat(path.c_str(), &info) != 0)
			continue;
		if (S_ISDIR(info.st_mode)) {
			subfolders.push_back(name);
			continue;
		}
		std::string id = prefix + name;
		if (strcasecmp(id.c_str(), wanted.c_str()) == 0) {
			found = ReadEntry(path, id);
			if (found)
				break;
		}
	}
	closedir(directory);
	// Depth starts at 0, so folders down to three levels below the first are read. The limit also
	// ends the descent when a link leads back to a parent folder.
	if (found || depth >= 3)
		return found;
	for (const std::string& subfolder : subfolders) {
		found = SearchFolder(folder + "/" + subfolder, prefix + subfolder + "-", wanted, depth + 1);
		if (found)
			return found;
	}
	return std::nullopt;
}

}

// Splits without a shell: view "my file" %f gives three arguments, the second being my file. An
// unclosed quote or a text of blanks only gives no result, so a caller that gets a value has at
// least one argument.
std::optional<std::vector<std::string>> split_exec(const std::string& exec)
{
	std::vector<std::string> arguments;
	std::string current;
	bool inArgument = false;
	for (size_t i = 0; i < exec.size(); i++) {
		char c = exec[i];
		if (c == ' ' || c == '\t' || c == '\n') {
			if (inArgument)
				arguments.push_back(current);
			current.clear();
			inArgument = false;
			continue;
		}
		// Set before the quote is examined, so that "" yields an empty argument instead of
		// vanishing. A quoted stretch may also sit inside a word: a"b c"d becomes the one argument
		// ab cd.
		inArgument = true;
		if (c != '"') {
			current += c;
			continue;
		}
		// A quoted argument: backslash escapes " ` $ and itself.
		bool closed = false;
		for (i++; i < exec.size(); i++) {
			char q = exec[i];
			if (q == '"') {
				closed = true;
				break;
			}
			// The escaped character is taken here and the index moved past it, so an escaped quote
			// does not close the argument.
			if (q == '\\' && i + 1 < exec.size() && strchr("\"`$\\", exec[i + 1]) != nullptr)
				q = exec[++i];
			current += q;
		}
		if (!closed)
			return std::nullopt;
	}
	if (inArgument)
		arguments.push_back(current);
	if (arguments.empty())
		return std::nullopt;
	return arguments;
}

// With two files, view %f gives two command lines of one file each, while view %F gives a single
// line holding both. With no files there is still one line, without file arguments. The result is
// empty only when Exec cannot be split.
std::vector<std::vector<std::string>> DesktopEntry::CommandLines(const std::vector<std::string>& files) const
{
	std::optional<std::vector<std::string>> split = split_exec(exec);
	if (!split)
		return {};
	bool takesOne = false;
	for (const std::string& argument : *split)
		takesOne = takesOne || argument.find("%f") != std::string::npos || argument.find("%u") != std::string::npos;

	// Builds one command line for the given files (all of them, or the single one for %f and %u).
	auto expand = [&](const std::vector<std::string>& chosen) {
		std::vector<std::string> line;
		for (const std::string& argument : *split) {
			// The list codes expand only when they are the whole argument, since each file has to
			// become an argument of its own. Inside a longer argument they are dropped with the
			// other codes below.
			if (argument == "%F" || argument == "%U") {
				line.insert(line.end(), chosen.begin(), chosen.end());
				continue;
			}
			if ((argument == "%f" || argument == "%u") && chosen.empty())
				continue;
			std::string out;
			bool hadCode = false;
			for (size_t i = 0; i < argument.size(); i++) {
				if (argument[i] != '%' || i + 1 == argument.size()) {
					out += argument[i];
					continue;
				}
				char code = argument[++i];
				if (code == '%') {
					out += '%';
				} else if (code == 'f' || code == 'u') {
					hadCode = true;
					if (!chosen.empty())
						out += chosen.front();
				} else {
					hadCode = true;  // %i %c %k and the deprecated codes are dropped
				}
			}
			// An argument that consisted only of a dropped code, such as %i, disappears, but an
			// empty one written as "" in Exec had no code and stays.
			if (!out.empty() || !hadCode)
				line.push_back(out);
		}
		return line;
	};

	std::vector<std::vector<std::string>> lines;
	if (takesOne && files.size() > 1) {
		for (const std::string& file : files)
			lines.push_back(expand({file}));
	} else {
		lines.push_back(expand(files));
	}
	return lines;
}

std::optional<DesktopEntry> find_desktop_entry(const std::string& id)
{
	// Ids name subfolders with a dash, so a slash can't occur in one.
	if (id.empty() || id.find('/') != std::string::npos)
		return std::nullopt;
	std::string wanted = id;
	// The length test comes first because the suffix has 8 characters and the pointer would
	// otherwise start before the string. "viewer" becomes "viewer.desktop"; "viewer.Desktop" is
	// left as it is.
	if (wanted.size() < 8 || strcasecmp(wanted.c_str() + wanted.size() - 8, ".desktop") != 0)
		wanted += ".desktop";
	for (const std::string& directory : DataDirectories()) {
		if (std::optional<DesktopEntry> entry = SearchFolder(directory + "/applications", "", wanted, 0))
			return entry;
	}
	return std::nullopt;
}

namespace {

// The ids a group of the mimeapps.list files lists for a type, in the files' order of precedence.
std::vector<std::string> ListedIds(const std::string& group, const std::string& mimeType)
{
	std::vector<std::string> lists;
	for (const std::string& directory : ConfigDirectories())
		lists.push_back(directory + "/mimeapps.list");
	for (const std::string& directory : DataDirectories())
		lists.push_back(directory + "/applications/mimeapps.list");
	// Ids are collected unchecked and may repeat or name applications that aren't installed. A
	// list that can't be opened just contributes none.
	std::vector<std::string> ids;
	for (const std::string& list : lists) {
		std::ifstream in(list);
		bool inGroup = false;
		for (std::string line; std::getline(in, line);) {
			if (!line.empty() && line.back() == '\r')
				line.pop_back();
			if (!line.empty() && line[0] == '[') {
				inGroup = line == group;
				continue;
			}
			size_t equals = line.find('=');
			if (!inGroup || equals == std::string::npos)
				continue;
			std::string key = line.substr(0, equals);
			while (!key.empty() && key.back() == ' ')
				key.pop_back();
			if (strcasecmp(key.c_str(), mimeType.c_str()) != 0)
				continue;
			for (const std::string& id : SplitList(line.substr(equals + 1), ';'))
				ids.push_back(id);
		}
	}
	return ids;
}

// The first application below folder (ids in name order) that names the type and was not removed.
std::optional<DesktopEntry> AssociatedEntry(const std::string& folder, const std::string& prefix,
	const std::string& mimeType, const std::vector<std::string>& removed, int depth)
{
	DIR* directory = opendir(folder.c_str());
	if (directory == nullptr)
		return std::nullopt;
	std::vector<std::string> names;
	while (dirent* item = readdir(directory)) {
		if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
			names.push_back(item->d_name);
	}
	closedir(directory);
	// readdir() promises no order, so without the sort the application chosen could differ between
	// machines.
	std::sort(names.begin(), names.end());
	std::vector<std::string> subfolders;
	for (const std::string& name : names) {
		std::string path = folder + "/" + name;
		struct stat info;
		if (stat(path.c_str(), &info) != 0)
			continue;
		if (S_ISDIR(info.st_mode)) {
			subfolders.push_back(name);
			continue;
		}
		std::string id = prefix + name;
		// A name shorter than the suffix must be ruled out first: the unsigned subtraction would
		// wrap and compare() would throw.
		if (name.size() < 8 || name.compare(name.size() - 8, 8, ".desktop") != 0)
			continue;
		bool wasRemoved = false;
		for (const std::string& gone : removed)
			wasRemoved = wasRemoved || strcasecmp(gone.c_str(), id.c_str()) == 0;
		if (wasRemoved)
			continue;
		std::optional<DesktopEntry> entry = ReadEntry(path, id);
		// A program that needs a terminal cannot be offered without one (vim for text/plain would wait on
		// a terminal nobody sees).
		if (!entry || entry->terminal)
			continue;
		for (const std::string& type : entry->mimeTypes) {
			if (strcasecmp(type.c_str(), mimeType.c_str()) == 0)
				return entry;
		}
	}
	if (depth >= 3)
		return std::nullopt;
	// Subfolders wait until the files beside them have been tried, so a match in this folder wins
	// over a deeper one.
	for (const std::string& subfolder : subfolders) {
		std::optional<DesktopEntry> found
			= AssociatedEntry(folder + "/" + subfolder, prefix + subfolder + "-", mimeType, removed, depth + 1);
		if (found)
			return found;
	}
	return std::nullopt;
}

}

std::optional<DesktopEntry> default_application_for(const std::string& mimeType)
{
	// The first group is looked up in every list before the second is considered, so a default set
	// in a system list beats an association added in the user's own. Ids without a usable entry
	// are passed over.
	for (const char* group : {"[Default Applications]", "[Added Associations]"}) {
		for (const std::string& id : ListedIds(group, mimeType)) {
			if (std::optional<DesktopEntry> entry = find_desktop_entry(id))
				return entry;
		}
	}
	// No choice written down: an installed application that opens the type, as a desktop offers it first.
	std::vector<std::string> removed = ListedIds("[Removed Associations]", mimeType);
	// Removed associations limit only this scan; an id listed in the groups above is taken
	// regardless.
	for (const std::string& directory : DataDirectories()) {
		if (std::optional<DesktopEntry> entry
			= AssociatedEntry(directory + "/applications", std::string(), mimeType, removed, 0))
			return entry;
	}
	return std::nullopt;
}

// A name with a slash is tested as it stands, a relative one against the current working folder,
// and PATH is not consulted. An empty result means nothing executable was found.
std::string find_program_on_path(const std::string& name)
{
	if (name.empty())
		return std::string();
	if (name.find('/') != std::string::npos)
		return IsExecutableFile(name) ? name : std::string();
	std::vector<std::string> directories = SplitList(Environment("PATH", "/usr/local/bin:/usr/bin:/bin"), ':');
	for (const std::string& directory : directories) {
		std::string path = directory + "/" + name;
		if (IsExecutableFile(path))
			return path;
	}
	// Letter case is ignored only after the exact name has failed in all of PATH. Asked for
	// Viewer, /usr/bin/Viewer is therefore found before /usr/local/bin/viewer, even when the
	// latter's folder comes first.
	for (const std::string& directory : directories) {
		DIR* folder = opendir(directory.c_str());
		if (folder == nullptr)
			continue;
		std::string found;
		while (dirent* item = readdir(folder)) {
			if (strcasecmp(item->d_name, name.c_str()) == 0 && IsExecutableFile(directory + "/" + item->d_name)) {
				found = directory + "/" + item->d_name;
				break;
			}
		}
		closedir(folder);
		if (!found.empty())
			return found;
	}
	return std::string();
}
