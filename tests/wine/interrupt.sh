#!/usr/bin/env bash
# Ctrl-C reaches pihost.exe under Wine as it reaches a console program: a run of Sarvel
# interrupted once a quarter is done ends with status 130 within half a second and writes
# nothing.
#
#   interrupt.sh WINDOWS_DIST WORK_DIR PAGE
set -uo pipefail
windows_dist=$1 work=$2 page=$3
here=$(cd "$(dirname "$0")" && pwd)
# Skipped (77) where the build's programs cannot start, as 32-bit ones cannot without a
# 32-bit loader or kernel support.
bash "$here/../../cmake/wine-run.sh" --can-start "$windows_dist/pihost.exe" || exit 77
rm -rf "$work" && mkdir -p "$work"
bash "$here/../../cmake/wine-run.sh" "$windows_dist/pihost.exe" run "$windows_dist/Sarvel.8bf" \
  "$page" "$work/final.png" --set "Maximum Depth=65535" >"$work/stdout.txt" 2>"$work/stderr.txt" &
run=$! # wine-run.sh and the loader hand their process on to the program
# The first run in a fresh Wine prefix spends a while making it.
for _ in $(seq 1 6000); do
  grep -q "25% done" "$work/stderr.txt" 2>/dev/null && break
  kill -0 "$run" 2>/dev/null || break
  sleep 0.02
done
if ! kill -INT "$run" 2>/dev/null; then
  wait "$run"
  cat "$work/stdout.txt" "$work/stderr.txt"
  echo "the run ended with status $? before it could be interrupted"
  exit 1
fi
sent=$(date +%s%N)
wait "$run"
status=$?
answeredMs=$((($(date +%s%N) - sent) / 1000000))
cat "$work/stdout.txt" "$work/stderr.txt"
echo "ended ${answeredMs} ms after the interrupt"
leftovers=$(ls -A "$work" | grep -v -e '^stdout.txt$' -e '^stderr.txt$')
if [ "$status" != 130 ] || [ -n "$leftovers" ] || ! grep -q "pihost: cancelled; " "$work/stderr.txt" ||
  ((answeredMs > 500)); then
  echo "status $status, files left: ${leftovers:-none}"
  exit 1
fi
