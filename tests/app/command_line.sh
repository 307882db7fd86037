#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program's command line as a user meets it: --help and --version, a bad switch (one line,
# exit 2), runs that are not the player's own games leaving result.txt and the settings alone,
# and signals ending every kind of run with its files whole.
#   command_line.sh GAME VERSION REPLAYS_DIR
set -euo pipefail
game=$1 version=$2 replays=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$game" --help >help.txt 2>err.txt || fail "--help ended with $?"
[[ ! -s err.txt ]] || fail "--help wrote to standard error"
for word in --help --version --user-dir --headless --frames --keys --bot --games --soak-report \
            --record --replay --trace result.txt FROSTMERE_DATA_DIR "Exit status" 255 Esc; do
  grep -q -- "$word" help.txt || fail "--help does not mention $word"
done
[[ $("$game" --version) == "frostmere $version" ]] || fail "--version: $("$game" --version)"

status=0
"$game" --no-such-switch >out.txt 2>err.txt || status=$?
[[ $status -eq 2 ]] || fail "a bad switch ended with $status"
[[ $(wc -l <err.txt) -eq 1 ]] || fail "a bad switch said $(wc -l <err.txt) lines"
grep -q -- '--no-such-switch.*--help' err.txt || fail "a bad switch said: $(cat err.txt)"
[[ ! -s out.txt ]] || fail "a bad switch wrote to standard output"

# Command lines as a careless user or an attacker types them: the status each must end with and
# what its one line on standard error must say.
row() {  # STATUS PATTERN ARG...
  local want=$1 pattern=$2 status=0
  shift 2
  timeout 60 "$game" "$@" >row_out.txt 2>row_err.txt </dev/null || status=$?
  local shown="${*@Q}"
  [[ $status -eq $want ]] || fail "$shown ended with $status, not $want: $(head -3 row_err.txt)"
  [[ $(wc -l <row_err.txt) -eq 1 ]] || fail "$shown said $(wc -l <row_err.txt) lines: $(cat row_err.txt)"
  grep -q -- "$pattern" row_err.txt || fail "$shown said: $(cat row_err.txt)"
}
row 2 'unknown switch -\. (in -v\.rec)' --headless -v.rec
row 2 'unknown switch -x (in -hx)' -hx
row 2 'unknown switch --help=x' --help=x
row 2 'an empty file name' ""
row 2 '--replay reads a file, not standard input' --user-dir -
row 2 '--keys reads a file, not standard input' --headless --keys -
row 3 "cannot read no?such.rec" --headless --replay $'no\nsuch.rec'
row 2 "cannot read bad?name.keys" --headless --keys $'bad\rname.keys'

# A recording that cannot be written at the end is the command line's fault (2), not a damaged
# recording (3): its folder goes away while the run is on.
# Until the run's trace is begun (its .part file is there) the game may not yet catch signals: on
# a busy machine a signal sent at a fixed time can come before.
started() {  # TRACE PID: waits up to 60 s for the run to be under way
  for _ in $(seq 600); do
    compgen -G "$1.part-*" >/dev/null && return
    kill -0 "$2" 2>/dev/null || return
    sleep 0.1
  done
}
mkdir gone
"$game" --headless --record gone/run.rec --trace row.trace >/dev/null 2>row_err.txt &
pid=$!
started row.trace "$pid"
rm -rf gone
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[[ $status -eq 2 ]] || fail "an unwritable --record ended with $status: $(cat row_err.txt)"

# With no sound card ALSA would print eight lines of its own; the game stays quiet.
"$game" --headless --frames 1 --record one.rec >/dev/null
env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa timeout 30 "$game" --replay one.rec \
  >/dev/null 2>row_err.txt || fail "the replay with ALSA ended with $?"
! grep -q 'ALSA' row_err.txt || fail "the sound library spoke: $(head -3 row_err.txt)"

# Only the player's own game in the window saves settings: a headless run, the bot, and the
# recording played back headless or in a window all press C and F11 and leave the file alone.
export XDG_CONFIG_HOME="$work/config"
mkdir -p config/frostmere
printf '[display]\nfullscreen = false\n' >config/frostmere/settings.ini
cp config/frostmere/settings.ini settings.before
printf 'Z 2 2\nC 30 30\nF11 40 40\nM 50 50\n' >comforts.keys
"$game" --headless --frames 90 --keys comforts.keys --record comforts.rec >/dev/null ||
  fail "the headless run ended with $?"
"$game" --headless --replay comforts.rec >/dev/null || fail "the headless replay ended with $?"
env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 30 "$game" comforts.rec \
  >/dev/null || fail "the window replay ended with $?"
"$game" --headless --bot --games 1 >/dev/null || fail "the bot ended with $?"
cmp -s settings.before config/frostmere/settings.ini ||
  fail "a run that was not the player's saved settings: $(cat config/frostmere/settings.ini)"
unset XDG_CONFIG_HOME

# A recording of a 12,900-point game and the bot's games: result.txt keeps its 100.
printf '100' >result.txt
"$game" --headless --replay "$replays/bot_game.rec" >/dev/null ||
  fail "the replay ended with $?"
[[ $(cat result.txt) == 100 ]] || fail "a replay wrote result.txt: $(cat result.txt)"
"$game" --headless --bot --games 1 >bot.txt || fail "the bot ended with $?"
grep -q '^game 1' bot.txt || { cat bot.txt >&2; fail "the bot played no game"; }
[[ $(cat result.txt) == 100 ]] || fail "the bot wrote result.txt: $(cat result.txt)"
ls result.txt.* 2>/dev/null && fail "a temporary file was left"

# --user-dir, as the desktop entry starts the game: the player's folder, private, made when
# missing; a file named on the command line still means the shell's folder.
mkdir home
HOME="$work/home" XDG_DATA_HOME="" "$game" --user-dir --headless --frames 3 --trace trace.txt ||
  fail "--user-dir ended with $?"
[[ $(stat -c %a home/.local/share/frostmere) == 700 ]] || fail "the player's folder is not 0700"
[[ -s trace.txt ]] || fail "--trace trace.txt did not land in the folder it was named in"

# SIGTERM, SIGINT and SIGHUP end every kind of run as closing the window does: the trace and the
# recording are whole under their own names, nothing is left as a .part file, and the status says
# which signal it was.
ended_by() {  # SIGNAL NAME ARG...: runs the game until the signal, checks what it leaves
  local signal=$1 name=$2 status=0
  shift 2
  rm -f run.*
  "$@" --trace run.trace >/dev/null 2>run.err &
  local pid=$!
  started run.trace "$pid"
  sleep 0.2
  kill "-$signal" "$pid"
  wait "$pid" || status=$?
  local want=$((128 + $(kill -l "$signal")))
  [[ $status -eq $want ]] || fail "$name, SIG$signal: ended with $status, not $want: $(head -3 run.err)"
  ls ./*.part-* 2>/dev/null && fail "$name, SIG$signal: a .part file was left"
  [[ -s run.trace ]] || fail "$name, SIG$signal: no trace"
  grep -q '^KitEnd' run.trace || fail "$name, SIG$signal: the trace was not finished"
}
for signal in TERM INT HUP; do
  ended_by "$signal" "a headless run" "$game" --headless --record run.rec
  "$game" --headless --replay run.rec >/dev/null || fail "SIG$signal: its recording ended with $?"
done
ended_by TERM "the bot" "$game" --headless --bot --games 1000
ended_by HUP "the window game" env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$game" --record run.rec
"$game" --headless --replay run.rec >/dev/null || fail "the window game's recording ended with $?"
echo "ok"
