#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer and AddressSanitizer and runs each for a
# while: the swatch-file reader and the two preferences-file readers.
# Usage: tests/fuzz/build-and-run.sh [seconds] [target...]
#   seconds  per target (default 60); targets: swatch torvin-prefs sarvel-prefs (default all)
#   output and corpora in $FUZZ_OUT (default /tmp/korvane-fuzz)
set -eu
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-swatch torvin-prefs sarvel-prefs}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_OUT:-/tmp/korvane-fuzz}
flags="-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root"
prefs="$root/framework/PrefsFile.cpp $root/framework/ShellServices.cpp
  $root/framework/posix/ShellServicesPosix.cpp $root/framework/posix/FileOpenPosix.cpp"

build() { # name sources...
  name=$1
  shift
  mkdir -p "$out/$name/corpus"
  # shellcheck disable=SC2086
  clang++ $flags "$@" -o "$out/$name/fuzz"
}

seed() { # name file printf-format
  printf "$3" >"$out/$1/corpus/$2"
}

for target in $targets; do
  case $target in
  swatch)
    build swatch "$root/colour/Palette.cpp" "$root/framework/posix/FileOpenPosix.cpp" "$here/SwatchFuzz.cpp"
    # Two whole entries (RGB, Lab), a count larger than the file, a version-2 file.
    seed swatch two-entries '\000\001\000\002\000\000\377\377\200\000\000\000\000\000\000\007\047\020\316\000\061\234\000\000'
    seed swatch short '\000\001\377\377\000\010\047\020\000\000\000'
    seed swatch version-2 '\000\002\000\001\000\001\377\377\000\000\000\000\000\000\000\002\000\001'
    ;;
  torvin-prefs)
    # shellcheck disable=SC2086
    build torvin-prefs $prefs "$root/torvin/TorvinPrefs.cpp" "$root/torvin/TorvinParams.cpp" \
      "$here/TorvinPrefsFuzz.cpp"
    # The defaults, a saved file with a palette, a palette line ending the file.
    seed torvin-prefs defaults '1416779374 3 65535 65535 65535 0 \000 \000 \000 \000 65535 0 65535 20 \000 10\r\n\r\n\001\r\n'
    seed torvin-prefs palette '1416779374 3 1 22 333 12 \000 \001 \000 \000 65535 0 65535 1000 \001 10\r\nC:\\Swatches\\Flats.aco\r\n\000\r\n'
    seed torvin-prefs open-end '1416779374 3 1 2 3 40 \000 \001 \001 \001 4 5 6 70 \001 80\r\nC:\\a.aco'
    ;;
  sarvel-prefs)
    # shellcheck disable=SC2086
    build sarvel-prefs $prefs "$root/sarvel/SarvelPrefs.cpp" "$root/sarvel/SarvelParams.cpp" \
      "$here/SarvelPrefsFuzz.cpp"
    seed sarvel-prefs defaults '1400002156 1 256 B '
    seed sarvel-prefs white '1400002156 1 5 W '
    seed sarvel-prefs version-2 '1400002156 2 300 W\r\n'
    ;;
  *)
    echo "unknown fuzz target $target (swatch, torvin-prefs, sarvel-prefs)" >&2
    exit 2
    ;;
  esac
  echo "fuzz: $target for $seconds s"
  (cd "$out/$target" && ./fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 corpus)
done
