#!/usr/bin/env bash
# One Pictavo per user: a second `pictavo FOLDER` (with a relative path) hands the folder to the running
# program, which shows it, and leaves at once; after the program is killed, its stale socket does not stop a
# new start.
set -euo pipefail
program=$1
work=$(mktemp -d /tmp/pictavo-e2e-XXXXXX)
xpid=""
apid=""
cleanup() {
	[ -n "$apid" ] && kill -9 "$apid" 2>/dev/null || true
	[ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT
# A failure shows what the program printed, which goes with the folder at exit.
fail() {
	echo "FAIL: $*" >&2
	local log
	for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }; done
	exit 1
}
wait_for() {
	local what=$1 seconds=$2; shift 2
	local deadline=$((SECONDS + seconds * ${E2E_WAIT_SCALE:-1}))
	until "$@" >/dev/null 2>&1; do
		[ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
		sleep 0.2
	done
}

home=$work/home
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.runtime" "$home/First" "$home/Second folder"
chmod 700 "$home/.runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/.runtime
unset QT_QPA_PLATFORM
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus

# -noreset: the X server would start over when its last client is killed, and refuse the next start meanwhile.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null)
xpid=$!
read -r -t 20 display <&3 || fail "Xvfb did not start"
export DISPLAY=:$display

# shown_by FOLDER PID: a window of that process is titled for the folder.
shown_by() {
	local id
	for id in $(xdotool search --name "^Pictavo - $1\$" 2>/dev/null); do
		[ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$2" ] && return 0
	done
	return 1
}

"$program" "$home/First" >"$work/first.log" 2>&1 &
apid=$!
wait_for "the first window" 60 shown_by "$home/First" "$apid"

cd "$home"
timeout 30 "$program" "Second folder" >"$work/second.log" 2>&1 || fail "the second start did not leave at once"
wait_for "the running program to show the second folder" 30 shown_by "$home/Second folder" "$apid"

# A program that dies leaves its socket behind; the next start takes it over.
kill -9 "$apid"
wait "$apid" 2>/dev/null || true
ls "$XDG_RUNTIME_DIR"/*.launch >/dev/null 2>&1 || fail "the socket was not where expected"
"$program" "$home/First" >"$work/third.log" 2>&1 &
apid=$!
wait_for "a new start after a crash" 60 shown_by "$home/First" "$apid"
echo "single launch: handed over, shown, and taken over after a crash"
