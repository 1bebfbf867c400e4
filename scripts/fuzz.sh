#!/usr/bin/env bash
# fuzz.sh [seconds]: runs every built libFuzzer target for a bounded time, starting from its
# seed corpus in native/fuzz/corpus/<target>/ when there is one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
shopt -s nullglob
for fuzzer in "$root"/build/fuzz/native/fuzz/fuzz_*; do
  [[ -x "$fuzzer" && -f "$fuzzer" ]] || continue
  name="$(basename "$fuzzer")"
  work="$root/build/fuzz/corpus-work/$name"
  mkdir -p "$work"
  seeds=()
  [[ -d "$root/native/fuzz/corpus/$name" ]] && seeds=("$root/native/fuzz/corpus/$name")
  echo "fuzz.sh: $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    "$work" "${seeds[@]}" 2>&1 | tail -n 12
done
