#!/usr/bin/env bash
# Runs a Windows program under Debian's Wine:
#
#   cmake/wine-run.sh PROGRAM.exe [ARGS...]
#   cmake/wine-run.sh --wait        waits until the prefix's wineserver has ended
#   cmake/wine-run.sh --can-start PROGRAM.exe
#                                   0 when programs of its kind (32- or 64-bit) can start here,
#                                   else says why and answers 77
#
# A 32-bit program needs Debian's 32-bit loader (wine32:i386) and a kernel that runs 32-bit
# code; where either is missing the program is not started and the status is 77, which the
# tests report as skipped.
# Standard output, standard error and the exit status pass through unchanged. Unix paths work
# as the program and as arguments: Wine maps / to drive Z:, so /tmp/in.png is Z:\tmp\in.png
# to the program, and Win32 file calls accept the forward slashes as they stand.
#
# The Wine prefix is ${KORVANE_WINEPREFIX:-<checkout>/build/wineprefix}. The first run creates
# it, which takes several seconds; a lock keeps simultaneous first runs from colliding.
# Programs that open windows need an X display: wrap the call in `xvfb-run -a`. A prefix's
# wineserver gives every window the display of the process that started it, for as long as
# it runs, so every Wine program of one test run must share one display; --wait lets that
# server end before the display goes away.
set -euo pipefail

if (($# < 1)); then
  echo "usage: $0 PROGRAM.exe [ARGS...] | --wait" >&2
  exit 2
fi

repoDir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian puts the loader outside PATH.
wine=""
for candidate in /usr/lib/wine/wine64 $(dpkg -L wine64 2>/dev/null | grep -E '/wine64$' || true); do
  if [[ -x $candidate ]]; then
    wine=$candidate
    break
  fi
done
if [[ -z $wine ]]; then
  echo "error: wine64 not found; install it with: apt-get install wine64" >&2
  exit 127
fi

# 32-bit programs (PE machine 0x14C) go to the 32-bit loader.
isThirtyTwoBit() {
  [[ -f $1 ]] || return 1
  local header
  header=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 1
  [[ -n $header ]] && [[ $(od -An -tx2 -j$((header + 4)) -N2 "$1" 2>/dev/null | tr -d ' ') == 014c ]]
}
wine32=/usr/lib/wine/wine
canStart() {
  isThirtyTwoBit "$1" || return 0
  if [[ ! -x $wine32 ]]; then
    echo "wine-run: $(basename "$1") is a 32-bit program and the 32-bit Wine loader is missing: apt-get install wine32:i386" >&2
    return 77
  fi
  if ! "$wine32" --version >/dev/null 2>&1; then
    echo "wine-run: $(basename "$1") is a 32-bit program and this machine starts no 32-bit code (the kernel's IA-32 emulation is off)" >&2
    return 77
  fi
}
if [[ $1 == --can-start ]]; then
  canStart "${2:?--can-start needs a program}"
  exit $?
fi
# The prefix is made by the 64-bit loader either way.
loader=$wine
if isThirtyTwoBit "$1"; then
  canStart "$1" || exit $?
  loader=$wine32
fi

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX=${KORVANE_WINEPREFIX:-$repoDir/build/wineprefix}
# Wine refuses a relative prefix.
[[ $WINEPREFIX == /* ]] || WINEPREFIX=$PWD/$WINEPREFIX
wineserver=$(dirname "$wine")/wineserver64
[[ -x $wineserver ]] || wineserver=$(dirname "$wine")/wineserver

if [[ $1 == --wait ]]; then
  [[ -d $WINEPREFIX ]] && "$wineserver" -w
  exit 0
fi

# The mark's name changes whenever the prefix's make-up does, so older prefixes are remade.
readonly readyMark=$WINEPREFIX/.korvane-ready-2
# A prefix made before the 32-bit loader was installed cannot start 32-bit programs: once
# the loader is there, such a prefix is made afresh.
if [[ -e $readyMark && -x $wine32 && ! -d $WINEPREFIX/drive_c/windows/syswow64 ]]; then
  rm -f "$readyMark"
fi
if [[ ! -e $readyMark ]]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [[ ! -e $readyMark ]]; then
      # A prefix left half-made by an interrupted first run is started over.
      rm -rf "$WINEPREFIX"
      "$wine" wineboot -i >/dev/null 2>&1 </dev/null
      # Without a window manager, Wine waits about 2 s on every hidden managed window.
      "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
      # Wine's own fonts (Debian's fonts-wine), so that "MS Shell Dlg" is Tahoma as on
      # Windows and the caption buttons find Marlett.
      if [[ -d /usr/share/wine/fonts ]]; then
        cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
      fi
      # wineboot returns before the wineserver has written the registry out.
      "$wineserver" -w || true
      touch "$readyMark"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# Under load, Wine's X11 driver now and then dies on an X error of its own (BadMatch from
# X_CreateGC) while a dialog opens; the run says so on standard error. Where asked, such a
# run is tried once more, so that a dialog test fails only on what the test itself checks.
if [[ ${KORVANE_RETRY_X_ERROR:-0} == 1 ]]; then
  errors=$(mktemp)
  trap 'rm -f "$errors"' EXIT
  status=0
  "$loader" "$@" 2> >(tee "$errors" >&2) || status=$?
  wait
  if ((status != 0)) && grep -q '^X Error of failed request' "$errors"; then
    echo "wine-run: Wine's X11 driver failed on an X error; running once more" >&2
    status=0
    "$loader" "$@" || status=$?
  fi
  exit $status
fi
exec "$loader" "$@"
