#!/usr/bin/env bash
# Starts the real pictavo on its own X server in a private home full of real photos, waits for the thumbnail
# grid, and checks the window title, the drawn thumbnails, the status text and the cache attributes. A second
# start on the same folder must show every thumbnail from the cache: the photos' pixels are overwritten in
# place (same size, same inode, same modification time, attributes kept), so nothing could be decoded from
# them any more.
set -euo pipefail
program=$1
count=6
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

# wait_for DESCRIPTION SECONDS COMMAND...: polls the command until it succeeds or the deadline passes.
wait_for() {
	local what=$1 seconds=$2; shift 2
	local deadline=$((SECONDS + seconds * ${E2E_WAIT_SCALE:-1}))
	until "$@" >/dev/null 2>&1; do
		[ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
		sleep 0.2
	done
}

home=$work/home
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.runtime"
chmod 700 "$home/.runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/.runtime
unset QT_QPA_PLATFORM
# No session bus: without an address libdbus forks an autolaunch helper from Qt's bus thread, and a
# sanitizer build's child can deadlock in malloc before it execs, leaving the program without a window.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus

# Real photos, larger than the thumbnails, in the start folder (the home folder on a first start).
mapfile -t photos < <(find /usr/share/wallpapers -path '*images*' -name '*.jpg' -size -2M -type f | sort | head -n $count)
[ ${#photos[@]} -eq $count ] || fail "not enough photos in /usr/share/wallpapers"
for ((i = 0; i < count; i++)); do cp "${photos[$i]}" "$home/photo_$((i + 1)).jpg"; done

# A display of our own.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null)
xpid=$!
read -r -t 20 display <&3 || fail "Xvfb did not start"
export DISPLAY=:$display

window_id() { xdotool search --name "^Pictavo - $home\$" | head -n 1; }
has_window() { [ -n "$(window_id)" ]; }

# The four cache attributes of a photo; the pixel data may live in the kit's overflow store, the three small
# values are plain extended attributes.
cached() {
	local f
	for f in "$home"/photo_*.jpg; do
		python3 - "$f" <<'PY' || return 1
import os, sys
names = os.listxattr(sys.argv[1])
need = ["user.meta:tumbnail:off_t", "user.meta:tumbnail:real_dim", "user.meta:tumbnail:dim"]
sys.exit(0 if all(any(n == w or n.startswith(w) for n in names) for w in need) else 1)
PY
	done
}

# Pixels of the grid that carry colour: the interface itself is grey.
colourful_pixels() {
	local shot=$1 geometry=$2
	convert "$shot" -crop "$geometry" +repage -colorspace HSL -channel G -separate -threshold 25% \
		-format "%[fx:round(mean*w*h)]" info:
}

start() {
	"$program" >"$work/run$1.log" 2>&1 &
	apid=$!
	wait_for "the main window" 60 has_window
}

stop() {
	local id
	id=$(window_id)
	xdotool windowactivate --sync "$id" 2>/dev/null || true
	xdotool key --clearmodifiers ctrl+q || true
	local deadline=$((SECONDS + 30))
	while kill -0 "$apid" 2>/dev/null; do
		[ $SECONDS -lt $deadline ] || fail "pictavo did not quit"
		sleep 0.2
	done
	wait "$apid" || fail "pictavo exited with an error"
	apid=""
}

# check_window RUN: true when the window shows photos in its grid and, when tesseract can read it, the status
# text counts them; the reason of a failure is left in $work/why.
check_window() {
	local run=$1 shot=$work/shot$run.png
	local id w h x y
	id=$(window_id)
	[ -n "$id" ] || { echo "no window" >"$work/why"; return 1; }
	eval "$(xdotool getwindowgeometry --shell "$id")"
	w=$WIDTH; h=$HEIGHT; x=$X; y=$Y
	import -window root "$shot" 2>/dev/null || { echo "no screenshot" >"$work/why"; return 1; }
	# The right pane starts behind the splitter (250 pixels); the grid covers its upper part.
	local grid="$((w - 270))x$((h - 60))+$((x + 265))+$((y + 30))"
	local colour
	colour=$(colourful_pixels "$shot" "$grid")
	if [ "$colour" -le 2000 ]; then
		echo "the grid shows no photos ($colour colourful pixels)" >"$work/why"
		return 1
	fi
	if command -v tesseract >/dev/null; then
		# The status bar is the last 13 pixels of the window.
		convert "$shot" -crop "$((w - 260))x14+$((x + 255))+$((y + h - 14))" +repage -colorspace Gray \
			-filter Catrom -resize 400% -threshold 50% -bordercolor white -border 20 "$work/status$run.png"
		local text
		text=$(tesseract "$work/status$run.png" - --psm 7 2>/dev/null | tr -d '\f')
		echo "$text" >"$work/status$run.txt"
		if [[ "$text" != *"$count images"* ]]; then
			echo "the status text is '$text', not '$count images'" >"$work/why"
			return 1
		fi
	fi
	return 0
}

# expect_window RUN SECONDS: waits for check_window, failing with its reason.
expect_window() {
	local run=$1 deadline=$((SECONDS + $2))
	until check_window "$run"; do
		[ $SECONDS -lt $deadline ] || fail "run $run: $(cat "$work/why")"
		sleep 0.5
	done
	echo "run $run: photos drawn, status text '$(cat "$work/status$run.txt" 2>/dev/null)'"
}

# First start: thumbnails are decoded and stored in the photos' attributes.
start 1
wait_for "the cache attributes" 120 cached
expect_window 1 60
stop

# Second start: the photos can no longer be decoded, so every thumbnail shown comes from the cache.
for f in "$home"/photo_*.jpg; do
	size=$(stat -c %s "$f")
	modified=$(stat -c %y "$f")
	dd if=/dev/zero of="$f" bs="$size" count=1 conv=notrunc status=none
	# The cache also compares the modification time; the pixels changed behind its back.
	touch -d "$modified" "$f"
done
start 2
expect_window 2 60
stop
echo "PASS"
