#!/usr/bin/env bash
# Starts the real pictavo on its own X server in a private home with one photo, opens the photo in the
# viewer with a double click, asks for "Set As Desktop Background" with Ctrl+D, chooses "Tiled" and presses
# "Ok", then reads back with the real gsettings (its keyfile back end in the private home, as a GNOME
# session would see it) that the desktop's picture is that photo, tiled.
set -euo pipefail
program=$1
work=$(mktemp -d /tmp/pictavo-e2e-XXXXXX)
xpid=""
apid=""
cleanup() {
	[ -n "$apid" ] && kill "$apid" 2>/dev/null || true
	[ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
	[ "${KEEP:-0}" = 1 ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

wait_for() {
	local what=$1 seconds=$2; shift 2
	local deadline=$((SECONDS + seconds * ${E2E_WAIT_SCALE:-1}))
	until "$@" >/dev/null 2>&1; do
		[ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
		sleep 0.2
	done
}

command -v gsettings >/dev/null || fail "gsettings is not installed"
home=$work/home
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.runtime" "$home/Desktop"
chmod 700 "$home/.runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/.runtime
unset QT_QPA_PLATFORM WAYLAND_DISPLAY SWAYSOCK
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
# A GNOME session whose settings live in the private home only.
export XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile

photo=$(find /usr/share/wallpapers -path '*images*' -name '*.jpg' -size -2M -type f | sort | head -n 1)
[ -n "$photo" ] || fail "no photo in /usr/share/wallpapers"
cp "$photo" "$home/photo 1.jpg"

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null)
xpid=$!
read -r -t 20 display <&3 || fail "Xvfb did not start"
export DISPLAY=:$display

find_window() { xdotool search --name "$1" | head -n 1; }
has_window() { [ -n "$(find_window "$1")" ]; }

"$program" >"$work/run.log" 2>&1 &
apid=$!
wait_for "the main window" 60 has_window "^Pictavo - $home\$"
main=$(find_window "^Pictavo - $home\$")

# The first cell of the grid lies right of the splitter (250 pixels), below the menu bar.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool windowactivate --sync "$main" 2>/dev/null || true
open_viewer() {
	xdotool mousemove $((X + 320)) $((Y + 90)) click --repeat 2 --delay 80 1
	local deadline=$((SECONDS + 5))
	until has_window "photo 1.jpg"; do
		[ $SECONDS -lt $deadline ] || return 1
		sleep 0.2
	done
}
wait_for "the viewer" 60 open_viewer
viewer=$(find_window "photo 1.jpg")

ask_background() {
	xdotool windowactivate --sync "$viewer" 2>/dev/null || true
	xdotool key --clearmodifiers ctrl+d
	local deadline=$((SECONDS + 5))
	until has_window "^Pictavo SetBackground\$"; do
		[ $SECONDS -lt $deadline ] || return 1
		sleep 0.2
	done
}
wait_for "the background window" 60 ask_background
background=$(find_window "^Pictavo SetBackground\$")
eval "$(xdotool getwindowgeometry --shell "$background")"
xdotool windowactivate --sync "$background" 2>/dev/null || true

# The placement field's button opens its menu (one more window on the screen); then Up (from no choice: the
# last item, "Tiled") and Enter close it again.
shown_windows() { xdotool search --onlyvisible --maxdepth 2 '' 2>/dev/null | wc -l; }
before=$(shown_windows)
xdotool mousemove $((X + 260)) $((Y + 250)) click 1
wait_for "the placement menu" 20 bash -c "[ \$(xdotool search --onlyvisible --maxdepth 2 '' 2>/dev/null | wc -l) -gt $before ]"
xdotool key Up Return
wait_for "the placement menu to close" 20 bash -c "[ \$(xdotool search --onlyvisible --maxdepth 2 '' 2>/dev/null | wc -l) -le $before ]"
import -window root "$work/background.png" 2>/dev/null || true
xdotool mousemove $((X + 285)) $((Y + 280)) click 1
wait_for "the background window to close" 20 bash -c "! xdotool search --name '^Pictavo SetBackground\$' | grep -q ."

uri="'file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe="/-._~"))' "$home/photo 1.jpg")'"
got_uri() { [ "$(gsettings get org.gnome.desktop.background picture-uri)" = "$uri" ]; }
got_tiled() { [ "$(gsettings get org.gnome.desktop.background picture-options)" = "'wallpaper'" ]; }
wait_for "picture-uri $uri (is $(gsettings get org.gnome.desktop.background picture-uri))" 20 got_uri
wait_for "picture-options 'wallpaper'" 20 got_tiled
echo "picture-uri: $(gsettings get org.gnome.desktop.background picture-uri)"
echo "picture-options: $(gsettings get org.gnome.desktop.background picture-options)"
echo "PASS"
