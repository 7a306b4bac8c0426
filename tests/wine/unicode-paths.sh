#!/usr/bin/env bash
# pihost.exe takes paths outside the system's code page: the input, the output, the saved
# settings and the palette path it hands to Torvin all lie in a folder with a Cyrillic and a
# Japanese name, and the result must equal the native build's.
#
#   unicode-paths.sh NATIVE_DIST WINDOWS_DIST WORK_DIR PAGE
set -uo pipefail
native_dist=$1 windows_dist=$2 work=$3 page=$4
here=$(cd "$(dirname "$0")" && pwd)
# Skipped (77) where the build's programs cannot start, as 32-bit ones cannot without a
# 32-bit loader or kernel support.
bash "$here/../../cmake/wine-run.sh" --can-start "$windows_dist/pihost.exe" || exit 77
folder="$work/папка 日本"
rm -rf "$work" && mkdir -p "$folder"
cp "$page" "$folder/страница.png"
# A palette of three swatches (red, green, blue), so that the fill colours show it was read.
printf '\000\001\000\003\000\000\377\377\000\000\000\000\000\000\000\000\000\000\377\377\000\000\000\000\000\000\000\000\000\000\377\377\000\000' \
  >"$folder/цвета.aco"

failed=0
"$native_dist/pihost" run "$native_dist/Torvin.so" "$folder/страница.png" "$folder/native.png" \
  --set "palette=$folder/цвета.aco" >"$work/native.txt" 2>&1 || { echo "native run failed"; failed=1; }
bash "$here/../../cmake/wine-run.sh" "$windows_dist/pihost.exe" run "$windows_dist/Torvin.8bf" \
  "$folder/страница.png" "$folder/плоские.png" --set "palette=$folder/цвета.aco" \
  --save-settings "$folder/настройки.txt" >"$work/windows.txt" 2>&1 || { echo "Windows run failed"; failed=1; }
if ! cmp "$folder/native.png" "$folder/плоские.png"; then
  echo "the Windows result differs from the native one (palette not read?)"
  failed=1
fi
grep -q "'PltF' 'TEXT'" "$folder/настройки.txt" || { echo "the settings were not saved"; failed=1; }
# A palette that does not exist and cannot be named in the code page is refused, not ignored.
bash "$here/../../cmake/wine-run.sh" "$windows_dist/pihost.exe" run "$windows_dist/Torvin.8bf" \
  "$folder/страница.png" "$folder/нет.png" --set "palette=$folder/нет.aco" >"$work/missing.txt" 2>&1
status=$?
if [ "$status" != 1 ] || ! grep -q "cannot represent" "$work/missing.txt" || [ -e "$folder/нет.png" ]; then
  echo "a palette path outside the code page was not refused (status $status)"
  failed=1
fi
echo "--- Windows:"; cat "$work/windows.txt" "$work/missing.txt"
exit "$failed"
