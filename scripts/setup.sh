#!/usr/bin/env bash
# Installs the Debian packages Pictavo needs to build, run and test (only those missing), then configures and
# builds into BUILD_DIR (default: build). SANITIZE=1 builds with AddressSanitizer and UBSan, SANITIZE=thread
# with ThreadSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

missing=()
while read -r package; do
  [ -z "$package" ] && continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done < scripts/packages.txt
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build=${BUILD_DIR:-build}
jobs=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
options=(-DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo})
case "${SANITIZE:-0}" in
  1) options+=(-DPICTAVO_SANITIZE=ON -DPICTAVO_BENCH=OFF) ;;
  thread) options+=(-DPICTAVO_TSAN=ON -DPICTAVO_BENCH=OFF) ;;
esac
cmake -S . -B "$build" "${options[@]}" >/dev/null
# BUILD_TARGETS (space-separated target names) builds only those, with what they need.
targets=()
[ -n "${BUILD_TARGETS:-}" ] && targets=(--target ${BUILD_TARGETS})
cmake --build "$build" -j "$jobs" "${targets[@]}"
