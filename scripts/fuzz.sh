#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs each for SECONDS (default 60). A finding (crash,
# sanitizer report, leak, hang, unbounded allocation) fails the run and leaves its input in
# build-fuzz/artifacts/<target>/; a target that stops early without a finding (a tooling problem) is reported
# but does not fail the run. JOBS sets the build's parallelism (default: every core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
seconds=${1:-60}
jobs=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
build=build-fuzz

shopt -s nullglob
names=()
for source in fuzz/*.cpp; do
  names+=("$(basename "$source" .cpp)")
done
if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPICTAVO_FUZZ=ON \
  -DPICTAVO_TESTS=OFF -DPICTAVO_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the fuzz targets and what they link: the program, plug-ins and test driver are not needed here.
cmake --build "$build" -j "$jobs" --target "${names[@]/#/fuzz_}"

findings=()
for name in "${names[@]}"; do
  target=$build/bin/fuzz_$name
  artifacts=$build/artifacts/fuzz_$name
  log=$build/logs/fuzz_$name.log
  rm -rf "$artifacts"
  mkdir -p "$artifacts" "$build/corpus/fuzz_$name" "$build/logs"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "fuzzing fuzz_$name for ${seconds}s"
  status=0
  # A single allocation above 512 MB is a finding too: every target bounds its inputs far below that.
  QT_QPA_PLATFORM=offscreen "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=25 \
    -artifact_prefix="$artifacts/" "$build/corpus/fuzz_$name" "${seeds[@]}" >"$log" 2>&1 || status=$?
  found=("$artifacts"/*)
  if [ ${#found[@]} -gt 0 ] || grep -qE '^==[0-9]+==ERROR|runtime error:|^SUMMARY: [A-Za-z]+Sanitizer' "$log"; then
    echo "FINDING in fuzz_$name (exit status $status):"
    # From the first report on (its stack is what matters), else the end of the log.
    report=$(sed -n '/==ERROR\|runtime error:\|ERROR: libFuzzer/,$p' "$log" | head -n 150 || true)
    if [ -n "$report" ]; then echo "$report"; else tail -n 80 "$log"; fi
    findings+=("fuzz_$name")
  elif [ "$status" -ne 0 ]; then
    echo "warning: fuzz_$name stopped with status $status and no finding:"
    tail -n 20 "$log"
  else
    tail -n 1 "$log"
  fi
done

if [ ${#findings[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${findings[*]} (inputs in $build/artifacts/)"
  exit 1
fi
echo "fuzzing: ${#names[@]} targets, no findings"
