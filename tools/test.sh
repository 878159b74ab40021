#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs the whole test suite twice:
# a normal build, then a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Tests that open a window run on their own virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
bash tools/install-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
jobs=$(nproc)

run_suite() { # build-dir, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  xvfb-run -a -s "-screen 0 1600x1000x24" \
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 300
}

echo "== Tests"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== Tests with AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DCHIP8VM_SANITIZE=ON -DCHIP8VM_BENCH=OFF
