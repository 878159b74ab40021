#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each on its committed inputs.
#   bash tests/fuzz/fuzz.sh BUILD_DIR SECONDS [TARGET...]
# Every target (default: all) runs SECONDS seconds, as many at a time as there are cores.
# Inputs found to add coverage collect in BUILD_DIR/fuzz-corpus/TARGET, so repeated runs go
# on where the last one stopped. On a finding the script ends with a non-zero status once
# the others are done and names the input: commit it to tests/fuzz/regressions/TARGET/ (the
# regression test replays it) and mend the fault.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seconds=$2
shift 2
all=(machine state_file label_wrap condition settings assembler console_line)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all[@]}"); fi

# Line tables (-g1) are all that a finding's stack trace reads, and build sooner than full -g.
cmake -S "$here/../.." -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCHIP8VM_FUZZ=ON -DCHIP8VM_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

# One fuzz run; BUILD_DIR/fuzz-TARGET.status gets its exit status, non-zero on a finding.
fuzz() {
  local target=$1 max_len=4096 status=0
  local corpus=$build/fuzz-corpus/$target inputs=("$here/corpus/$target")
  [ -d "$here/regressions/$target" ] && inputs+=("$here/regressions/$target")
  [ "$target" = state_file ] && max_len=120000 # a native block is 53336 bytes, an XO-CHIP state 114936
  mkdir -p "$corpus"
  "$build/bin/fuzz_$target" "$corpus" "${inputs[@]}" -max_total_time="$seconds" -max_len=$max_len \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/$target-" -print_final_stats=1 \
    >"$build/fuzz-$target.log" 2>&1 || status=$?
  echo "$status" >"$build/fuzz-$target.status"
}

# As many targets at a time as there are cores, each on one; the reports follow in order.
findings=$build/fuzz-findings
mkdir -p "$findings"
for target in "${targets[@]}"; do
  while [ "$(jobs -pr | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  echo "-- fuzz_$target for $seconds s"
  rm -f "$build/fuzz-$target.status"
  fuzz "$target" &
done
wait
failed=0
for target in "${targets[@]}"; do
  log=$build/fuzz-$target.log
  if [ "$(cat "$build/fuzz-$target.status" 2>/dev/null)" = 0 ]; then
    echo "-- fuzz_$target"
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$log" || true
  else
    tail -n 60 "$log"
    echo "fuzz_$target found a fault; the input is in $findings/ (log: $log)" >&2
    failed=1
  fi
done
exit $failed
