#!/usr/bin/env bash
# Builds the Debian package build-pkg/kvn80_VERSION_ARCH.deb (the programs without the
# tests, built with Debian's hardening flags) and checks it with lintian when lintian is
# installed; any lintian error or warning fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

if [ ! -f build-pkg/build.ninja ]; then
  # The flags a Debian package build uses (hardening, reproducible file names).
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  CXXFLAGS="$CPPFLAGS $CXXFLAGS" cmake -S . -B build-pkg -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN80_BUILD_TESTS=OFF
fi
cmake --build build-pkg -j2
rm -f build-pkg/kvn80_*.deb
(cd build-pkg && cpack -G DEB)
deb=$(ls build-pkg/kvn80_*.deb)
echo "Package: $deb"

if command -v lintian >/dev/null; then
  echo "lintian $(lintian --version | sed 's/^Lintian v//'):"
  lintian --info --fail-on error,warning "$deb"
  echo "lintian: no error or warning"
else
  echo "lintian is not installed: the package was not checked (apt-get install lintian)"
fi
