#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real SDL game under Xvfb, driven by xdotool and judged from screenshots.
#   run_game.sh MODE GAME BAD_SCENE_PROGRAM STAGING, MODE one of those below:
# play: the title shows, Z starts a game whose play field appears, held Esc ends it with 0.
# bad-scene: an impossible scene ends in the error box (on stderr here) and the exit code -1.
# display-lost: the X server ends under the game, which exits with 5 instead of hanging.
# fullscreen, fullscreen-wm: F11 twice, without a window manager and with one (evilwm): the title
# picture is as it was, the window 800 x 600, and that is the size the settings keep.
# keys: a tap of a few milliseconds (xdotool key) is never lost; Esc tapped in a game pauses and
# resumes, held it quits, tapped on the title it does nothing.
# The pictures are checked only when the asset generators have made them.
set -euo pipefail
mode=$1 game=$2 bad_scene=$3 staging=$4

tools=(Xvfb xdotool convert import compare)
[[ $mode == fullscreen-wm ]] && tools+=(evilwm)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

work=$(mktemp -d)
pid=
xvfb=
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- game's stderr:"
  cat "$work/err" 2>/dev/null || true
  exit 1
}

# The server picks a free display itself and names it once it is ready, so that tests running
# side by side never race for one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
[[ -s "$work/display" ]] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n1 "$work/display")"

export SDL_AUDIODRIVER=dummy FROSTMERE_NO_MESSAGE_BOX=1
# Only a sanitizer build reads these: system libraries' own leaks are not the game's.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# Mesa's software OpenGL leaks from JIT code it unloads before the leak report, where no
# suppression can name it; a sanitizer build therefore draws with SDL's software renderer alone.
if ldd "$game" | grep -q libasan; then
  export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
fi
# The best-score file lands in the working directory: keep it out of the source tree.
cd "$work"

start() {
  "$1" >"$work/out" 2>"$work/err" &
  pid=$!
  window=
  for _ in $(seq 300); do
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -n1) || true
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "no window after 30 s"
  # No window manager: the keyboard follows the pointer.
  xdotool mousemove --window "$window" 400 300
}

# Waits up to 30 s for the end; the exit code lands in $code.
finish() {
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "still running 30 s after it was told to end"
  code=0
  wait "$pid" || code=$?
  pid=
}

