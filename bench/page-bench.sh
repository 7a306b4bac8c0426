#!/usr/bin/env bash
# One A4 page at 600 dpi (4960 x 7016) end to end: a whole pihost run (read, Torvin, write)
# against OpenCV's imread + connectedComponents + colouring + imwrite, in the same run, for
# PNG and for TIFF. Prints the median of RUNS runs of each (rounds interleave the
# programs, so load on the machine falls on all alike), their ratio and the peak resident
# memory of each.
#
#   bench/page-bench.sh DIST_DIR BENCH_DIR [RUNS]
set -euo pipefail
dist=$1
bench=$2
runs=${3:-5}
if [ ! -x /usr/bin/time ]; then
  echo "page-bench: /usr/bin/time is missing (package time); skipped"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench/make-page" "$work/page.png" --dpi 600
"$bench/make-page" "$work/page.tif" --dpi 600

# Runs a command once; appends "seconds peak-KiB" to the named file.
measure() {
  local record=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
  cat "$work/time" >>"$work/$record"
}
for _ in $(seq 1 "$runs"); do
  for format in png tif; do
    measure "pihost-$format" "$dist/pihost" run "$dist/Torvin.so" "$work/page.$format" "$work/out.$format"
    measure "opencv-$format" "$bench/opencv-page" "$work/page.$format" "$work/cv.$format"
  done
done

median() { sort -n -k1,1 "$work/$1" | awk '{ t[NR] = $1; if ($2 > m) m = $2 } END { printf "%s %s", t[int((NR + 1) / 2)], m }'; }
echo "one A4 page at 600 dpi, median of $runs runs (read, flat, write):"
for format in png tif; do
  read -r ours ourPeak <<<"$(median "pihost-$format")"
  read -r theirs theirPeak <<<"$(median "opencv-$format")"
  awk -v f="$format" -v a="$ours" -v b="$theirs" -v pa="$ourPeak" -v pb="$theirPeak" \
    -v sa="$(stat -c %s "$work/out.$format")" -v sb="$(stat -c %s "$work/cv.$format")" 'BEGIN {
      printf "  %-4s pihost Torvin %5.2f s, peak %6.1f MiB, file %5.2f MB\n", f, a, pa / 1024, sa / 1e6
      printf "       OpenCV        %5.2f s, peak %6.1f MiB, file %5.2f MB\n", b, pb / 1024, sb / 1e6
      printf "       pihost / OpenCV: %.2fx the time\n", a / b }'
done
