#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Daily hunts sent to a board from the headless game, against a stand-in board on 127.0.0.1:
# U sends the kept hunt, which plays back on its own to the game's end; a board that is down
# leaves it in the outbox until the next start; a refused one is set aside for good; and with no
# board the game never makes a socket at all.
#   check_board_sending.sh GAME STUB_BOARD NO_SOCKET VERIFY
set -euo pipefail
game=$1 stub=$2 no_socket=$3 verify=$4
work=$(mktemp -d)
boards=()
cleanup() {
  for fd in "${boards[@]}"; do eval "exec $fd>&-"; done
  wait
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
outbox="$work/data/frostmere/outbox"
fail() { echo "FAIL: $*" >&2; exit 1; }

# A daily hunt from the command line: walk a little, U on the result screen.
printf 'D 5 300\nS 301 700\nU 7260 7262\n' >hunt.keys
hunt() {  # extra switches; prints the summary line
  "$game" --headless --daily 2026-12-16 --keys hunt.keys --frames 7400 --record game.rec "$@"
}

# A stand-in board in MODE, serving until this script closes its input; sets $url and $sent.
board() {
  local mode=$1 fd
  sent="$work/$mode.$RANDOM"
  mkdir -p "$sent"
  exec {fd}> >(exec "$stub" "$mode" "$sent/port" "$sent")
  boards+=("$fd")
  for _ in $(seq 100); do [[ -s $sent/port ]] && break; sleep 0.05; done
  url="http://127.0.0.1:$(cat "$sent/port")"
}
requests() { sleep 0.3; find "$1" -name '*.head' | wc -l; }

# No board: U does nothing, and no socket is ever made (the guard kills a program that tries).
line=$("$no_socket" "$game" --headless --daily 2026-12-16 --keys hunt.keys --frames 7400 \
       --record game.rec) || fail "with no board the game made a socket or failed ($?)"
[[ ! -e $outbox ]] || fail "with no board an outbox was made"
status=0
"$no_socket" "$game" --headless --daily 2026-12-16 --keys hunt.keys --frames 7400 \
  --board http://127.0.0.1:9 >/dev/null 2>&1 || status=$?
[[ $status -eq 159 ]] || fail "the guard let a send through (status $status)"
rm -rf "$outbox"  # the hunt it kept before it was stopped

# A board that takes it: the hunt arrives under the name and plays back to the game's end.
board accept
line=$(hunt --board "$url" --name "Ann Fox")
echo "game: $line"
[[ $(requests "$sent") -eq 1 ]] || fail "the board got $(requests "$sent") hunts"
grep -q '^POST /api/hunts?name=Ann%20Fox HTTP' "$sent/1.head" || fail "$(cat "$sent/1.head")"
grep -qi '^Content-Type: application/x-frostmere-replay' "$sent/1.head" || fail "no content type"
kept=$("$game" --headless --replay "$sent/1.rec") || fail "the sent hunt did not play back ($?)"
echo "sent: $kept"
[[ ${kept% frames *} == "${line% frames *}" && ${kept##* } == "${line##* }" ]] ||
  fail "the sent hunt ended otherwise than the game"
verdict=$("$verify" <"$sent/1.rec") || true
[[ $verdict == *'"ok":true'* ]] || fail "a board's verifier refused the kept hunt: $verdict"
[[ -z $(ls -A "$outbox") ]] || fail "an accepted hunt stayed in the outbox"

# A board that is down: the hunt waits, and the next start with a board sends it.
board accept
down=$url
hunt --board "http://127.0.0.1:9" >/dev/null 2>&1
[[ $(ls "$outbox"/*.rec | wc -l) -eq 1 ]] || fail "the unsent hunt is not in the outbox"
"$game" --headless --frames 3 --board "$down" 2>/dev/null
[[ $(requests "$sent") -eq 1 ]] || fail "the waiting hunt was not sent at the next start"
[[ -z $(ls "$outbox"/*.rec 2>/dev/null) ]] || fail "a sent hunt stayed in the outbox"

# A board that refuses it: set aside, and not sent again.
board refuse
hunt --board "$url" >/dev/null 2>&1
[[ $(ls "$outbox"/refused/*.rec | wc -l) -eq 1 ]] || fail "the refused hunt was not set aside"
[[ -z $(ls "$outbox"/*.rec 2>/dev/null) ]] || fail "the refused hunt is still to be sent"
board accept
"$game" --headless --frames 3 --board "$url" 2>/dev/null
[[ $(requests "$sent") -eq 0 ]] || fail "a refused hunt was sent again"
echo ok
