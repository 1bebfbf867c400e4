#!/usr/bin/env bash
# Installs what is missing, builds the release tree (gcc) and the sanitizer tree (clang, ASan +
# UBSan, also instrumented for libFuzzer), runs every test in both (under a virtual X display when
# there is no display), then runs each fuzzer for a bounded time (QV_FUZZ_SECONDS, default 15).
# Prints how long each step took. QV_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${QV_JOBS:-$(nproc)}"

steps=()
step() {
  local name="$1" start=$SECONDS
  shift
  echo "test.sh: $name"
  "$@"
  steps+=("$(printf '%5ds  %s' $((SECONDS - start)) "$name")")
}

run_ctest() {
  local dir="$1"
  # Many tests wait on child processes and timers rather than the processor: run a few more
  # than there are cores. The window tests drive the real program with X input at the pace of
  # its frames; they run after the others, three at a time, so that a sanitizer build's frames
  # are not starved by the processor-heavy tests. A window test whose synthetic X input still
  # fell into a slow frame is run once more; a fault fails both runs.
  local common=(ctest --test-dir "$dir" --output-on-failure --repeat until-pass:2)
  local cmd=("${common[@]}" -LE gui -j "$((jobs + 2))")
  local window_cmd=("${common[@]}" -L gui -j 3)
  if [[ -z "${DISPLAY:-}" ]]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "${cmd[@]}"
    xvfb-run -a -s "-screen 0 1920x1080x24" "${window_cmd[@]}"
  else
    "${cmd[@]}"
    "${window_cmd[@]}"
  fi
}

run_sanitized_ctest() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest "$root/build/asan"
}

step "install-deps" "$root/scripts/install-deps.sh"
step "build release" "$root/scripts/build.sh" release
step "tests release" run_ctest "$root/build/release"
step "build asan" "$root/scripts/build.sh" asan
step "tests asan" run_sanitized_ctest
if [[ -d "$root/native/fuzz" ]]; then
  step "fuzz" "$root/scripts/fuzz.sh" "${QV_FUZZ_SECONDS:-15}"
fi

echo "test.sh: all builds and tests passed"
printf '%s\n' "${steps[@]}"
echo "$(printf '%5ds' "$SECONDS")  in all"
