#!/usr/bin/env bash
# Runs one pihost command with the native build and with the Windows build under Wine,
# and fails unless both print the same lines and write byte-identical images.
#
#   compare-with-native.sh NATIVE_DIST WINDOWS_DIST WORK_DIR MODULE INPUT [pihost options...]
#
# MODULE is the module's base name (Torvin, Sarvel or CloseGaps). An INPUT of "-" runs `info` instead.
# An option MODULE:NAME stands for that module of each build (for --then).
# With SARVEL_PREFS set, both builds find a "Sarvel Prefs" file holding its text; with
# EXPECT_LINE set, the native build must print that line; with EXPECT_ERROR set, the
# Windows build's messages must hold that text. OUTPUT_EXT names the outputs
# extension (default png), which picks the format they are written in.
set -uo pipefail
native_dist=$1 windows_dist=$2 work=$3 module=$4 input=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
# Skipped (77) where the build's programs cannot start, as 32-bit ones cannot without a
# 32-bit loader or kernel support.
bash "$here/../../cmake/wine-run.sh" --can-start "$windows_dist/pihost.exe" || exit 77
ext=${OUTPUT_EXT:-png}
mkdir -p "$work"

# Both builds start without remembered settings: the native one in a configuration folder
# of its own, the Windows one with the preferences files taken out of the prefix's roaming
# folder (Torvin's lies beside it, under a name that continues it).
export XDG_CONFIG_HOME="$work/config"
rm -rf "$XDG_CONFIG_HOME"
prefix=${KORVANE_WINEPREFIX:-$here/../../build/wineprefix}
appData="$prefix/drive_c/users/$(id -un)/AppData"
rm -f "$appData/RoamingTorvin Prefs" "$appData/Roaming/Sarvel Prefs" "$appData/Roaming/Close Gaps Prefs"
if [ -n "${SARVEL_PREFS+set}" ]; then
  mkdir -p "$XDG_CONFIG_HOME" "$appData/Roaming"
  printf '%s' "$SARVEL_PREFS" >"$XDG_CONFIG_HOME/Sarvel Prefs"
  printf '%s' "$SARVEL_PREFS" >"$appData/Roaming/Sarvel Prefs"
  trap 'rm -f "$appData/Roaming/Sarvel Prefs"' EXIT
fi

# The options with MODULE:NAME replaced by the module of the build in DIST with SUFFIX.
modules_of() { # DIST SUFFIX OPTIONS...
  local dist=$1 suffix=$2
  shift 2
  options=()
  for option in "$@"; do
    case $option in
      MODULE:*) options+=("$dist/${option#MODULE:}.$suffix") ;;
      *) options+=("$option") ;;
    esac
  done
}

if [ "$input" = "-" ]; then
  "$native_dist/pihost" info "$native_dist/$module.so" >"$work/native.txt" 2>"$work/native.err"
  native_status=$?
  bash "$here/../../cmake/wine-run.sh" "$windows_dist/pihost.exe" info "$windows_dist/$module.8bf" \
    >"$work/windows.txt" 2>"$work/windows.err"
  windows_status=$?
else
  rm -f "$work/native.$ext" "$work/windows.$ext"
  modules_of "$native_dist" so "$@"
  "$native_dist/pihost" run "$native_dist/$module.so" "$input" "$work/native.$ext" "${options[@]}" \
    >"$work/native.txt" 2>"$work/native.err"
  native_status=$?
  modules_of "$windows_dist" 8bf "$@"
  bash "$here/../../cmake/wine-run.sh" "$windows_dist/pihost.exe" run "$windows_dist/$module.8bf" \
    "$input" "$work/windows.$ext" "${options[@]}" >"$work/windows.txt" 2>"$work/windows.err"
  windows_status=$?
fi

# Wine may print carriage returns; the lines themselves must match. A 32-bit build names
# its entry point under the x86 key (PE machine 0x14C), which is the one line that differs.
tr -d '\r' <"$work/windows.txt" >"$work/windows.lf.txt"
peHeader=$(od -An -tu4 -j60 -N4 "$windows_dist/pihost.exe" | tr -d ' ')
if [ "$(od -An -tx2 -j$((peHeader + 4)) -N2 "$windows_dist/pihost.exe" | tr -d ' ')" = 014c ]; then
  sed -i "s/^  'wx86' /  '8664' /" "$work/windows.lf.txt"
fi
failed=0
if [ "$native_status" != "$windows_status" ]; then
  echo "exit status differs: native $native_status, Windows $windows_status"
  failed=1
fi
if ! diff -u "$work/native.txt" "$work/windows.lf.txt"; then
  echo "printed lines differ"
  failed=1
fi
if [ -n "${EXPECT_LINE:-}" ] && ! grep -qxF "$EXPECT_LINE" "$work/native.txt"; then
  echo "the native build did not print: $EXPECT_LINE"
  failed=1
fi
if [ -n "${EXPECT_ERROR:-}" ] && ! grep -qF "$EXPECT_ERROR" "$work/windows.err"; then
  echo "the Windows build did not say: $EXPECT_ERROR"
  failed=1
fi
if [ "$input" != "-" ]; then
  if [ -f "$work/native.$ext" ] && ! cmp "$work/native.$ext" "$work/windows.$ext"; then
    echo "output images differ"
    failed=1
  elif [ -f "$work/windows.$ext" ] && [ ! -f "$work/native.$ext" ]; then
    echo "only the Windows build wrote an output image"
    failed=1
  fi
fi
echo "native ($native_status):"; cat "$work/native.txt"
[ "$failed" = 0 ] || { echo "--- Windows stderr:"; cat "$work/windows.err"; }
exit "$failed"
