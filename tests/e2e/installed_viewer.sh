#!/usr/bin/env bash
# The installed program under openbox, driven with real input on real photos: a folder opens with its
# thumbnails drawn and cached, a double click opens the viewer, Page Down steps to the next photo, an effect
# applies and the result saves as PNG, a second start hands its folder to the first, and the close boxes of
# the title bars close the viewer and quit the program. Every window is framed by the window manager at the
# place its frame asks for, with its title in the title bar.
#   installed_viewer.sh BUILD_DIR
source "$(dirname "$0")/installed.sh" "$1" viewer

photos "$home/Photos" 4
mkdir -p "$home/Other"
photos "$home/Other" 2

step "open a folder"
start_main main "$home/Photos"
# The stored frame of a first start: (100, 100) to (700, 500), the content area.
check_managed "$main" "Pictavo - $home/Photos" 100 100 601 401

step "thumbnails appear and are cached"
wait_for "the thumbnails' cache attributes" 90 cached "$home"/Photos/*.jpg
wait_for "the grid to draw the photos" 30 grid_colourful grid

step "a double click opens the viewer"
# The first cell of the grid.
xdotool mousemove --window "$main" 315 100 click --repeat 2 --delay 80 1
wait_window "$main_pid" "Pictavo - photo_1.jpg - 2560x1600" 30
viewer=$wid
check_as_asked "$viewer" "Pictavo - photo_1.jpg - 2560x1600"
shot viewer

step "Page Down steps to the next photo"
xdotool windowactivate --sync "$viewer" 2>/dev/null || true
xdotool key --clearmodifiers Next
wait_window "$main_pid" "Pictavo - photo_2.jpg - 2560x1600" 30
[ "$wid" = "$viewer" ] || fail "Page Down opened another window rather than stepping"

# open_menu WINDOW X Y TITLE: clicks a menu bar title and waits for its menu's window.
open_menu() {
	xdotool mousemove --window "$1" "$2" "$3" click 1
	wait_for "the $4 menu" 20 xdotool search --onlyvisible --name "^$4\$"
}

step "apply an effect"
open_menu "$viewer" 117 9 "Effects"
# The third item: Negative Plugin.
xdotool mousemove --window "$viewer" 145 67 click 1
inverted() {
	shot negative
	# The photo shown (below the menu bar, left of the scroll bar) turns to its negative: compare with
	# photo_2 itself, decoded apart, over the same corner at 100 %.
	local shown expected
	shown=$(convert "$work/negative.png" -crop 600x400+0+40 +repage -format "%[fx:mean]" info:)
	expected=$(convert "$home/Photos/photo_2.jpg" -crop 600x400+0+0 +repage -negate -format "%[fx:mean]" info:)
	python3 -c "import sys; sys.exit(0 if abs($shown - $expected) < 0.05 else 1)"
}
wait_for "the viewer to show the negative of photo_2" 60 inverted

step "save as PNG"
open_menu "$viewer" 18 9 "File"
# Save As... opens its submenu of formats when the pointer rests on it; PNG image is its second item.
xdotool mousemove --window "$viewer" 45 31
wait_for "the Save As submenu" 10 xdotool search --onlyvisible --name "^Save As\.\.\.\$"
xdotool mousemove --window "$viewer" 100 31 mousemove --window "$viewer" 200 31 mousemove --window "$viewer" 200 50 click 1
wait_window "$main_pid" "Save" 20
panel=$wid
check_as_asked "$panel" "Save"
xdotool type --delay 20 "negative.png"
xdotool key Return
saved_png() {
	[ "$(head -c 8 "$home/negative.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || return 1
	[ "$(identify -format '%w %h' "$home/negative.png")" = "2560 1600" ] || return 1
	local saved expected
	saved=$(convert "$home/negative.png" -format "%[fx:mean]" info:)
	expected=$(convert "$home/Photos/photo_2.jpg" -negate -format "%[fx:mean]" info:)
	python3 -c "import sys; sys.exit(0 if abs($saved - $expected) < 0.02 else 1)"
}
wait_for "negative.png: a 2560x1600 PNG of photo_2's negative" 60 saved_png
[ -z "$(ls -A "$home" | grep -i 'tmp\|\.part')" ] || fail "the save left temporary files: $(ls -A "$home")"

step "the close box closes the viewer"
close_box "$viewer"
wait_for "the viewer to close" 20 no_window "$main_pid" "Pictavo - photo_2.jpg - 2560x1600"
kill -0 "$main_pid" 2>/dev/null || fail "closing the viewer ended the program"

step "a second start opens its folder in the first"
cd "$home"
timeout 30 "$pictavo" Other >"$work/second.log" 2>&1 || fail "the second start did not hand over and leave"
wait_window "$main_pid" "Pictavo - $home/Other" 30
[ "$wid" = "$main" ] || fail "the folder opened in a new window, not the running one"
wait_for "the second folder's thumbnails" 60 cached "$home"/Other/*.jpg

step "the close box of the main window quits the program"
close_box "$main"
deadline=$((SECONDS + 30))
while kill -0 "$main_pid" 2>/dev/null; do
	[ $SECONDS -lt $deadline ] || fail "the program did not quit from its close box"
	sleep 0.2
done
wait "$main_pid" || fail "the program quit with status $?"
[ -f "$XDG_CONFIG_HOME/Pictavo" ] || fail "quitting from the close box did not write the settings"
echo "PASS"
