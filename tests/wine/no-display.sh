#!/usr/bin/env bash
# Without an X display pihost.exe says so instead of answering "cancelled" or 0 having
# shown nothing: `about` and `run --dialog` end with status 5 and write nothing.
#
#   no-display.sh WINDOWS_DIST WORK_DIR PAGE
#
# The prefix is one of its own: a prefix's wineserver keeps the display of the program that
# started it, and the other tests' server has one.
set -uo pipefail
windows_dist=$1 work=$2 page=$3
here=$(cd "$(dirname "$0")" && pwd)
# Skipped (77) where the build's programs cannot start, as 32-bit ones cannot without a
# 32-bit loader or kernel support.
bash "$here/../../cmake/wine-run.sh" --can-start "$windows_dist/pihost.exe" || exit 77
rm -rf "$work" && mkdir -p "$work"
export KORVANE_WINEPREFIX="$here/../../build/wineprefix-no-display"
unset DISPLAY WAYLAND_DISPLAY
pihost() { bash "$here/../../cmake/wine-run.sh" "$windows_dist/pihost.exe" "$@"; }

failed=0
pihost about "$windows_dist/Torvin.8bf" >"$work/about.txt" 2>"$work/about.err"
status=$?
if [ "$status" != 5 ] || ! grep -q "pihost: no display is available to show the About box" "$work/about.err"; then
  echo "about: status $status"; cat "$work/about.txt" "$work/about.err"; failed=1
fi
pihost run "$windows_dist/Sarvel.8bf" "$page" "$work/out.png" --dialog >"$work/run.txt" 2>"$work/run.err"
status=$?
if [ "$status" != 5 ] || [ -e "$work/out.png" ] ||
  ! grep -q "pihost: no display is available to show the filter's dialog; .*out.png was not written" "$work/run.err"; then
  echo "run --dialog: status $status"; cat "$work/run.txt" "$work/run.err"; failed=1
fi
bash "$here/../../cmake/wine-run.sh" --wait
exit "$failed"
