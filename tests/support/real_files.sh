#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Guards the player's own Frostmere files against the tests: "take FILE" notes what is in the real
# settings and data folders (names, sizes, modes, contents), "compare FILE" fails if any of it
# changed since. Runs with the real environment, before and after every other test.
#   bash tests/support/real_files.sh take|compare FILE
set -euo pipefail
mode=${1:?usage: real_files.sh take|compare FILE}
note=${2:?usage: real_files.sh take|compare FILE}

folders=()
config=${XDG_CONFIG_HOME:-}
data=${XDG_DATA_HOME:-}
[[ $config == /* ]] || config=${HOME:+$HOME/.config}
[[ $data == /* ]] || data=${HOME:+$HOME/.local/share}
[[ -n $config ]] && folders+=("$config/frostmere")
[[ -n $data ]] && folders+=("$data/frostmere")

describe() {
  local folder
  for folder in "${folders[@]}"; do
    if [[ ! -e $folder ]]; then
      echo "$folder absent"
      continue
    fi
    echo "$folder"
    find "$folder" -printf '%P %y %m %s\n' | LC_ALL=C sort
    find "$folder" -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum
  done
}

case $mode in
  take) describe >"$note" ;;
  compare)
    if ! describe | diff -u "$note" - ; then
      echo "a test changed the player's own Frostmere files (above: before, after)"
      exit 1
    fi
    ;;
  *) echo "usage: real_files.sh take|compare FILE" >&2; exit 2 ;;
esac
