#!/usr/bin/env bash
# The set-up's source-package entry (scripts/apt-source-entry.sh), derived from copies of
# package-source folders in a temporary folder; the machine's own apt configuration is
# never touched. Each case is a folder of sources and what the derivation must do with it:
# write an entry for the mirror its binary packages come from, or leave a folder that has
# an entry alone. Every written entry is derived again (nothing more may happen) and, when
# apt is installed, read back by apt itself as a source index of that mirror.
set -uo pipefail

here="$(cd "$(dirname "$0")/../.." && pwd)"
derive="$here/scripts/apt-source-entry.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL [$case]: $*"
  failures=$((failures + 1))
}

# put FILE TEXT: a file of the case's sources folder.
put() {
  mkdir -p "$(dirname "$root/$1")"
  printf '%s\n' "$2" >"$root/$1"
}

# The cases. Each sets up $root and names what it expects: "write" with the entry's
# lines, "none" (an entry exists) or "refuse" (no binary entry for the release).
DEB822_MAIN='Types: deb
# the main archive and its updates
URIs: file:/srv/mirror/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: file:/srv/mirror/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'

case_deb822_without_sources() {
  put sources.list.d/debian.sources "$DEB822_MAIN"
  # Files apt does not read, and a disabled stanza: none of them counts as an entry.
  put sources.list.d/old.sources.disabled 'Types: deb-src
URIs: file:/elsewhere
Suites: bookworm
Components: main'
  put sources.list.d/off.sources 'Enabled: no
Types: deb-src
URIs: file:/elsewhere
Suites: bookworm
Components: main'
  expect=write
  want='Types: deb-src
URIs: file:/srv/mirror/debian
Suites: bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
}

case_one_line_without_sources() {
  put sources.list '# deb-src http://commented.invalid/debian bookworm main
deb [ arch=amd64 signed-by=/etc/apt/keyrings/mirror.gpg ] http://apt-cache.invalid:3142/debian bookworm main non-free-firmware
deb http://apt-cache.invalid:3142/debian-security bookworm-security main'
  # A source of another release is not where the release's packages come from.
  put sources.list.d/other.list 'deb file:/opt/other stable main'
  expect=write
  want='Types: deb-src
URIs: http://apt-cache.invalid:3142/debian
Suites: bookworm
Components: main non-free-firmware
Signed-By: /etc/apt/keyrings/mirror.gpg'
}

case_first_usable_binary_entry() {
  # A disc comes first, then a mirror that carries the release among others.
  put sources.list 'deb cdrom:[Debian GNU/Linux 12.0.0 _Bookworm_ - Official amd64 DVD]/ bookworm contrib main'
  put sources.list.d/mirror.sources 'Types: deb
URIs: mirror+file:/etc/apt/mirrors.txt
Suites: bookworm-backports bookworm
Components: main
Trusted: yes'
  expect=write
  want='Types: deb-src
URIs: mirror+file:/etc/apt/mirrors.txt
Suites: bookworm
Components: main
Trusted: yes'
}

case_one_line_with_sources() {
  put sources.list 'deb file:/srv/mirror/debian bookworm main
deb-src file:/srv/mirror/debian bookworm main'
  expect=none
}

case_deb822_with_sources() {
  put sources.list.d/debian.sources 'Types: deb deb-src
URIs: file:/srv/mirror/debian
Suites: bookworm
Components: main'
  expect=none
}

case_sources_only_for_another_release() {
  put sources.list.d/debian.sources "$DEB822_MAIN"
  put sources.list 'deb-src file:/srv/mirror/debian trixie main'
  expect=write
  want='Types: deb-src
URIs: file:/srv/mirror/debian
Suites: bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
}

case_no_binary_entry_for_the_release() {
  put sources.list 'deb file:/srv/mirror/debian trixie main'
  expect=refuse
}

case_nothing_configured() {
  mkdir -p "$root"
  expect=refuse
}

entry_file() { echo "$root/sources.list.d/norvex-src.sources"; }

# apt's own reading of a sources folder: the URIs of its source indices.
apt_source_uris() {
  apt-get -o Dir::Etc="$root" -o Dir::Etc::sourcelist=sources.list -o Dir::Etc::sourceparts=sources.list.d \
    -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" indextargets --no-release-info \
    'Identifier: Sources' --format '$(REPO_URI) $(RELEASE)' 2>&1
}

