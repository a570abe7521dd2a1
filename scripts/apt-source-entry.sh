#!/usr/bin/env bash
# The source-package entry the set-up needs (apt-get source), derived from the machine's
# own package sources: the mirror, components and key of the enabled binary entry that
# carries the system's release. Nothing is derived when an enabled source entry for that
# release exists already, so running it again changes nothing.
#
#   apt-source-entry.sh [--root DIR] [--codename NAME] [--write]
#
#   --root DIR       the apt configuration folder (default /etc/apt): DIR/sources.list and
#                    DIR/sources.list.d/*.list (one-line form), DIR/sources.list.d/*.sources
#                    (deb822 form); other files are ignored, as apt ignores them
#   --codename NAME  the release (default VERSION_CODENAME of /etc/os-release)
#   --write          write the entry to DIR/sources.list.d/norvex-src.sources instead of
#                    printing it
#
# Prints the entry (deb822 form) or, with --write, one line naming what it wrote; prints
# nothing when a source entry exists. Exit code 0 then, 1 when no enabled binary entry
# carries the release (nothing is written), 2 on bad arguments.
set -euo pipefail

root=/etc/apt
codename=""
write=0
while [ $# -gt 0 ]; do
  case "$1" in
    --root) [ $# -ge 2 ] || exit 2; root="$2"; shift 2 ;;
    --codename) [ $# -ge 2 ] || exit 2; codename="$2"; shift 2 ;;
    --write) write=1; shift ;;
    *) echo "usage: $0 [--root DIR] [--codename NAME] [--write]" >&2; exit 2 ;;
  esac
done
if [ -z "$codename" ]; then
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
fi
if [ -z "$codename" ]; then
  echo "apt-source-entry: the release has no code name; give --codename" >&2
  exit 2
fi

files=()
[ -f "$root/sources.list" ] && files+=("$root/sources.list")
for f in "$root"/sources.list.d/*.list "$root"/sources.list.d/*.sources; do
  [ -f "$f" ] && files+=("$f")
done

# One record per enabled entry, fields separated by the unit separator (0x1F): kind, "uris", "suites",
# "components" (blank-separated lists) and the options kept for the new entry as deb822
# lines with "\n" between them.
entries() {
  [ ${#files[@]} -gt 0 ] || return 0
  awk '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
    function out(kind, uris, suites, comps, opts) {
      gsub(/\n/, " ", uris); gsub(/\n/, " ", suites); gsub(/\n/, " ", comps)
      printf "%s\037%s\037%s\037%s\037%s\n", kind, trim(uris), trim(suites), trim(comps), opts
    }
    # "Enabled:" read as apt reads a boolean: no, false, without, off or disable in any
    # letter case, or a whole number that C reads as 0 (0, 00, 0x0, -0), turn the stanza
    # off; any other value, and none, leave it on.
    function disabled(v) {
      v = tolower(trim(v))
      return v == "no" || v == "false" || v == "without" || v == "off" || v == "disable" || v ~ /^[+-]?(0x0+|0+)$/
    }
    # deb822: one stanza ends at a blank line or at the end of its file.
    function flush(   n, t, i) {
      if (have && !disabled(f["enabled"])) {
        n = split(f["types"], t, /[ \t]+/)
        for (i = 1; i <= n; i++)
          if (t[i] != "")
            out(t[i], trim(f["uris"]), trim(f["suites"]), trim(f["components"]), keep)
      }
      delete f; have = 0; keep = ""; last = ""
    }
    FNR == 1 { if (deb822) flush(); deb822 = FILENAME ~ /\.sources$/ }
    deb822 {
      if ($0 ~ /^#/) next
      if ($0 ~ /^[ \t]*$/) { flush(); next }
      if ($0 ~ /^[ \t]/) {
        # A continuation line (a key written into the field, for instance).
        if (last != "") { f[last] = f[last] "\n" $0; if (kept[last]) keep = keep "\\n" $0 }
        next
      }
      i = index($0, ":")
      if (i == 0) next
      key = tolower(trim(substr($0, 1, i - 1)))
      f[key] = substr($0, i + 1); have = 1; last = key
      kept[key] = key == "signed-by" || key == "trusted"
      if (kept[key]) keep = keep (keep == "" ? "" : "\\n") $0
      next
    }
    {
      line = $0
      sub(/#.*/, "", line)
      n = split(line, w, /[ \t]+/)
      j = 1
      while (j <= n && w[j] == "") j++
      if (j > n) next
      kind = w[j++]
      opts = ""
      if (j <= n && substr(w[j], 1, 1) == "[") {
        # Options in brackets, possibly with blanks inside: "[ arch=amd64 signed-by=/k ]".
        o = ""
        while (j <= n) { o = o " " w[j]; if (w[j] ~ /\]$/) { j++; break } j++ }
        gsub(/[][]/, " ", o)
        m = split(o, p, /[ \t]+/)
        for (k = 1; k <= m; k++) {
          if (p[k] ~ /^signed-by=/) opts = opts (opts == "" ? "" : "\\n") "Signed-By: " substr(p[k], 11)
          else if (p[k] ~ /^trusted=/) opts = opts (opts == "" ? "" : "\\n") "Trusted: " substr(p[k], 9)
        }
      }
      uri = w[j++]
      # A disc names itself in brackets, blanks included: "cdrom:[Debian 12 ...]/".
      if (uri ~ /^cdrom:\[/) while (uri !~ /\]/ && j <= n) uri = uri " " w[j++]
      if (j > n) next
      suite = w[j]; comps = ""
      for (k = j + 1; k <= n; k++) if (w[k] != "") comps = comps (comps == "" ? "" : " ") w[k]
      out(kind, uri, suite, comps, opts)
    }
    END { if (deb822) flush() }
  ' "${files[@]}"
}

has_suite() {  # $1: blank-separated suites
  local s
  for s in $1; do [ "$s" = "$codename" ] && return 0; done
  return 1
}

source_entry_exists=0
mirror=""
while IFS=$'\x1f' read -r kind uris suites comps opts; do
  has_suite "$suites" || continue
  if [ "$kind" = "deb-src" ]; then
    source_entry_exists=1
  elif [ "$kind" = "deb" ] && [ -z "$mirror" ] && [ -n "$uris" ] && [[ "$uris" != cdrom:* ]]; then
    mirror="$uris"; components="$comps"; options="$opts"
  fi
done < <(entries)

[ "$source_entry_exists" -eq 1 ] && exit 0
if [ -z "$mirror" ]; then
  echo "apt-source-entry: no enabled binary package entry for $codename under $root" >&2
  exit 1
fi

entry="$(
  echo "# Source packages for the set-up (apt-get source), from the mirror of this machine's $codename packages."
  echo "Types: deb-src"
  echo "URIs: $mirror"
  echo "Suites: $codename"
  [ -n "$components" ] && echo "Components: $components"
  [ -n "$options" ] && printf '%b\n' "$options"
  true
)"
if [ "$write" -eq 1 ]; then
  mkdir -p "$root/sources.list.d"
  printf '%s\n' "$entry" >"$root/sources.list.d/norvex-src.sources"
  echo "wrote $root/sources.list.d/norvex-src.sources (deb-src $mirror $codename)"
else
  printf '%s\n' "$entry"
fi
