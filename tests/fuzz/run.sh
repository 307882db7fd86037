#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds one fuzz target with clang's libFuzzer and runs it for a bounded time.
#   bash tests/fuzz/run.sh NAME [SECONDS]
# NAME_fuzz.cpp is the target; NAME.sources lists, one a line, the game sources it compiles
# (paths from the repository root) and "pkg PACKAGE" for each pkg-config library it links.
# The corpus is corpus/NAME/: read only; what the fuzzer adds goes to a temporary folder.
# A crash leaves its input as NAME-crash-* in the working directory (or $FROSTMERE_FUZZ_ARTIFACTS).
# $FROSTMERE_GENERATED, when set, is the build's folder of generated headers.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
name=${1:?usage: run.sh NAME [SECONDS]}
seconds=${2:-20}
artifacts=${FROSTMERE_FUZZ_ARTIFACTS:-$PWD}

sources=()
packages=()
while read -r first second; do
  case "$first" in
    ''|'#'*) ;;
    pkg) packages+=("$second") ;;
    *) sources+=("$root/$first") ;;
  esac
done < "$here/$name.sources"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
includes=(-I"$root/src" -I"$root/tests" -I"$here")
[[ -n "${FROSTMERE_GENERATED:-}" ]] && includes+=(-I"$FROSTMERE_GENERATED")
libraries=()
if [[ ${#packages[@]} -gt 0 ]]; then
  read -r -a libraries <<< "$(pkg-config --cflags --libs "${packages[@]}")"
fi

clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  "${includes[@]}" "$here/${name}_fuzz.cpp" "${sources[@]}" "${libraries[@]}" -o "$work/$name"

mkdir -p "$work/new" "$here/corpus/$name" "$artifacts"
options=()
[[ -f "$here/$name.options" ]] && read -r -a options <"$here/$name.options"
# FROSTMERE_FUZZ_RUNS: stop after that many executions (the time stays a bound).
[[ -n "${FROSTMERE_FUZZ_RUNS:-}" ]] && options+=(-runs="$FROSTMERE_FUZZ_RUNS")
# A target's own options come after the defaults, which they may tighten.
"$work/$name" -timeout=10 -rss_limit_mb=2048 "${options[@]}" -max_total_time="$seconds" \
  -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$work/new" "$here/corpus/$name"
