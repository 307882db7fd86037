#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command (a test) in folders of its own: a fresh home, config, data and temporary folder,
# and a fresh working folder, so it neither reads the player's settings nor writes over them.
# They are removed afterwards; the command's exit status is this script's.
#   bash tests/support/own_home.sh COMMAND [ARGUMENTS...]
set -uo pipefail
own=$(mktemp -d "${TMPDIR:-/tmp}/frostmere-test.XXXXXX") || exit 1
trap 'rm -rf "$own"' EXIT
mkdir -p "$own/home" "$own/config" "$own/data" "$own/cache" "$own/state" "$own/tmp" "$own/work"
export HOME="$own/home" XDG_CONFIG_HOME="$own/config" XDG_DATA_HOME="$own/data"
export XDG_CACHE_HOME="$own/cache" XDG_STATE_HOME="$own/state" TMPDIR="$own/tmp"
cd "$own/work" || exit 1
"$@"