shoot() { import -window "$window" "$work/$1.png"; }
# Mean brightness (0..1) of a rectangle of a shot: brightness SHOT X Y W H
brightness() {
  convert "$work/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format "%[fx:mean]" info:
}
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
# Pixels that differ between two shots.
differ() { compare -metric AE -fuzz 5% "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
# The same in a rectangle of both: differ_in SHOT SHOT X Y W H
differ_in() {
  convert "$work/$1.png" -crop "$5x$6+$3+$4" +repage "$work/a.png"
  convert "$work/$2.png" -crop "$5x$6+$3+$4" +repage "$work/b.png"
  compare -metric AE -fuzz 5% "$work/a.png" "$work/b.png" null: 2>&1 || true
}
have() { [[ -f "$staging/$1" ]]; }
# Takes shots named NAME until the check passes, for up to 30 s (slow sanitizer builds too).
shoot_until() {
  local name=$1
  shift
  for _ in $(seq 60); do
    shoot "$name"
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended early"
    sleep 0.5
  done
  return 1
}
title_shown() { at_least "$(brightness title 0 0 800 600)" 0.05; }
game_shown() { at_least "$(differ title game)" 500; }

case "$mode" in
  play)
    start "$game"
    if have image/title.png; then
      shoot_until title title_shown || fail "the title picture stays black"
    else
      sleep 2
      shoot title
    fi
    [[ $(identify -format "%wx%h" "$work/title.png") == 800x600 ]] || fail "window is not 800x600"
    # Held until the game shows, however long start-up takes.
    xdotool keydown z
    shoot_until game game_shown || fail "Z did not start a game"
    xdotool keyup z
    # The HUD clock shows whatever pictures there are.
    at_least "$(brightness game 55 25 150 50)" 0.03 || fail "no HUD clock"
    if have image/gameback.png; then
      at_least "$(brightness game 30 70 500 500)" 0.3 || fail "no snowfield"
    fi
    xdotool keydown Escape
    finish
    xdotool keyup Escape
    [[ "$code" == 0 ]] || fail "held Esc ended the game with $code, not 0"
    ;;
  bad-scene)
    start "$bad_scene"
    sleep 1
    xdotool key b
    finish
    [[ "$code" == 255 ]] || fail "an impossible scene ended with $code, not -1"
    grep -q "unknown: エラーが起こりました。終了します" "$work/err" || fail "no error box text"
    ;;
  display-lost)
    # The X server goes away under a running game: it ends, saying why, and does not hang.
    start "$game"
    sleep 1
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    xvfb=
    finish
    [[ "$code" == 5 ]] || fail "a lost display ended the game with $code, not 5"
    grep -q "the display went away" "$work/err" || fail "no word of the lost display"
    ;;
  fullscreen | fullscreen-wm)
    if [[ $mode == fullscreen-wm ]]; then
      evilwm -fn fixed >"$work/wm.log" 2>&1 &
      wm=$!
      sleep 0.5
    fi
    start "$game"
    have image/title.png || { echo "SKIP: no pictures to compare"; exit 77; }
    shoot_until title title_shown || fail "the title picture stays black"
    for _ in 1 2; do
      xdotool key --window "$window" F11
      sleep 1.5
    done
    # Until the picture settles: a window manager may take a moment to give the size back.
    same_title() { [[ $(differ title again) -lt 200 ]]; }
    shoot_until again same_title || fail "after F11 twice the title differs in $(differ title again) pixels"
    [[ $(identify -format "%wx%h" "$work/again.png") == 800x600 ]] ||
      fail "the window is $(identify -format "%wx%h" "$work/again.png") after F11 twice"
    xdotool keydown Escape
    finish
    xdotool keyup Escape
    [[ "$code" == 0 ]] || fail "held Esc ended the game with $code"
    settings=${XDG_CONFIG_HOME:-$HOME/.config}/frostmere/settings.ini
    if [[ -f "$settings" ]]; then
      grep -qx "window_width = 800" "$settings" && grep -qx "window_height = 600" "$settings" ||
        fail "the settings keep another size: $(grep window_ "$settings" | tr '\n' ' ')"
      grep -qx "fullscreen = false" "$settings" || fail "the settings keep fullscreen"
    fi
    if [[ -n "${wm:-}" ]]; then
      kill -0 "$wm" 2>/dev/null || fail "the window manager did not run: $(cat "$work/wm.log")"
      kill "$wm"
    fi
    ;;
  keys)
    start "$game"
    have image/title.png || { echo "SKIP: no pictures to compare"; exit 77; }
    shoot_until title title_shown || fail "the title picture stays black"
    # H opens how-to-play and Z goes back, each a tap far shorter than a frame.
    for i in 1 2 3 4 5; do
      xdotool key --delay 0 h
      rules_shown() { at_least "$(differ title rules)" 20000; }
      shoot_until rules rules_shown || fail "tap $i of H was lost"
      xdotool key --delay 0 z
      back_shown() { [[ $(differ title back) -lt 2000 ]]; }
      shoot_until back back_shown || fail "tap $i of Z was lost"
    done
    # Esc tapped on the title: nothing.
    xdotool key Escape
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "a tap of Esc on the title ended the game"
    xdotool key z
    game_started() { at_least "$(differ title game)" 500; }
    shoot_until game game_started || fail "Z did not start a game"
    # Esc tapped in a game: the pause darkens the picture; tapped again: the game goes on.
    xdotool key Escape
    paused() { ! at_least "$(brightness paused 30 70 500 500)" 0.5; }
    shoot_until paused paused || fail "a tap of Esc did not pause the game"
    xdotool key Escape
    playing() { at_least "$(brightness playing 30 70 500 500)" 0.6; }
    shoot_until playing playing || fail "a second tap of Esc did not resume"
    # Held: the ring shows, and the game ends in about 0.6 s.
    xdotool keydown Escape
    sleep 0.3
    shoot ring
    finish
    xdotool keyup Escape
    [[ "$code" == 0 ]] || fail "held Esc ended the game with $code"
    # The ring's corner, over the frame's bottom edge, which stays the same while a game runs.
    at_least "$(differ_in playing ring 0 574 320 22)" 200 || fail "no ring while Esc was held"
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
echo "PASS: $mode"
