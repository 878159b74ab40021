#!/usr/bin/env bash
# Builds chip8vm (installing what is missing) and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
bash tools/install-deps.sh "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target chip8vm
exec build/bin/chip8vm "$@"
