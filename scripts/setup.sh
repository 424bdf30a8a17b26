#!/usr/bin/env bash
# Installs the Debian 12 packages the program and its tests need; does nothing when all
# are present. Uses sudo only when not running as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build          # compiler and build
  qt6-base-dev qt6-serialport-dev            # Qt 6 Core, Widgets, Print Support, Test, SerialPort
  qt6-translations-l10n                      # Polish captions on Qt's standard buttons
  libqt6sql6-sqlite                          # the project journal (Qt SQL's SQLite driver)
  sqlite3                                    # reading a journal by hand; the journal tests
  libxlsxwriter-dev zlib1g-dev               # .xlsx export (libxlsxwriter links zlib)
  libzip-dev                                 # .xlsx import: the workbook's zip archive
  clang libclang-rt-14-dev                   # fuzzing harnesses (libFuzzer, sanitizers)
  fonts-dejavu-core fonts-dejavu-extra       # the program's text (condensed face in the bar)
  xvfb xauth imagemagick                     # running the program headless, screenshots
  poppler-utils                              # pdftotext, pdftoppm: the report tests, report pictures
  scdoc                                      # the manual pages, from docs/man
  lintian                                    # checking the Debian package (package.sh)
  desktop-file-utils shared-mime-info        # checking the desktop entry and the file type
  libxml2-utils                              #   (xmllint)
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
