#!/usr/bin/env bash
# Configures a clang build of its own and compiles every fuzz harness listed by
# tools/fuzz.sh (its replay program: the harness and the libraries it reads with), so
# that the code keeps compiling with clang as well as GCC. No sanitizers, no optimizer,
# no debug information: a compile check, not a fuzzing build.
#   tools/clang-harnesses.sh
# The build lives in build/clang-harnesses (HARLOCK_CLANG_BUILD_DIR); HARLOCK_JOBS sets
# the jobs (4 unless set). Without clang (HARLOCK_CLANG_CXX, clang++-14) it says so and
# succeeds.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${HARLOCK_CLANG_BUILD_DIR:-${HARLOCK_BUILD_DIR:-$root/build}/clang-harnesses}
cc=${HARLOCK_CLANG_CC:-clang-14}
cxx=${HARLOCK_CLANG_CXX:-clang++-14}
if ! command -v "$cxx" >/dev/null 2>&1 || ! command -v "$cc" >/dev/null 2>&1; then
  echo "clang-harnesses: $cxx is not installed; the clang compile check is skipped"
  exit 0
fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
if [ ! -f "$build/build.ninja" ]; then
  CC=$cc CXX=$cxx cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_C_FLAGS="-O0 -g0" -DCMAKE_CXX_FLAGS="-O0 -g0" \
    -DHARLOCK_BUILD_BENCH=OFF -DHARLOCK_WERROR=OFF >/dev/null
fi
harnesses=$(bash "$root/tools/fuzz.sh" list)
targets=()
for t in $harnesses; do targets+=(--target "replay_$t"); done
cmake --build "$build" --parallel "${HARLOCK_JOBS:-4}" "${targets[@]}"
echo "clang-harnesses: $(echo $harnesses | wc -w) harnesses compiled with $cxx in $build"
