#!/usr/bin/env bash
# The installed program under openbox, driven with real input on real photos, for what it does with files:
# photos added to the image list, the list saved and opened again, a photo moved to the trash and brought
# back with trash-cli's trash-restore, and a preference changed in its window that still holds after a
# restart.
#   installed_files.sh BUILD_DIR
source "$(dirname "$0")/installed.sh" "$1" files

photos "$home/Photos" 3
cp -a "$home/Photos" "$work/originals"

start_main main "$home/Photos"
wait_for "the thumbnails' cache attributes" 90 cached "$home"/Photos/*.jpg

step "add images to the image list"
cell_menu 0 146
cell_menu 1 146
xdotool key --clearmodifiers ctrl+i
wait_window "$main_pid" "Pictavo ImageList" 20
list=$wid
check_as_asked "$list" "Pictavo ImageList"

step "save the image list"
xdotool key --clearmodifiers ctrl+s
wait_window "$main_pid" "Save" 20
xdotool type --delay 20 "trip"
xdotool key Return
lists_both() {
	grep -q "$home/Photos/photo_1.jpg" "$1" && grep -q "$home/Photos/photo_2.jpg" "$1" \
		&& ! grep -q "photo_3" "$1"
}
wait_for "the saved list $home/trip naming photo_1 and photo_2" 20 lists_both "$home/trip"

step "open the saved list again"
close_box "$list"
wait_for "the image list window to close" 20 no_window "$main_pid" "Pictavo ImageList"
# The list file handed to the program, as a file manager would.
timeout 30 "$pictavo" "$home/trip" >"$work/open-list.log" 2>&1 || fail "handing over the list file failed"
wait_window "$main_pid" "Pictavo ImageList" 20
list=$wid
# What the window holds now, saved under another name, is the same list.
xdotool windowactivate --sync "$list" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+s
wait_window "$main_pid" "Save" 20
xdotool type --delay 20 "trip again"
xdotool key Return
wait_for "the list saved again" 20 lists_both "$home/trip again"
cmp -s "$home/trip" "$home/trip again" || fail "the reopened list differs from the saved one"
close_box "$list"
wait_for "the image list window to close" 20 no_window "$main_pid" "Pictavo ImageList"

step "trash an image"
cell_menu 0 83
wait_window "$main_pid" "Question" 40
question=$wid
check_as_asked "$question" "Question"
shot question
# Yes, left of the default button No.
xdotool mousemove --window "$question" 200 78 click 1
trashed() { [ -f "$home/.local/share/Trash/files/photo_1.jpg" ] && [ ! -e "$home/Photos/photo_1.jpg" ]; }
wait_for "photo_1.jpg to move into the trash" 20 trashed
[ -f "$home/.local/share/Trash/info/photo_1.jpg.trashinfo" ] || fail "the trash has no record of photo_1.jpg"

step "restore it with trash-restore"
(cd "$home/Photos" && echo 0 | trash-restore >"$work/trash-restore.log" 2>&1) || fail "trash-restore failed"
wait_for "photo_1.jpg back in its folder" 20 test -f "$home/Photos/photo_1.jpg"
cmp -s "$home/Photos/photo_1.jpg" "$work/originals/photo_1.jpg" || fail "the restored photo differs"
cached "$home/Photos/photo_1.jpg" || fail "the restored photo lost its cached thumbnail"

step "change a preference and see it after a restart"
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+p
wait_window "$main_pid" "Preferences" 20
preferences=$wid
check_managed "$preferences" "Preferences" 100 100 321 466
# "Enable Thumbnail Caching": its pop-up field, then "No" in the menu that opens below it.
xdotool mousemove --window "$preferences" 230 362 click 1
wait_for "the caching field's menu" 10 popup_shown 100 100
xdotool mousemove --window "$preferences" 187 383 click 1
shot preferences
close_box "$preferences"
wait_for "the preferences window to close" 20 no_window "$main_pid" "Preferences"
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+q
deadline=$((SECONDS + 30))
while kill -0 "$main_pid" 2>/dev/null; do
	[ $SECONDS -lt $deadline ] || fail "the program did not quit"
	sleep 0.2
done
wait "$main_pid" || fail "the program quit with an error"

photos "$home/Fresh" 2
start_main restarted "$home/Fresh"
wait_for "the new folder's thumbnails" 60 grid_colourful fresh
! cached "$home/Fresh/photo_1.jpg" && ! cached "$home/Fresh/photo_2.jpg" \
	|| fail "thumbnails were cached although caching was turned off before the restart"
echo "PASS"
