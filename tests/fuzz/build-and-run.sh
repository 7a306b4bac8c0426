#!/bin/sh
# Builds the swatch-file fuzzer with clang's libFuzzer and AddressSanitizer and runs it.
# Usage: tests/fuzz/build-and-run.sh [seconds]   (default 60; output in $FUZZ_OUT)
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_OUT:-/tmp/swatch-fuzz}
mkdir -p "$out/corpus"

clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root" "$root/colour/Palette.cpp" "$here/SwatchFuzz.cpp" -o "$out/swatch_fuzz"

# Seeds: two whole entries (RGB, Lab), a count larger than the file, a version-2 file.
printf '\000\001\000\002\000\000\377\377\200\000\000\000\000\000\000\007\047\020\316\000\061\234\000\000' \
    >"$out/corpus/seed-two-entries"
printf '\000\001\377\377\000\010\047\020\000\000\000' >"$out/corpus/seed-short"
printf '\000\002\000\001\000\001\377\377\000\000\000\000\000\000\000\002\000\001' >"$out/corpus/seed-version-2"

cd "$out"
exec ./swatch_fuzz -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 corpus
