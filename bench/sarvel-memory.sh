#!/usr/bin/env bash
# Peak memory and time of whole Sarvel runs through the native stand-in host on the
# benchmark's A4 pages (600 dpi), at the default depth and the largest one.
#
#   bench/sarvel-memory.sh DIST_DIR SARVEL_BENCH
set -euo pipefail
dist=$1
bench=$2
if [ ! -x /usr/bin/time ]; then
  echo "sarvel-memory: /usr/bin/time is missing (package time); skipped"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --write-flats "$work/flats.png" --write-black "$work/black.png"
echo "whole runs through pihost (peak resident includes the host's image buffers and PNG files):"
for page in flats black; do
  for depth in 256 65535; do
    /usr/bin/time -f "%M %e" -o "$work/time" "$dist/pihost" run "$dist/Sarvel.so" \
      "$work/$page.png" "$work/out.png" --set "Maximum Depth=$depth" >/dev/null
    read -r peak seconds < "$work/time"
    awk -v page="$page" -v depth="$depth" -v peak="$peak" -v seconds="$seconds" \
      'BEGIN { printf "  %-5s depth %5s: peak resident %6.1f MiB, %s s\n", page, depth, peak / 1024, seconds }'
  done
done
