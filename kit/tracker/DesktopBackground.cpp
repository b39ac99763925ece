/*
 * Turns an image path and a placement into calls of the desktop's own command-line tools.
 * desktop_background_ways makes an ordered list of ways from the environment, and
 * apply_desktop_background tries the matching setter for each until one reports success. The
 * setters first look for their tool with find_program and then judge it by its exit status through
 * Run. Values are quoted for the syntax that will parse them: a percent-escaped URI, a GVariant
 * literal, a script string or a sway command word. A placement other than centred or tiled is
 * treated as scaled throughout.
 */
#include <tracker/private/DesktopBackground.h>

#include <tracker/private/ChildProcess.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace BPrivate {

namespace {

// A desktop's settings daemon that does not answer within this time is given up on.
const bigtime_t kProgramTimeLimit = 5000000;

// Folds a missing program, a timeout and a non-zero exit into false. The limit holds for each
// program, so a setter that runs several can take a multiple of it.
bool Run(const std::vector<std::string>& arguments, std::string* output = NULL)
{
	return run_program(arguments, kProgramTimeLimit, output) == B_OK;
}

// The placement names of GNOME's "picture-options", which MATE and Cinnamon share.
const char* GnomeOption(int32 placement)
{
	switch (placement) {
		case B_BACKGROUND_CENTERED:
			return "centered";
		case B_BACKGROUND_TILED:
			return "wallpaper";
		default:
			return "scaled";
	}
}

// gsettings fails when the schema or the key does not exist. Only that exit status is used here;
// the true or false it prints about being writable is not read.
bool HasSchemaKey(const char* schema, const char* key)
{
	return Run({"gsettings", "writable", schema, key});
}

bool SetGnomeFamily(const char* schema, const char* imagePath, int32 placement, bool dark)
{
	if (!find_program("gsettings") || !HasSchemaKey(schema, "picture-uri"))
		return false;
	std::string uri = gvariant_string(file_uri_for_path(imagePath));
	if (!Run({"gsettings", "set", schema, "picture-options", gvariant_string(GnomeOption(placement))}))
		return false;
	if (!Run({"gsettings", "set", schema, "picture-uri", uri}))
		return false;
	// The dark-style picture exists since GNOME 42; older schemas simply lack the key.
	if (dark && HasSchemaKey(schema, "picture-uri-dark"))
		Run({"gsettings", "set", schema, "picture-uri-dark", uri});
	// The outcome of the dark picture is not counted, because the ordinary one has been set by
	// now.
	return true;
}

bool SetMate(const char* imagePath, int32 placement)
{
	const char* schema = "org.mate.background";
	if (!find_program("gsettings") || !HasSchemaKey(schema, "picture-filename"))
		return false;
	// This key takes a plain path, not a URI, so only the GVariant quoting is applied.
	return Run({"gsettings", "set", schema, "picture-options", gvariant_string(GnomeOption(placement))})
		&& Run({"gsettings", "set", schema, "picture-filename", gvariant_string(imagePath)});
}

bool SetXfce(const char* imagePath, int32 placement)
{
	if (!find_program("xfconf-query"))
		return false;
	// Xfce's image-style: 1 centred, 2 tiled, 4 scaled.
	const char* style = placement == B_BACKGROUND_CENTERED ? "1" : placement == B_BACKGROUND_TILED ? "2" : "4";
	std::string list;
	if (!Run({"xfconf-query", "-c", "xfce4-desktop", "-l"}, &list))
		return false;
	// Every monitor and workspace keeps its own image; set them all.
	std::vector<std::string> images;
	size_t start = 0;
	while (start < list.size()) {
		size_t end = list.find('\n', start);
		if (end == std::string::npos)
			end = list.size();
		std::string property = list.substr(start, end - start);
		const std::string suffix = "/last-image";
		// The stored prefix is the property without its ending:
		// "/backdrop/screen0/monitor0/workspace0/last-image" gives
		// "/backdrop/screen0/monitor0/workspace0". The strict size comparison keeps the prefix
		// from being empty, and the test for "/" skips lines that are not property paths.
		if (property.size() > suffix.size() && property[0] == '/'
			&& property.compare(property.size() - suffix.size(), suffix.size(), suffix) == 0)
			images.push_back(property.substr(0, property.size() - suffix.size()));
		start = end + 1;
	}
	// With no image property listed there is nothing to overwrite, so one default property pair is
	// created. xfconf-query needs -n and a type for that, which the loop adds only in this case.
	bool create = images.empty();
	if (create)
		images.push_back("/backdrop/screen0/monitor0/workspace0");
	bool done = false;
	for (const std::string& prefix : images) {
		std::vector<std::string> image = {"xfconf-query", "-c", "xfce4-desktop", "-p", prefix + "/last-image"};
		std::vector<std::string> mode = {"xfconf-query", "-c", "xfce4-desktop", "-p", prefix + "/image-style"};
		if (create) {
			image.insert(image.end(), {"-n", "-t", "string"});
			mode.insert(mode.end(), {"-n", "-t", "int"});
		}
		image.insert(image.end(), {"-s", imagePath});
		mode.insert(mode.end(), {"-s", style});
		// The style goes first, and the image is set only if that worked. One prefix that takes
		// both is enough for success, so a failing monitor does not undo the others.
		if (Run(mode) && Run(image))
			done = true;
	}
	return done;
}

bool SetKde(const char* imagePath, int32 placement)
{
	// Plasma's image wallpaper FillMode: 1 fit keeping the aspect, 3 tile, 6 centre.
	const char* fill = placement == B_BACKGROUND_CENTERED ? "6" : placement == B_BACKGROUND_TILED ? "3" : "1";
	// The escaped URI holds no quote or backslash, so it cannot leave the script's string literal.
	std::string script = std::string("var all = desktops();\n"
		"for (var i = 0; i < all.length; i++) {\n"
		"  var d = all[i];\n"
		"  d.wallpaperPlugin = \"org.kde.image\";\n"
		"  d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
		"  d.writeConfig(\"Image\", \"") + file_uri_for_path(imagePath) + "\");\n"
		"  d.writeConfig(\"FillMode\", " + fill + ");\n"
		"}\n";
	// The first D-Bus client found decides the result; if its call fails, the others are not
	// tried. The script reaches Plasma as one argument, newlines included.
	if (find_program("dbus-send")) {
		// --print-reply makes dbus-send wait for the answer, so that an error reply shows in its
		// exit status. "string:" is its type tag for the argument and not part of the script.
		return Run({"dbus-send", "--session", "--print-reply", "--dest=org.kde.plasmashell", "--type=method_call",
			"/PlasmaShell", "org.kde.PlasmaShell.evaluateScript", "string:" + script});
	}
	for (const char* qdbus : {"qdbus6", "qdbus-qt6", "qdbus", "qdbus-qt5"}) {
		if (find_program(qdbus))
			return Run({qdbus, "org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript", script});
	}
	return false;
}

bool SetSway(const char* imagePath, int32 placement)
{
	if (!find_program("swaymsg"))
		return false;
	// swaymsg joins its arguments into one sway command, which sway splits again at quotes, commas and
	// semicolons: only a path it can hold in one quoted word is passed on.
	for (const char* c = imagePath; *c != '\0'; c++) {
		// The cast matters where char is signed: the bytes of a UTF-8 letter would be negative
		// there, fall below 0x20 and have the path refused.
		if (*c == '"' || *c == '\\' || static_cast<unsigned char>(*c) < 0x20)
			return false;
	}
	const char* mode = placement == B_BACKGROUND_CENTERED ? "center" : placement == B_BACKGROUND_TILED ? "tile" : "fit";
	// The asterisk is sway's own name for every output. No shell is involved that could expand it
	// to file names.
	return Run({"swaymsg", "output", "*", "bg", std::string("\"") + imagePath + "\"", mode});
}

bool SetXRoot(const char* imagePath, int32 placement)
{
	bool centered = placement == B_BACKGROUND_CENTERED;
	bool tiled = placement == B_BACKGROUND_TILED;
	// The first tool installed is the one used, and its result is final: a failing xwallpaper does
	// not lead on to feh.
	if (find_program("xwallpaper"))
		return Run({"xwallpaper", centered ? "--center" : tiled ? "--tile" : "--maximize", imagePath});
	// Without --no-fehbg, feh would also write its ~/.fehbg script into the home folder.
	if (find_program("feh"))
		return Run({"feh", "--no-fehbg", centered ? "--bg-center" : tiled ? "--bg-tile" : "--bg-max", imagePath});
	if (find_program("hsetroot"))
		return Run({"hsetroot", centered ? "-center" : tiled ? "-tile" : "-full", imagePath});
	return false;
}

bool NonEmpty(const char* variable)
{
	const char* value = getenv(variable);
	return value != NULL && value[0] != '\0';
}

}

