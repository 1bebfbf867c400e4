#!/usr/bin/env bash
# Installs what is missing, builds what ships with the compiler that ships it (the release tree,
# gcc: the program, its converter and the benchmarks) and checks the Debian package made from it,
# builds the sanitizer tree (clang, ASan + UBSan, also instrumented for libFuzzer) and runs every
# test there (under a virtual X display when there is no display), then runs each fuzzer for a
# bounded time (QV_FUZZ_SECONDS, default 15). Prints how long each step took. QV_JOBS sets the
# parallel jobs (default: every core).
#
# Each test runs once, under the sanitizers, which fail it on everything a run of the release
# build would and on memory and undefined-behaviour faults besides. `scripts/build.sh release`
# and `ctest --test-dir build/release` still build and run the whole suite in the release tree.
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
  # are not starved by the processor-heavy tests. Every test must pass on its first run: a
  # failed one is run once more only to report whether it fails again, and the step still fails.
  local common=(ctest --test-dir "$dir" --output-on-failure)
  local wrap=()
  [[ -z "${DISPLAY:-}" ]] && wrap=(xvfb-run -a -s "-screen 0 1920x1080x24")
  local failed=0
  "${wrap[@]}" "${common[@]}" -LE gui -j "$((jobs + 2))" || failed=1
  if (( failed )); then report_rerun "${wrap[@]}" "${common[@]}"; fi
  local window_failed=0
  "${wrap[@]}" "${common[@]}" -L gui -j 3 || window_failed=1
  if (( window_failed )); then report_rerun "${wrap[@]}" "${common[@]}"; fi
  (( failed == 0 && window_failed == 0 ))
}

# Runs the tests that just failed once more and says which passed the second time; it never
# turns the failure into a pass.
report_rerun() {
  echo "test.sh: running the failed tests once more, for the report only (the run has failed)"
  if "$@" --rerun-failed; then
    echo "test.sh: the failed tests passed when run again: they fail intermittently; find the cause"
  else
    echo "test.sh: the failed tests failed again"
  fi
}

# intercept_tls_get_addr=0: clang 14's runtime takes a dynamic TLS block that happens to start
# 16 bytes into a page for an old glibc header and reads the words before it, so the leak check
# at a program's exit crashed now and then ("Tracer caught signal 11") with no leak to report.
run_sanitized_ctest() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest "$root/build/asan"
}

step "install-deps" "$root/scripts/install-deps.sh"
step "build release" "$root/scripts/build.sh" release quellmar-vorn quellmar-vorn-convert benchmarks
step "package release" ctest --test-dir "$root/build/release" --output-on-failure -L package
step "build asan" "$root/scripts/build.sh" asan
step "tests asan" run_sanitized_ctest
if [[ -d "$root/native/fuzz" ]]; then
  step "fuzz" "$root/scripts/fuzz.sh" "${QV_FUZZ_SECONDS:-15}"
fi

echo "test.sh: all builds and tests passed"
printf '%s\n' "${steps[@]}"
echo "$(printf '%5ds' "$SECONDS")  in all"
