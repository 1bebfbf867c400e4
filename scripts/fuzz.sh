#!/usr/bin/env bash
# fuzz.sh [seconds]: runs every built libFuzzer target for a bounded time, starting from its
# seed corpus in native/fuzz/corpus/<target>/ (targets are declared in native/fuzz/<module>/) when there is one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
while IFS= read -r fuzzer; do
  name="$(basename "$fuzzer")"
  work="$root/build/fuzz/corpus-work/$name"
  mkdir -p "$work"
  seeds=()
  [[ -d "$root/native/fuzz/corpus/$name" ]] && seeds=("$root/native/fuzz/corpus/$name")
  echo "fuzz.sh: $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    "$work" "${seeds[@]}" 2>&1 | tail -n 12
done < <(find "$root/build/fuzz/native/fuzz" -type f -name 'fuzz_*' -perm -u+x 2>/dev/null | sort)
