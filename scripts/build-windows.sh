#!/usr/bin/env bash
# Builds the Windows programs here, cross-compiled with mingw-w64:
#   build-windows/kvn80.exe, kvn80-cli.exe with the Qt DLLs and plugins beside them,
#   build-windows/kvn80-setup.exe (NSIS installer) and build-windows/kvn80-VERSION-windows.zip.
# Qt (qtbase, qtserialport), SQLite, libxlsxwriter and libzip are cross-built from Debian's source
# packages into a cache outside the work tree (KVN80_WINDOWS_CACHE, by default
# ~/.cache/kvn80-windows), once: it is reused while the source versions and the compiler stay
# the same. That first build takes long (qtbase alone about 25 minutes on 2 cores); it runs at
# the lowest priority.
#
#   scripts/build-windows.sh            the cache when missing, then the programs and installer
#   scripts/build-windows.sh --cache    only the cache
#   scripts/build-windows.sh --tests    the programs, installer and the test programs
#   scripts/build-windows.sh --has-cache   exit status 0 when a finished cache is there
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
cache=${KVN80_WINDOWS_CACHE:-$HOME/.cache/kvn80-windows}
jobs=${KVN80_WINDOWS_JOBS:-2}
out=$top/build-windows
# Raised whenever the way the cache is built changes, so that an old cache is not reused.
recipe=1

only_cache=0
with_tests=0
for arg in "$@"; do
  case $arg in
    --cache) only_cache=1 ;;
    --tests) with_tests=1 ;;
    --has-cache)
      compgen -G "$cache/*/complete" >/dev/null
      exit $? ;;
    *) echo "usage: $0 [--cache | --tests | --has-cache]" >&2; exit 2 ;;
  esac
done

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

