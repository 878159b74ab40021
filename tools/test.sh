#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs the whole test suite twice:
# a normal build, then a build with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer; then runs every fuzz target for a bounded time.
# Tests that open a window run on their own virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
bash tools/install-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
jobs=$(nproc)

run_suite() { # build-dir, extra cmake arguments...; TEST_PRELOAD: libraries the tests load first
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  # -noreset: by default the server resets whenever its last client leaves, and a test
  # connecting at that moment fails to open the display. The tests run side by side, but
  # those that use this display take turns (the lock `display`, cmake/Chip8vm.cmake)
  # because the dialog and window tests type into whichever window has the focus.
  xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" \
    env LD_PRELOAD="${TEST_PRELOAD:-}" ctest --test-dir "$dir" --output-on-failure --timeout 300 -j"$jobs"
}

# Debug information only as line tables (-g1): all that a sanitizer's report or a backtrace
# reads. The code is the same as with full -g, and it builds about a quarter sooner.
echo "== Tests"
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
echo "== Tests with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer"
# Every test process is checked for leaks at exit; tools/lsan.supp names what the program
# keeps for its whole run by design. Mesa's software GL driver is preloaded so that it stays
# mapped: Mesa unloads it with the last GL context, before the leak check runs, and the blocks
# it still holds would then be reported from an unknown module that no suppression can name.
# Preloading it ahead of the sanitizer runtime needs verify_asan_link_order=0.
gl_driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
[ -e "$gl_driver" ] || gl_driver=
ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1 TEST_PRELOAD=$gl_driver \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCHIP8VM_SANITIZE=ON -DCHIP8VM_BENCH=OFF
echo "== Fuzzing, each target for 60 s, $jobs at a time"
bash tests/fuzz/fuzz.sh build-fuzz 60
