#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless: unit and interface tests on Qt's offscreen platform,
# end-to-end tests on a private X server (xvfb-run). SANITIZE=1 BUILD_DIR=build-asan for the sanitizer run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cd "$here/${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
if [ "${SANITIZE:-0}" = 1 ]; then
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure -j "$(nproc)" --timeout 300
