#!/usr/bin/env bash
# Builds the Debian package from the build tree (BUILD_DIR, default build) and, with --check, installs it with
# apt-get as a user would, starts the program from its desktop entry on a private X server, and removes the
# package again, checking that nothing of it is left. --check changes the machine: run it as root in CI.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/${BUILD_DIR:-build}"
cd "$build"
rm -f pictavo_*.deb
cpack -G DEB >/dev/null
package=$(ls "$build"/pictavo_*.deb)
echo "package: $package"
[ "${1:-}" = "--check" ] || exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
apt() { "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q "$@"; }
command -v dex >/dev/null || apt install --no-install-recommends dex >/dev/null

apt install "$package" >/dev/null
files=$(dpkg-query -L pictavo)
# Whatever fails from here on, the machine does not keep the package.
removed=0
remove() { [ $removed = 1 ] || apt remove pictavo >/dev/null || true; removed=1; }
command -v pictavo >/dev/null || { echo "no pictavo command on the PATH"; exit 1; }
for f in /usr/share/applications/pictavo.desktop /usr/share/icons/hicolor/scalable/apps/pictavo.svg \
         /usr/share/icons/hicolor/16x16/apps/pictavo.png /usr/lib/pictavo/plugins/negative.effect; do
  [ -e "$f" ] || { echo "missing after install: $f"; exit 1; }
done

# Start it from the desktop entry, in a private home, and wait for its window.
# A runtime folder of its own too: a Pictavo of the same user running elsewhere would otherwise take the start.
home=$(mktemp -d)
mkdir -m 700 "$home/.runtime"
trap 'remove; rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
  XDG_RUNTIME_DIR="$home/.runtime" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
    dex /usr/share/applications/pictavo.desktop &
    for i in $(seq 1 300); do
      for pid in $(pgrep -x pictavo); do
        if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
          echo "started from its desktop entry: a window of pid $pid is shown"
          kill "$pid"; exit 0
        fi
      done
      sleep 0.1
    done
    echo "pictavo showed no window within 30 s"; exit 1'

remove
left=()
while read -r f; do
  [ -n "$f" ] && [ -e "$f" ] && [ ! -d "$f" ] && left+=("$f")
done <<< "$files"
[ -d /usr/lib/pictavo ] && left+=(/usr/lib/pictavo)
if [ ${#left[@]} -gt 0 ]; then
  echo "left after removal: ${left[*]}"; exit 1
fi
echo "installed, started and removed cleanly"
