#!/usr/bin/env bash
# fuzz.sh [seconds]: runs every libFuzzer target built in the sanitizer tree (scripts/build.sh asan)
# for a bounded time each, starting from its seed corpus in native/fuzz/corpus/<target>/ when
# there is one (targets are declared in native/fuzz/<module>/). QV_JOBS targets run at once
# (default: every core); each one's summary is printed when it ends, and any finding fails the run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
jobs="${QV_JOBS:-$(nproc)}"
tree="$root/build/asan"
out="$tree/fuzz-output"
mkdir -p "$out"

mapfile -t fuzzers < <(find "$tree/native/fuzz" -type f -name 'fuzz_*' -perm -u+x 2>/dev/null | sort)
if ((${#fuzzers[@]} == 0)); then
  echo "fuzz.sh: no fuzz targets in $tree (run scripts/build.sh asan first)" >&2
  exit 1
fi

# One target: its own work corpus, its whole output kept in a file, the tail shown.
run_one() {
  local fuzzer="$1" name work seeds=() flags=() flags_file status=0
  name="$(basename "$fuzzer")"
  work="$tree/corpus-work/$name"
  mkdir -p "$work"
  [[ -d "$root/native/fuzz/corpus/$name" ]] && seeds=("$root/native/fuzz/corpus/$name")
  # A target's own libFuzzer flags (say a larger -max_len) sit beside its source as <target>.flags.
  flags_file="$(find "$root/native/fuzz" -name "$name.flags" -print -quit)"
  [[ -n "$flags_file" ]] && read -ra flags <"$flags_file"
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "${flags[@]}" \
    -artifact_prefix="$out/$name-" "$work" "${seeds[@]}" >"$out/$name.log" 2>&1 || status=$?
  echo "$status" >"$out/$name.status"
  echo "fuzz.sh: $name for ${seconds}s: $([[ $status == 0 ]] && echo ok || echo "FAILED ($status)")"
  tail -n 12 "$out/$name.log"
}

rm -f "$out"/*.status
for fuzzer in "${fuzzers[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run_one "$fuzzer" &
done
wait
failed=()
for fuzzer in "${fuzzers[@]}"; do
  name="$(basename "$fuzzer")"
  [[ "$(cat "$out/$name.status" 2>/dev/null)" == 0 ]] || failed+=("$name")
done
if ((${#failed[@]})); then
  echo "fuzz.sh: findings in ${failed[*]} (inputs under $out)" >&2
  exit 1
fi
