# Shared by the Windows library builds (sourced, not run): quiet commands, apt with its
# locks waited for, and Debian source packages fetched with the distribution's patches.
# The caller sets `log` (a scratch file) before using these.

export DEBIAN_FRONTEND=noninteractive
sudo=()
if [[ $EUID -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "error: run as root (apt is needed)" >&2; exit 1; }
  sudo=(sudo -E)
fi
# Wait for another apt run (e.g. a parallel install) rather than failing on its lock.
aptOpts=(-q -o DPkg::Lock::Timeout=900)

# Runs a command quietly; on failure shows its output and stops.
quiet() {
  if ! "$@" >"$log" 2>&1; then
    echo "error: '$*' failed:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

# apt-get update takes the lists lock, which DPkg::Lock::Timeout does not cover: retry.
aptUpdate() {
  for _ in $(seq 1 60); do
    if "${sudo[@]}" apt-get "${aptOpts[@]}" update >"$log" 2>&1; then return 0; fi
    grep -qi 'lock' "$log" || break
    sleep 10
  done
  echo "error: apt-get update failed:" >&2
  tail -n 40 "$log" >&2
  exit 1
}

# Installs the packages that are missing.
aptInstall() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  aptUpdate
  quiet "${sudo[@]}" apt-get "${aptOpts[@]}" install -y --no-install-recommends "${missing[@]}"
}

# Makes source package $1 known to apt: source entries for the same archives and suites as
# the machine's binary entries.
ensureDebSrc() {
  local srcList=/etc/apt/sources.list.d/korvane-src.sources
  apt-cache showsrc "$1" 2>/dev/null | grep -q '^Package:' && return 0
  local debSources=() f stanzas
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ $f == "$srcList" ]] || debSources+=("$f")
  done
  shopt -u nullglob
  stanzas=$(
    {
      # deb822 files: copy every stanza whose Types lists "deb", as Types: deb-src.
      if ((${#debSources[@]})); then
        awk '
          function flush() {
            if (n > 0 && isDeb) { if (out++) print ""; print "Types: deb-src"; for (i = 1; i <= n; i++) print kept[i] }
            n = 0; isDeb = 0
          }
          FNR == 1 { flush() }
          /^[ \t]*$/ { flush(); next }
          /^#/ { next }
          /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") isDeb = 1; next }
          { kept[++n] = $0 }
          END { flush() }
        ' "${debSources[@]}"
      fi
      # One-line sources.list entries.
      if [[ -f /etc/apt/sources.list ]]; then
        awk '$1 == "deb" {
          opts = ""; i = 2
          if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
          gsub(/[\[\]]/, "", opts)
          printf "\nTypes: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
          for (j = i + 2; j <= NF; j++) printf " %s", $j
          printf "\n"
          n = split(opts, o, " ")
          for (k = 1; k <= n; k++) if (o[k] ~ /^signed-by=/) { sub(/^signed-by=/, "", o[k]); printf "Signed-By: %s\n", o[k] }
        }' /etc/apt/sources.list
      fi
    }
  )
  [[ -n $stanzas ]] || { echo "error: no deb entries found to mirror as deb-src" >&2; exit 1; }
  printf '%s\n' "$stanzas" | "${sudo[@]}" tee "$srcList" >/dev/null
  aptUpdate
}

# Fetches and unpacks source package $1 into the current folder, preferring version $2 (the
# one whose binaries are installed, so both builds compile the same code). A mirror can list
# a version whose files it no longer holds: then the other listed versions are tried,
# newest first.
fetchSource() {
  local package=$1 preferred=${2:-} version
  ensureDebSrc "$package"
  if [[ -n $preferred ]] && apt-get "${aptOpts[@]}" source "$package=$preferred" >"$log" 2>&1; then
    return 0
  fi
  for version in $(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -ruV); do
    if apt-get "${aptOpts[@]}" source "$package=$version" >"$log" 2>&1; then
      [[ $version == "$preferred" ]] || echo "warning: $package $preferred unavailable, using $version" >&2
      return 0
    fi
  done
  echo "error: no version of source package $package could be fetched:" >&2
  tail -n 20 "$log" >&2
  exit 1
}
