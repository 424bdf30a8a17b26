#!/usr/bin/env bash
# Builds the Windows programs and their tests (scripts/build-windows.sh --tests) and runs
# the tests under Wine: the Windows test programs through CTest, then the Linux build's
# test_wine (kvn80-cli.exe against kvn80-sim through Wine's COM5, the installer).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
scripts/build-windows.sh --tests

start=$(date +%s)
export KVN80_WINEPREFIX=${KVN80_WINEPREFIX:-${KVN80_WINDOWS_CACHE:-$HOME/.cache/kvn80-windows}/wine}
scripts/wine-run.sh cmd /c exit # a new prefix is made once (half a minute)
# Left out under Wine (the README says why): the table colours and the fitted column widths
# (Wine's offscreen platform draws the selection and measures the text otherwise), and the
# start-up test, which does not finish there.
ctest --test-dir build-windows/cmake --output-on-failure -j2 \
  -E '^(test_tablewindow|test_fittedcolumns|test_startup)$'

# The simulator and test_wine come from the Linux build.
scripts/build.sh >/dev/null
KVN80_WINDOWS_DIR=$top/build-windows KVN80_WINE_RUN=$top/scripts/wine-run.sh \
  ctest --test-dir build --output-on-failure -R '^test_wine$'
s=$(($(date +%s) - start))
printf 'Windows tests under Wine: %d min %02d s\n' $((s / 60)) $((s % 60))
