#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target for a long while: 10 million executions each (FROSTMERE_FUZZ_RUNS), with
# a time bound per target (FROSTMERE_FUZZ_SECONDS, default 3600), one after the other, and prints
# per target the executions, the coverage reached and the crashes found. CPU-heavy: run it under
# nice. Crash inputs are kept in the folder named by FROSTMERE_FUZZ_ARTIFACTS (default: a new
# temporary folder, printed at the end).
#   bash scripts/fuzz-long.sh [TARGET...]      (default: every tests/fuzz/*_fuzz.cpp)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export FROSTMERE_FUZZ_RUNS=${FROSTMERE_FUZZ_RUNS:-10000000}
seconds=${FROSTMERE_FUZZ_SECONDS:-3600}
artifacts=${FROSTMERE_FUZZ_ARTIFACTS:-$(mktemp -d /tmp/frostmere-fuzz-XXXXXX)}
export FROSTMERE_FUZZ_ARTIFACTS=$artifacts
export FROSTMERE_GENERATED=${FROSTMERE_GENERATED:-$root/build/generated}

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for f in "$root"/tests/fuzz/*_fuzz.cpp; do
    name=$(basename "$f" _fuzz.cpp)
    targets+=("$name")
  done
fi

printf '%-10s %12s %8s %8s %8s\n' target executions cov seconds crashes
total_crashes=0
for name in "${targets[@]}"; do
  log="$artifacts/$name.log"
  start=$(date +%s)
  bash "$root/tests/fuzz/run.sh" "$name" "$seconds" >"$log" 2>&1 || true
  elapsed=$(($(date +%s) - start))
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  # Slow units are reported too; only crashes, leaks, timeouts and out-of-memory count.
  crashes=$(find "$artifacts" -maxdepth 1 -type f \( -name "$name-crash-*" -o -name "$name-leak-*" \
    -o -name "$name-timeout-*" -o -name "$name-oom-*" \) | wc -l)
  total_crashes=$((total_crashes + crashes))
  printf '%-10s %12s %8s %8s %8s\n' "$name" "${runs:-?}" "${cov:-?}" "$elapsed" "$crashes"
done
echo "logs and crash inputs: $artifacts"
[[ $total_crashes -eq 0 ]]
