#!/usr/bin/env bash
# Sarvel's hardest pages as a user meets them: black squares but for a few colour pixels in
# one corner, each a whole pihost run (read, Sarvel, write) at depths 10, 256, 300 and
# 65535. Prints the median of RUNS runs of each, rounds interleaving the depths so that load
# on the machine falls on all alike, and how many times slower each depth is than depth 10
# on the same page.
#
#   bench/sarvel-corners.sh DIST_DIR BENCH_DIR [RUNS]
set -euo pipefail
dist=$1
bench=$2
runs=${3:-5}
if [ ! -x /usr/bin/time ]; then
  echo "sarvel-corners: /usr/bin/time is missing (package time); skipped"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sides=(300 400 500 1000 2000)
depths=(10 256 300 65535)
for side in "${sides[@]}"; do
  "$bench/make-page" "$work/corner-$side.png" "$side" "$side" --corner
done

for _ in $(seq 1 "$runs"); do
  for side in "${sides[@]}"; do
    for depth in "${depths[@]}"; do
      /usr/bin/time -f "%e" -a -o "$work/time-$side-$depth" "$dist/pihost" run "$dist/Sarvel.so" \
        "$work/corner-$side.png" "$work/out.png" --quiet --set "Maximum Depth=$depth" >/dev/null
    done
  done
done

median() { sort -n "$work/$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
echo "Sarvel on black pages with colour in one corner, whole pihost runs, median of $runs (seconds; x: against depth 10):"
printf "  %-6s" side
for depth in "${depths[@]}"; do printf " %16s" "depth $depth"; done
echo
for side in "${sides[@]}"; do
  base=$(median "time-$side-10")
  printf "  %-6s" "$side"
  for depth in "${depths[@]}"; do
    awk -v t="$(median "time-$side-$depth")" -v b="$base" 'BEGIN { printf " %8.2f (%5.1fx)", t, t / (b > 0 ? b : 0.01) }'
  done
  echo
done
