#!/usr/bin/env bash
# Installs what is needed, builds the program (only what it links: the tests, benchmarks
# and tools are left to scripts/test.sh) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh kvn80
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the program on; start it under Xvfb with: xvfb-run -a -s \"-screen 0 1280x800x24\" $(pwd)/build/app/kvn80"
  exit 0
fi
exec build/app/kvn80
