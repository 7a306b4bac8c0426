#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer and the address and undefined-behaviour
# sanitizers, and runs them one after the other.
#
#   tests/fuzz/build-and-run.sh [SECONDS] [TARGET...]
#
# SECONDS is the time for each target (default 60); FUZZ_RUNS=N ends a target after N
# executions instead, if that comes first. TARGET names the targets to run (default: all).
# Corpora and findings go to $FUZZ_OUT/TARGET (default /tmp/korvane-fuzz). A finding
# (crash-*, leak-*, timeout-*, oom-*) goes into tests/fuzz/inputs/TARGET/ once it is fixed:
# the tests replay every input there.
set -eu
seconds=${1:-60}
[ $# -gt 0 ] && shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_OUT:-/tmp/korvane-fuzz}
build="$root/build/fuzz"

# One entry per target: its name and the largest input it takes.
entries="
swatch_fuzz 4096
image_fuzz 65536
settings_fuzz 4096
torvin_block_fuzz 1024
sarvel_block_fuzz 64
torvin_descriptor_fuzz 4096
sarvel_descriptor_fuzz 1024
torvin_prefs_fuzz 4096
sarvel_prefs_fuzz 4096
"

flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF -DKORVANE_DIST_DIR="$build/dist" >/dev/null

wanted=${*:-$(echo "$entries" | awk 'NF { print $1 }')}
failed=""
for name in $wanted; do
    maxLength=$(echo "$entries" | awk -v n="$name" '$1 == n { print $2 }')
    if [ -z "$maxLength" ]; then
        echo "no fuzz target $name" >&2
        exit 2
    fi
    ninja -C "$build" "$name" >/dev/null
    mkdir -p "$out/$name/corpus"
    echo "fuzz: $name for ${seconds}s${FUZZ_RUNS:+ or $FUZZ_RUNS runs}"
    # The seeds and earlier findings are read as a second corpus; new inputs go to the first.
    if ! (cd "$out/$name" && "$build/fuzz/$name" -max_total_time="$seconds" ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} \
            -max_len="$maxLength" -timeout=10 -print_final_stats=1 -artifact_prefix="$out/$name/" \
            corpus "$here/inputs/$name"); then
        failed="$failed $name"
    fi
done
if [ -n "$failed" ]; then
    echo "fuzz: findings in$failed (see $out)" >&2
    exit 1
fi
