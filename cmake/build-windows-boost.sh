#!/usr/bin/env bash
# Builds static Boost.Thread (with the Boost.Chrono it needs on Win32) and Boost.Filesystem
# for x86_64-w64-mingw32 and caches them outside the clone:
#
#   ${KORVANE_CACHE:-$HOME/.cache/korvane}/boost-mingw-1.74/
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
readonly prefix=$cacheRoot/boost-mingw-$boostVersion
readonly jobs=${KORVANE_JOBS:-2}
readonly cxx=x86_64-w64-mingw32-g++-posix
readonly ar=x86_64-w64-mingw32-ar
readonly libs=(thread chrono filesystem)

isBuilt() {
  local lib
  for lib in "${libs[@]}"; do
    [[ -s $prefix/lib/libboost_$lib.a ]] || return 1
  done
  [[ -L $prefix/include/boost ]]
}

if isBuilt; then
  echo "boost-mingw $boostVersion: up to date in $prefix"
  exit 0
fi

mkdir -p "$cacheRoot"
# Two builds starting together must not race over the same cache folder.
exec 9>"$prefix.lock"
flock 9
if isBuilt; then
  echo "boost-mingw $boostVersion: up to date in $prefix"
  exit 0
fi

startSeconds=$SECONDS
export DEBIAN_FRONTEND=noninteractive
sudo=()
if [[ $EUID -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "error: run as root (apt is needed)" >&2; exit 1; }
  sudo=(sudo -E)
fi
# Wait for another apt run (e.g. a parallel install) rather than failing on its lock.
aptOpts=(-q -o DPkg::Lock::Timeout=900)

log=$(mktemp -t korvane-boost.XXXXXX.log)
trap 'rm -f "$log"' EXIT
# Runs a command quietly; on failure shows its output and stops.
quiet() {
  if ! "$@" >"$log" 2>&1; then
    echo "error: '$*' failed:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}
# apt-get update takes the lists lock, which DPkg::Lock::Timeout does not cover: retry.
aptUpdate() {
  for _ in $(seq 1 60); do
    if "${sudo[@]}" apt-get "${aptOpts[@]}" update >"$log" 2>&1; then return 0; fi
    grep -qi 'lock' "$log" || break
    sleep 10
  done
  echo "error: apt-get update failed:" >&2
  tail -n 40 "$log" >&2
  exit 1
}

missing=()
command -v "$cxx" >/dev/null || missing+=(g++-mingw-w64-x86-64-posix)
command -v "$ar" >/dev/null || missing+=(binutils-mingw-w64-x86-64)
[[ -f /usr/include/boost/version.hpp ]] || missing+=("libboost${boostVersion}-dev")
command -v dpkg-source >/dev/null || missing+=(dpkg-dev)
if ((${#missing[@]})); then
  aptUpdate
  quiet "${sudo[@]}" apt-get "${aptOpts[@]}" install -y --no-install-recommends "${missing[@]}"
fi

grep -q "BOOST_LIB_VERSION \"${boostVersion/./_}\"" /usr/include/boost/version.hpp || {
  echo "error: /usr/include/boost is not Boost $boostVersion" >&2
  exit 1
}
headerVersion=$(dpkg-query -W -f='${Version}' "libboost${boostVersion}-dev")

# Source entries for the same archives and suites as the machine's binary entries.
srcList=/etc/apt/sources.list.d/korvane-src.sources
if ! apt-cache showsrc "boost$boostVersion" 2>/dev/null | grep -q '^Package:'; then
  shopt -s nullglob
  debSources=()
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ $f == "$srcList" ]] || debSources+=("$f")
  done
  shopt -u nullglob
  stanzas=$(
    {
      # deb822 files: copy every stanza whose Types lists "deb", as Types: deb-src.
      if ((${#debSources[@]})); then
        awk '
          function flush() {
            if (n > 0 && isDeb) { if (out++) print ""; print "Types: deb-src"; for (i = 1; i <= n; i++) print kept[i] }
            n = 0; isDeb = 0
          }
          FNR == 1 { flush() }
          /^[ \t]*$/ { flush(); next }
          /^#/ { next }
          /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") isDeb = 1; next }
          { kept[++n] = $0 }
          END { flush() }
        ' "${debSources[@]}"
      fi
      # One-line sources.list entries.
      if [[ -f /etc/apt/sources.list ]]; then
        awk '$1 == "deb" {
          opts = ""; i = 2
          if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
          gsub(/[\[\]]/, "", opts)
          printf "\nTypes: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
          for (j = i + 2; j <= NF; j++) printf " %s", $j
          printf "\n"
          n = split(opts, o, " ")
          for (k = 1; k <= n; k++) if (o[k] ~ /^signed-by=/) { sub(/^signed-by=/, "", o[k]); printf "Signed-By: %s\n", o[k] }
        }' /etc/apt/sources.list
      fi
    }
  )
  [[ -n $stanzas ]] || { echo "error: no deb entries found to mirror as deb-src" >&2; exit 1; }
  printf '%s\n' "$stanzas" | "${sudo[@]}" tee "$srcList" >/dev/null
  aptUpdate
fi

# Fetch and unpack the source (with Debian's patches) in a scratch folder of the cache.
work=$prefix.src
rm -rf "$work"
mkdir -p "$work"
cd "$work"
if ! apt-get "${aptOpts[@]}" source "boost$boostVersion=$headerVersion" >"$log" 2>&1; then
  echo "warning: source $headerVersion unavailable, using the suite's current boost$boostVersion" >&2
  quiet apt-get "${aptOpts[@]}" source "boost$boostVersion"
fi
srcDir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "boost$boostVersion-*" | head -n 1)
[[ -d $srcDir/libs/thread/src/win32 ]] || { echo "error: unpacked source not found in $work" >&2; exit 1; }

mkdir -p "$prefix/include" "$prefix/lib"
find "$prefix/include" -mindepth 1 -maxdepth 1 ! -name boost -exec rm -rf {} +
ln -sfn /usr/include/boost "$prefix/include/boost"

# The defines mirror each library's own Jamfile for a static Windows build; the project
# builds as C++17, so the libraries do too. The per-library arrays are read through namerefs.
# shellcheck disable=SC2034
{
  commonFlags=(-std=c++17 -O2 -DNDEBUG -Wall -Wno-unused-parameter -I"$prefix/include" -DBOOST_ALL_NO_LIB)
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
echo "boost-mingw $boostVersion ($headerVersion): built ${libs[*]} into $prefix in $((SECONDS - startSeconds))s"
