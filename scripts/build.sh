#!/usr/bin/env bash
# build.sh <preset>: configures and builds one of the project's build trees under build/.
#   release  optimised with debug info (gcc)
#   asan     AddressSanitizer + UndefinedBehaviorSanitizer (gcc)
#   fuzz     libFuzzer targets (clang)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-release}"
jobs="${QV_JOBS:-$(nproc)}"
dir="$root/build/$preset"
case "$preset" in
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF) ;;
  fuzz)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "build.sh: unknown preset '$preset'" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
