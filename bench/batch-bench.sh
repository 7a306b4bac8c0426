#!/usr/bin/env bash
# A batch of generated pages through the usual pass (Torvin, then Sarvel) against the same
# pages run one after another, through the native stand-in host: the median wall time of
# each, their ratio, and the peak memory of one page's process.
#
#   bench/batch-bench.sh DIST_DIR MAKE_PAGE [PAGES [WIDTH HEIGHT [REPEATS]]]
#
# The default pages are A4 at 300 dpi (2480 x 3508): at 600 dpi the pages one after another
# take minutes on a small machine.
set -euo pipefail
dist=$1 make_page=$2 pages=${3:-20} width=${4:-2480} height=${5:-3508} repeats=${6:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
for i in $(seq 1 "$pages"); do
  "$make_page" "$work/in/page-$(printf %03d "$i").png" "$width" "$height" --seed "$i"
done
chain=("$dist/Torvin.so" --then "$dist/Sarvel.so")

seconds() { # COMMAND...: wall time of one run, in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
one_after_another() {
  mkdir -p "$work/single"
  for page in "$work"/in/*.png; do
    "$dist/pihost" run "${chain[0]}" "$page" "$work/single/$(basename "$page")" "${chain[@]:1}" --quiet
  done
}
batch() { # JOBS
  rm -rf "$work/batch"
  "$dist/pihost" batch "${chain[@]}" --out "$work/batch" --jobs "$1" --quiet "$work/in"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

processors=$(nproc)
echo "batch: $pages pages of $width x $height, Torvin then Sarvel, $processors processors, median of $repeats"
# The ways take turns in every round, so that a change in the machine's load falls on all.
for _ in $(seq 1 "$repeats"); do
  seconds one_after_another >>"$work/sequential"
  seconds batch 1 >>"$work/jobs-1"
  seconds batch "$processors" >>"$work/jobs-$processors"
done
sequential=$(median <"$work/sequential")
for jobs in 1 "$processors"; do
  awk -v j="$jobs" -v s="$sequential" -v t="$(median <"$work/jobs-$jobs")" \
    'BEGIN { printf "  batch --jobs %-3s %7.2f s   %.2fx the pages one after another (%.2f s)\n", j, t, s / t, s }'
done
for page in "$work"/in/*.png; do
  cmp -s "$work/single/$(basename "$page")" "$work/batch/$(basename "$page")" ||
    { echo "  batch and single run differ on $(basename "$page")"; exit 1; }
done
echo "  every page byte-identical to its single run"
if [ -x /usr/bin/time ]; then
  # A batch's peak is its largest process, that is one page's run. The processor time of a
  # page against its wall time bounds what pages side by side can gain.
  /usr/bin/time -f "%M %e %U %S" -o "$work/peak" "$dist/pihost" run "${chain[0]}" "$work/in/page-001.png" \
    "$work/out.png" "${chain[@]:1}" --quiet
  read -r peak wall user system <"$work/peak"
  awk -v k="$peak" -v w="$width" -v h="$height" -v wall="$wall" -v cpu="$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
    'BEGIN { printf "  one page: peak resident %.1f MiB (the RGB document alone is %.1f MiB); %.2f s, %.2f s of processor time\n", k / 1024, w * h * 3 / 1048576, wall, cpu }'
fi
