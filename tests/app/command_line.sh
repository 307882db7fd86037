#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program's command line as a user meets it: --help and --version, a bad switch (one line,
# exit 2), and runs that are not the player's own games leaving result.txt alone.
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
echo "ok"
