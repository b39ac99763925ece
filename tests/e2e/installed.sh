# Sourced by the tests of the installed program: installs the build into a private prefix, makes a private
# home full of real photos, starts an X server of its own with Debian's openbox on it, and offers the waits,
# the window look-ups and the input that drive the program from outside.
#   source installed.sh BUILD_DIR NAME
# Every wait has a deadline and fails with what it waited for; KEEP=1 keeps the work folder (screenshots,
# logs) for a look afterwards.
set -euo pipefail
build=$1
name=$2
work=$(mktemp -d "/tmp/pictavo-$name-XXXXXX")
xpid=""
wmpid=""
apids=()
cleanup() {
	local pid
	for pid in "${apids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
	[ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null || true
	[ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
	if [ "${KEEP:-0}" = 1 ]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
step() { echo "== $*"; }
fail() {
	echo "FAIL: $*" >&2
	import -window root "$work/failure.png" 2>/dev/null && echo "screen at the failure: $work/failure.png" >&2
	local log
	for log in "$work"/*.log; do case $log in */install.log | */chromium.log) continue ;; esac; [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }; done
	KEEP=${KEEP_ON_FAILURE:-${KEEP:-0}}
	exit 1
}

# wait_for DESCRIPTION SECONDS COMMAND...: polls the command until it succeeds or the deadline passes.
wait_for() {
	local what=$1 seconds=$2; shift 2
	local deadline=$((SECONDS + seconds * ${E2E_WAIT_SCALE:-1}))
	until "$@" >/dev/null 2>&1; do
		[ $SECONDS -lt $deadline ] || fail "timed out after ${seconds}s waiting for $what"
		sleep 0.2
	done
}

# The installed program, as a user's `cmake --install` lays it out.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed"
pictavo=$prefix/bin/pictavo
[ -x "$pictavo" ] || fail "no pictavo command in $prefix/bin"

home=$work/home
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.runtime"
chmod 700 "$home/.runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/.runtime
unset QT_QPA_PLATFORM XDG_CURRENT_DESKTOP GSETTINGS_BACKEND
# No session bus: without an address libdbus forks an autolaunch helper from Qt's bus thread, and a
# sanitizer build's child can deadlock in malloc before it execs.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus

# photos DIR COUNT: real photos (at most 2 MB each, so that decoding stays quick) named photo_N.jpg.
photos() {
	local dir=$1 count=$2 i
	mapfile -t found < <(find /usr/share/wallpapers -path '*images*' -name '*.jpg' -size -2M -type f | sort)
	[ ${#found[@]} -gt 0 ] || fail "no photos in /usr/share/wallpapers"
	mkdir -p "$dir"
	for ((i = 0; i < count; i++)); do cp "${found[$((i % ${#found[@]}))]}" "$dir/photo_$((i + 1)).jpg"; done
}

# A display of our own, with the window manager on it.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null)
xpid=$!
read -r -t 20 display <&3 || fail "Xvfb did not start"
export DISPLAY=:$display
wait_for "the X server to take connections" 20 xprop -root _NET_SUPPORTING_WM_CHECK
# Openbox gives up when it cannot reach the display: start it again until it manages the screen.
wm_running() {
	if [ -z "$wmpid" ] || ! kill -0 "$wmpid" 2>/dev/null; then
		openbox --sm-disable >>"$work/openbox.log" 2>&1 &
		wmpid=$!
	fi
	xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"
}
wait_for "openbox to manage the screen" 30 wm_running

# start LOGNAME ARGS...: starts the installed program in the background; its pid is in $apid.
start() {
	local log=$1; shift
	"$pictavo" "$@" >"$work/$log.log" 2>&1 &
	apid=$!
	apids+=("$apid")
}

# window_of PID TITLE: the client window of that process with exactly that title (empty when none).
window_of() {
	local id
	for id in $(xdotool search --onlyvisible --name "^$(sed 's/[][\.*^$]/\\&/g' <<<"$2")\$" 2>/dev/null); do
		[ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
	done
	return 1
}
has_window() { window_of "$1" "$2" >/dev/null; }
# wait_window PID TITLE SECONDS: waits for the window, leaving its id in $wid.
wait_window() {
	wait_for "a window titled '$2'" "$3" has_window "$1" "$2"
	wid=$(window_of "$1" "$2")
}
no_window() { ! has_window "$1" "$2"; }

# The content area of a window on the screen: sets X Y W H.
content_geometry() {
	local info
	info=$(xwininfo -id "$1")
	X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
	Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
	W=$(awk '/Width:/ {print $2}' <<<"$info")
	H=$(awk '/Height:/ {print $2}' <<<"$info")
}

# check_managed ID TITLE X Y W H: the window manager framed the window, its title is the window's title, and
# the content area is where the window's frame says.
check_managed() {
	local id=$1 title=$2
	local extents
	extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
	[ -n "$extents" ] || fail "'$title' has no window manager frame"
	local top
	top=$(cut -d, -f3 <<<"$extents" | tr -d ' ')
	[ "$top" -gt 5 ] || fail "'$title' has no title bar (frame extents $extents)"
	local shown
	shown=$(xprop -id "$id" _NET_WM_NAME | sed -n 's/^[^"]*"\(.*\)"$/\1/p')
	[ "$shown" = "$title" ] || fail "the title bar shows '$shown', not '$title'"
	content_geometry "$id"
	[ "$X $Y $W $H" = "$3 $4 $5 $6" ] \
		|| fail "'$title' shows its content at ${X},${Y} ${W}x${H}, its frame says ${3},${4} ${5}x${6}"
}

# check_as_asked ID TITLE: check_managed against the place the window gave the window manager (its size there
# is the one it was made with; a window may size itself to its contents afterwards).
check_as_asked() {
	local hints hx hy hw hh
	hints=$(xprop -id "$1" WM_NORMAL_HINTS)
	read -r hx hy < <(sed -n 's/.*user specified location: \(-\?[0-9]*\), \(-\?[0-9]*\)/\1 \2/p' <<<"$hints")
	read -r hw hh < <(sed -n 's/.*user specified size: \([0-9]*\) by \([0-9]*\)/\1 \2/p' <<<"$hints")
	[ -n "$hx" ] && [ -n "$hw" ] || fail "'$2' does not tell the window manager its frame"
	content_geometry "$1"
	check_managed "$1" "$2" "$hx" "$hy" "$W" "$H"
}

# close_box ID: clicks the close button of the window manager's title bar, at the right end of the title bar.
close_box() {
	local id=$1 extents left right top
	extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')
	IFS=', ' read -r left right top _ <<<"$extents"
	content_geometry "$id"
	# Openbox's default theme puts the close button last, a few pixels in from the frame's right edge.
	local cx=$((X + W + right - 10)) cy=$((Y - top / 2 - 1))
	xdotool mousemove --sync "$cx" "$cy" click 1
}

# shot NAME: a screenshot of the whole screen, kept with the work folder.
shot() { import -window root "$work/$1.png" 2>/dev/null || true; }

# start_main LOG FOLDER: starts the program on FOLDER and waits for its main window: main_pid, main.
start_main() {
	start "$1" "$2"
	main_pid=$apid
	wait_window "$main_pid" "Pictavo - $2" 60
	main=$wid
}

# popup_shown MIN_WIDTH MIN_HEIGHT: a pop-up menu of the main process at least that large is shown. A pop-up
# is an unmanaged window without a title; openbox does not frame it.
popup_shown() {
	local id
	for id in $(xdotool search --onlyvisible --pid "$main_pid" --name '^$' 2>/dev/null); do
		content_geometry "$id"
		[ "$W" -gt "$1" ] && [ "$H" -gt "$2" ] && return 0
	done
	return 1
}

# cell_menu INDEX ITEM_Y: opens a thumbnail's pop-up menu (right button) and clicks the item drawn ITEM_Y
# pixels below the click.
cell_menu() {
	local x=$((315 + 115 * $1)) y=100
	xdotool windowactivate --sync "$main" 2>/dev/null || true
	xdotool mousemove --window "$main" "$x" "$y" click 3
	wait_for "the thumbnail's pop-up menu" 10 popup_shown 100 50
	xdotool mousemove --window "$main" $((x + 70)) $((y + $2)) click 1
}

# grid_colourful SHOT: the grid (right of the 250-pixel folder pane) carries the photos' colour; the
# interface itself is grey.
grid_colourful() {
	shot "$1"
	content_geometry "$main"
	local n
	n=$(convert "$work/$1.png" -crop "$((W - 270))x$((H - 60))+$((X + 265))+$((Y + 30))" +repage \
		-colorspace HSL -channel G -separate -threshold 25% -format "%[fx:round(mean*w*h)]" info:)
	[ "$n" -gt 2000 ]
}

# The cache attributes of a file: the thumbnail's pixels may live in the kit's overflow store, the three
# small values are plain extended attributes.
cached() {
	python3 - "$@" <<'PY'
import os, sys
need = ["user.meta:tumbnail:off_t", "user.meta:tumbnail:real_dim", "user.meta:tumbnail:dim"]
for path in sys.argv[1:]:
    names = os.listxattr(path)
    if not all(any(n == w or n.startswith(w) for n in names) for w in need):
        sys.exit(1)
PY
}
