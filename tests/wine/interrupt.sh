#!/usr/bin/env bash
# Ctrl-C reaches pihost.exe under Wine as it reaches a console program: a run of Sarvel
# interrupted once a quarter is done ends with status 130 and writes nothing.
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
for _ in $(seq 1 1200); do
  grep -q "25% done" "$work/stderr.txt" 2>/dev/null && break
  sleep 0.1
done
kill -INT "$run"
wait "$run"
status=$?
cat "$work/stdout.txt" "$work/stderr.txt"
leftovers=$(ls -A "$work" | grep -v -e '^stdout.txt$' -e '^stderr.txt$')
if [ "$status" != 130 ] || [ -n "$leftovers" ] || ! grep -q "pihost: cancelled; " "$work/stderr.txt"; then
  echo "status $status, files left: ${leftovers:-none}"
  exit 1
fi