// Names that are not recognised are skipped, and the socket and the display add their ways after
// the named desktops. For example, "ubuntu:GNOME" with a display gives "gnome", "x": both names
// map to the same way, which is entered once.
std::vector<std::string> desktop_background_ways(const char* currentDesktop, bool swaySocket, bool xDisplay)
{
	std::vector<std::string> ways;
	// Keeps the first position of a way that comes up again, so sway named by the desktop and also
	// found by its socket is tried once, at its better place.
	auto add = [&](const char* way) {
		for (const std::string& known : ways) {
			if (known == way)
				return;
		}
		ways.push_back(way);
	};
	std::string desktops = currentDesktop != NULL ? currentDesktop : "";
	size_t start = 0;
	while (start < desktops.size()) {
		size_t end = desktops.find(':', start);
		if (end == std::string::npos)
			end = desktops.size();
		std::string name = desktops.substr(start, end - start);
		const char* n = name.c_str();
		if (strcasecmp(n, "GNOME") == 0 || strcasecmp(n, "GNOME-Classic") == 0
			|| strcasecmp(n, "GNOME-Flashback") == 0 || strcasecmp(n, "Unity") == 0 || strcasecmp(n, "Budgie") == 0
			|| strcasecmp(n, "Pantheon") == 0 || strcasecmp(n, "ubuntu") == 0 || strcasecmp(n, "Deepin") == 0)
			add("gnome");
		else if (strcasecmp(n, "X-Cinnamon") == 0 || strcasecmp(n, "Cinnamon") == 0)
			add("cinnamon");
		else if (strcasecmp(n, "MATE") == 0)
			add("mate");
		else if (strcasecmp(n, "XFCE") == 0)
			add("xfce");
		else if (strcasecmp(n, "KDE") == 0)
			add("kde");
		else if (strcasecmp(n, "sway") == 0)
			add("sway");
		start = end + 1;
	}
	if (swaySocket)
		add("sway");
	if (xDisplay)
		add("x");
	return ways;
}

