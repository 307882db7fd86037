#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Today's daily hunt, played headless and sent with U to a real board started here on 127.0.0.1:
# the board lists it under the player's name with the game's own score; with the board down the
# hunt waits in the outbox and goes out at the next start; a hunt of a day long closed is
# refused and set aside.
#   check_real_board.sh GAME BOARD
set -euo pipefail
game=$1 board_program=$2
work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
outbox="$work/data/frostmere/outbox"
fail() { echo "FAIL: $*" >&2; exit 1; }

start_board() {  # sets $url
  XDG_DATA_HOME="$work/board" "$board_program" --listen 127.0.0.1:0 --workers 1 >board.out 2>&1 &
  pid=$!
  for _ in $(seq 200); do grep -q 'listening on' board.out 2>/dev/null && break; sleep 0.05; done
  url="http://$(grep -o '127\.0\.0\.1:[0-9]*' board.out | head -1)"
  [[ $url != http:// ]] || fail "the board did not start: $(cat board.out)"
}
stop_board() { kill "$pid"; wait "$pid" 2>/dev/null || true; pid=; }
# What a start with a board sends from the outbox, it sends within the 2 s given at exit.
flush() { "$game" --headless --frames 3 --board "$url" --name "Ann Fox" 2>/dev/null; }
# A busy machine (a sanitizer build's verifier takes seconds) may need a few starts: each sends
# what is waiting, and a hunt the board already holds is answered as the first time.
flush_until_sent() {
  for _ in 1 2 3 4 5 6; do
    (( $(waiting) == 0 )) && return
    flush
  done
}
waiting() { find "$outbox" -maxdepth 1 -name '*.rec' 2>/dev/null | wc -l; }

hunt() {  # KEYS DATE: the summary line of a daily hunt sent with U
  printf '%s\nU 7260 7262\n' "$1" >hunt.keys
  "$game" --headless --daily "$2" --keys hunt.keys --frames 7400 --record game.rec \
    --board "$url" --name "Ann Fox" 2>/dev/null
}

start_board
line=$(hunt 'D 5 300' today)
echo "game: $line"
read -r _ score _ <<<"$line"
flush_until_sent  # a busy machine: the check may outlast the 2 s at exit
(( $(waiting) == 0 )) || fail "the hunt stayed in the outbox: $(ls "$outbox")"
listed=$(curl -fsS "$url/api/board")
echo "board: $listed"
[[ $listed == *'"name":"Ann Fox"'* && $listed == *"\"score\":$score"* ]] ||
  fail "the board does not list the hunt with its score $score"

# The board down: the hunt waits, and the next start with the board sends it.
stop_board
hunt 'A 5 300' today >/dev/null
(( $(waiting) == 1 )) || fail "the unsent hunt is not in the outbox"
start_board
flush
flush_until_sent
(( $(waiting) == 0 )) || fail "the waiting hunt was not sent at the next start"
[[ $(curl -fsS "$url/api/board" | grep -o '"name":"Ann Fox"' | wc -l) -eq 2 ]] ||
  fail "the board does not hold both hunts: $(curl -fsS "$url/api/board")"

# A day long closed: refused, set aside, never sent again.
hunt 'D 5 300' 2020-01-01 >/dev/null
flush_until_sent
[[ $(ls "$outbox"/refused/*.rec | wc -l) -eq 1 ]] || fail "the refused hunt was not set aside"
(( $(waiting) == 0 )) || fail "the refused hunt is still to be sent"
echo ok