# What the Linux build needs (host Qt tools: moc, rcc, uic; cmake, ninja), then the cross
# tools. These are installed only for the Windows build, not by setup.sh.
scripts/setup.sh
packages=(
  g++-mingw-w64-x86-64-posix                  # the cross compilers (GCC 12, POSIX threads)
  libz-mingw-w64-dev                          # zlib for Windows (libxlsxwriter)
  dpkg-dev                                    # apt-get source unpacks with dpkg-source
  tcl                                         # makes SQLite's one-file source
  wine64                                      # runs the Windows programs and tests
  nsis zip unzip                              # the installer and the zip (test_wine reads it)
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
fi

elapsed() { # seconds since $1, as minutes and seconds
  local s=$(($(date +%s) - $1))
  printf '%d min %02d s' $((s / 60)) $((s % 60))
}

# --- Sources ----------------------------------------------------------------------------

# apt-get source needs deb-src lines: the same mirrors and suites as the deb lines.
enable_deb_src() {
  if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Version:'; then
    return
  fi
  echo "Enabling deb-src lines for apt (the same mirrors and suites as the deb lines)"
  local tmp
  tmp=$(mktemp)
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$tmp"
    "${sudo[@]}" install -m 644 "$tmp" /etc/apt/sources.list.d/kvn80-deb-src.sources
  else
    grep -hE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
      sed 's/^deb /deb-src /' >"$tmp"
    "${sudo[@]}" install -m 644 "$tmp" /etc/apt/sources.list.d/kvn80-deb-src.list
  fi
  rm -f "$tmp"
  "${sudo[@]}" apt-get update -q
}

# The version apt-get source would fetch for a source package.
source_version() {
  apt-get source --print-uris "$1" 2>/dev/null |
    sed -n "s/.* $1_\(.*\)\.dsc .*/\1/p" | head -n 1
}

# Fetches and unpacks a source package into $cache/src/PACKAGE_VERSION (once); prints the
# folder. When apt cannot fetch it (a mirror without that source), the same source unpacked
# there by hand is used.
unpack_source() {
  local package=$1 version=$2
  local dir=$cache/src/${package}_$version
  if [ ! -d "$dir" ]; then
    mkdir -p "$cache/src"
    if ! (cd "$cache/src" && apt-get source --download-only -q "$package" >&2); then
      echo "apt could not fetch the source of $package $version. Unpack that source by hand" \
        "into $dir and run this script again." >&2
      return 1
    fi
    (cd "$cache/src" && dpkg-source -x -q "${package}_$version.dsc" "$dir.partial" >&2)
    mv "$dir.partial" "$dir"
  fi
  echo "$dir"
}

enable_deb_src
qtbase_version=$(source_version qt6-base)
serialport_version=$(source_version qt6-serialport)
sqlite_version=$(source_version sqlite3)
xlsxwriter_version=$(source_version libxlsxwriter)
for v in qtbase_version serialport_version sqlite_version xlsxwriter_version; do
  if [ -z "${!v}" ]; then
    echo "apt knows no source version for ${v%_version}: check the deb-src lines" >&2
    exit 1
  fi
done
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
key="qtbase-$qtbase_version.serialport-$serialport_version.sqlite-$sqlite_version"
key+=".xlsxwriter-$xlsxwriter_version.gcc-$compiler_version.r$recipe"
prefix=$cache/$key
work=$cache/work/$key

# --- The cache ----------------------------------------------------------------------------

# Each step leaves a stamp, so that an interrupted first build goes on where it stopped.
step() { # NAME FUNCTION
  if [ -f "$prefix/.$1.done" ]; then
    return
  fi
  local start
  start=$(date +%s)
  echo "== $1 (into $prefix)"
  "$2"
  touch "$prefix/.$1.done"
  echo "== $1 built in $(elapsed "$start")"
}

build_sqlite() { # the one-file source made from Debian's tree, compiled into a static library
  local src
  src=$(unpack_source sqlite3 "$sqlite_version")
  rm -rf "$work/sqlite" && mkdir -p "$work/sqlite"
  (cd "$work/sqlite" && "$src/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
  nice -n 19 x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 \
    -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE \
    -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_SECURE_DELETE -DSQLITE_OMIT_LOAD_EXTENSION \
    -c "$work/sqlite/sqlite3.c" -o "$work/sqlite/sqlite3.o"
  mkdir -p "$prefix/lib" "$prefix/include"
  rm -f "$prefix/lib/libsqlite3.a"
  x86_64-w64-mingw32-ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite/sqlite3.o"
  cp "$work/sqlite/sqlite3.h" "$work/sqlite/sqlite3ext.h" "$prefix/include/"
}

build_qtbase() {
  local src
  src=$(unpack_source qt6-base "$qtbase_version")
  # Debian's moc, rcc and uic serve as the host tools. Tablet support needs a header
  # Debian's source leaves out; the Windows platform plugin of 6.4.2 needs OpenGL on.
  # A build folder left by an interrupted run is built on where it stopped: configuring it
  # again would only cost time.
  if [ ! -f "$work/qtbase/build.ninja" ]; then
    cmake -S "$src" -B "$work/qtbase" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain-mingw64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
      -DFEATURE_tabletevent=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
      -DFEATURE_sql_odbc=OFF -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
      -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.a" \
      >"$work/qtbase-configure.log"
  fi
  nice -n 19 cmake --build "$work/qtbase" -j"$jobs"
  cmake --install "$work/qtbase" >/dev/null
}

build_serialport() {
  local src
  src=$(unpack_source qt6-serialport "$serialport_version")
  cmake -S "$src" -B "$work/qtserialport" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF >"$work/qtserialport-configure.log"
  nice -n 19 cmake --build "$work/qtserialport" -j"$jobs"
  cmake --install "$work/qtserialport" >/dev/null
}

build_xlsxwriter() {
  local src
  src=$(unpack_source libxlsxwriter "$xlsxwriter_version")
  cmake -S "$src" -B "$work/xlsxwriter" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF >"$work/xlsxwriter-configure.log"
  nice -n 19 cmake --build "$work/xlsxwriter" -j"$jobs"
  cmake --install "$work/xlsxwriter" >/dev/null
}

# libzip reads the workbooks. It joined the cache after the others: its stamp carries its
# version, so that a cache made before gains it (a minute) without Qt built again.
libzip_version=$(source_version libzip)
if [ -z "$libzip_version" ]; then
  echo "apt knows no source version for libzip: check the deb-src lines" >&2
  exit 1
fi
build_libzip() {
  local src
  src=$(unpack_source libzip "$libzip_version")
  rm -rf "$work/libzip"
  # Only what reading a zip needs: zlib's deflate; no other compressions, no encryption.
  cmake -S "$src" -B "$work/libzip" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    >"$work/libzip-configure.log"
  nice -n 19 cmake --build "$work/libzip" -j"$jobs"
  cmake --install "$work/libzip" >/dev/null
}

if [ ! -f "$prefix/complete" ] || [ ! -f "$prefix/.libzip-$libzip_version.done" ]; then
  cache_start=$(date +%s)
  mkdir -p "$prefix" "$work"
  # Qt keeps the toolchain file's path in its own: the cache holds its copy. An unchanged
  # copy keeps its time, so that the build folders are not configured again.
  if ! cmp -s packaging/windows/toolchain-mingw64.cmake "$prefix/toolchain-mingw64.cmake"; then
    cp packaging/windows/toolchain-mingw64.cmake "$prefix/"
  fi
  step sqlite build_sqlite
  step qtbase build_qtbase
  step qtserialport build_serialport
  step xlsxwriter build_xlsxwriter
  find "$prefix" -maxdepth 1 -name '.libzip-*.done' ! -name ".libzip-$libzip_version.done" \
    -delete
  step "libzip-$libzip_version" build_libzip
  touch "$prefix/complete"
  rm -rf "$work"
  # Caches of other versions are of no more use.
  for old in "$cache"/*/complete; do
    if [ "$(dirname "$old")" != "$prefix" ]; then
      rm -rf "$(dirname "$old")" "$cache/work/$(basename "$(dirname "$old")")"
    fi
  done
  echo "Cross-built libraries ready in $(elapsed "$cache_start"): $prefix"
fi
if ((only_cache)); then
  exit 0
fi

# --- The programs -------------------------------------------------------------------------
start=$(date +%s)
cmake_dir=$out/cmake
version=$(sed -n 's/^project(kvn80 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# A folder configured against another cache is configured afresh.
if [ ! -f "$cmake_dir/build.ninja" ] || ! grep -qF "$prefix/" "$cmake_dir/CMakeCache.txt"; then
  rm -rf "$cmake_dir"
  PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig cmake -S . -B "$cmake_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKVN80_BUILD_TESTS="$( ((with_tests)) && echo ON || echo OFF)" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$top/scripts/wine-run.sh" "${launcher[@]}" >/dev/null
else
  cmake "$cmake_dir" -DKVN80_BUILD_TESTS="$( ((with_tests)) && echo ON || echo OFF)" >/dev/null
fi
nice -n 10 cmake --build "$cmake_dir" -j"$jobs"

# The folder that is installed and zipped: the programs, the DLLs they load (found by
# following their imports), Qt's plugins and the Polish captions of Qt's dialogs.
dlls_dirs=("$prefix/bin" "/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-gcc-posix -dumpversion)"
  /usr/x86_64-w64-mingw32/lib)
find_dll() {
  local d
  for d in "${dlls_dirs[@]}"; do
    if [ -f "$d/$1" ]; then
      echo "$d/$1"
      return
    fi
  done
}
declare -A copied=()
# Copies the DLLs a Windows program or DLL imports, and theirs, into the program folder;
# the system's own DLLs are not found in these folders and stay out.
copy_imports() {
  local name dll
  for name in $(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'); do
    if [ -n "${copied[${name,,}]:-}" ]; then
      continue
    fi
    dll=$(find_dll "$name")
    if [ -n "$dll" ]; then
      copied[${name,,}]=1
      cp "$dll" "$out/"
      copy_imports "$dll"
    fi
  done
}

rm -rf "$out/platforms" "$out/styles" "$out/printsupport" "$out/sqldrivers" "$out/translations"
find "$out" -maxdepth 1 -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.zip' \
  -o -name qt.conf \) -delete
cp "$cmake_dir/app/kvn80.exe" "$cmake_dir/tools/kvn80-cli.exe" "$out/"
# Qt 6 prints on Windows from Qt6PrintSupport.dll itself: no print support plugin.
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll sqldrivers/qsqlite.dll)
for plugin in "${plugins[@]}"; do
  mkdir -p "$out/$(dirname "$plugin")"
  cp "$prefix/plugins/$plugin" "$out/$plugin"
done
for file in "$out"/*.exe "${plugins[@]/#/$out/}"; do
  copy_imports "$file"
done
mkdir -p "$out/translations"
cp /usr/share/qt6/translations/qtbase_pl.qm "$out/translations/"
# Qt looks for its plugins and translations beside the programs.
printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$out/qt.conf"
if ((with_tests)); then
  # The test programs take Qt's plugins from the cache and its Polish captions from the
  # programs' folder, where the program itself finds them through its qt.conf.
  printf '[Paths]\nPrefix = Z:%s\nTranslations = Z:%s/translations\n' "$prefix" "$out" \
    >"$cmake_dir/tests/qt.conf"
fi
files=(kvn80.exe kvn80-cli.exe qt.conf "${!copied[@]}" "${plugins[@]}" translations/qtbase_pl.qm)
for i in "${!files[@]}"; do # the DLLs under their own spelling
  if [[ ${files[$i]} == *.dll && ${files[$i]} != */* ]]; then
    files[$i]=$(cd "$out" && ls | grep -ix "${files[$i]}")
  fi
