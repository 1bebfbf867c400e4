#!/usr/bin/env bash
# Installs what is missing, builds the release and sanitizer trees, runs every test in both
# (under a virtual X display when there is no display), then runs each fuzzer for a bounded time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

run_ctest() {
  local dir="$1"
  local cmd=(ctest --test-dir "$dir" --output-on-failure -j "${QV_JOBS:-$(nproc)}")
  if [[ -z "${DISPLAY:-}" ]]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "${cmd[@]}"
  else
    "${cmd[@]}"
  fi
}

"$root/scripts/build.sh" release
run_ctest "$root/build/release"

"$root/scripts/build.sh" asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest "$root/build/asan"

if command -v clang++ >/dev/null 2>&1 && [[ -d "$root/native/fuzz" ]]; then
  "$root/scripts/build.sh" fuzz
  "$root/scripts/fuzz.sh" "${QV_FUZZ_SECONDS:-30}"
fi
echo "test.sh: all builds and tests passed"
