#!/usr/bin/env bash
# build.sh <preset> [target...]: configures one of the project's build trees under build/ and
# builds it whole, or only the targets named.
#   release  gcc, optimised (test sources at -O1), line tables only: the program, the tests and
#            the benchmarks
#   asan     clang, AddressSanitizer + UndefinedBehaviorSanitizer at -O1 (test sources at -O0),
#            the core library and the fuzz targets also instrumented for libFuzzer: the program,
#            the tests and the fuzz targets in one tree; precompiled headers
#   fuzz     another name for asan (the fuzz targets live in build/asan)
# QV_JOBS sets the number of parallel jobs (default: every core, as far as memory allows).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-release}"
targets=("${@:2}")
# A translation unit of many sources takes a compiler up to about 2 GB: no more jobs than the
# available memory holds at 2.5 GB each.
default_jobs() {
  local cores memory_kb
  cores="$(nproc)"
  memory_kb="$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || true)"
  if [[ -n "$memory_kb" ]]; then
    local fit=$((memory_kb / (2560 * 1024)))
    ((fit < 1)) && fit=1
    ((fit < cores)) && cores=$fit
  fi
  echo "$cores"
}
jobs="${QV_JOBS:-$(default_jobs)}"
case "$preset" in
  release)
    cc=gcc cxx=g++
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_DEBUG_INFO=lines -DQV_TEST_OPTIMIZATION=-O1) ;;
  asan|fuzz)
    preset=asan cc=clang cxx=clang++
    args=(-DCMAKE_BUILD_TYPE=Debug -DQV_DEBUG_OPTIMIZATION=-O1 -DQV_TEST_OPTIMIZATION=-O0
          -DQV_DEBUG_INFO=lines -DQV_SANITIZE=ON -DQV_FUZZ=ON -DQV_BUILD_BENCH=OFF) ;;
  *) echo "build.sh: unknown preset '$preset'" >&2; exit 2 ;;
esac
dir="$root/build/$preset"

# The compilers by their full paths: CMake keeps the words it was given, and a tree configured
# once with a full path and once with a bare name would look switched to another compiler.
for tool in "$cc" "$cxx"; do
  command -v "$tool" >/dev/null || { echo "build.sh: $tool is not installed (run scripts/install-deps.sh)" >&2; exit 2; }
done
cc="$(command -v "$cc")" cxx="$(command -v "$cxx")"

# A tree configured earlier with another compiler cannot be switched in place: start it afresh.
if [[ -f "$dir/CMakeCache.txt" ]] &&
   [[ "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")" != "$cxx" ]]; then
  echo "build.sh: $dir was configured with another compiler; configuring it afresh"
  rm -rf "$dir"
fi

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" "${args[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" ${targets[@]+--target "${targets[@]}"}
