#!/usr/bin/env bash
# Builds static Boost.Thread (with the Boost.Chrono it needs on Win32) and Boost.Filesystem
# for 64-bit (x86_64-w64-mingw32) or 32-bit (i686-w64-mingw32) Windows and caches them
# outside the clone:
#
#   cmake/build-windows-boost.sh [x86_64|i686]      (default x86_64)
#
#   ${KORVANE_CACHE:-$HOME/.cache/korvane}/boost-mingw-1.74/        (x86_64)
#   ${KORVANE_CACHE:-$HOME/.cache/korvane}/boost-mingw-i686-1.74/   (i686)
#     lib/libboost_thread.a  lib/libboost_chrono.a  lib/libboost_filesystem.a
#     include/boost -> /usr/include/boost
#
# Debian ships no mingw Boost, so the sources come from Debian's own boost1.74 source
# package (same version as the installed headers) and compile against Debian's headers.
# include/ holds nothing but the boost link: putting all of /usr/include on the cross
# compiler's path would pull glibc headers into the Windows build.
#
# Idempotent: exits at once when the libraries exist. Needs root (or sudo) only for apt:
# it installs missing tools and adds a deb-src entry mirroring the machine's deb entries.
# Environment: KORVANE_CACHE (cache root), KORVANE_JOBS (parallel compiles, default 2).
set -euo pipefail

readonly boostVersion=1.74
readonly cacheRoot=${KORVANE_CACHE:-$HOME/.cache/korvane}
readonly jobs=${KORVANE_JOBS:-2}
# The target's flags are those of its toolchain file (cmake/mingw-w64-*.cmake).
case ${1:-x86_64} in
  x86_64) triple=x86_64-w64-mingw32 package=x86-64 tag="" targetFlags=() ;;
  i686) triple=i686-w64-mingw32 package=i686 tag=-i686
    targetFlags=(-msse2 -mfpmath=sse -mincoming-stack-boundary=2) ;;
  *) echo "usage: $0 [x86_64|i686]" >&2; exit 2 ;;
esac
readonly prefix=$cacheRoot/boost-mingw$tag-$boostVersion
readonly cxx=$triple-g++-posix
readonly ar=$triple-ar
readonly libs=(thread chrono filesystem)

isBuilt() {
  local lib
  for lib in "${libs[@]}"; do
    [[ -s $prefix/lib/libboost_$lib.a ]] || return 1
  done
  [[ -L $prefix/include/boost ]]
}

if isBuilt; then
  echo "boost-mingw$tag $boostVersion: up to date in $prefix"
  exit 0
fi

mkdir -p "$cacheRoot"
# Two builds starting together must not race over the same cache folder.
exec 9>"$prefix.lock"
flock 9
if isBuilt; then
  echo "boost-mingw$tag $boostVersion: up to date in $prefix"
  exit 0
fi

startSeconds=$SECONDS
log=$(mktemp -t korvane-boost.XXXXXX.log)
trap 'rm -f "$log"' EXIT
# shellcheck source=debian-source.sh
source "$(dirname "${BASH_SOURCE[0]}")/debian-source.sh"

missing=()
command -v "$cxx" >/dev/null || missing+=("g++-mingw-w64-$package-posix")
command -v "$ar" >/dev/null || missing+=("binutils-mingw-w64-$package")
[[ -f /usr/include/boost/version.hpp ]] || missing+=("libboost${boostVersion}-dev")
command -v dpkg-source >/dev/null || missing+=(dpkg-dev)
((${#missing[@]} == 0)) || aptInstall "${missing[@]}"

grep -q "BOOST_LIB_VERSION \"${boostVersion/./_}\"" /usr/include/boost/version.hpp || {
  echo "error: /usr/include/boost is not Boost $boostVersion" >&2
  exit 1
}
headerVersion=$(dpkg-query -W -f='${Version}' "libboost${boostVersion}-dev")

# Fetch and unpack the source (with Debian's patches) in a scratch folder of the cache.
work=$prefix.src
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fetchSource "boost$boostVersion" "$headerVersion"
srcDir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "boost$boostVersion-*" | head -n 1)
[[ -d $srcDir/libs/thread/src/win32 ]] || { echo "error: unpacked source not found in $work" >&2; exit 1; }

mkdir -p "$prefix/include" "$prefix/lib"
find "$prefix/include" -mindepth 1 -maxdepth 1 ! -name boost -exec rm -rf {} +
ln -sfn /usr/include/boost "$prefix/include/boost"

# The defines mirror each library's own Jamfile for a static Windows build; the project
# builds as C++17, so the libraries do too. The per-library arrays are read through namerefs.
# shellcheck disable=SC2034
{
  commonFlags=(-std=c++17 -O2 -DNDEBUG -Wall -Wno-unused-parameter "${targetFlags[@]}" -I"$prefix/include"
    -DBOOST_ALL_NO_LIB)
  threadFlags=(-DBOOST_THREAD_BUILD_LIB=1 -DBOOST_THREAD_USE_LIB=1 -DBOOST_THREAD_WIN32 -DBOOST_THREAD_USES_CHRONO
    -DBOOST_CHRONO_STATIC_LINK=1 -DWIN32_LEAN_AND_MEAN -DBOOST_USE_WINDOWS_H)
  chronoFlags=(-DBOOST_CHRONO_STATIC_LINK=1)
  filesystemFlags=(-DBOOST_FILESYSTEM_SOURCE -DBOOST_FILESYSTEM_STATIC_LINK=1 -DBOOST_FILESYSTEM_HAS_BCRYPT
    -I"$srcDir/libs/filesystem/src")
  threadSources=(win32/thread.cpp win32/tss_dll.cpp win32/tss_pe.cpp win32/thread_primitives.cpp future.cpp)
  chronoSources=(chrono.cpp thread_clock.cpp process_cpu_clocks.cpp)
  filesystemSources=(codecvt_error_category.cpp exception.cpp directory.cpp operations.cpp path.cpp
    path_traits.cpp portability.cpp unique_path.cpp utf8_codecvt_facet.cpp windows_file_codecvt.cpp)
}

objDir=$work/obj
# One line per object: library, source path, object path.
plan=$work/plan
: >"$plan"
for lib in "${libs[@]}"; do
  declare -n sources=${lib}Sources
  mkdir -p "$objDir/$lib"
  for s in "${sources[@]}"; do
    printf '%s\t%s\t%s\n' "$lib" "$srcDir/libs/$lib/src/$s" "$objDir/$lib/${s//\//_}.o" >>"$plan"
  done
  unset -n sources
done

compileOne() {
  local lib=$1 src=$2 obj=$3
  local -n extra=${lib}Flags
  if ! "$cxx" "${commonFlags[@]}" "${extra[@]}" -c "$src" -o "$obj" 2>"$obj.log"; then
    echo "error: compiling $src failed:" >&2
    head -n 40 "$obj.log" >&2
    return 1
  fi
}

# Compile with at most $jobs at a time; any failure stops the build.
running=0
failed=0
while IFS=$'\t' read -r lib src obj; do
  compileOne "$lib" "$src" "$obj" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || failed=1
    running=$((running - 1))
  fi
done <"$plan"
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
((failed == 0)) || exit 1

for lib in "${libs[@]}"; do
  rm -f "$objDir/lib.a"
  "$ar" rcs "$objDir/lib.a" "$objDir/$lib"/*.o
  mv -f "$objDir/lib.a" "$prefix/lib/libboost_$lib.a"
done

cd /
rm -rf "$work"
echo "boost-mingw$tag $boostVersion ($headerVersion): built ${libs[*]} into $prefix in $((SECONDS - startSeconds))s"
