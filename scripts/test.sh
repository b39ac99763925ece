#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless: unit and interface tests on Qt's offscreen platform,
# end-to-end tests on a private X server (xvfb-run). SANITIZE=1 BUILD_DIR=build-asan for the sanitizer run.
# JOBS sets how many compilers and tests run at once (default: every core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen
if [ "${SANITIZE:-0}" = 1 ]; then
  # Set before the build too: test discovery runs the test programs while building.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export LSAN_OPTIONS=suppressions=$here/scripts/lsan-suppressions.txt
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
"$here/scripts/setup.sh"
cd "$here/${BUILD_DIR:-build}"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure -j "${JOBS:-${CTEST_PARALLEL_LEVEL:-$(nproc)}}" --timeout 300
