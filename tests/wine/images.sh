#!/usr/bin/env bash
# Every page of a folder (sound, odd, damaged and unreadable ones) through Torvin with
# pihost.exe under Wine, against the native build: the same exit status, the same reason
# on standard error and byte-identical outputs. A device is refused as on Linux.
#
#   images.sh NATIVE_DIST WINDOWS_DIST WORK_DIR FOLDER
set -uo pipefail
native_dist=$1 windows_dist=$2 work=$3 folder=$4
here=$(cd "$(dirname "$0")" && pwd)
# Skipped (77) where the build's programs cannot start, as 32-bit ones cannot without a
# 32-bit loader or kernel support.
bash "$here/../../cmake/wine-run.sh" --can-start "$windows_dist/pihost.exe" || exit 77
rm -rf "$work" && mkdir -p "$work"
export XDG_CONFIG_HOME="$work/config"

# Standard error with the program's name and carriage returns left out.
reason() { tr -d '\r' <"$1" | sed -e 's#^pihost\(\.exe\)\?: ##'; }

failed=0 count=0
for input in "$folder"/*; do
  name=$(basename "$input")
  count=$((count + 1))
  rm -f "$work/native.png" "$work/windows.png"
  "$native_dist/pihost" run "$native_dist/Torvin.so" "$input" "$work/native.png" \
    >"$work/native.txt" 2>"$work/native.err"
  native_status=$?
  bash "$here/../../cmake/wine-run.sh" "$windows_dist/pihost.exe" run "$windows_dist/Torvin.8bf" \
    "$input" "$work/windows.png" >"$work/windows.txt" 2>"$work/windows.err"
  windows_status=$?
  if [ "$native_status" != "$windows_status" ]; then
    echo "$name: exit status native $native_status, Windows $windows_status"
    failed=1
  fi
  if ! diff <(reason "$work/native.err") <(reason "$work/windows.err") >"$work/diff.txt"; then
    echo "$name: the reasons differ"
    cat "$work/diff.txt"
    failed=1
  fi
  if [ -f "$work/native.png" ] || [ -f "$work/windows.png" ]; then
    cmp -s "$work/native.png" "$work/windows.png" || { echo "$name: outputs differ"; failed=1; }
  fi
done

# NUL is Windows' /dev/zero: a device, never read.
bash "$here/../../cmake/wine-run.sh" "$windows_dist/pihost.exe" run "$windows_dist/Torvin.8bf" \
  NUL "$work/windows.png" >"$work/windows.txt" 2>"$work/windows.err"
status=$?
if [ "$status" != 1 ] || ! grep -q "it is a device or a pipe" "$work/windows.err"; then
  echo "NUL as input: exit status $status"
  cat "$work/windows.err"
  failed=1
fi
echo "$count pages compared"
exit "$failed"
