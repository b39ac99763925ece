#!/usr/bin/env bash
# The installed program under openbox, driven with real input on real photos, for what it hands to others:
# a photo mailed through a real SMTP server on loopback, and a photo set as the desktop background through
# the real gsettings (its keyfile back end in the private home, as a GNOME session reads it).
#   installed_share.sh BUILD_DIR
source "$(dirname "$0")/installed.sh" "$1" share
tests=$(cd "$(dirname "$0")/.." && pwd)

photos "$home/Photos" 2
export XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile
command -v gsettings >/dev/null || fail "gsettings is not installed"

# The SMTP server runs until its standard input closes (at the end of the test).
mkdir -p "$work/received"
mkfifo "$work/smtp-in"
/usr/bin/python3 "$tests/mail/smtp_server.py" "$work/received" <"$work/smtp-in" >"$work/smtp.port" 2>"$work/smtp.log" &
apids+=("$!")
exec 5>"$work/smtp-in"
wait_for "the SMTP server's port" 20 test -s "$work/smtp.port"
port=$(head -n 1 "$work/smtp.port")
cat >"$XDG_CONFIG_HOME/Pictavo-mail.conf" <<EOF
transport = smtp
server = 127.0.0.1
port = $port
security = none
from = Pictavo Tester <tester@example.org>
EOF

start_main main "$home/Photos"
wait_for "the thumbnails' cache attributes" 90 cached "$home"/Photos/*.jpg

step "send a mail"
xdotool mousemove --window "$main" 315 100 click 3
wait_for "the thumbnail's pop-up menu" 10 popup_shown 100 50
# "Send this image by E-Mail..."
xdotool mousemove --window "$main" 385 273 click 1
wait_window "$main_pid" "Pictavo's Send Image by E-Mail" 20
mail=$wid
check_as_asked "$mail" "Pictavo's Send Image by E-Mail"
xdotool mousemove --window "$mail" 175 48 click 1
xdotool type --delay 10 "friend@example.org"
xdotool mousemove --window "$mail" 175 138 click 1
xdotool type --delay 10 "Autumn"
shot mail
# Send Now
xdotool mousemove --window "$mail" 255 387 click 1
wait_for "the SMTP server to receive the mail" 60 test -f "$work/received/1.done"
grep -qx "friend@example.org" "$work/received/1.envelope" || fail "the mail went to $(tail -n +2 "$work/received/1.envelope")"
grep -qx "Subject: Autumn" "$work/received/1.headers" || fail "the subject is not Autumn: $(cat "$work/received/1.headers")"
grep -q "photo_1.jpg" "$work/received/1.parts" || fail "the photo is not enclosed: $(cat "$work/received/1.parts")"
part=$(grep -n "photo_1.jpg" "$work/received/1.parts" | head -n 1 | cut -d: -f1)
cmp -s "$work/received/1.part-$part" "$home/Photos/photo_1.jpg" || fail "the enclosed photo differs from photo_1.jpg"
wait_for "the mail window to close after sending" 20 no_window "$main_pid" "Pictavo's Send Image by E-Mail"

step "set the desktop background"
xdotool mousemove --window "$main" 315 100 click --repeat 2 --delay 80 1
wait_window "$main_pid" "Pictavo - photo_1.jpg - 2560x1600" 30
viewer=$wid
xdotool windowactivate --sync "$viewer" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+d
wait_window "$main_pid" "Pictavo SetBackground" 20
background=$wid
check_as_asked "$background" "Pictavo SetBackground"
shot background
# Ok, at the lower right; the placement stays as the window proposes it.
xdotool mousemove --window "$background" 285 280 click 1
wait_for "the background window to close" 20 no_window "$main_pid" "Pictavo SetBackground"
uri="'file://$home/Photos/photo_1.jpg'"
got_uri() { [ "$(gsettings get org.gnome.desktop.background picture-uri)" = "$uri" ]; }
wait_for "picture-uri $uri (it is $(gsettings get org.gnome.desktop.background picture-uri))" 20 got_uri
[ -n "$(gsettings get org.gnome.desktop.background picture-options)" ] || fail "no picture-options"
grep -q "photo_1.jpg" "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" || fail "gsettings' keyfile does not hold the background"

exec 5>&-
echo "PASS"
