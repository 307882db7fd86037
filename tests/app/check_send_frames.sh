#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The frame loop never waits on the network. A window under Xvfb starts with a hunt in its
# outbox and a board that takes the connection, reads the hunt and never answers: the send
# holds only the sending's worker (libcurl gives up after 8 s), while the frames keep their time
# (FROSTMERE_FRAME_STATS).
#   check_send_frames.sh GAME STUB_BOARD
set -euo pipefail
game=$1 stub=$2
command -v Xvfb >/dev/null || { echo "SKIP: no Xvfb"; exit 77; }

work=$(mktemp -d)
board_fd= xvfb= pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  [[ -n $board_fd ]] && eval "exec $board_fd>&-"
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  cat "$work/err" >&2 2>/dev/null || true
  exit 1
}
cd "$work"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
outbox="$work/data/frostmere/outbox"

# A daily hunt waiting in the outbox, as one the board could not take last time.
printf 'D 5 300\nS 301 700\n' >hunt.keys
"$game" --headless --daily 2026-12-16 --keys hunt.keys --frames 7400 --record hunt.rec >/dev/null
mkdir -p "$outbox"
cp hunt.rec "$outbox/2026-12-16-waiting.rec"

mkdir sent
exec {board_fd}> >(exec "$stub" hang "$work/port" "$work/sent")
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.05; done
[[ -s $work/port ]] || fail "the stand-in board did not start"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")" SDL_AUDIODRIVER=dummy FROSTMERE_NO_MESSAGE_BOX=1

FROSTMERE_FRAME_STATS=1 "$game" --board "http://127.0.0.1:$(cat "$work/port")" >"$work/out" \
  2>"$work/err" &
pid=$!
# The hunt reaches the board, which holds it unanswered from then on.
for _ in $(seq 300); do [[ -s $work/sent/1.head ]] && break; sleep 0.05; done
[[ -s $work/sent/1.head ]] || fail "the hunt never reached the board"
grep -q '^POST /api/hunts?name=' "$work/sent/1.head" || fail "$(cat "$work/sent/1.head")"
sleep 5
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 143 ]] || fail "the game ended with $status"
[[ -e $outbox/2026-12-16-waiting.rec ]] || fail "the unanswered hunt left the outbox"

# "frame stats: 312 frames in 5.21 s: ... longest 25.0 ms, ..."
stats=$(grep '^frame stats: ' "$work/err" | head -n1 || true)
echo "$stats"
[[ -n $stats ]] || fail "no frame stats"
frames=$(sed -E 's/^frame stats: ([0-9]+) frames.*/\1/' <<<"$stats")
longest=$(sed -E 's/.*longest ([0-9.]+) ms.*/\1/' <<<"$stats")
# Five seconds of the board's silence, the window's start (about a second and a half) included,
# are over 200 frames; a loop that waited would have shown next to none, or one frame as long as
# the wait (libcurl's 3 s to connect, 8 s in all). A busy shared machine delays a frame by a few
# hundred milliseconds at worst, which is no wait on the network.
((frames >= 150)) || fail "only $frames frames while the board held the hunt"
awk -v l="$longest" 'BEGIN { exit !(l < 1000) }' || fail "a frame took $longest ms"
echo ok
