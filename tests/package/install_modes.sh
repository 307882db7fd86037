#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` under the loosest umask: every folder it makes is 0755, no file is writable
# by others.
#   install_modes.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 000
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "FAIL: the install failed" >&2; exit 1; }
loose=$(find "$work/prefix" -mindepth 1 \( -type d ! -perm 0755 \) -o \( -type f -perm -o+w \))
if [[ -n $loose ]]; then
  echo "FAIL: these follow the umask:" >&2
  while read -r path; do echo "  $(stat -c %a "$path") ${path#"$work/prefix/"}" >&2; done <<<"$loose"
  exit 1
fi
echo "ok: $(find "$work/prefix" -type d | wc -l) folders, all 0755"