for case in $(declare -F | awk '{print $3}' | grep '^case_' | sed 's/^case_//'); do
  root="$work/$case"
  expect=""
  want=""
  mkdir -p "$root"
  "case_$case"
  before="$(cd "$root" && find . -type f -exec md5sum {} + | sort)"
  printed="$("$derive" --root "$root" --codename bookworm 2>"$work/err")"
  status=$?
  case "$expect" in
    write)
      [ "$status" -eq 0 ] || fail "exit $status: $(cat "$work/err")"
      [ "$(grep -v '^#' <<<"$printed")" = "$want" ] || fail "printed entry differs:"$'\n'"$printed"
      [ "$(cd "$root" && find . -type f -exec md5sum {} + | sort)" = "$before" ] || fail "printing wrote files"
      "$derive" --root "$root" --codename bookworm --write >/dev/null 2>"$work/err" || fail "write failed: $(cat "$work/err")"
      [ -f "$(entry_file)" ] || { fail "no entry written"; continue; }
      [ "$(grep -v '^#' "$(entry_file)")" = "$want" ] || fail "written entry differs:"$'\n'"$(cat "$(entry_file)")"
      # Derived again: the folder has its entry now, nothing is printed or changed.
      written="$(md5sum <"$(entry_file)")"
      again="$("$derive" --root "$root" --codename bookworm --write 2>&1)"
      [ $? -eq 0 ] && [ -z "$again" ] || fail "second run did something: $again"
      [ "$(md5sum <"$(entry_file)")" = "$written" ] || fail "second run changed the entry"
      if command -v apt-get >/dev/null; then
        uri="$(awk '/^URIs:/ {print $2}' <<<"$want")"
        apt_source_uris | grep -q "^${uri%/}/ bookworm$" ||
          fail "apt does not read a source index of $uri bookworm: $(apt_source_uris)"
      fi
      ;;
    none | refuse)
      code=0
      [ "$expect" = refuse ] && code=1
      [ "$status" -eq "$code" ] || fail "exit $status, expected $code: $(cat "$work/err")"
      [ -z "$printed" ] || fail "printed an entry:"$'\n'"$printed"
      "$derive" --root "$root" --codename bookworm --write >/dev/null 2>&1
      [ $? -eq "$code" ] || fail "--write: exit code differs"
      [ ! -e "$(entry_file)" ] || fail "an entry was written"
      [ "$(cd "$root" && find . -type f -exec md5sum {} + | sort)" = "$before" ] || fail "files changed"
      ;;
  esac
  echo "case $case: done"
done

# "Enabled:" in every form apt reads as a boolean. A stanza whose value turns it off must
# neither be the mirror nor count as a source entry; any other value leaves it on. When
# apt is installed, every row is also checked against apt's own reading (one folder with
# a stanza per row, read once).
enabled_rows=(
  "No off" "FALSE off" "without off" "off off" "Disable off" "0 off" "00 off" "0x0 off" "-0 off" " no  off"
  "yes on" "True on" "with on" "on on" "enable on" "1 on" "2 on" "010 on" "0x on" "0.0 on" "disabled on" " on"
)
for row in "${enabled_rows[@]}"; do
  value="${row% *}"
  state="${row##* }"
  case="enabled [$value]"
  root="$work/enabled"
  rm -rf "$root"
  put sources.list.d/a.sources "Enabled: $value
Types: deb deb-src
URIs: file:/srv/switched
Suites: bookworm
Components: main

Types: deb
URIs: file:/srv/always
Suites: bookworm
Components: main"
  printed="$("$derive" --root "$root" --codename bookworm 2>"$work/err")"
  status=$?
  [ "$status" -eq 0 ] || fail "exit $status: $(cat "$work/err")"
  if [ "$state" = off ]; then
    # Not a source entry, and not the mirror: the entry comes from the other stanza.
    [ "$(awk '/^URIs:/ {print $2}' <<<"$printed")" = "file:/srv/always" ] || fail "not read as off:"$'\n'"$printed"
  else
    # Its source entry exists: nothing to derive.
    [ -z "$printed" ] || fail "not read as on:"$'\n'"$printed"
  fi
done
if command -v apt-get >/dev/null; then
  root="$work/enabled-apt"
  stanzas=""
  for i in "${!enabled_rows[@]}"; do
    stanzas+="Enabled: ${enabled_rows[$i]% *}
Types: deb-src
URIs: file:/srv/row$i
Suites: bookworm
Components: main

"
  done
  put sources.list.d/rows.sources "$stanzas"
  read_by_apt="$(apt_source_uris)"
  for i in "${!enabled_rows[@]}"; do
    case="enabled [${enabled_rows[$i]% *}]"
    apt_state=off
    grep -q "^file:/srv/row$i/ bookworm$" <<<"$read_by_apt" && apt_state=on
    [ "$apt_state" = "${enabled_rows[$i]##* }" ] || fail "apt reads it as $apt_state"
  done
fi
echo "case enabled values: done"

# Nothing in the script names a package host.
if grep -nE '(https?|ftp)://' "$here/scripts/apt-source-entry.sh" "$here/scripts/setup-deps.sh"; then
  case=hosts
  fail "a set-up script names a package host"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all cases passed"