done

# The zip and the installer hold the same files.
zip_name=kvn80-$version-windows.zip
(cd "$out" && zip -q -X "$zip_name" "${files[@]}")
# The installer's lists of files to install and to remove, made from the same list.
install_list=$out/install-files.nsh
uninstall_list=$out/uninstall-files.nsh
: >"$install_list"
: >"$uninstall_list"
for file in "${files[@]}"; do
  dir=$(dirname "$file")
  if [ "$dir" = . ]; then
    echo 'SetOutPath "$INSTDIR"' >>"$install_list"
  else
    echo "SetOutPath \"\$INSTDIR\\${dir//\//\\}\"" >>"$install_list"
  fi
  echo "File \"$out/$file\"" >>"$install_list"
  echo "Delete \"\$INSTDIR\\${file//\//\\}\"" >>"$uninstall_list"
done
for dir in $(printf '%s\n' "${files[@]}" | sed -n 's|/[^/]*$||p' | sort -u); do
  echo "RMDir \"\$INSTDIR\\$dir\"" >>"$uninstall_list"
done
makensis -V2 -DVERSION="$version" -DINSTALL_LIST="$install_list" \
  -DUNINSTALL_LIST="$uninstall_list" -DOUTFILE="$out/kvn80-setup.exe" \
  -DICON="$cmake_dir/app/kvn80.ico" packaging/windows/kvn80.nsi
rm -f "$install_list" "$uninstall_list"
echo "Built in $(elapsed "$start"): $out/kvn80.exe, $out/kvn80-cli.exe," \
  "$out/kvn80-setup.exe, $out/$zip_name"
