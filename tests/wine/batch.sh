#!/usr/bin/env bash
# A batch of pages through both filters with pihost.exe under Wine, against the native
# build: the same exit status and lines, and byte-identical pages. One page is broken, and
# its report must name it.
#
#   batch.sh NATIVE_DIST WINDOWS_DIST WORK_DIR PAGE CMYK_PAGE
set -uo pipefail
native_dist=$1 windows_dist=$2 work=$3 page=$4 other=$5
here=$(cd "$(dirname "$0")" && pwd)
# Skipped (77) where the build's programs cannot start, as 32-bit ones cannot without a
# 32-bit loader or kernel support.
bash "$here/../../cmake/wine-run.sh" --can-start "$windows_dist/pihost.exe" || exit 77
rm -rf "$work" && mkdir -p "$work/in"
cp "$page" "$work/in/a.png"
cp "$other" "$work/in/b.png" # four channels, read as RGB with transparency: composited over white
printf 'not an image' >"$work/in/c.png"
export XDG_CONFIG_HOME="$work/config"

chain() { # DIST SUFFIX: the usual pass, Torvin then Sarvel
  steps=("$1/Torvin.$2" --set flagareas=true --then "$1/Sarvel.$2" --set "Maximum Depth=3")
}
chain "$native_dist" so
"$native_dist/pihost" batch "${steps[@]}" --out "$work/native" --jobs 2 "$work/in" \
  >"$work/native.txt" 2>"$work/native.err"
native_status=$?
chain "$windows_dist" 8bf
bash "$here/../../cmake/wine-run.sh" "$windows_dist/pihost.exe" batch "${steps[@]}" \
  --out "$work/windows" --jobs 2 "$work/in" >"$work/windows.txt" 2>"$work/windows.err"
windows_status=$?

# The output folder's name differs; a page's path joins the folder with the folder's own
# separator, so the lines are otherwise the same.
tr -d '\r' <"$work/windows.txt" | sed -e "s#$work/windows/#OUT/#" >"$work/windows.lf.txt"
sed -e "s#$work/native/#OUT/#" "$work/native.txt" >"$work/native.lf.txt"
failed=0
[ "$native_status" = 4 ] && [ "$windows_status" = 4 ] || { echo "exit status: native $native_status, Windows $windows_status (4 expected)"; failed=1; }
diff -u "$work/native.lf.txt" "$work/windows.lf.txt" || { echo "printed lines differ"; failed=1; }
for name in a.png b.png; do
  cmp "$work/native/$name" "$work/windows/$name" || { echo "$name differs"; failed=1; }
done
[ ! -e "$work/windows/c.png" ] || { echo "the broken page was written"; failed=1; }
grep -q "c.png failed (exit status 1)" "$work/windows.err" || { echo "the broken page was not reported"; failed=1; }
cat "$work/native.txt"
[ "$failed" = 0 ] || { echo "--- Windows stderr:"; cat "$work/windows.err"; }
exit "$failed"
