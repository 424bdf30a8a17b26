#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: the test suite, then the fuzzing
# harnesses (clang, sanitizers) once over their seed corpora; then, when the cross-built
# Qt for Windows is in its cache (scripts/build-windows.sh makes it, once), the Windows
# programs and their tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j2

if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKVN80_FUZZ=ON -DKVN80_BUILD_TESTS=OFF
fi
cmake --build build-fuzz --target fuzz_all
ctest --test-dir build-fuzz --output-on-failure -R _corpus

if scripts/build-windows.sh --has-cache; then
  scripts/test-windows.sh
else
  echo "Windows build and its tests under Wine skipped: no cross-built Qt in" \
    "${KVN80_WINDOWS_CACHE:-$HOME/.cache/kvn80-windows} (scripts/build-windows.sh makes it once)"
fi
