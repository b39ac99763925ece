// Kit-private: puts an image on the running Linux desktop as its background, the way that desktop keeps it:
// gsettings for the GNOME family (and MATE, Cinnamon), xfconf-query for Xfce, Plasma's scripting interface
// over D-Bus for KDE, swaymsg for sway, and a root-window tool (xwallpaper, feh, hsetroot) on a plain X
// display as the last resort. The desktops named in XDG_CURRENT_DESKTOP come first, in their order; a way
// whose program or settings schema is not installed is passed over. Programs get argument lists, never a
// shell, and each has a time limit. Any thread may call this; it blocks while the programs run.
#ifndef _KIT_DESKTOP_BACKGROUND_H
#define _KIT_DESKTOP_BACKGROUND_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// The placements of the file manager's background record ("be:bgndimginfomode").
enum {
	B_BACKGROUND_CENTERED = 1,
	B_BACKGROUND_SCALED_TO_FIT = 2,
	B_BACKGROUND_TILED = 3
};

// The ways to try, best first: "gnome", "cinnamon", "mate", "xfce", "kde", "sway", "x". currentDesktop is
// XDG_CURRENT_DESKTOP (a colon-separated list, any case, may be NULL).
std::vector<std::string> desktop_background_ways(const char* currentDesktop, bool swaySocket, bool xDisplay);

// Sets the background with the first way that is installed and succeeds. B_OK when one did; B_ERROR when
// none could (nothing changed then).
status_t apply_desktop_background(const char* imagePath, int32 placement);

// "file://" and the absolute path with every byte outside [A-Za-z0-9-._~/] percent-escaped.
std::string file_uri_for_path(const char* path);
// A GVariant string literal ('...' with ' and \ escaped), as gsettings reads values.
std::string gvariant_string(const std::string& text);

}

#endif
