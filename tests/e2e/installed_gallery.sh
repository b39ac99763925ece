#!/usr/bin/env bash
# The installed program under openbox, driven with real input on real photos: photos added to the image
# list become an HTML gallery through the list's web album plug-in, and Chromium shows every thumbnail of
# it, each linking to its photo.
#   installed_gallery.sh BUILD_DIR
source "$(dirname "$0")/installed.sh" "$1" gallery
[ -x /usr/bin/chromium ] || fail "/usr/bin/chromium is not installed (scripts/packages.txt installs it)"

photos "$home/Photos" 2
mkdir -p "$home/Gallery"
start_main main "$home/Photos"
wait_for "the thumbnails' cache attributes" 90 cached "$home"/Photos/*.jpg

step "add the photos to the image list"
cell_menu 0 146
cell_menu 1 146
xdotool key --clearmodifiers ctrl+i
wait_window "$main_pid" "Pictavo ImageList" 20
list=$wid

step "make a gallery"
xdotool windowactivate --sync "$list" 2>/dev/null || true
xdotool mousemove --window "$list" 75 9 click 1
wait_for "the Plugins menu" 20 popup_shown 60 15
xdotool mousemove --window "$list" 110 31 click 1
wait_window "$main_pid" "Pictavo webalbum Plugin" 30
album=$wid
check_as_asked "$album" "Pictavo webalbum Plugin"
xdotool mousemove --window "$album" 150 17 click 1
xdotool type --delay 10 "$home/Gallery/index.html"
shot album
xdotool mousemove --window "$album" 270 47 click 1
wait_for "the gallery page" 60 test -s "$home/Gallery/index.html"
wait_for "the web album window to close" 20 no_window "$main_pid" "Pictavo webalbum Plugin"

step "the gallery in Chromium"
# A checking page loads the gallery in a frame, then lists each image's natural size and each link.
cat >"$work/check.html" <<EOF
<!DOCTYPE html>
<html><body><pre id="result">pending</pre>
<iframe id="gallery" src="file://$home/Gallery/index.html"></iframe>
<script>
window.addEventListener("load", function () {
	var lines = [];
	var page = document.getElementById("gallery").contentDocument;
	if (!page) {
		lines.push("no-access");
	} else {
		for (var image of page.images)
			lines.push("image " + image.naturalWidth + " " + image.naturalHeight);
		for (var link of page.links)
			lines.push("link " + decodeURIComponent(new URL(link.href).pathname));
	}
	document.getElementById("result").textContent = lines.join("\n");
});
</script></body></html>
EOF
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
timeout -k 5 120 /usr/bin/chromium --headless "${sandbox[@]}" --disable-gpu --no-first-run \
	--allow-file-access-from-files --user-data-dir="$work/chromium" --virtual-time-budget=20000 \
	--dump-dom "file://$work/check.html" >"$work/dom.html" 2>"$work/chromium.log" || fail "Chromium failed"
# (Its complaints about the missing session bus stay in chromium.log.)
result=$(sed -n '/<pre id="result">/,/<\/pre>/p' "$work/dom.html" | sed 's/.*<pre id="result">//; s/<\/pre>.*//')
[ "$(grep -c '^image [1-9][0-9]* [1-9][0-9]*$' <<<"$result")" = 2 ] \
	|| fail "Chromium does not show two loaded thumbnails: $result"
for n in 1 2; do
	grep -qx "link $home/Photos/photo_$n.jpg" <<<"$result" || fail "no link to photo_$n.jpg: $result"
done
echo "PASS"
