#!/usr/bin/env bash
# Builds the image-file libraries for 64-bit (x86_64-w64-mingw32) or 32-bit
# (i686-w64-mingw32) Windows as static libraries and caches them outside the clone:
#
#   cmake/build-windows-imagelibs.sh [x86_64|i686]      (default x86_64)
#
#   ${KORVANE_CACHE:-$HOME/.cache/korvane}/imagelibs-mingw-1/        (x86_64)
#   ${KORVANE_CACHE:-$HOME/.cache/korvane}/imagelibs-mingw-i686-1/   (i686)
#     lib/libz.a  lib/libspng.a  lib/libtiff.a
#     include/    zlib.h zconf.h spng.h tiff.h tiffio.h tiffconf.h tiffvers.h
#
# Debian ships none of them for mingw, so the sources come from Debian's own source packages
# (zlib, libspng, tiff: the versions whose -dev packages the native build uses, with
# Debian's patches). libtiff is cut down to what pages come in: deflate (through zlib), LZW,
# PackBits and CCITT fax; no JPEG, WebP, ZSTD, LZMA, JBIG or LERC, no tools or C++ API.
# The same zlib version as the native build's makes the two builds' PNG files identical.
#
# Idempotent: exits at once when the libraries exist. Needs root (or sudo) only for apt.
# Environment: KORVANE_CACHE (cache root), KORVANE_JOBS (parallel compiles, default 2).
# Bump the folder's number when what is built changes.
set -euo pipefail

readonly cacheRoot=${KORVANE_CACHE:-$HOME/.cache/korvane}
readonly jobs=${KORVANE_JOBS:-2}
# The target's flags are those of its toolchain file (cmake/mingw-w64-*.cmake).
case ${1:-x86_64} in
  x86_64) arch=x86_64 triple=x86_64-w64-mingw32 package=x86-64 tag="" targetFlags=() ;;
  i686) arch=i686 triple=i686-w64-mingw32 package=i686 tag=-i686
    targetFlags=(-msse2 -mfpmath=sse -mincoming-stack-boundary=2) ;;
  *) echo "usage: $0 [x86_64|i686]" >&2; exit 2 ;;
esac
readonly prefix=$cacheRoot/imagelibs-mingw$tag-1
readonly cc=$triple-gcc-posix
readonly ar=$triple-ar
readonly here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly libs=(z spng tiff)

isBuilt() {
  local lib
  for lib in "${libs[@]}"; do
    [[ -s $prefix/lib/lib$lib.a ]] || return 1
  done
  [[ -f $prefix/include/tiffio.h && -f $prefix/include/spng.h && -f $prefix/include/zlib.h ]]
}

if isBuilt; then
  echo "imagelibs-mingw$tag: up to date in $prefix"
  exit 0
fi

mkdir -p "$cacheRoot"
# Two builds starting together must not race over the same cache folder.
exec 9>"$prefix.lock"
flock 9
if isBuilt; then
  echo "imagelibs-mingw$tag: up to date in $prefix"
  exit 0
fi

startSeconds=$SECONDS
log=$(mktemp -t korvane-imagelibs.XXXXXX.log)
trap 'rm -f "$log"' EXIT
# shellcheck source=debian-source.sh
source "$here/debian-source.sh"
aptInstall "g++-mingw-w64-$package-posix" "binutils-mingw-w64-$package" dpkg-dev cmake ninja-build \
  zlib1g-dev libspng-dev libtiff-dev

# The version of the binary package built from source package $1.
installedVersion() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }

work=$prefix.src
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
cd "$work"
fetchSource zlib "$(installedVersion zlib1g-dev)"
fetchSource libspng "$(installedVersion libspng-dev)"
fetchSource tiff "$(installedVersion libtiff-dev)"
sourceOf() { find "$work" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }
zlibSrc=$(sourceOf zlib)
spngSrc=$(sourceOf libspng)
tiffSrc=$(sourceOf tiff)
[[ -f $zlibSrc/deflate.c && -f $spngSrc/spng/spng.c && -f $tiffSrc/libtiff/tif_dir.c ]] ||
  { echo "error: unpacked sources not found in $work" >&2; exit 1; }

cflags=(-O2 -DNDEBUG -w "${targetFlags[@]}")

# Compiles C sources $3... with extra flags from array $2 into static library $1.
buildLibrary() {
  local name=$1 obj=$work/obj-$1 src running=0 failed=0
  local -n extra=$2
  shift 2
  mkdir -p "$obj"
  for src in "$@"; do
    "$cc" "${cflags[@]}" "${extra[@]}" -c "$src" -o "$obj/$(basename "${src%.c}").o" 2>"$log.$name" &
    running=$((running + 1))
    if ((running >= jobs)); then
      wait -n || failed=1
      running=$((running - 1))
    fi
  done
  while ((running > 0)); do
    wait -n || failed=1
    running=$((running - 1))
  done
  if ((failed)); then
    echo "error: compiling $name failed:" >&2
    tail -n 40 "$log.$name" >&2
    exit 1
  fi
  rm -f "$log.$name"
  "$ar" rcs "$prefix/lib/lib$name.a" "$obj"/*.o
}

zlibFlags=()
buildLibrary z zlibFlags "$zlibSrc"/{adler32,compress,crc32,deflate,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$zlibSrc"/zlib.h "$zlibSrc"/zconf.h "$prefix/include/"

spngFlags=(-DSPNG_STATIC -I"$prefix/include")
buildLibrary spng spngFlags "$spngSrc/spng/spng.c"
cp "$spngSrc/spng/spng.h" "$prefix/include/"

# libtiff's own CMake build writes its configuration headers for the target.
quiet cmake -S "$tiffSrc" -B "$work/tiff-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64-$arch.cmake" -DCMAKE_C_FLAGS="-w ${targetFlags[*]}" \
  -DBUILD_SHARED_LIBS=OFF -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
  -Dcxx=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djpeg12=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF \
  -Dwebp=OFF -Dlibdeflate=OFF -Dpixarlog=OFF -Dtiff-opengl=OFF -Dzlib=ON \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
quiet ninja -C "$work/tiff-build" -j"$jobs" tiff
cp "$work/tiff-build/libtiff/libtiff.a" "$prefix/lib/"
cp "$tiffSrc"/libtiff/{tiff.h,tiffio.h,tiffvers.h} "$work/tiff-build/libtiff/tiffconf.h" "$prefix/include/"

cd /
rm -rf "$work"
echo "imagelibs-mingw$tag: built zlib, libspng and libtiff into $prefix in $((SECONDS - startSeconds))s"
