#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# --help is printed from the program's own tables (switches, keys, settings, files); the manual
# page must name every one of them, the README every key and file, docs/playing.md every switch
# and setting.
#   check_manual.sh GAME MANUAL_PAGE README PLAYING_MD
set -euo pipefail
game=$1 manual=$2 readme=$3 playing=$4
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

help=$("$game" --help)
# The page as it reads: roff's escaped minus and quotes as plain text.
page=$(sed -e 's/\\-/-/g' -e 's/\\(dq/"/g' -e 's/\\f[BIR]//g' "$manual")

# The lines of one section of --help: from its heading to the next blank line.
section() { awk -v head="$1" 'index($0, head) == 1 { on = 1; next } on && /^$/ { exit } on' <<<"$help"; }

mapfile -t switches < <(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u)
[[ ${#switches[@]} -ge 20 ]] || fail "only ${#switches[@]} switches found in --help"
for s in "${switches[@]}"; do
  grep -qF -- "$s" <<<"$page" || fail "the manual page does not name $s"
done
# The player's switches (before the developer's) in the docs too.
while read -r s; do
  grep -qF -- "$s" "$playing" || fail "docs/playing.md does not name $s"
done < <(awk '/^Developer switches/ { exit } 1' <<<"$help" | grep -oE -- '--[a-z][a-z-]+' | sort -u)

# Each key row's text, as a whole line of the page and within the README's table.
mapfile -t keys < <(section "Keys:" | cut -c16-)
[[ ${#keys[@]} -ge 8 ]] || fail "only ${#keys[@]} key rows found in --help"
for k in "${keys[@]}"; do
  grep -qxF -- "$k" <<<"$page" || fail "the manual page's keys lack: $k"
  grep -qF -- "$k" "$readme" || fail "the README's keys lack: $k"
done

mapfile -t settings < <(section "Settings" | awk '{ print $1 }')
[[ ${#settings[@]} -ge 12 ]] || fail "only ${#settings[@]} settings found in --help"
for s in "${settings[@]}"; do
  grep -qw -- "$s" <<<"$page" || fail "the manual page does not name the setting $s"
  grep -qw -- "$s" "$playing" || fail "docs/playing.md does not name the setting $s"
done

mapfile -t files < <(section "Files:" | awk '{ print $1 }')
[[ ${#files[@]} -ge 6 ]] || fail "only ${#files[@]} files found in --help"
for f in "${files[@]}"; do
  grep -qF -- "$f" <<<"$page" || fail "the manual page does not name the file $f"
  grep -qF -- "$f" "$readme" || fail "the README does not name the file $f"
done

[[ $status == 0 ]] && echo "help, manual page, README and docs agree: ${#switches[@]} switches," \
  "${#keys[@]} key rows, ${#settings[@]} settings, ${#files[@]} files"
exit $status
