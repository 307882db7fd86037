#!/usr/bin/env bash
# The real SDL game under Xvfb, driven by xdotool and judged from screenshots.
#   run_game.sh play|bad-scene GAME BAD_SCENE_PROGRAM STAGING
# play: the title shows, Z starts a game whose play field appears, held Esc ends it with 0.
# bad-scene: an impossible scene ends in the error box (on stderr here) and the exit code -1.
# The pictures are checked only when the asset generators have made them.
set -euo pipefail
mode=$1 game=$2 bad_scene=$3 staging=$4

if [[ -z "${FROSTMERE_E2E_DISPLAY:-}" ]]; then
  for tool in xvfb-run xdotool convert import; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
  done
  export FROSTMERE_E2E_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" "$@"
fi

work=$(mktemp -d)
pid=
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- game's stderr:"
  cat "$work/err" 2>/dev/null || true
  exit 1
}

export SDL_AUDIODRIVER=dummy FROSTMERE_NO_MESSAGE_BOX=1
# The best-score file lands in the working directory: keep it out of the source tree.
cd "$work"

start() {
  "$1" >"$work/out" 2>"$work/err" &
  pid=$!
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -n1) || true
    [[ -n "$window" ]] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
  done
  [[ -n "$window" ]] || fail "no window after 10 s"
  # No window manager: the keyboard follows the pointer.
  xdotool mousemove --window "$window" 400 300
  sleep 1
}

# Waits up to 10 s for the end; the exit code lands in $code.
finish() {
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "still running 10 s after it was told to end"
  code=0
  wait "$pid" || code=$?
  pid=
}

# Mean brightness (0..1) of a rectangle of the window: shot X Y W H
brightness() {
  convert "$work/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace Gray -format "%[fx:mean]" info:
}
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }
shoot() { import -window "$window" "$work/$1.png"; }
have() { [[ -f "$staging/$1" ]]; }

case "$mode" in
  play)
    start "$game"
    shoot title
    [[ $(identify -format "%wx%h" "$work/title.png") == 800x600 ]] || fail "window is not 800x600"
    if have image/title.png; then
      at_least "$(brightness title 0 0 800 600)" 0.05 || fail "the title picture is black"
    fi
    xdotool keydown z; sleep 0.3; xdotool keyup z
    sleep 1.5
    shoot game
    # The clock of the HUD shows whatever pictures there are.
    at_least "$(brightness game 55 25 150 50)" 0.03 || fail "no HUD clock after Z"
    if have image/gameback.png; then
      at_least "$(brightness game 30 70 500 500)" 0.3 || fail "no snowfield after Z"
    fi
    xdotool keydown Escape; sleep 0.5; xdotool keyup Escape
    finish
    [[ "$code" == 0 ]] || fail "held Esc ended the game with $code, not 0"
    ;;
  bad-scene)
    start "$bad_scene"
    xdotool key b
    finish
    [[ "$code" == 255 ]] || fail "an impossible scene ended with $code, not -1"
    grep -q "unknown: エラーが起こりました。終了します" "$work/err" || fail "no error box text"
    ;;
  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
echo "PASS: $mode"
