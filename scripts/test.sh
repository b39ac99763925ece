#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless: unit and interface tests on Qt's offscreen platform,
# end-to-end tests on a private X server (xvfb-run). SANITIZE=1 BUILD_DIR=build-asan for the AddressSanitizer,
# LeakSanitizer and UBSan run; SANITIZE=thread BUILD_DIR=build-tsan for ThreadSanitizer. JOBS sets how many
# compilers and tests run at once (default: every core); TEST_LABELS (a regular expression of test folders,
# "app|interface") runs only those suites.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen
# Set before the build too: test discovery runs the test programs while building.
case "${SANITIZE:-0}" in
  1)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export LSAN_OPTIONS=suppressions=$here/scripts/lsan-suppressions.txt:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # A sanitizer build runs the installed program several times slower: the end-to-end scripts' waits last
    # that much longer before they fail (a passing wait still returns as soon as its condition holds).
    export E2E_WAIT_SCALE=${E2E_WAIT_SCALE:-3}
    ;;
  thread)
    # No thread-leak reports: a window or menu that quits by itself as a test ends (an alert answered, a menu
    # closed) may end its thread after the program's last join, which the report counts as a thread never
    # joined; threads that ended before are joined at exit.
    export TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 report_thread_leaks=0 suppressions=$here/scripts/tsan-suppressions.txt print_suppressions=0"
    export E2E_WAIT_SCALE=${E2E_WAIT_SCALE:-3}
    ;;
esac
"$here/scripts/setup.sh"
cd "$here/${BUILD_DIR:-build}"
labels=()
[ -n "${TEST_LABELS:-}" ] && labels=(-L "^(${TEST_LABELS})\$")
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure -j "${JOBS:-${CTEST_PARALLEL_LEVEL:-$(nproc)}}" --timeout 300 "${labels[@]}"
