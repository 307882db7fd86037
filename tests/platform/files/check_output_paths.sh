#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# --record and --trace against hostile places, all made here: a path that cannot be written ends
# the run at once with one line and exit 2, and whatever stood there is left as it was; "-" is
# standard output; a symbolic link's target is what gets replaced.
set -euo pipefail
game=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

mkfifo fifo
mkdir folder
printf 'old' >readonly && chmod 444 readonly
printf 'kept' >target && ln -s target link

for switch in --record --trace; do
  for path in fifo folder readonly missing/out -; do
    [[ $path == - ]] && continue
    status=0
    timeout 20 "$game" --headless --frames 30 "$switch" "$path" >out.txt 2>err.txt || status=$?
    lines=$(wc -l <err.txt)
    if [[ $status -ne 2 || $lines -ne 1 || -s out.txt ]]; then
      fail "$switch $path: exit $status, stderr: $(cat err.txt)"
    else
      echo "ok   $switch $path: $(cat err.txt)"
    fi
  done
done
[[ -p fifo && -d folder && $(cat readonly) == old && $(stat -c %a readonly) == 444 ]] ||
  fail "a refused path was changed"
[[ -z $(ls -A folder) && ! -e missing ]] || fail "something was made"

# Both to standard output cannot be told apart.
status=0
"$game" --headless --frames 30 --record - --trace - >/dev/null 2>err.txt || status=$?
[[ $status -eq 2 ]] || fail "--record - --trace -: exit $status"

status=0
"$game" --headless --bot --games 1 --record - >/dev/null 2>err.txt || status=$?
[[ $status -eq 2 ]] || fail "--bot --record -: exit $status"

# A recording to standard output plays back; the summary line goes to standard error.
"$game" --headless --frames 300 --record - >piped.rec 2>summary.txt
"$game" --headless --replay piped.rec >replayed.txt
cmp -s summary.txt replayed.txt || fail "the piped recording replays otherwise"
"$game" --headless --frames 30 --trace - 2>/dev/null | grep -q '^PresentFrame' ||
  fail "no trace on standard output"

# Through a link: the link stays, the file it names gets the recording.
"$game" --headless --frames 30 --record link >/dev/null
[[ -L link ]] || fail "the link was replaced"
"$game" --headless --replay target >/dev/null || fail "the link's target holds no recording"

[[ $failures -eq 0 ]]