status_t apply_desktop_background(const char* imagePath, int32 placement)
{
	// A relative path would be resolved in the working folder of whichever program receives it,
	// and it would not form a valid file URI.
	if (imagePath == NULL || imagePath[0] != '/')
		return B_BAD_VALUE;
	std::vector<std::string> ways = desktop_background_ways(getenv("XDG_CURRENT_DESKTOP"), NonEmpty("SWAYSOCK"),
		NonEmpty("DISPLAY"));
	// Each name that desktop_background_ways can return needs a branch here; one without a branch
	// would count as a failed way and be passed over.
	for (const std::string& way : ways) {
		bool done = false;
		if (way == "gnome")
			done = SetGnomeFamily("org.gnome.desktop.background", imagePath, placement, true);
		else if (way == "cinnamon")
			done = SetGnomeFamily("org.cinnamon.desktop.background", imagePath, placement, false);
		else if (way == "mate")
			done = SetMate(imagePath, placement);
		else if (way == "xfce")
			done = SetXfce(imagePath, placement);
		else if (way == "kde")
			done = SetKde(imagePath, placement);
		else if (way == "sway")
			done = SetSway(imagePath, placement);
		else if (way == "x")
			done = SetXRoot(imagePath, placement);
		if (done)
			return B_OK;
	}
	return B_ERROR;
}

std::string file_uri_for_path(const char* path)
{
	std::string uri = "file://";
	for (const char* c = path; c != NULL && *c != '\0'; c++) {
		unsigned char byte = static_cast<unsigned char>(*c);
		// strchr also matches the terminating zero of its set, but the loop ends before a zero
		// byte can get here. The ranges are spelled out because isalnum would depend on the
		// locale.
		if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
			|| strchr("-._~/", byte) != NULL) {
			uri += static_cast<char>(byte);
		} else {
			// Room for the percent sign, two hex digits and the terminator. Escaping goes byte by
			// byte, so a two-byte UTF-8 letter becomes two escapes: C3 A4 is written as %C3%A4.
			char escaped[4];
			snprintf(escaped, sizeof(escaped), "%%%02X", byte);
			uri += escaped;
		}
	}
	return uri;
}

std::string gvariant_string(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text) {
		// The backslash has to be escaped along with the quote, or one at the end of the text
		// would swallow the closing quote. The text it's becomes 'it\'s'.
		if (c == '\'' || c == '\\')
			quoted += '\\';
		quoted += c;
	}
	return quoted + "'";
}

}
