#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine (64-bit), finding the Qt and mingw
# DLLs where scripts/build-windows.sh left them: the test runner of the Windows tests.
#
#   scripts/wine-run.sh build-windows/cmake/tests/test_cp1250.exe [arguments]
#
# The Wine prefix is KVN80_WINEPREFIX (by default in the cache folder), made on first use;
# WINEDEBUG is quiet unless set.
set -euo pipefail
cache=${KVN80_WINDOWS_CACHE:-$HOME/.cache/kvn80-windows}
prefix=
for stamp in "$cache"/*/complete; do
  if [ -f "$stamp" ]; then
    prefix=$(dirname "$stamp")
  fi
done
if [ -z "$prefix" ]; then
  echo "wine-run.sh: no cross-built Qt in $cache (scripts/build-windows.sh makes it)" >&2
  exit 127
fi
export WINEPREFIX=${KVN80_WINEPREFIX:-$cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
gcc_dlls=/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-gcc-posix -dumpversion)
# Where the DLLs of the build are; a caller that sets WINEPATH (even empty) keeps its own.
if [ -z "${WINEPATH+set}" ]; then
  export WINEPATH="Z:${prefix//\//\\}\\bin;Z:${gcc_dlls//\//\\};Z:\\usr\\x86_64-w64-mingw32\\lib"
fi
# Qt's offscreen platform on Windows reads fonts from a folder (no font, no text): the
# DejaVu fonts the Linux tests use.
export QT_QPA_FONTDIR=${QT_QPA_FONTDIR:-Z:\\usr\\share\\fonts\\truetype\\dejavu}
# Wine keeps the host's QT_* variables from Windows programs and hands on WINEQT_* as QT_*:
# without this the tests' QT_QPA_PLATFORM=offscreen would not reach them.
for var in $(compgen -e); do
  if [[ $var == QT_* ]]; then
    export "WINE$var=${!var}"
  fi
done
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
fi
exec /usr/lib/wine/wine64 "$@"
