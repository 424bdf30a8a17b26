#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: the test suite, then the fuzzing
# harnesses (clang, sanitizers) once over their seed corpora.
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
