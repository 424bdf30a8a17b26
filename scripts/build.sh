#!/usr/bin/env bash
# Configures build/ (once) and builds in it the targets given, or everything when none is
# given: the program, the tools, the tests and the benchmarks.
#   scripts/build.sh          # everything (scripts/test.sh)
#   scripts/build.sh kvn80    # the program and what it links (scripts/run.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build build "${targets[@]}"
